// The auction hall: the sales of the dealer's selected centre cities in up to three sections, the
// small circle of partner sales ("小圈子"), today's ("今日场") and tomorrow's ("明日场"). It loads
// each time it shows, on pull-down, on a city change and from the failure notice; a row opens the
// car list of its sale.
//
// The hall sits below the car lists, so it reaches them (and the selected cities' ids) through
// two makers that the car-discovery code installs when the app starts (setSaleListMaker,
// setCityIdsSource); until then a tap opens nothing and the request asks for every city ("0").
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "auction/HallDataItem.h"
#include "auction/HallListTableViewCell.h"
#include "auction/KDMHallDataAPI.h"
#include "core/BaseViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/TableView.h"

namespace app {

class HallViewController : public BaseViewController,
                           public platform::TableViewDataSource,
                           public platform::TableViewDelegate {
 public:
  static constexpr char kSmallCircleTitle[] = "小圈子";
  static constexpr char kTodayTitle[] = "今日场";
  static constexpr char kTomorrowTitle[] = "明日场";
  static constexpr double kRowHeight = 65;
  static constexpr double kHeaderHeight = 45;
  static constexpr int kNoSalesType = 13;
  static constexpr int kFailedLoadType = 12;

  // The car list of one sale, as the hall opens it.
  struct SaleList {
    std::string channelId;
    std::string title;
    int64_t carListType = 1;
    bool isPartnerSearch = false;
  };
  using SaleListMaker = std::function<std::shared_ptr<platform::ViewController>(const SaleList&)>;
  using CityIdsSource = std::function<std::vector<std::string>()>;
  static void setSaleListMaker(SaleListMaker maker);
  static void setCityIdsSource(CityIdsSource source);

  HallViewController();
  ~HallViewController() override;
  std::string className() const override { return "HallViewController"; }

  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;

  void requestChannalData();
  void refreshData() { requestChannalData(); }
  void reloadCarListData() { requestChannalData(); }
  void changeCity() { refreshData(); }
  void handleTheReceivedData(const std::vector<std::shared_ptr<HallDataItem>>& items);

  // The row's texts for an item in the section of `title`.
  static std::string siteText(const HallDataItem& item, const std::string& sectionTitle, double screenWidth);
  struct TimeText {
    std::string text;
    int status = 0;
    bool running = false;
  };
  static TimeText timeText(const HallDataItem& item, const std::string& sectionTitle);
  // The title of the car list a row opens.
  static std::string listTitle(const HallDataItem& item, const std::string& sectionTitle);

  const std::shared_ptr<KDMHallDataAPI>& api() const { return api_; }
  const std::vector<std::string>& headTitleArr() const { return headTitleArr_; }
  const std::map<std::string, std::vector<std::shared_ptr<HallDataItem>>>& currentDataDic() const {
    return currentDataDic_;
  }
  std::shared_ptr<platform::TableView> tableView() const { return tableView_.lock(); }

  // TableViewDataSource / TableViewDelegate
  int numberOfSectionsInTableView(platform::TableView& table) override;
  int numberOfRowsInSection(platform::TableView& table, int section) override;
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& table,
                                                                 platform::IndexPath path) override;
  double heightForRowAtIndexPath(platform::TableView&, platform::IndexPath) override { return kRowHeight; }
  double heightForHeaderInSection(platform::TableView&, int) override { return kHeaderHeight; }
  std::shared_ptr<platform::View> viewForHeaderInSection(platform::TableView& table, int section) override;
  void didSelectRowAtIndexPath(platform::TableView& table, platform::IndexPath path) override;

 private:
  void createMemery();
  void endLoading();
  void addNoCarIcon();
  void handleReply(const std::shared_ptr<KDMNetworkResponseBase>& response);
  void handleFailure();
  bool hasData() const { return !currentDataDic_.empty(); }
  const std::vector<std::shared_ptr<HallDataItem>>* sectionItems(int section) const;
  void configCell(HallListTableViewCell& cell, const HallDataItem& item, platform::IndexPath path);

  std::weak_ptr<platform::TableView> tableView_;
  std::shared_ptr<KDMHallDataAPI> api_;
  std::vector<std::shared_ptr<HallDataItem>> smalCircleArr_;
  std::vector<std::shared_ptr<HallDataItem>> todayChannal_;
  std::vector<std::shared_ptr<HallDataItem>> tomorrowChannel_;
  std::map<std::string, std::vector<std::shared_ptr<HallDataItem>>> currentDataDic_;
  std::vector<std::string> headTitleArr_;
  platform::Subscription cityChanged_;
};

}  // namespace app
