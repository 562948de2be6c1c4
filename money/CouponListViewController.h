// One list of the dealer's coupons of a kind (0 unused, 1 used, 2 expired), twenty a page by page
// number from the PHP host: pull down to reload from page 1, pull up for the next page. The coupon
// page shows three of these as views under its tabs; shown on its own, the list gets a title and a
// back button.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "money/CouponListCell.h"
#include "money/KDMCouponListAPI.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

namespace app {

class CouponListViewController : public platform::ViewController,
                                 public platform::TableViewDataSource,
                                 public platform::TableViewDelegate {
 public:
  static constexpr int64_t kPageSize = 20;
  static constexpr double kWideScreenWidth = 414;
  static constexpr char kCellIdentifier[] = "CouponListCell";
  static constexpr char k6PCellIdentifier[] = "CouponList6PCell";
  // The title of a list shown on its own.
  static constexpr char kAloneTitle[] = "我的代金券";

  CouponListViewController();
  ~CouponListViewController() override;
  std::string className() const override { return "CouponListViewController"; }

  int64_t type() const { return type_; }
  // Set before the view loads.
  void setType(int64_t type) { type_ = type; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;

  void refreshData();
  void loadNextPageData();
  void requestCouponListData();
  void endLoading();
  void addReminderIcon();
  void configCouponCell(CouponListCell& cell, const KDMCouponListModel& model) const;
  // Takes down the loading overlay this list put up, if it is still up; the coupon page calls it
  // when it goes, since the lists are only its views and hear nothing of it. The load goes on.
  void hideLoadingOverlay();

  int64_t currentPage() const { return currentPage_; }
  int64_t pageSize() const { return pageSize_; }
  bool isPullDown() const { return isPullDown_; }
  bool isPullingDown() const { return isPullingDown_; }
  const std::vector<std::shared_ptr<KDMCouponListModel>>& dataArr() const { return dataArr_; }
  const std::shared_ptr<KDMCouponListAPI>& couponListApi() const { return couponListApi_; }
  std::shared_ptr<platform::TableView> tableView() const { return tableView_; }

  // TableViewDataSource / TableViewDelegate
  int numberOfSectionsInTableView(platform::TableView& table) override;
  int numberOfRowsInSection(platform::TableView& table, int section) override;
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& table,
                                                                 platform::IndexPath path) override;
  double heightForRowAtIndexPath(platform::TableView& table, platform::IndexPath path) override;
  void didSelectRowAtIndexPath(platform::TableView& table, platform::IndexPath path) override;

 private:
  bool isWideScreen() const;
  void handleReply(const KDMCouponListResponse& reply);
  void handleFailure();

  int64_t type_ = 0;
  int64_t currentPage_ = 1;
  int64_t pageSize_ = kPageSize;
  bool isPullDown_ = true;
  bool isPullingDown_ = false;
  bool showsLoadingOverlay_ = false;
  std::vector<std::shared_ptr<KDMCouponListModel>> dataArr_;
  std::shared_ptr<KDMCouponListAPI> couponListApi_;
  std::shared_ptr<platform::TableView> tableView_;
};

}  // namespace app
