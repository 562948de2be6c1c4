// The dealer's bought cars in one delivery state, a child page of the delivery schedule: 0 being
// delivered, 1 disputed, 2 delivered. Twenty cars a page after the last reply's cursor; pull down
// to start over, pull up for more. A row opens the bought car's page; its button opens the
// order's delivery progress or, for delivered cars, the customer managers.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/BaseViewController.h"
#include "mycars/BoughtCarTableViewCell.h"
#include "mycars/KDMBoughtCarListAPI.h"
#include "platform/ui/TableView.h"

namespace app {

class BoughtCarsViewController : public BaseViewController,
                                 public platform::TableViewDataSource,
                                 public platform::TableViewDelegate {
 public:
  static constexpr int kPageSize = 20;
  static constexpr double kTabBarHeight = 46;

  BoughtCarsViewController();
  ~BoughtCarsViewController() override;
  std::string className() const override { return "BoughtCarsViewController"; }

  // The "after" a delivery state asks for: 1 delivering, 3 disputed, 2 delivered (other types as
  // they are); the tab title and the empty-list text of a state.
  static int64_t afterOfType(int64_t type);
  static std::string emptyTextOfType(int64_t type);

  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  int64_t type() const { return type_; }
  void setType(int64_t type) { type_ = type; }
  int64_t portParamsOfAfter() const { return afterOfType(type_); }

  // ---- loading ----
  void refreshData();
  // The overlay "努力加载中...", then a reload (a tab tapped in the container).
  void refreshDataWithSv();
  void loadNextPageData();
  // The same request again (the failed state's retry).
  void reloadCarListData();

  // ---- rows ----
  void openRow(std::size_t row);
  // The row button: the delivery progress of the row's order, or the customer managers.
  void handleBoughtCarDeliveryScheduelAtIndex(std::size_t row);

  // ---- state ----
  const std::vector<std::shared_ptr<CarListPost_BoughtCarItem>>& dataArr() const { return dataArr_; }
  const std::string& splitPoint() const { return splitPoint_; }
  int64_t currentPage() const { return currentPage_; }
  bool isPullingDown() const { return isPullingDown_; }
  const std::shared_ptr<KDMBoughtCarListAPI>& boughtCarApi() const { return boughtCarApi_; }
  std::shared_ptr<platform::TableView> tableView() const { return tableView_; }

  // TableViewDataSource / TableViewDelegate
  int numberOfRowsInSection(platform::TableView&, int) override { return static_cast<int>(dataArr_.size()); }
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& table,
                                                                 platform::IndexPath path) override;
  double heightForRowAtIndexPath(platform::TableView&, platform::IndexPath) override {
    return BoughtCarTableViewCell::kRowHeight;
  }
  void didSelectRowAtIndexPath(platform::TableView& table, platform::IndexPath path) override;

 private:
  void requestBoughtCars();
  void handleBoughtCarData(const KDMBoughtCarListResponse& reply);
  void endLoading();
  void resetRequestData();

  int64_t type_ = 0;
  std::shared_ptr<platform::TableView> tableView_;
  std::vector<std::shared_ptr<CarListPost_BoughtCarItem>> dataArr_;
  std::shared_ptr<KDMBoughtCarListAPI> boughtCarApi_;
  std::string splitPoint_;
  std::string currentPublishId_ = "0";
  int64_t currentPage_ = 0;
  int64_t retCurrentPage_ = 0;
  std::string nowTimeOfSever_;
  bool isPullDown_ = true;
  bool isPullingDown_ = false;
  bool isFirstIn_ = true;
};

}  // namespace app
