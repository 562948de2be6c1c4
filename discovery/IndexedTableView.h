// A table with a side index bar: the bar shows one title per section of the inner table (an
// empty title keeps its place and shows nothing), and touching title k brings section k to the
// top. The page is the inner table's data source and delegate and gives the titles; a reload
// reloads both the table and the titles.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/TableView.h"

namespace app {

class IndexedTableView : public platform::View {
 public:
  class IndexSource {
   public:
    virtual ~IndexSource() = default;
    virtual std::vector<std::string> sectionIndexTitles(IndexedTableView& view) = 0;
  };
  static constexpr double kIndexBarWidth = 20;
  static constexpr double kIndexRowHeight = 16;

  explicit IndexedTableView(platform::Rect frame);
  std::string className() const override { return "IndexedTableView"; }

  std::shared_ptr<platform::TableView> tableView() const { return tableView_; }
  std::shared_ptr<platform::View> indexBar() const { return indexBar_; }
  void setIndexSource(std::weak_ptr<IndexSource> source) { indexSource_ = std::move(source); }

  void reloadData();
  const std::vector<std::string>& indexTitles() const { return titles_; }
  // A touch on title `k`: the inner table shows section k at its top.
  void touchIndexTitle(std::size_t k);

  void layoutSubviews() override;

 private:
  void buildIndexBar();

  std::shared_ptr<platform::TableView> tableView_;
  std::shared_ptr<platform::View> indexBar_;
  std::weak_ptr<IndexSource> indexSource_;
  std::vector<std::string> titles_;
};

}  // namespace app
