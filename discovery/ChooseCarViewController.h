// The car list: every car on auction in the dealer's selected centre cities (list type 2, from
// home) or the cars of one sale session (type 1, from the hall). Twenty cars a page after the last
// reply's cursor, pull down to rebuild, pull up for the next page; a row opens the live car page,
// its follow button toggles the follow mark. Coming back from the car page opened here, the rows are
// asked for again up to the last one, so the dealer finds the list as it was.
//
// The bar of brand, filter and sort, the all / liked tabs and their child pages join the list
// through tabType, postModel, refreshData and currentSelectionController.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "auction/AuctionViewPublishIdReceiver.h"
#include "core/BaseViewController.h"
#include "discovery/AttentionCarTableViewCell.h"
#include "discovery/BrandAndSeriesModel.h"
#include "discovery/CarListDataItem.h"
#include "discovery/ChooseCarSelectionsModel.h"
#include "discovery/KDMChooseCarBarButtonView.h"
#include "discovery/KDMCarListAPI.h"
#include "discovery/CarFollowToggle.h"
#include "core/net/KDMPayAttentionAPI.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Observable.h"
#include "platform/ui/Control.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

namespace app {

class BranchViewController;
class ChooseLikeCarViewController;
class ClassifyViewController;
class SortViewController;

class ChooseCarViewController : public BaseViewController,
                                public platform::TableViewDataSource,
                                public platform::TableViewDelegate,
                                public AuctionViewPublishIdReceiver {
 public:
  static constexpr char kLayoutName[] = "ChooseCarViewController";
  static constexpr int kPageSize = 20;
  // Empty states of the list (see NoInfoView): no cars in the city, all sold, none match, failed.
  static constexpr int kNoCarsInCityType = 2;
  static constexpr int kAllEndedType = 1;
  static constexpr int kNoMatchType = 6;
  static constexpr int kFailedLoadType = 12;
  // The bar over the list and the indexes of its child pages.
  static constexpr double kBarHeight = 46;
  enum ChildPage : long { kBrandPage = 0, kFilterPage = 1, kSortPage = 2, kLikedPage = 3 };
  static constexpr double kTransitionSeconds = 0.1;

  ChooseCarViewController();
  ~ChooseCarViewController() override;
  std::string className() const override { return "ChooseCarViewController"; }
  static void registerLayout();

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  void backButtonPressed() override;

  // ---- what the openers set ----
  const std::string& channelId() const { return channelId_; }
  void setChannelId(std::string channelId) { channelId_ = std::move(channelId); }
  int64_t carListType() const { return carListType_; }
  void setCarListType(int64_t type) { carListType_ = type; }
  int64_t tabType() const { return tabType_; }
  void setTabType(int64_t type) { tabType_ = type; }
  bool isPartnerSearch() const { return isPartnerSearch_; }
  void setIsPartnerSearch(bool partner) { isPartnerSearch_ = partner; }
  // The car page closing onto this list hands back the publish id of its car.
  void setAuctionViewPublishID(std::string publishId) { auctionViewPublishID_ = std::move(publishId); }
  void receiveAuctionViewPublishID(const std::string& publishId) override { setAuctionViewPublishID(publishId); }

  // ---- loading ----
  void refreshData();
  // A new query (the city, a brand, the filter, the order): the list it brings shows from its top.
  // A reload of the same query (a pull, the return from an opened car) keeps the place.
  void startNewQuery();
  void resetRequestData();
  void requestListData();
  void reloadCarListData() { requestListData(); }
  void loadNextPageData();
  // The "req" JSON text of the list request.
  std::string getPostData() const;
  // The id of the first selected centre city for list type 2, else "0".
  std::string getNowCityId() const;
  // Whether the dealer's choice filters the list.
  bool isHaveFiler() const;

  // ---- rows and follows ----
  void dealCarListModel(const CarListDataItem& item, AttentionCarTableViewCell& cell) const;
  void payAttentionToACar(int64_t row);
  // Observer of "PayAttentionToACarSuccessNotification": flips the first row of that car.
  void payAttenionToACar(const platform::Notification& notification);
  // The row's tap: opens the car's live page.
  void openCarAtRow(std::size_t row);

  // ---- state ----
  const std::string& auctionViewPublishID() const { return auctionViewPublishID_; }
  const std::optional<std::string>& currentPublishID() const { return currentPublishID_; }
  const std::string& lastPublishId() const { return lastPublishId_; }
  bool isPullDown() const { return isPullDown_; }
  bool isPullingDown() const { return isPullingDown_; }
  const std::vector<std::shared_ptr<CarListDataItem>>& dataArr() const { return dataArr_; }
  ChooseCarSelectionsModel& postModel() { return postModel_; }
  const std::shared_ptr<KDMCarListAPI>& api() const { return api_; }
  const std::shared_ptr<KDMPayAttentionAPI>& payAttenionApi() const { return follow_->api(); }
  std::shared_ptr<platform::TableView> tableView() const { return tableView_.lock(); }
  // The child page shown over the list (brand, filter, sort), none while the list shows.
  const std::shared_ptr<platform::ViewController>& currentSelectionController() const {
    return currentSelectionController_;
  }
  void setCurrentSelectionController(std::shared_ptr<platform::ViewController> page) {
    currentSelectionController_ = std::move(page);
  }

  // ---- the bar and its child pages ----
  // Shows, switches or takes away the child page of `index`; dropped while a switch runs.
  void headerButtonClicked(long index, bool selected);
  void removeCurrentViewController();
  // The brand picker's choice (none: closed without one): the brand and series codes and the
  // "品牌" title, then the picker closes and the list reloads.
  void branchHandler(const std::optional<BrandAndSeriesModel>& choice);
  // The filter page's codes (price, age, condition, auction type; none: only the count changed):
  // the badge always follows the count; with codes the list reloads; `isFolding` closes the page.
  void filterHandlerSelectionsArr(const std::optional<std::array<ChooseCarSelectionsModel::Codes, 4>>& codes,
                                  int64_t selectionNumber, bool isFolding);
  // The sort page's choice (none: closed without one): the sort code, the "排序" title, a reload.
  void sorthandler(const std::optional<std::string>& sortName);
  void updateBrandButtonText(const std::string& text);
  void updateSortButtonText(const std::string& text);
  // The count badge of "筛选": hidden below 1.
  void addNumberLabel(int64_t count);
  bool isTransition() const { return isTransition_; }
  int64_t filterNumber() const { return filterNumber_; }
  std::shared_ptr<KDMChooseCarBarButtonView> barView() const { return barView_; }
  std::shared_ptr<platform::Label> numberLabel() const { return numberLabel_; }
  std::shared_ptr<SortViewController> sortViewController() const { return sortViewController_; }
  std::shared_ptr<ClassifyViewController> classiyfyViewController() const { return classiyfyViewController_; }
  std::shared_ptr<ChooseLikeCarViewController> likeViewController() const { return likeViewController_; }
  std::shared_ptr<BranchViewController> branchViewcontroller() const { return branchViewcontroller_; }

  // ---- the 全部 / 喜欢 tabs (the navigation bar's title view) ----
  static constexpr int kAllTabTag = 100;
  static constexpr int kLikedTabTag = 101;
  void addTabButton();
  // A tap on a tab; dropped while a child page switch runs, nothing for the tab already chosen.
  void topButtonClicked(platform::Button& sender);
  void topButtonClicked(platform::Button& sender, bool isUpdateTabImage);
  void topTabPitchOn();
  std::shared_ptr<platform::View> topButtonView() const { return topButtonView_; }
  std::shared_ptr<platform::Button> tabButton(int tag) const;
  // The car a child page opened: the list asks for its rows up to it when it shows again.
  void setCurrentPublishID(std::string publishId) { currentPublishID_ = std::move(publishId); }

  // TableViewDataSource / TableViewDelegate
  int numberOfSectionsInTableView(platform::TableView&) override { return 1; }
  int numberOfRowsInSection(platform::TableView& table, int section) override;
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& table,
                                                                 platform::IndexPath path) override;
  double heightForRowAtIndexPath(platform::TableView&, platform::IndexPath) override {
    return AttentionCarTableViewCell::kRowHeight;
  }
  void didSelectRowAtIndexPath(platform::TableView& table, platform::IndexPath path) override;

 private:
  void handleNetWorkData(const KDMCarListResponse& reply);
  void handleReply(const std::shared_ptr<KDMNetworkResponseBase>& response);
  void handleFailure();
  void endLoading();
  void addNoCarIcon();
  void showNoMoreData();
  std::shared_ptr<AttentionCarTableViewCell> visibleCell(std::size_t row) const;
  void setUpBarAndChildPages();
  std::shared_ptr<platform::ViewController> childPage(long index) const;
  void showChildPage(const std::shared_ptr<platform::ViewController>& page);
  void setConstraitOfLikeCarsController();
  void updateTabImages();

  std::string auctionViewPublishID_ = "0";
  std::optional<std::string> currentPublishID_;
  std::string channelId_ = "0";
  int64_t carListType_ = 2;
  int64_t tabType_ = 0;
  bool isPartnerSearch_ = false;
  std::weak_ptr<platform::TableView> tableView_;
  std::shared_ptr<platform::ViewController> currentSelectionController_;
  std::shared_ptr<SortViewController> sortViewController_;
  std::shared_ptr<ClassifyViewController> classiyfyViewController_;
  std::shared_ptr<ChooseLikeCarViewController> likeViewController_;
  std::shared_ptr<BranchViewController> branchViewcontroller_;
  std::shared_ptr<platform::View> topButtonView_;
  std::shared_ptr<platform::ImageView> leftButtonView_;
  std::shared_ptr<platform::ImageView> rightButtonView_;
  std::shared_ptr<KDMChooseCarBarButtonView> barView_;
  std::shared_ptr<platform::Label> numberLabel_;
  int64_t filterNumber_ = 0;
  bool isTransition_ = false;
  ChooseCarSelectionsModel postModel_;
  std::shared_ptr<KDMCarListAPI> api_;
  std::shared_ptr<CarFollowToggle> follow_;
  std::string lastPublishId_ = "0";
  bool isPullDown_ = false;
  bool isPullingDown_ = false;
  // The reply on its way answers a new query: its list shows from the top.
  bool showsFromTop_ = false;
  std::vector<std::shared_ptr<CarListDataItem>> dataArr_;
  std::vector<platform::Subscription> observers_;
};

}  // namespace app
