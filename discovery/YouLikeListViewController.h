// The cars picked for the dealer, in two tabs of the navigation bar: "系统推荐" (the server's
// recommendations, one list without paging) and "手动订阅" (the cars that match the dealer's
// subscription condition, paged, with a header strip that opens the condition editor). A row opens
// the live car page; its follow button follows or unfollows the car. Both lists load when the page
// loads; the subscription list loads its first page again each time it shows.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/BaseViewController.h"
#include "discovery/AttentionCarTableViewCell.h"
#include "discovery/CarListDataItem.h"
#include "discovery/KDMGuessLikeCarsAPI.h"
#include "core/net/KDMPayAttentionAPI.h"
#include "discovery/KDMYouLikeMenualTakeAPI.h"
#include "platform/ui/Control.h"
#include "platform/ui/Image.h"
#include "platform/ui/TableView.h"

namespace app {

class YouLikeListViewController : public BaseViewController,
                                  public platform::TableViewDataSource,
                                  public platform::TableViewDelegate {
 public:
  static constexpr int kPageSize = 20;
  static constexpr double kTabWidth = 100;
  static constexpr double kStripHeight = 40;
  static constexpr int kRecommendedTag = 100;
  static constexpr int kSubscribedTag = 101;

  YouLikeListViewController() = default;
  ~YouLikeListViewController() override;
  std::string className() const override { return "YouLikeListViewController"; }
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;

  // 0 the recommended tab, 1 the subscription tab.
  int64_t type() const { return type_; }
  void setType(int64_t type) { type_ = type; }
  void topButtonClicked(int tag);

  // ---- the subscription list ----
  void refreshData();
  void resetRequestData();
  void requestListData();
  void loadNextPageData();
  std::string getPostData() const;
  // ---- the recommended list ----
  void requestSystemRecommendedData();
  // ---- rows ----
  void dealCarListModel(const CarListDataItem& item, AttentionCarTableViewCell& cell) const;
  void payAttentionToACar(int64_t index);
  void openCar(platform::TableView& table, std::size_t row);
  void gotoFilterView();

  const std::vector<std::shared_ptr<CarListDataItem>>& systemArr() const { return systemArr_; }
  const std::vector<std::shared_ptr<CarListDataItem>>& menualArr() const { return menualArr_; }
  const std::string& lastPublishId() const { return lastPublishId_; }
  const std::string& currentPublishID() const { return currentPublishID_; }
  std::shared_ptr<platform::TableView> systemRecommendedTableView() const { return systemTable_; }
  std::shared_ptr<platform::TableView> menualTakeTableView() const { return menualTable_; }
  std::shared_ptr<platform::View> indicaterView() const { return indicaterView_; }
  std::shared_ptr<platform::TableView> currentTableView() const { return type_ != 0 ? menualTable_ : systemTable_; }
  const std::shared_ptr<KDMYouLikeMenualTakeAPI>& api() const { return api_; }
  const std::shared_ptr<KDMGuessLikeCarsAPI>& systemRecommenedCarApi() const { return systemRecommenedCarApi_; }
  const std::shared_ptr<KDMPayAttentionAPI>& payAttenionApi() const { return payAttenionApi_; }

  // TableViewDataSource / TableViewDelegate
  int numberOfRowsInSection(platform::TableView& table, int section) override;
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& table,
                                                                 platform::IndexPath path) override;
  double heightForRowAtIndexPath(platform::TableView&, platform::IndexPath) override {
    return AttentionCarTableViewCell::kRowHeight;
  }
  void didSelectRowAtIndexPath(platform::TableView& table, platform::IndexPath path) override;

 private:
  using Rows = std::vector<std::shared_ptr<CarListDataItem>>;
  void addTabButton();
  void topTabPitchOn();
  void handleMenualReply(const std::shared_ptr<KDMNetworkResponseBase>& response);
  void handleSuccessResponse(const KDMYouLikeMenualTakeResponse& reply);
  void handleMenualFailure();
  void handleSystemReply(const std::shared_ptr<KDMNetworkResponseBase>& response);
  void handleSystemFailure();
  void endLoading();
  void addNoCarIcon();
  void showNoMoreData();
  const Rows& rowsOf(const platform::TableView& table) const;
  std::shared_ptr<platform::TableView> makeTable(platform::Rect frame, const std::string& identifier);

  int64_t type_ = 0;
  std::shared_ptr<platform::TableView> systemTable_;
  std::shared_ptr<platform::TableView> menualTable_;
  std::shared_ptr<platform::View> indicaterView_;
  std::shared_ptr<platform::ImageView> topButtonView_;
  std::shared_ptr<platform::Button> tabButtons_[2];
  Rows systemArr_;
  Rows menualArr_;
  bool isPullDown_ = true;
  std::string lastPublishId_ = "0";
  std::string currentPublishID_ = "0";
  std::shared_ptr<KDMYouLikeMenualTakeAPI> api_;
  std::shared_ptr<KDMGuessLikeCarsAPI> systemRecommenedCarApi_;
  std::shared_ptr<KDMPayAttentionAPI> payAttenionApi_;
};

}  // namespace app
