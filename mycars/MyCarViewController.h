// One of the dealer's car lists, chosen by `type` before the page shows: 0 the cars followed, 1 the
// cars bid on, 2 the cars bought, 3 the cars sold on. Twenty cars a page after the last reply's
// cursor (the sold list by page number); pull down to start over, pull up for more. A row opens the
// car page in the list's mode; the followed list unfollows from its row's button and, coming back
// from the live car page, asks for the rows through that car and scrolls to it when it is on
// screen. The bought list starts with a notice row leading to the dispute rules, and a car in a
// centre city has a button to its delivery progress.
//
// As a car picker (`myCarInfo` set) a tap on a followed or bought car hands its record to the block
// and opens nothing; the violation lookup also sets `isViloation`, sent as the list's "violation"
// form.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "auction/AuctionViewPublishIdReceiver.h"
#include "core/BaseViewController.h"
#include "core/net/ModelBase.h"
#include "discovery/AttentionCarTableViewCell.h"
#include "discovery/KDMPayAttentionAPI.h"
#include "mycars/KDMAttentionCarsListAPI.h"
#include "mycars/KDMBidCarListAPI.h"
#include "mycars/KDMBoughtCarListAPI.h"
#include "mycars/KDMSoldCarAPI.h"
#include "mycars/SoldTableViewCell.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

namespace app {

class MyCarViewController : public BaseViewController,
                            public platform::TableViewDataSource,
                            public platform::TableViewDelegate,
                            public AuctionViewPublishIdReceiver {
 public:
  static constexpr char kLayoutName[] = "MyCarViewController";
  static constexpr int kPageSize = 20;
  static constexpr double kRowHeight = 96;
  static constexpr int kFailedLoadType = 12;
  using PickBlock = std::function<void(const std::shared_ptr<KDMNetworkModelBase>& record)>;

  MyCarViewController();
  ~MyCarViewController() override;
  std::string className() const override { return "MyCarViewController"; }
  static void registerLayout();
  // The title of a list type; "" for an unknown one.
  static std::string titleOfType(int64_t type);

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidDisappear(bool animated) override;

  // ---- what the openers set ----
  int64_t type() const { return type_; }
  void setType(int64_t type) { type_ = type; }
  bool isViloation() const { return isViloation_; }
  void setIsViloation(bool violation) { isViloation_ = violation; }
  void setMyCarInfo(PickBlock block) { myCarInfo_ = std::move(block); }
  // Also what the live car page hands back when it closes onto this page.
  const std::string& currentPublishId() const { return currentPublishId_; }
  void setCurrentPublishId(std::string publishId) { currentPublishId_ = std::move(publishId); }
  void receiveAuctionViewPublishID(const std::string& publishId) override { setCurrentPublishId(publishId); }

  // ---- loading ----
  void reloadFromFirstPage();
  void loadMore();
  void load();

  // ---- rows ----
  void openRow(std::size_t row);
  // The follow button of a followed car's row.
  void unfollowRow(int64_t row);
  // The bought list's notice row and a car row's delivery button (nothing for a row no longer there).
  void openDisputeRules();
  void openDeliveryProgressOfRow(std::size_t row);
  static const std::string& cautionText();
  // The status texts of the rows; `ticks` is the server time of the last reply.
  static std::string followedCarStatus(const CarListPostItem& item, const std::string& ticks);
  static std::string bidCarStatus(const CarListPost_BidCarItem& item, const std::string& ticks);

  // ---- state ----
  const std::vector<std::shared_ptr<KDMNetworkModelBase>>& dataArr() const { return dataArr_; }
  const std::string& splitPoint() const { return splitPoint_; }
  const std::string& nowTimeOfSever() const { return nowTimeOfSever_; }
  int64_t currentPage() const { return currentPage_; }
  int64_t retCurrentPage() const { return retCurrentPage_; }
  bool isPullDown() const { return isPullDown_; }
  bool isPullingDown() const { return isPullingDown_; }
  bool isShowing() const { return isShowing_; }
  std::shared_ptr<platform::TableView> tableView() const { return tableView_.lock(); }
  const std::shared_ptr<KDMAttentionCarsListAPI>& attentionApi() const { return attentionApi_; }
  const std::shared_ptr<KDMBidCarListAPI>& bidCarApi() const { return bidCarApi_; }
  const std::shared_ptr<KDMBoughtCarListAPI>& boughtCarApi() const { return boughtCarApi_; }
  std::shared_ptr<platform::TableViewCell> cautionView() const { return cautionView_.lock(); }
  std::shared_ptr<platform::Label> cautionLabel() const { return cautionLabel_.lock(); }
  const std::shared_ptr<KDMSoldCarAPI>& soldCarApi() const { return soldCarApi_; }
  const std::shared_ptr<KDMPayAttentionAPI>& payAttenionApi() const { return payAttenionApi_; }

  // TableViewDataSource / TableViewDelegate
  int numberOfSectionsInTableView(platform::TableView&) override { return type_ == 2 ? 2 : 1; }
  int numberOfRowsInSection(platform::TableView& table, int section) override;
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& table,
                                                                 platform::IndexPath path) override;
  double heightForRowAtIndexPath(platform::TableView& table, platform::IndexPath path) override;
  void didSelectRowAtIndexPath(platform::TableView& table, platform::IndexPath path) override;

 private:
  void requestFollowedCars();
  void requestBidCars();
  void requestBoughtCars();
  void requestSoldCars();
  void takeSoldReply(const std::shared_ptr<KDMNetworkResponseBase>& response);
  void takeListReply(const std::shared_ptr<KDMNetworkResponseBase>& response);
  void takeCars(std::vector<std::shared_ptr<KDMNetworkModelBase>> cars, const MyCarListPaging::Cursor& cursor);
  void takeRefusal(const KDMNetworkResponseBase& reply);
  void takeFailure();
  void endRefresh();
  void endOverlay();
  void showEmptyState();
  void cancelRequests();
  std::optional<std::string> requestPage() const;
  std::shared_ptr<AttentionCarTableViewCell> visibleCell(std::size_t row) const;
  void fillRow(AttentionCarTableViewCell& cell, std::size_t row);
  // The section that holds the cars: 1 in the bought list, under the notice row.
  int carSection() const { return type_ == 2 ? 1 : 0; }
  std::shared_ptr<platform::TableViewCell> boughtCell(platform::TableView& table, platform::IndexPath path);
  std::shared_ptr<platform::TableViewCell> soldCell(platform::TableView& table, platform::IndexPath path);

  int64_t type_ = 0;
  bool isViloation_ = false;
  PickBlock myCarInfo_;
  std::string currentPublishId_ = "0";
  std::string splitPoint_;
  std::string nowTimeOfSever_;
  int64_t currentPage_ = 0;
  int64_t retCurrentPage_ = 0;
  bool isPullDown_ = false;
  bool isPullingDown_ = false;
  bool isFirstIn_ = true;
  bool isShowing_ = true;
  std::weak_ptr<platform::TableView> tableView_;
  std::vector<std::shared_ptr<KDMNetworkModelBase>> dataArr_;
  std::shared_ptr<KDMAttentionCarsListAPI> attentionApi_;
  std::shared_ptr<KDMBidCarListAPI> bidCarApi_;
  std::shared_ptr<KDMBoughtCarListAPI> boughtCarApi_;
  std::weak_ptr<platform::TableViewCell> cautionView_;
  std::weak_ptr<platform::Label> cautionLabel_;
  std::shared_ptr<KDMSoldCarAPI> soldCarApi_;
  // The sold list's loaded-page count, sent with every request; always 0.
  int64_t loadedPageNum_ = 0;
  std::shared_ptr<KDMPayAttentionAPI> payAttenionApi_;
};

}  // namespace app
