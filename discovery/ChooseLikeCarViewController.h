// The "喜欢" tab of the car list: the cars on auction that match the dealer's preferences, twenty
// a page, "最感兴趣" (most interesting, the default) or "最快开始" (starting soonest) first. Rows are
// the shared car rows with their follow button; a tap opens the live car page and tells the
// hosting list which car it was. When nothing matches, or the server refuses the list, an
// explanatory view offers the way to the dealer's preferences.
//
// Coming back from a car opened here, the tab asks for its rows again up to the last one, so the
// dealer finds the list as it was.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/BaseViewController.h"
#include "discovery/AttentionCarTableViewCell.h"
#include "discovery/CarFollowToggle.h"
#include "discovery/CarListDataItem.h"
#include "discovery/KDMLikeCarsListAPI.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Control.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "ui/SharedViews.h"

namespace app {

class ChooseLikeCarViewController : public BaseViewController,
                                    public platform::TableViewDataSource,
                                    public platform::TableViewDelegate {
 public:
  static constexpr char kLayoutName[] = "ChooseLikeCarViewController";
  static constexpr char kPreferencesPageClass[] = "LikeCarsSettingListViewController";
  static constexpr int kPageSize = 20;
  static constexpr int kFailedLoadType = 12;
  enum Sort : int64_t { kMostInteresting = 0, kStartingSoonest = 1 };

  ChooseLikeCarViewController();
  ~ChooseLikeCarViewController() override;
  std::string className() const override { return "ChooseLikeCarViewController"; }
  static void registerLayout();
  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;

  // ---- what the host sets ----
  const std::string& channelId() const { return channelId_; }
  void setChannelId(std::string id) { channelId_ = std::move(id); }
  int64_t carListType() const { return carListType_; }
  void setCarListType(int64_t type) { carListType_ = type; }
  bool shouldRefresh() const { return shouldRefresh_; }
  void setShouldRefresh(bool refresh) { shouldRefresh_ = refresh; }
  void setAuctionViewPublishID(std::string id) { auctionViewPublishID_ = std::move(id); }
  // Told of the car opened here: (publish id) for the host's own hand-back.
  void setOpenedCar(std::function<void(const std::string& publishId)> f) { openedCar_ = std::move(f); }

  // ---- loading ----
  void refreshData();
  void loadNextPageData();
  void requestData();
  std::string getPostData() const;
  void changeCity() { refreshData(); }
  // The sort bar's tap.
  void sortBarClicked(long index);

  // ---- rows and follows ----
  void dealCarListModel(const CarListDataItem& item, AttentionCarTableViewCell& cell) const;
  void payAttentionToACar(int64_t row) { follow_->payAttentionToACar(row); }
  void payAttenionToACar(const platform::Notification& notification);
  void openCarAtRow(std::size_t row);
  // The explanatory view's button: the dealer's preferences.
  void setMyLikeCarsButtonClicked();

  // ---- state ----
  int64_t sort() const { return sort_; }
  const std::vector<std::shared_ptr<CarListDataItem>>& dataArr() const { return dataArr_; }
  const std::string& lastPublishID() const { return lastPublishID_; }
  const std::string& currentPublishID() const { return currentPublishID_; }
  const std::string& auctionViewPublishID() const { return auctionViewPublishID_; }
  bool isPullDown() const { return isPullDown_; }
  bool isPullingDown() const { return isPullingDown_; }
  const std::shared_ptr<KDMLikeCarsListAPI>& likeCarsListApi() const { return likeCarsListApi_; }
  const std::shared_ptr<KDMPayAttentionAPI>& payAttenionApi() const { return follow_->api(); }
  std::shared_ptr<platform::TableView> tableView() const { return tableView_.lock(); }
  std::shared_ptr<KDMBarButtonView> barView() const { return barView_; }
  std::shared_ptr<platform::ScrollView> haveNoLikeCarsScrollView() const { return haveNoLikeCarsScrollView_; }
  std::shared_ptr<platform::Button> setMyLikeCarSelectionsButton() const { return setMyLikeCarSelectionsButton_.lock(); }

  int numberOfRowsInSection(platform::TableView&, int) override { return static_cast<int>(dataArr_.size()); }
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& table,
                                                                 platform::IndexPath path) override;
  double heightForRowAtIndexPath(platform::TableView&, platform::IndexPath) override {
    return AttentionCarTableViewCell::kRowHeight;
  }
  void didSelectRowAtIndexPath(platform::TableView& table, platform::IndexPath path) override;

 private:
  void handleReply(const std::shared_ptr<KDMNetworkResponseBase>& response);
  void handleNetWorkData(const KDMLikeCarsListResponse& reply);
  void handleFailure();
  void endLoading();
  void showNoMoreData();
  void noSetPreferance();
  void hiddenNoSetPreferance();
  std::shared_ptr<AttentionCarTableViewCell> visibleCell(std::size_t row) const;

  std::string channelId_ = "0";
  int64_t carListType_ = 2;
  std::string auctionViewPublishID_;
  bool shouldRefresh_ = false;
  int64_t sort_ = kMostInteresting;
  std::vector<std::shared_ptr<CarListDataItem>> dataArr_;
  std::string lastPublishID_ = "0";
  std::string currentPublishID_ = "0";
  bool isPullDown_ = false;
  bool isPullingDown_ = false;
  std::shared_ptr<KDMBarButtonView> barView_;
  std::shared_ptr<platform::ScrollView> haveNoLikeCarsScrollView_;
  std::shared_ptr<platform::View> haveNoLikeCarsView_;
  std::weak_ptr<platform::Button> setMyLikeCarSelectionsButton_;
  std::weak_ptr<platform::TableView> tableView_;
  std::shared_ptr<KDMLikeCarsListAPI> likeCarsListApi_;
  std::shared_ptr<CarFollowToggle> follow_;
  std::vector<platform::Subscription> observers_;
  std::function<void(const std::string&)> openedCar_;
};

}  // namespace app
