/*
 * Shared handling of the car table for the pages that show it. setUpTable must run before
 * dequeueRow, which relies on the layout registered there; visibleRow then finds a cell again for
 * updates, and the end functions close whichever refresh control started the load.
 */
#include "discovery/CarListRows.h"

#include "ui/ScrollViewRefresh.h"
#include "core/util/Palette.h"

namespace app::carlist {

void setUpTable(platform::TableView& table, std::shared_ptr<platform::TableViewDataSource> dataSource,
                std::shared_ptr<platform::TableViewDelegate> delegate, std::function<void()> refresh,
                std::function<void()> more) {
  // A table with a footer view, even one of zero height, draws no separators for the empty space
  // below its rows.
  table.setTableFooterView(platform::makeView<platform::View>(platform::Rect{0, 0, table.bounds().size.width, 0}));
  table.registerNib(AttentionCarTableViewCell::kLayoutName, AttentionCarTableViewCell::kLayoutName);
  table.setSeparatorInset({0, 0, 0, 0});
  table.setLayoutMargins({0, 0, 0, 0});
  table.setDataSource(std::move(dataSource));
  table.setDelegate(std::move(delegate));
  addPullToRefreshHandler(table, std::move(refresh), std::move(more));
}

std::shared_ptr<AttentionCarTableViewCell> dequeueRow(platform::TableView& table, platform::IndexPath path,
                                                      std::function<void(int64_t row)> payAttention) {
  auto cell = std::dynamic_pointer_cast<AttentionCarTableViewCell>(
      table.dequeueReusableCellWithIdentifier(AttentionCarTableViewCell::kLayoutName, path));
  // Covers a dequeue that yields nothing or a cell of another type, so callers get a usable cell
  // in either case.
  if (!cell) cell = std::make_shared<AttentionCarTableViewCell>();
  auto selected = platform::makeView<platform::View>(cell->frame());
  selected->setBackgroundColor(palette::selectedRowGrey());
  cell->setSelectedBackgroundView(selected);
  // A reused cell still has the tag and callback of its former row, so both are set on each
  // dequeue.
  cell->setTag(AttentionCarTableViewCell::kRowTagBase + path.row);
  cell->setPayAttention(std::move(payAttention));
  return cell;
}

std::shared_ptr<AttentionCarTableViewCell> visibleRow(const std::weak_ptr<platform::TableView>& table, std::size_t row) {
  // The weak pointer lets a late callback outlive the table; it then gets no cell.
  auto shown = table.lock();
  if (!shown) return nullptr;
  return std::dynamic_pointer_cast<AttentionCarTableViewCell>(
      shown->cellForRowAtIndexPath(platform::IndexPath::forRow(static_cast<int>(row), 0)));
}

void endLoading(platform::TableView& table, bool isPullDown, std::size_t rows) {
  if (isPullDown) {
    endPullDownRefreshing(table);
  } else {
    endLoadMoreRefreshing(table);
  }
  // 19 rows, or none, get the end message; 20 do not, as a full page may have another after it.
  // The control is closed first.
  if (rows < kPageSize) showNoMoreData(table);
}

void showNoMoreData(platform::TableView& table) { endLoadMoreDataOverWithMessage(table, kNoMoreData); }

// Takes no row count and leaves no end message, unlike endLoading.
void endLoadingAtOnce(platform::TableView& table, bool isPullDown) {
  if (isPullDown) {
    endPullDownRefreshingWithDelay(table, false);
  } else {
    endLoadMoreRefreshingWithDelay(table, false);
  }
}

}  // namespace app::carlist
