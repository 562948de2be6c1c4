// The sort page under the car list's "排序" button: the six sort orders, one row each, over a
// dimmed veil. A tap hands the order's name to the list; no row shows the order in force (the
// list's button title does).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/BaseViewController.h"
#include "discovery/CarSortModel.h"
#include "platform/ui/TableView.h"

namespace app {

class SortViewController : public BaseViewController,
                           public platform::TableViewDataSource,
                           public platform::TableViewDelegate {
 public:
  static constexpr char kLayoutName[] = "SortViewController";
  static constexpr double kRowHeight = 55;
  static constexpr double kTopOffset = 46;     // under the car list's bar
  static constexpr double kHeightInset = 110;  // the navigation bar and the list's bar

  SortViewController();
  std::string className() const override { return "SortViewController"; }
  static void registerLayout();
  void viewDidLoad() override;

  void setSelectionOfSort(std::function<void(const std::string& name)> f) { selectionOfSort_ = std::move(f); }
  const std::vector<std::string>& dataArr() const { return dataArr_; }
  const CarSortModel& model() const { return model_; }
  std::shared_ptr<platform::TableView> tableView() const { return tableView_.lock(); }

  int numberOfRowsInSection(platform::TableView&, int) override { return static_cast<int>(dataArr_.size()); }
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& table,
                                                                 platform::IndexPath path) override;
  double heightForRowAtIndexPath(platform::TableView&, platform::IndexPath) override { return kRowHeight; }
  double heightForFooterInSection(platform::TableView&, int) override { return 0.5; }
  std::shared_ptr<platform::View> viewForFooterInSection(platform::TableView& table, int section) override;
  void didHighlightRowAtIndexPath(platform::TableView& table, platform::IndexPath path) override;
  void didUnhighlightRowAtIndexPath(platform::TableView& table, platform::IndexPath path) override;
  void didSelectRowAtIndexPath(platform::TableView& table, platform::IndexPath path) override;

 private:
  void resetModel();
  void storeSortSelection(const std::string& name);

  std::function<void(const std::string&)> selectionOfSort_;
  std::weak_ptr<platform::TableView> tableView_;
  std::vector<std::string> dataArr_;
  CarSortModel model_;
};

}  // namespace app
