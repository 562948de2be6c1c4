// The car list page against scripted replies: paging and its ends, the rebuild after the car page,
// each reply result, transport failures, the empty states, the rows and the follow toggle.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <functional>

#include "discovery/AttentionCarTableViewCell.h"
#include "discovery/BrandAndSeriesModel.h"
#include "discovery/CenterCityModel.h"
#include "discovery/ChooseCarViewController.h"
#include "discovery/LocationManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/render/Render.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TestDriver.h"
#include "tests/support/PageTestBase.h"
#include "ui/NoInfoView.h"
#include "ui/ScrollViewRefresh.h"
#include "ui/TaviProgressHUD.h"

namespace app::test {
namespace {

using nlohmann::json;

// One auction entry as the server words it. Most values are strings, but isLottery is a number, so
// tests that override it with "1" also check that both kinds are read. carSourceID is derived: id
// 31001 gives "51001".
json car(int id, json extra = json::object()) {
  json c = {{"id", std::to_string(id)},
            {"auctionTitle", "大众帕萨特 2012款 1.8TSI"},
            {"pricesStart", "9.80"},
            {"conditionGradeSmall", "B级"},
            {"carPlaceCity", "京N"},
            {"seatsNumber", "5"},
            {"year", "2012"},
            {"kilometers", "8.62"},
            {"auctionStatus", "0"},
            {"channelName", "今日场"},
            {"channelType", "0"},
            {"promotionFee", "0"},
            {"isLottery", 0},
            {"isAttention", "0"},
            {"isBid", "0"},
            {"carSourceID", std::to_string(id + 20000)}};
  // Overrides replace a default or add a key that has none, such as isPartner, so a test states
  // just what differs.
  for (auto& [k, v] : extra.items()) c[k] = v;
  return c;
}

// A list reply with consecutive ids: page(31021, 5, "-1") holds cars 31021 to 31025. The cursor is
// free text and need not match the last car, which lets a test send the end mark after a full
// page.
std::string page(int first, int count, const std::string& cursor, const std::string& result = "0") {
  // Starting from an array keeps a count of 0 as [] in the reply; a default json value would be
  // written as null.
  json cars = json::array();
  for (int i = 0; i < count; ++i) cars.push_back(car(first + i));
  return json{{"result", result}, {"data", {{"lastPublishID", cursor}, {"auctionListEntity", cars}}}}.dump();
}

class CarListPageTest : public PageTestBase {
 protected:
  CarListPageTest() : PageTestBase({.scriptedHttp = true, .dataFolderPrefix = "kdm-discovery", .screen = platform::ScreenMetrics{375, 667, 2}}) {}
  // The base must be set up first. The two cities are what the first request is expected to turn
  // into the ids 201 and 2401, and the folder has to exist before a test writes its picture there.
  void SetUp() override {
    PageTestBase::SetUp();
    registerDiscoveryPages();
    LocationManager::saveSelectedCityNames({"北京", "上海"});
    std::filesystem::create_directories("discovery-pictures");
  }
  // The reply is scripted before the page is presented because presenting it sends the first
  // request. On return that reply has been applied. A second call replaces list_ and nav_ with a
  // new page.
  void open(const std::string& firstReply) {
    reply("GetAuctionList.ashx", firstReply);
    list_ = std::make_shared<ChooseCarViewController>();
    nav_ = platform::NavigationController::make(list_);
    present(nav_);
    runUntilIdle();
  }
  // The req field is itself JSON text, so it is parsed before it is compared. With no request
  // sent, or no such field, the result is a null value, which a caller can tell apart with
  // is_object().
  json lastReq() {
    auto sent = http().lastRequest("GetAuctionList.ashx");
    if (!sent) return nullptr;
    for (const auto& [k, v] : sent->request.fields)
      if (k == "req") return json::parse(v);
    return nullptr;
  }
  // Counts from the start of the test and includes requests still waiting for a reply, so callers
  // compare the number before and after an action instead of expecting a fixed one.
  std::size_t listRequests() {
    std::size_t n = 0;
    for (const auto& r : http().requests())
      if (r.absoluteUrl.find("GetAuctionList.ashx") != std::string::npos) ++n;
    return n;
  }
  bool endOfData() { return refreshControl(*list_->tableView())->noMoreDataForLoaded(); }
  // Finds the label of the empty view by its tag inside the table. An empty string means no such
  // label is there, so it cannot be confused with one of the expected texts.
  std::string emptyText() {
    auto text = std::dynamic_pointer_cast<platform::Label>(list_->tableView()->viewWithTag(kNoInfoTextTag));
    return text ? text->text() : "";
  }
  // The cast gives null when the table has no cell of this type at the row. Callers use the result
  // directly, so ask just for rows that are loaded and on screen.
  std::shared_ptr<AttentionCarTableViewCell> row(int i) {
    return std::dynamic_pointer_cast<AttentionCarTableViewCell>(
        list_->tableView()->cellForRowAtIndexPath(platform::IndexPath::forRow(i, 0)));
  }
  std::shared_ptr<ChooseCarViewController> list_;
  // Kept so that tests can pop the car page and dismiss the whole page between cases; open() sets
  // it together with list_.
  std::shared_ptr<platform::NavigationController> nav_;
};

TEST_F(CarListPageTest, TheFirstRequestCarriesTheReqWithItsJsonTypes) {
  open(page(31001, 20, "31020"));
  const json req = lastReq();
  // Stops here when no request went out, since lastReq() then gives null and the comparison below
  // would say little.
  ASSERT_TRUE(req.is_object());
  // The comparison is strict about JSON types: "0" and 0 differ. partnerSearch, pageSize and
  // currentPage must go out as numbers, the other single values as strings, and the search lists
  // as arrays even with one entry.
  EXPECT_EQ(req, (json{{"attentionSearch", "0"}, {"brandSearch", {"0"}}, {"serialSearch", {"0"}}, {"channelID", "0"},
                       {"citySearch", {"201", "2401"}}, {"conditionSearch", {"0"}}, {"moneySearch", {"0"}},
                       {"yearSearch", {"0"}}, {"orderNum", {"0"}}, {"partnerSearch", 0}, {"onLineSearch", {"0"}},
                       {"pageSize", 20}, {"lastPublishID", "0"}, {"currentPublishID", "0"}, {"currentPage", 1}}));
  EXPECT_EQ(list_->dataArr().size(), 20u);
  EXPECT_FALSE(endOfData());
  // Checks that the window can be drawn and written; the picture is not compared with another one.
  EXPECT_TRUE(platform::renderWindowToPng(window(), "discovery-pictures/car-list.png"));
}

TEST_F(CarListPageTest, AHallListSendsAllCitiesItsChannelAndPartnerFlag) {
  reply("GetAuctionList.ashx", page(31001, 3, "-1"));
  list_ = std::make_shared<ChooseCarViewController>();
  // Type, channel and partner flag are set before the page is presented, because the first request
  // already carries them. That is why open() is not used here.
  list_->setCarListType(1);
  list_->setChannelId("71");
  list_->setIsPartnerSearch(true);
  present(platform::NavigationController::make(list_));
  runUntilIdle();
  const json req = lastReq();
  // The two cities selected in SetUp are ignored on this list type: the request asks for "0"
  // instead of their ids.
  EXPECT_EQ(req["citySearch"], json::array({"0"}));
  EXPECT_EQ(req["channelID"], "71");
  EXPECT_EQ(req["partnerSearch"], 1);
  // The car has auctionStatus "0". On this list type that reads as a fixed text, while the default
  // list shows the channel's name for the same status.
  EXPECT_EQ(row(0)->statusLabel()->text(), "正在投标");
  EXPECT_FALSE(list_->navigationItem().rightBarButtonItem()) << "no city button on a hall list";
}

TEST_F(CarListPageTest, PagingEndsAtTheEndMarkAShortPageOrResultTwo) {
  struct Case {
    const char* name;
    std::string reply;
    bool end;
    std::size_t rows;
  };
  // A full page is 20 rows, the pageSize sent. Twelve rows end the list although a cursor came
  // with them, and 20 rows end it when the cursor is "-1" or absent. The refusal with result 3
  // ends it with no rows at all.
  const std::vector<Case> cases = {
      {"a full page with a cursor", page(31001, 20, "31020"), false, 20},
      {"twelve cars", page(31001, 12, "31012"), true, 12},
      {"the end mark", page(31001, 20, "-1"), true, 20},
      {"result 2", R"({"result":"3","message":"没有了"})", true, 0},
      {"no cursor", json{{"result", "0"}, {"data", {{"auctionListEntity", json::parse(page(31001, 20, "x"))["data"]["auctionListEntity"]}}}}.dump(), true, 20},
  };
  for (const auto& c : cases) {
    open(c.reply);
    EXPECT_EQ(endOfData(), c.end) << c.name;
    EXPECT_EQ(list_->dataArr().size(), c.rows) << c.name;
    // Taken after the first reply of this case, so requests from earlier cases do not disturb the
    // comparison.
    const std::size_t before = listRequests();
    // The footer stops the pull-up gesture; after the end mark (or no cursor) the page itself
    // asks for nothing either.
    if (list_->lastPublishId() == "-1") {
      // Called directly to go round the footer, so the page's own check of the cursor is what is
      // tested. The twelve cars bring the cursor 31012 and therefore skip this step.
      list_->loadNextPageData();
      runUntilIdle();
      EXPECT_EQ(listRequests(), before) << c.name << ": nothing is asked after the end";
    }
    // Takes the page down so that the next case can present a new one.
    nav_->dismissViewControllerAnimated(false);
    runUntilIdle();
  }
}

TEST_F(CarListPageTest, PullingUpAppendsTheNextPageAfterTheCursor) {
  open(page(31001, 20, "31020"));
  // Takes the place of the first reply for the same address, so the next request gets these five
  // cars.
  reply("GetAuctionList.ashx", page(31021, 5, "-1"));
  list_->loadNextPageData();
  runUntilIdle();
  EXPECT_EQ(lastReq()["lastPublishID"], "31020");
  // The page number stays 1 on the second page too: the cursor alone tells the server where to go
  // on. 20 rows plus 5 give 25, and the last id is 31021 + 4 = 31025.
  EXPECT_EQ(lastReq()["currentPage"], 1);
  EXPECT_EQ(list_->dataArr().size(), 25u);
  EXPECT_EQ(list_->dataArr().back()->Id, "31025");
  EXPECT_TRUE(endOfData());
}

TEST_F(CarListPageTest, PullingUpDuringARebuildDoesNothing) {
  open(page(31001, 20, "31020"));
  // Without a rule the rebuild's request gets no reply, so the rebuild is still running when the
  // next page is asked for.
  http().clearRules();
  list_->refreshData();
  // Counted after refreshData(), so the rebuild's own request is already included and any further
  // one would show.
  const std::size_t before = listRequests();
  list_->loadNextPageData();
  EXPECT_EQ(listRequests(), before);
  // Proves that the rebuild was really still under way; otherwise the unchanged count would have
  // another cause.
  EXPECT_TRUE(list_->isPullingDown());
}

TEST_F(CarListPageTest, ComingBackFromTheOpenedCarRebuildsTheSameRows) {
  open(page(31001, 20, "31020"));
  reply("GetAuctionList.ashx", page(31021, 20, "31040"));
  list_->loadNextPageData();
  runUntilIdle();
  ASSERT_EQ(list_->dataArr().size(), 40u);
  // Row 5 is car 31001 + 5 = 31006, the id expected below as currentPublishID.
  list_->openCarAtRow(5);
  runUntilIdle();
  ASSERT_EQ(nav_->viewControllers().size(), 2u);
  // Scripted before the pop, because coming back is what sends the rebuild request. All 40 loaded
  // rows come in one reply.
  reply("GetAuctionList.ashx", page(31001, 40, "31040"));
  nav_->popViewControllerAnimated(false);
  runUntilIdle();
  json req = lastReq();
  // A rebuild names the cursor already reached and page 0, unlike paging, which uses page 1. The
  // 40 rows of the reply replace the 40 shown; appending them would give 80.
  EXPECT_EQ(req["lastPublishID"], "31040");
  EXPECT_EQ(req["currentPublishID"], "31006");
  EXPECT_EQ(req["currentPage"], 0);
  EXPECT_EQ(list_->dataArr().size(), 40u) << "the reply's rows replace the rows";
  // The id of the opened car is used up by the rebuild, so later requests do not carry it.
  EXPECT_EQ(list_->currentPublishID(), "0");

  // Another car handed back (the car page moved on): the list starts again.
  list_->openCarAtRow(1);
  runUntilIdle();
  // Row 1 opened car 31002. A different id here makes the return start over with cursor "0" and
  // page 1 instead of rebuilding around the opened car.
  list_->setAuctionViewPublishID("39999");
  reply("GetAuctionList.ashx", page(31001, 20, "31020"));
  // The return is played by calling the method itself; the car page has not been popped at this
  // point.
  list_->viewDidAppear(false);
  runUntilIdle();
  req = lastReq();
  EXPECT_EQ(req["lastPublishID"], "0");
  EXPECT_EQ(req["currentPublishID"], "0");
  EXPECT_EQ(req["currentPage"], 1);
}

// A new query (the order, a brand, the filter, the city) brings another list: it shows from its
// top, wherever the last list was scrolled to. Coming back from an opened car keeps the place.
TEST_F(CarListPageTest, ANewQueryShowsItsListFromTheTopAndTheReturnFromACarKeepsThePlace) {
  struct Case {
    const char* name;
    // Runs against the page after two pages are loaded and scrolled to the end. fromTop tells both
    // which reply to script and which scroll position to expect.
    std::function<void(ChooseCarViewController&)> ask;
    bool fromTop;
  };
  const std::vector<Case> cases = {
      {"排序 竞价最快开始", [](ChooseCarViewController& l) { l.sorthandler(std::string("竞价最快开始")); }, true},
      {"a brand", [](ChooseCarViewController& l) {
         BrandAndSeriesModel brand;
         brand.brandID = "12";
         brand.brandName = "大众";
         l.branchHandler(brand);
       }, true},
      {"the filter", [](ChooseCarViewController& l) {
         // The second pair of braces belongs to the array inside std::array; without it the first
         // code list would be taken for that inner array.
         l.filterHandlerSelectionsArr(std::array<ChooseCarSelectionsModel::Codes, 4>{{{"3"}, {"0"}, {"0"}, {"0"}}}, 1,
                                      false);
       }, true},
      {"the city", [](ChooseCarViewController&) {
         // No method of the list is called: the new query has to follow from the notification
         // alone.
         LocationManager::saveSelectedCityNames({"上海"});
         platform::NotificationCenter::defaultCenter().post(kCenterCitySelectionChangedNotification);
       }, true},
      {"back from an opened car", [this](ChooseCarViewController& l) {
         // Captures the fixture, not nav_, since open() puts a new controller there for each case.
         // Row 35 lies near the end, where the table is scrolled.
         l.openCarAtRow(35);
         runUntilIdle();
         // A failed ASSERT leaves just this lambda, not the test, so the checks after ask() still
         // run and may fail as well.
         ASSERT_EQ(nav_->viewControllers().size(), 2u);
         nav_->popViewControllerAnimated(false);
       }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    open(page(31001, 20, "31020"));
    reply("GetAuctionList.ashx", page(31021, 20, "31040"));
    list_->loadNextPageData();
    runUntilIdle();
    ASSERT_EQ(list_->dataArr().size(), 40u);
    auto& table = *list_->tableView();
    // Scrolled to the end of the list, as a finger leaves it.
    const double end = table.contentSize().height - table.bounds().height() + table.contentInset().bottom;
    table.setContentOffset({0, end});
    runUntilIdle();
    // If the table had not moved, a new list shown from the top would prove nothing.
    ASSERT_GT(table.contentOffset().y, 0);
    // At rest at its top, a table's offset is minus the top inset, which is 0 just when there is
    // no inset.
    const double top = -table.contentInset().top;
    // Read after the table has settled, so the return is compared with where it really came to
    // rest.
    const double place = table.contentOffset().y;
    // A new query's list; the same rows again for the return from the car.
    reply("GetAuctionList.ashx", c.fromTop ? page(32001, 20, "32020") : page(31001, 40, "31040"));
    c.ask(*list_);
    runUntilIdle();
    if (c.fromTop) {
      EXPECT_EQ(lastReq()["lastPublishID"], "0") << "no new query went out";
      EXPECT_EQ(table.contentOffset().y, top) << "the new list keeps the last list's scroll";
      // The new list starts at 32001 and the old one at 31001, so this shows that the rows changed
      // too and not just the scroll position.
      EXPECT_EQ(list_->dataArr().front()->Id, "32001");
    } else {
      EXPECT_EQ(table.contentOffset().y, place) << "the return from the car lost the place";
    }
    nav_->dismissViewControllerAnimated(false);
    runUntilIdle();
    // The city case leaves one city selected. Both are put back after the page is dismissed, so
    // that the next case starts from the same selection.
    LocationManager::saveSelectedCityNames({"北京", "上海"});
  }
}

TEST_F(CarListPageTest, EachReplyResultAndTransportFailure) {
  // Twenty rows are loaded first, so each failure below can show that it leaves them alone.
  open(page(31001, 20, "31020"));
  reply("GetAuctionList.ashx", R"({"result":"-1","message":"参数错误"})");
  list_->refreshData();
  runUntilIdle();
  EXPECT_EQ(list_->dataArr().size(), 20u) << "a refused reply keeps the rows";
  // The page shows its own text, not the message sent with the reply. The same holds for result 2
  // below.
  EXPECT_TRUE(driver().findByText("服务器返回异常"));
  advance(5);

  reply("GetAuctionList.ashx", R"({"result":"2","message":"您的账号已在其他设备登录"})");
  list_->refreshData();
  runUntilIdle();
  EXPECT_EQ(list_->dataArr().size(), 20u);
  EXPECT_TRUE(driver().findByText("session失效"));
  advance(5);

  http().replyTo("GetAuctionList.ashx", platform::ScriptedReply::failure(platform::HttpError::Kind::CannotConnect));
  list_->refreshData();
  runUntilIdle();
  EXPECT_EQ(list_->dataArr().size(), 20u);
  EXPECT_TRUE(driver().findByText("网络不给力呀"));
  advance(5);

  reply("GetAuctionList.ashx", "<html>not json</html>");
  list_->refreshData();
  runUntilIdle();
  EXPECT_EQ(list_->dataArr().size(), 20u) << "a reply that is not JSON is a failure; the rows stay";

  // Result 3 is taken as an answer with no cars, not as a failure: the rows go and the empty text
  // for the selected cities appears.
  reply("GetAuctionList.ashx", R"({"result":"3","message":"没有了"})");
  list_->refreshData();
  runUntilIdle();
  EXPECT_TRUE(list_->dataArr().empty()) << "result 2 on a rebuild clears the rows";
  EXPECT_EQ(emptyText(), "当前城市暂无拍品，去其他城市看看吧");
}

TEST_F(CarListPageTest, ATransportFailureWithoutRowsOffersARetryWithTheSameCursor) {
  // The very first request fails, so there are no rows to keep and the table shows the retry view
  // instead of just a passing message.
  http().replyTo("GetAuctionList.ashx", platform::ScriptedReply::failure(platform::HttpError::Kind::CannotConnect));
  list_ = std::make_shared<ChooseCarViewController>();
  nav_ = platform::NavigationController::make(list_);
  present(nav_);
  runUntilIdle();
  EXPECT_EQ(emptyText(), "加载失败，请点击屏幕重新加载");
  EXPECT_TRUE(platform::renderWindowToPng(window(), "discovery-pictures/car-list-failed.png"));
  // Must be scripted before the tap, or the retry would meet the same failure again.
  reply("GetAuctionList.ashx", page(31001, 3, "-1"));
  auto retry = list_->tableView()->viewWithTag(kNoInfoButtonTag);
  ASSERT_TRUE(retry);
  // Goes through the driver, so the button has to be reachable by a tap and not merely exist in
  // the table.
  ASSERT_TRUE(driver().tap(*retry));
  runUntilIdle();
  // Nothing was loaded, so the cursor is still "0" and the retry repeats the first request.
  EXPECT_EQ(lastReq()["lastPublishID"], "0");
  EXPECT_EQ(list_->dataArr().size(), 3u);
}

TEST_F(CarListPageTest, TheEmptyStateByListTypeFilterAndCity) {
  struct Case {
    const char* name;
    int64_t listType;
    std::vector<std::string> cities;
    bool filter;
    std::string text;
    // Null where the case is checked by its text alone and no picture is drawn.
    const char* picture;
  };
  // The filter decides first, on both list types. Without one, type 1 says the sale has ended
  // whatever the selection, and type 2 does so just when the selected city is no centre city, as
  // with 拉萨.
  const std::vector<Case> cases = {
      {"cities selected", 2, {"北京"}, false, "当前城市暂无拍品，去其他城市看看吧", "empty-city"},
      {"all cities", 2, {"北京", "上海", "天津", "杭州", "成都", "广州", "武汉", "深圳"}, false, "当前城市暂无拍品，去其他城市看看吧", nullptr},
      {"a city that is no centre city", 2, {"拉萨"}, false, "当前所有拍品已拍卖结束", "empty-ended"},
      {"filtered", 2, {"北京"}, true, "没有符合条件的拍品", "empty-filtered"},
      {"a hall list", 1, {"北京"}, false, "当前所有拍品已拍卖结束", nullptr},
      {"a filtered hall list", 1, {"北京"}, true, "没有符合条件的拍品", nullptr},
  };
  for (const auto& c : cases) {
    LocationManager::saveSelectedCityNames(c.cities);
    // An accepted reply with an empty list, so the empty view must also come up with result 0.
    reply("GetAuctionList.ashx", page(0, 0, "-1"));
    list_ = std::make_shared<ChooseCarViewController>();
    // Set before the page is presented, since the reply is handled while it runs and the text
    // depends on the type and the filter.
    list_->setCarListType(c.listType);
    // A filter confirmed with nothing chosen leaves empty lists: that filters too.
    if (c.filter) list_->postModel().priceArr.clear();
    nav_ = platform::NavigationController::make(list_);
    present(nav_);
    runUntilIdle();
    EXPECT_EQ(emptyText(), c.text) << c.name;
    if (c.picture) {
      EXPECT_TRUE(platform::renderWindowToPng(window(), std::string("discovery-pictures/") + c.picture + ".png"));
    }
    nav_->dismissViewControllerAnimated(false);
    runUntilIdle();
  }
}

TEST_F(CarListPageTest, TheFilterTest) {
  // Used without being presented; the test just reads and changes its query model.
  ChooseCarViewController list;
  EXPECT_FALSE(list.isHaveFiler());
  list.postModel().cityArr = {"201"};
  list.postModel().channelId = "7";
  EXPECT_FALSE(list.isHaveFiler()) << "cities and channel are not the dealer's filter";
  // Each entry changes one field. An emptied list counts as a filter, and so does a list where "0"
  // stands beside a real code, so looking for "0" in the list is not enough.
  const std::vector<std::function<void(ChooseCarSelectionsModel&)>> filters = {
      [](auto& m) { m.sortArr = {"10"}; }, [](auto& m) { m.brandArr = {"12"}; }, [](auto& m) { m.ageArr = {}; },
      [](auto& m) { m.partnerSearch = "1"; }, [](auto& m) { m.attentionSearch = "1"; },
      [](auto& m) { m.conditionArr = {"0", "A"}; }};
  for (std::size_t i = 0; i < filters.size(); ++i) {
    // A new page for each entry, so that one filter cannot make the next one pass.
    ChooseCarViewController filtered;
    filters[i](filtered.postModel());
    EXPECT_TRUE(filtered.isHaveFiler()) << i;
  }
}

TEST_F(CarListPageTest, RowsShowTheCar) {
  // The values mix strings and numbers on purpose: isLottery comes as "1" here and as 0 by
  // default, seatsNumber as 9 and as "5". The rows must read both.
  json cars = {car(1, {{"isPartner", "1"}, {"auctionStatus", "2"}, {"promotionFee", "500"}}),
               car(2, {{"auctionStatus", "1"}, {"isLottery", "1"}, {"carPlaceCity", "未上"}, {"year", "未上牌"}, {"seatsNumber", 9}}),
               car(3, {{"auctionStatus", "0"}, {"channelType", 3}, {"isAttention", "1"}}),
               car(4, {{"auctionStatus", "7"}})};
  open(json{{"result", "0"}, {"data", {{"lastPublishID", "-1"}, {"auctionListEntity", cars}}}}.dump());
  EXPECT_EQ(row(0)->carNameLabel()->text(), "[小圈子]大众帕萨特 2012款 1.8TSI");
  EXPECT_EQ(row(0)->priceLabel()->text(), "9.80万起拍 B级");
  EXPECT_EQ(row(0)->statusLabel()->text(), "正在竞价");
  EXPECT_EQ(row(0)->faceValueLabel()->text(), "可用500");
  EXPECT_FALSE(row(0)->faceValueLabel()->isHidden());
  // Built from year and kilometers, "2012" and "8.62". Row 1 has 未上牌 as its year, which is shown
  // as it is, without 年上牌 after it.
  EXPECT_EQ(row(0)->registrationLabel()->text(), "2012年上牌8.62万公里");
  EXPECT_EQ(row(0)->licensePlateLabel()->text(), "京N");
  EXPECT_EQ(row(1)->statusLabel()->text(), "等待竞价");
  EXPECT_EQ(row(1)->faceValueLabel()->text(), "可抽奖");
  EXPECT_FALSE(row(1)->noLicenseLabel()->isHidden());
  EXPECT_TRUE(row(1)->licensePlateLabel()->isHidden());
  // Nine seats give the yellow plate image; the other cars have five.
  EXPECT_EQ(row(1)->licensePlateImage()->image()->name(), "licencePlateYellow");
  EXPECT_EQ(row(1)->registrationLabel()->text(), "未上牌8.62万公里");
  // Status 0 shows the channel's name, and channelType 3 adds the bracketed part to it.
  EXPECT_EQ(row(2)->statusLabel()->text(), "今日场 (快怕)");
  EXPECT_TRUE(row(2)->attentionButton()->isSelected());
  EXPECT_TRUE(row(2)->faceValueLabel()->isHidden()) << "coupon 0 without a lottery hides the badge";
  EXPECT_EQ(row(3)->statusLabel()->text(), "") << "a status outside 0-2 leaves no other car's text";
  // The tag is 1000 plus the row, so row 3 has 1003. The follow button works its row out from this
  // number.
  EXPECT_EQ(row(3)->tag(), 1003);
}

TEST(AttentionCarCellTest, Setters) {
  AttentionCarTableViewCell cell;
  // The type comes before the price because it picks the wording: 所出价格 in front for type 1, 起拍
  // behind for type 0.
  cell.setType(1);
  cell.price("12.50", "A级");
  EXPECT_EQ(cell.priceLabel()->text(), "所出价格12.50万 A级");
  // Positions count characters, not bytes: the four of 所出价格 are 0 to 3 and grey, and position 4 is
  // the first digit of 12.50.
  EXPECT_EQ(cell.priceLabel()->attributedText()->attributesAt(0).color, platform::Color::rgb(104, 104, 104));
  EXPECT_NE(cell.priceLabel()->attributedText()->attributesAt(4).color, platform::Color::rgb(104, 104, 104));
  cell.isLottery(0, "300");
  // For type 1 the coupon text is read from faceValueLabel2, while the rows of the car list use
  // faceValueLabel.
  EXPECT_EQ(cell.faceValueLabel2()->text(), "可用300");
  cell.setFrame({0, 0, 375, 96});
  // The cell is in no window here, so layout is run by hand after the frame is set.
  cell.layoutSubviews();
  EXPECT_TRUE(cell.attentionButton()->isHidden()) << "a bid row never shows the follow button";
  cell.setType(0);
  cell.price("9.80", "B级");
  const auto& text = *cell.priceLabel()->attributedText();
  // In 9.80万起拍 the number takes positions 0 to 3 and 万 is 4, which leaves 起 at 5 and 拍 at 6.
  EXPECT_EQ(text.attributesAt(5).color, platform::Color::rgb(104, 104, 104)) << "起 is grey";
  EXPECT_EQ(text.attributesAt(6).color, platform::Color::rgb(104, 104, 104)) << "拍 is grey";
  EXPECT_NE(text.attributesAt(4).color, platform::Color::rgb(104, 104, 104));
  cell.registration("", "6.5");
  // An empty year reads as not registered, the same as the year 未上牌 sent by the server.
  EXPECT_EQ(cell.registrationLabel()->text(), "未上牌6.5万公里");
  cell.licensePlate("未上牌", 7);
  EXPECT_EQ(cell.licensePlateLabel()->text(), "未上牌") << "only exactly 未上 or 0 is the unregistered badge";
  // Starts at -1 so that a callback that does not run fails the check. Tag 1004 less 1000 gives
  // row 4.
  int64_t tapped = -1;
  cell.setTag(1004);
  cell.setPayAttention([&](int64_t i) { tapped = i; });
  cell.payAttentionButton();
  EXPECT_EQ(tapped, 4);
}

// Adds a loaded list to the car list fixture. The follow tests find their cars by row, so the
// order set up below matters to them.
class FollowTest : public CarListPageTest {
 protected:
  void SetUp() override {
    CarListPageTest::SetUp();
    // Row 0 is a plain car, row 1 is followed and already bid on, row 2 has no carSourceID, and
    // row 3 is followed without a bid.
    json cars = {car(1), car(2, {{"isAttention", "1"}, {"isBid", "1"}}), car(3, {{"carSourceID", ""}}), car(4, {{"isAttention", "1"}})};
    open(json{{"result", "0"}, {"data", {{"lastPublishID", "-1"}, {"auctionListEntity", cars}}}}.dump());
  }
  // Answers the follow request still waiting with success.
  bool answerFollow() {
    for (const auto& record : http().requests()) {
      if (record.absoluteUrl.find("AuctionAttention.ashx") == std::string::npos) continue;
      // The record holds its operation weakly, so one that is gone gives null and is passed over.
      // The first one that accepts the answer is taken, and false means that none was waiting.
      if (auto op = record.operation.lock(); op && http().answer(op, platform::ScriptedReply::withBody(R"({"result":"0"})"))) {
        return true;
      }
    }
    return false;
  }
  std::size_t follows() {
    std::size_t n = 0;
    for (const auto& r : http().requests())
      if (r.absoluteUrl.find("AuctionAttention.ashx") != std::string::npos) ++n;
    return n;
  }
};

TEST_F(FollowTest, RefusalsBeforeAnyRequest) {
  // Row 1 is refused for its bid, row 2 for its empty carSourceID, and row 9 because the list has
  // just four rows.
  const std::vector<std::pair<int64_t, std::string>> cases = {
      {1, "已出价的拍品不能进行取消关注操作"}, {2, "关注失败，请稍后再试！"}, {9, "关注失败，请稍后再试！"}};
  for (const auto& [i, text] : cases) {
    list_->payAttentionToACar(i);
    EXPECT_TRUE(driver().findByText(text)) << i;
    // Rows 2 and 9 give the same text, so the message of one must have left the screen before the
    // next is tried, or it would pass on the old one.
    advance(5);
  }
  EXPECT_EQ(follows(), 0u);
}

TEST_F(FollowTest, ASuccessPostsFirstThenSetsTheTargetValue) {
  std::vector<std::string> seen;
  // Added after the page was opened in SetUp, so the list's own observer comes first. The result
  // has to stay in a variable for the subscription to last.
  auto observer = platform::NotificationCenter::defaultCenter().addObserver(
      kPayAttentionToACarSuccessNotification, nullptr, [&](const platform::Notification& n) {
        // The object is an untyped pointer, so whoever posts this notification must pass a json
        // value with AuctionId as a string.
        const auto* object = static_cast<const json*>(n.object);
        ASSERT_TRUE(object);
        seen.push_back((*object)["AuctionId"].get<std::string>() + ":" + list_->dataArr()[0]->isAttention.value_or(""));
      });
  reply("AuctionAttention.ashx", R"({"result":"0","message":"关注成功"})");
  // Uses the cell's button handler, so the way from the cell's tag through its callback to the
  // list is tested too.
  row(0)->payAttentionButton();
  runUntilIdle();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], "1:1") << "the list's own observer flipped the row before this observer";
  EXPECT_EQ(list_->dataArr()[0]->isAttention, "1");
  EXPECT_TRUE(row(0)->attentionButton()->isSelected());
  auto sent = http().lastRequest("AuctionAttention.ashx");
  ASSERT_TRUE(sent);
}

TEST_F(FollowTest, RefusedTogglesShowTheirDirection) {
  // Stays in force for both toggles below; the text differs because row 3 was followed and row 0
  // was not.
  reply("AuctionAttention.ashx", R"({"result":"-1","message":"x"})");
  list_->payAttentionToACar(3);
  runUntilIdle();
  EXPECT_TRUE(driver().findByText("取消关注失败，请稍后重试"));
  EXPECT_EQ(list_->dataArr()[3]->isAttention, "1");
  advance(5);
  list_->payAttentionToACar(0);
  runUntilIdle();
  EXPECT_TRUE(driver().findByText("关注失败，请稍后重试"));
  advance(5);
  http().replyTo("AuctionAttention.ashx", platform::ScriptedReply::failure(platform::HttpError::Kind::CannotConnect));
  list_->payAttentionToACar(0);
  runUntilIdle();
  EXPECT_TRUE(driver().findByText("网络不给力呀"));
  EXPECT_EQ(list_->dataArr()[0]->isAttention, "0");
}

TEST_F(FollowTest, TapsDuringAToggleAreIgnoredAndAReloadMeanwhileFindsTheCarById) {
  list_->payAttentionToACar(0);  // no reply yet
  list_->payAttentionToACar(0);
  // Another row is refused as well: one running toggle blocks the whole list, not just its own
  // car.
  list_->payAttentionToACar(3);
  EXPECT_EQ(follows(), 1u) << "a toggle cannot be taken back: no second one while it runs";
  // The rows are rebuilt meanwhile: car 1 is now the second row.
  json cars = {car(9), car(1)};
  // Just the list gets a reply, so the follow request goes on waiting while the rows change under
  // it.
  reply("GetAuctionList.ashx", json{{"result", "0"}, {"data", {{"lastPublishID", "-1"}, {"auctionListEntity", cars}}}}.dump());
  list_->refreshData();
  runUntilIdle();
  ASSERT_TRUE(answerFollow());
  runUntilIdle();
  EXPECT_EQ(list_->dataArr()[0]->isAttention, "0") << "the car now in the tapped row is untouched";
  EXPECT_EQ(list_->dataArr()[1]->isAttention, "1");

  // Row 0 is now car 9. That this toggle starts also shows that the finished one has released the
  // block.
  list_->payAttentionToACar(0);
  // The new rows are cars 50 and 51, so car 9 is gone when its reply comes.
  reply("GetAuctionList.ashx", page(50, 2, "-1"));
  list_->refreshData();
  runUntilIdle();
  // The follow reply arrives after the car left the list.
  ASSERT_TRUE(answerFollow());
  runUntilIdle();
  // The server accepted the toggle, but no row is left to carry the new value, so the user is told
  // that it failed.
  EXPECT_TRUE(driver().findByText("操作失败，请稍后重试"));
}

}  // namespace
}  // namespace app::test
