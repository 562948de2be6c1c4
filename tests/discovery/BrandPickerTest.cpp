// The brand and series picker: its sections, index titles kept aligned with them (a group or a
// manufacturer without a name), the hot-brand grid and taps that find no brand, the series panel
// sliding in and out on the virtual clock, the choices handed to the car list, the replies and
// failures, and the reset on a city change.
#include <gtest/gtest.h>

#include <filesystem>

#include "discovery/BranchViewController.h"
#include "discovery/ChooseCarViewController.h"
#include "discovery/LocationManager.h"
#include "discovery/SeriesTableViewCell.h"
#include "discovery/TopBrandTableViewCell.h"
#include "platform/render/Render.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TestDriver.h"
#include "tests/discovery/SentRequests.h"
#include "tests/support/PageTestBase.h"

namespace app::test {
namespace {

using nlohmann::json;
using platform::IndexPath;

constexpr char kBrandPath[] = "GetOnAuctioningBrand.ashx";

json brand(const std::string& id, const std::string& name, json makers) {
  return {{"brandID", id}, {"brandName", name}, {"brandImg", "http://img.example/b" + id + ".png"}, {"manufacturers", makers}};
}

json series(const std::string& id, const std::string& name, json count) { return {{"serialID", id}, {"serialName", name}, {"carNum", count}}; }

// Groups A (奥迪 with two makers, the second without a name), a group without an index
// (长安), and B (宝马, 奔驰); seven hot brands, two of which point nowhere.
std::string brands(bool hot = true) {
  json groups = json::array({
      {{"index", "A"},
       {"brandArray",
        {brand("9", "奥迪", {{{"manufacturerID", "901"}, {"manufacturerName", "一汽-大众奥迪"}, {"series", {series("901", "A6L", 12), series("902", "Q5", "0")}}},
                             {{"manufacturerID", "902"}, {"series", {series("903", "R8", json())}}}})}}},
      {{"brandArray", {brand("76", "长安", json::array())}}},
      {{"index", "B"}, {"brandArray", {brand("3", "宝马", json::array()), brand("2", "奔驰", json::array())}}},
  });
  json top = json::array();
  const char* names[] = {"奥迪", "宝马", "奔驰", "长安", "迷路", "越界", "奔驰"};
  const char* indexes[] = {"A", "B", "B", "", "Z", "B", "B"};
  const char* places[] = {"0", "0", "1", "0", "0", "5", "1"};
  for (int i = 0; i < 7 && hot; ++i) top.push_back({{"brandID", "x"}, {"brandName", names[i]}, {"index", indexes[i]}, {"onindex", places[i]}});
  return json{{"result", "0"}, {"data", {{"brandAndSerialList", groups}, {"commonBrandList", top}}}}.dump();
}

class BrandPickerTest : public PageTestBase {
 protected:
  BrandPickerTest()
      : PageTestBase({.scriptedHttp = true, .dataFolderPrefix = "kdm-discovery-brand", .screen = platform::ScreenMetrics{375, 667, 2}}) {}
  void SetUp() override {
    PageTestBase::SetUp();
    registerDiscoveryPages();
    LocationManager::saveSelectedCityNames({"北京"});
    std::filesystem::create_directories("discovery-pictures");
  }
  void open(const std::string& brandReply, const std::string& channel = "0") {
    reply("GetAuctionList.ashx", R"({"result":"0","data":{"lastPublishID":"-1","auctionListEntity":[]}})");
    reply(kBrandPath, brandReply);
    list_ = std::make_shared<ChooseCarViewController>();
    if (channel != "0") {
      list_->setCarListType(1);
      list_->setChannelId(channel);
    }
    nav_ = platform::NavigationController::make(list_);
    present(nav_);
    runUntilIdle();
    list_->barView()->clickedButtonAtIndex(0);
    runUntilIdle();
    picker_ = list_->branchViewcontroller();
    ASSERT_EQ(list_->currentSelectionController(), picker_);
    table().layoutIfNeeded();
  }
  platform::TableView& table() { return *picker_->brandTableView()->tableView(); }
  double panelX() { return picker_->seriesTableView()->frame().minX(); }
  std::shared_ptr<ChooseCarViewController> list_;
  std::shared_ptr<platform::NavigationController> nav_;
  std::shared_ptr<BranchViewController> picker_;
};

TEST_F(BrandPickerTest, SectionsTitlesAndTheHotGridStayAligned) {
  open(brands());
  EXPECT_EQ(picker_->view()->frame(), (platform::Rect{0, 46, 375, 667 - 110}));
  ASSERT_EQ(table().numberOfSections(), 5);
  EXPECT_EQ(picker_->brandTitleArr(), (std::vector<std::string>{"", "", "A", "", "B"})) << "one title per section";
  EXPECT_EQ(picker_->brandTableView()->indexTitles(), picker_->brandTitleArr());
  EXPECT_EQ(lastReqOf(http(), kBrandPath), (json{{"cityID", {"201"}}, {"channelID", "0"}}));
  // Seven hot brands: two lines of four and three, one hairline between them.
  EXPECT_EQ(picker_->heightForRowAtIndexPath(table(), IndexPath::forRow(0, 1)), 190);
  auto grid = std::dynamic_pointer_cast<TopBrandTableViewCell>(table().cellForRowAtIndexPath(IndexPath::forRow(0, 1)));
  ASSERT_TRUE(grid);
  ASSERT_EQ(grid->brandViews().size(), 7u);
  EXPECT_EQ(grid->brandViews()[5]->frame(), (platform::Rect{375.0 / 4, 95, 375.0 / 4, 95}));
  EXPECT_EQ(grid->brandViews()[0]->logo()->frame(), (platform::Rect{(375.0 / 4 - 50) / 2, 12, 50, 50}));
  EXPECT_EQ(grid->lineCount(), 2u);
  EXPECT_EQ(table().numberOfRowsInSection(4), 2);

  // Touching title "B" brings its section to the top.
  picker_->brandTableView()->touchIndexTitle(4);
  EXPECT_EQ(table().contentOffset().y, std::min(table().rectForHeaderInSection(4)->minY(),
                                                table().contentSize().height - table().bounds().height()));
  // Without hot brands the groups start at section 1 and the titles with one "".
  reply(kBrandPath, brands(false));
  picker_->changeCity();
  runUntilIdle();
  EXPECT_EQ(picker_->brandTitleArr(), (std::vector<std::string>{"", "A", "", "B"}));
  EXPECT_EQ(picker_->sectionOfGroup(0), 1);
}

TEST_F(BrandPickerTest, HotBrandTapsOpenTheirBrandOrNothing) {
  open(brands());
  struct Case {
    std::size_t hot;
    bool opens;
    const char* brand;
  };
  // 迷路 names an index no group has; 越界's place is past its group; 长安's index is empty.
  // Each is tapped through the window, as a finger does; an index past the grid only by the call.
  auto grid = std::dynamic_pointer_cast<TopBrandTableViewCell>(table().cellForRowAtIndexPath(IndexPath::forRow(0, 1)));
  ASSERT_TRUE(grid);
  for (const Case c : {Case{4, false, ""}, Case{5, false, ""}, Case{3, false, ""}, Case{9, false, ""}, Case{2, true, "奔驰"}}) {
    if (c.hot < grid->brandViews().size()) {
      EXPECT_TRUE(driver().tap(*grid->brandViews()[c.hot])) << c.hot;
    } else {
      picker_->topBrandClicked(c.hot);
    }
    advance(0.3);
    EXPECT_EQ(panelX() < 375 / 2.0, c.opens) << c.hot;
    if (c.opens) {
      EXPECT_EQ(picker_->model().brandName, c.brand);
    }
  }
  EXPECT_EQ(panelX(), 375 / 4.0);
  EXPECT_EQ(picker_->seriesTableView()->brandName(), "奔驰");
}

TEST_F(BrandPickerTest, TheSeriesPanelSlidesInOnABrandAndOutOnlyWhenOpen) {
  open(brands());
  const double closed = 375 + 45;
  EXPECT_EQ(panelX(), closed);
  picker_->scrollViewDidScroll(table());
  advance(0.3);
  EXPECT_EQ(panelX(), closed) << "a scroll with the panel closed moves nothing";

  ASSERT_TRUE(table().tapRowAtIndexPath(IndexPath::forRow(0, 2)));  // 奥迪
  EXPECT_EQ(panelX(), 375 / 4.0) << "the model value at once";
  advance(0.3);
  runUntilIdle();
  auto& panel = *picker_->seriesTableView();
  EXPECT_EQ(panel.frame().width(), 375 - 375 / 4.0);
  EXPECT_EQ(panel.titleArr(), (std::vector<std::string>{"全部", "一汽-大众奥迪", ""})) << "a maker without a name keeps its section";
  auto inner = panel.tableView();
  inner->layoutIfNeeded();
  ASSERT_EQ(inner->numberOfSections(), 4);
  auto row = [&](int r, int s) { return std::dynamic_pointer_cast<SeriesTableViewCell>(inner->cellForRowAtIndexPath(IndexPath::forRow(r, s))); };
  ASSERT_TRUE(row(0, 2) && row(1, 2) && row(0, 3));
  EXPECT_EQ(row(0, 2)->seriesCarCountLabel()->text(), "共12辆");
  EXPECT_EQ(row(1, 2)->seriesCarCountLabel()->text(), "");
  EXPECT_EQ(row(0, 3)->seriesCarCountLabel()->text(), "");
  EXPECT_TRUE(platform::renderWindowToPng(window(), "discovery-pictures/brand-picker-series.png"));
  EXPECT_EQ(countRequests(http(), "GetAuctionList.ashx"), 1u) << "opening a brand hands nothing over";

  // A right swipe closes it; so does a scroll of the brand table, but only the brand table's.
  picker_->handleSwipes();
  advance(0.3);
  EXPECT_EQ(panelX(), closed);
  picker_->topBrandClicked(0);
  advance(0.3);
  picker_->scrollViewDidScroll(*inner);
  advance(0.3);
  EXPECT_EQ(panelX(), 375 / 4.0);
  picker_->scrollViewDidScroll(table());
  advance(0.3);
  EXPECT_EQ(panelX(), closed);
}

TEST_F(BrandPickerTest, ChoicesGoToTheListWhichTitlesItsButtonAndClosesThePicker) {
  open(brands());
  struct Case {
    IndexPath brandRow;  // none: the all-brands row
    std::optional<IndexPath> seriesRow;
    const char* brandId;
    const char* seriesId;
    const char* title;
  };
  const Case cases[] = {
      {IndexPath::forRow(0, 2), IndexPath::forRow(0, 1), "9", "0", "奥迪"},
      {IndexPath::forRow(0, 2), IndexPath::forRow(1, 2), "9", "902", "Q5"},
      {IndexPath::forRow(0, 0), std::nullopt, "0", "0", "品牌"},
  };
  for (const auto& c : cases) {
    if (!list_->currentSelectionController()) {
      list_->barView()->clickedButtonAtIndex(0);
      runUntilIdle();
    }
    reply("GetAuctionList.ashx", R"({"result":"0","data":{"lastPublishID":"-1","auctionListEntity":[]}})");
    table().layoutIfNeeded();
    ASSERT_TRUE(table().tapRowAtIndexPath(c.brandRow)) << c.title;
    if (c.seriesRow) {
      advance(0.3);
      picker_->seriesTableView()->tableView()->layoutIfNeeded();
      ASSERT_TRUE(picker_->seriesTableView()->tableView()->tapRowAtIndexPath(*c.seriesRow));
    }
    runUntilIdle();
    EXPECT_FALSE(list_->currentSelectionController()) << c.title;
    const json req = lastReqOf(http(), "GetAuctionList.ashx");
    EXPECT_EQ(req["brandSearch"], json::array({c.brandId})) << c.title;
    EXPECT_EQ(req["serialSearch"], json::array({c.seriesId})) << c.title;
    list_->barView()->layoutIfNeeded();
    EXPECT_EQ(list_->barView()->labelAtIndex(0)->text(), c.title);
  }
  // Leaving with the back key hands nothing over: the list keeps its filter and reloads.
  list_->barView()->clickedButtonAtIndex(0);
  runUntilIdle();
  ASSERT_TRUE(table().tapRowAtIndexPath(IndexPath::forRow(0, 4)));  // 宝马, no series chosen
  const auto before = countRequests(http(), "GetAuctionList.ashx");
  list_->backButtonPressed();
  runUntilIdle();
  EXPECT_FALSE(list_->currentSelectionController());
  EXPECT_EQ(countRequests(http(), "GetAuctionList.ashx"), before + 1);
  EXPECT_EQ(lastReqOf(http(), "GetAuctionList.ashx")["brandSearch"], json::array({"0"}));
  EXPECT_EQ(nav_->viewControllers().size(), 1u);
}

TEST_F(BrandPickerTest, RepliesFailuresAndACityChange) {
  open(brands());
  const auto groups = picker_->brandInfoArr().size();
  struct Case {
    std::string body;
    int status;
    const char* text;
    std::size_t groups;
  };
  const std::vector<Case> cases = {
      {R"({"result":"-1","message":"x"})", 200, "服务器返回异常", groups},
      {"oops", 500, "网络不给力呀", groups},
      // A list of another type is no list: a failure, not the empty state.
      {R"({"result":"0","data":{"brandAndSerialList":{},"commonBrandList":"none"}})", 200, "网络不给力呀", groups},
      {R"({"result":"0","data":{"commonBrandList":[]}})", 200, "网络不给力呀", groups},
      {R"({"result":"0","data":{"brandAndSerialList":[],"commonBrandList":[]}})", 200, nullptr, 0},
      {R"({"result":"3","message":"没有"})", 200, "列表无数据", 0},
  };
  for (const auto& c : cases) {
    reply(kBrandPath, c.body, c.status);
    picker_->requestBrandAndSeries();
    runUntilIdle();
    if (c.text) {
      EXPECT_TRUE(driver().findByText(c.text)) << c.body;
    }
    EXPECT_EQ(picker_->brandInfoArr().size(), c.groups) << c.body;
    EXPECT_EQ(picker_->brandTitleArr().size(), picker_->brandInfoArr().size() + 1 + (picker_->isHaveTopBrand() ? 1 : 0));
    advance(5);
  }
  EXPECT_EQ(table().numberOfSections(), 1) << "only the all-brands row without groups or hot brands";

  // A city change closes the panel at once, resets the choice and asks again.
  reply(kBrandPath, brands());
  picker_->requestBrandAndSeries();
  runUntilIdle();
  picker_->topBrandClicked(0);
  advance(0.3);
  const auto before = countRequests(http(), kBrandPath);
  LocationManager::saveSelectedCityNames({"北京", "上海"});
  EXPECT_EQ(panelX(), 375 + 45);
  EXPECT_EQ(picker_->model().brandID, "0");
  runUntilIdle();
  EXPECT_GE(countRequests(http(), kBrandPath), before + 1);
  EXPECT_EQ(lastReqOf(http(), kBrandPath)["cityID"], json::array({"201", "2401"}));
}

TEST_F(BrandPickerTest, ASessionsListAsksForEveryCity) {
  open(brands(), "71");
  EXPECT_EQ(lastReqOf(http(), kBrandPath), (json{{"cityID", {"0"}}, {"channelID", "71"}}));
}

}  // namespace
}  // namespace app::test
