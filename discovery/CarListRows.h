// What the car list and its liked-cars tab do alike with their table of car rows: the table's
// set-up, a row made ready for its item, the visible row of an index, and the end of a load
// (the pull-to-refresh or load-more control closed, "没有更多数据" under a short list).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "discovery/AttentionCarTableViewCell.h"
#include "platform/ui/TableView.h"

namespace app {

namespace carlist {

inline constexpr char kNoMoreData[] = "没有更多数据";
inline constexpr char kEndMark[] = "-1";
inline constexpr std::size_t kPageSize = 20;

// Car rows from their layout, no separator under the last row or at the edges, the page as data
// source and delegate, pull down and pull up calling `refresh` and `more`.
void setUpTable(platform::TableView& table, std::shared_ptr<platform::TableViewDataSource> dataSource,
                std::shared_ptr<platform::TableViewDelegate> delegate, std::function<void()> refresh,
                std::function<void()> more);

// A car row for `path`: grey when selected, tagged by its index, its follow button calling
// `payAttention` with that index.
std::shared_ptr<AttentionCarTableViewCell> dequeueRow(platform::TableView& table, platform::IndexPath path,
                                                      std::function<void(int64_t row)> payAttention);

// The row's cell while it is on screen; none otherwise.
std::shared_ptr<AttentionCarTableViewCell> visibleRow(const std::weak_ptr<platform::TableView>& table, std::size_t row);

// Closes the pull-down (a reload) or the load-more control; a list of fewer than a page of rows
// has no more to load.
void endLoading(platform::TableView& table, bool isPullDown, std::size_t rows);
void showNoMoreData(platform::TableView& table);
// The page goes away: the running control closes at once.
void endLoadingAtOnce(platform::TableView& table, bool isPullDown);

}  // namespace carlist

}  // namespace app
