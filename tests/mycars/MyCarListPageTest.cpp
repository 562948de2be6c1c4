// The followed and bid lists against scripted replies: paging and its end, scroll-back after the
// live car page, failures of each list, the status texts, unfollow and picking.
#include <gtest/gtest.h>

#include <filesystem>

#include "auction/AuctionViewController.h"
#include "core/session/UserManager.h"
#include "discovery/AttentionCarTableViewCell.h"
#include "mycars/MyCarViewController.h"
#include "mycars/MyCarsPages.h"
#include "mycars/SoldTableViewCell.h"
#include "platform/render/Render.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TestDriver.h"
#include "tests/support/PageTestBase.h"
#include "ui/NoInfoView.h"
#include "ui/ScrollViewRefresh.h"

namespace app::test {
namespace {

using nlohmann::json;

// Only the last part of each address is kept: requestsTo counts a request when its absolute url
// contains this text, so host and folder do not matter.
constexpr char kFollowedPath[] = "MyAttention.ashx";
constexpr char kBidPath[] = "MyCarBid.ashx";

// Builds one car record whose varying fields follow from the id: id % 4 picks the title, every id
// divisible by 5 is a partner car, and carSourceID is id + 20000. Car 5003 therefore has source
// 25003, which the unfollow test expects in its request. Changing these formulas changes the texts
// and ids the tests compare with.
json car(int id, json extra = json::object()) {
  static const char* kTitles[] = {"大众帕萨特 2012款 1.8TSI DSG尊荣版", "丰田凯美瑞 2013款 2.5G 豪华导航版",
                                  "本田雅阁 2011款 2.4L EX Navi", "宝马3系 2014款 320Li 时尚型"};
  json c = {{"auctionId", std::to_string(id)},
            {"auctionTitle", kTitles[id % 4]},
            {"startPrice", "9.80"},
            {"buyPrice", "10.20"},
            {"conditionGradeSmall", "B级"},
            {"plateType", "京N"},
            {"seatsNumber", "5"},
            {"year", "2012"},
            {"kilometers", "8.62"},
            {"auctionStatus", "1"},
            {"priceStatus", "3"},
            {"auctionType", 0},
            {"channelName", "北京今日场"},
            {"promotions", "0"},
            {"isLottery", 0},
            {"isBid", "0"},
            {"isPartner", id % 5 == 0 ? "1" : "0"},
            {"carSourceID", std::to_string(id + 20000)}};
  // The extra fields are written last, so a test's value replaces the default of the same key, as
  // {"isBid", "1"} does for a car already bid on.
  for (auto& [k, v] : extra.items()) c[k] = v;
  return c;
}

// A field that was not sent gives "<absent>", which keeps it apart from a field sent with an empty
// value.
std::string fieldOf(const platform::HttpRequest& request, const std::string& key) {
  for (const auto& [k, v] : request.fields)
    if (k == key) return v;
  return "<absent>";
}

// Builds a reply of count cars with consecutive ids. The splitPoint is the last id, so page(5001,
// 20) holds 5001 to 5020 and gives "5020", the cursor the next load has to send.
std::string page(int first, int count, json extra = json::object(), const std::string& result = "0") {
  json cars = json::array();
  for (int i = 0; i < count; ++i) cars.push_back(car(first + i));
  json data = {{"items", cars}, {"splitPoint", std::to_string(first + count - 1)}, {"currentPage", 0},
               {"index", 0}, {"ticks", "2026-12-12 20:00:00"}};
  // Extra fields are merged at the top level of data, so an "items" entry replaces the whole
  // generated list and leaves splitPoint as computed from first and count.
  for (auto& [k, v] : extra.items()) data[k] = v;
  return json{{"result", result}, {"data", data}}.dump();
}

// Fixture that shows one list inside a navigation controller above the root page, with every reply
// scripted. Tests set the reply first, then trigger a load and call runUntilIdle to let it finish;
// leaving that call out is how they look at a request still on its way.
class MyCarListPageTest : public PageTestBase {
 protected:
  // The screen size is fixed because the scroll-back checks depend on which rows fit on it.
  MyCarListPageTest()
      : PageTestBase({.scriptedHttp = true, .dataFolderPrefix = "kdm-mycars", .screen = platform::ScreenMetrics{375, 667, 2}}) {}
  // The user has to be in place before a list opens, since the vendor id 2001 goes into the
  // requests. The folder is created here because the tests write their pictures into it.
  void SetUp() override {
    PageTestBase::SetUp();
    registerMyCarsPages();
    auto user = std::make_shared<KDMUser>();
    user->sessionId = "S-1";
    user->vendorId = "2001";
    UserManager::sharedInstance().setUser(user);
    std::filesystem::create_directories("mycars-pictures");
  }
  // Starts a list of the given type from a clean state, so one test can call it repeatedly. The
  // type and the first reply are both set before the list is presented, because appearing on
  // screen starts the first load.
  void open(int64_t type, const std::string& path, const std::string& firstReply) {
    // A list left from an earlier call is dismissed first, and the rules are cleared after that,
    // so an old reply cannot answer the new list.
    if (rootPage()->presentedViewController()) {
      rootPage()->dismissViewControllerAnimated(false);
      runUntilIdle();
    }
    http().clearRules();
    reply(path, firstReply);
    list_ = std::make_shared<MyCarViewController>();
    list_->setType(type);
    nav_ = platform::NavigationController::make(list_);
    present(nav_);
    runUntilIdle();
  }
  // Parses the "req" field of the last request to the path. With no such request or field it gives
  // a JSON null, so a comparison with an expected value fails as an ordinary check instead of
  // stopping the test.
  json lastReq(const std::string& path) {
    auto sent = http().lastRequest(path);
    if (!sent) return nullptr;
    for (const auto& [k, v] : sent->request.fields)
      if (k == "req") return json::parse(v);
    return nullptr;
  }
  // Counts over the recorded requests and not only the latest step, so tests compare with a number
  // taken beforehand or with the total since the list opened.
  std::size_t requestsTo(const std::string& path) {
    std::size_t n = 0;
    for (const auto& r : http().requests())
      if (r.absoluteUrl.find(path) != std::string::npos) ++n;
    return n;
  }
  bool endOfData() { return refreshControl(*list_->tableView())->noMoreDataForLoaded(); }
  // Text of the empty state. A table without that label also gives "", so "" means that no
  // empty-state text can be read.
  std::string emptyText() {
    auto text = std::dynamic_pointer_cast<platform::Label>(list_->tableView()->viewWithTag(kNoInfoTextTag));
    return text ? text->text() : "";
  }
  // Gives null when the cell is of another kind. The tests use the result unchecked, so the index
  // must be a followed or bid row that has a cell.
  std::shared_ptr<AttentionCarTableViewCell> row(int i) {
    return std::dynamic_pointer_cast<AttentionCarTableViewCell>(
        list_->tableView()->cellForRowAtIndexPath(platform::IndexPath::forRow(i, 0)));
  }
  // Throws for an index past the rows, while a record of another kind or without an id gives "".
  std::string rowId(std::size_t i) {
    auto item = std::dynamic_pointer_cast<CarListPostItem>(list_->dataArr().at(i));
    return item ? item->auctionId.value_or("") : "";
  }

  std::shared_ptr<MyCarViewController> list_;
  std::shared_ptr<platform::NavigationController> nav_;
};

TEST_F(MyCarListPageTest, FollowedListPagesAfterTheCursorAndEndsOnAShortPage) {
  open(0, kFollowedPath, page(5001, 20));
  EXPECT_EQ(list_->title(), "关注的车");
  // The whole object is compared, so a key too many fails as well as a wrong value. The first page
  // has an empty cursor and page number 1.
  EXPECT_EQ(lastReq(kFollowedPath), (json{{"vendorId", "2001"}, {"pageSize", "20"}, {"splitPoint", ""},
                                          {"currentPublishId", "0"}, {"currentPage", "1"}}));
  EXPECT_EQ(list_->dataArr().size(), 20u);
  EXPECT_FALSE(endOfData()) << "twenty records keep load-more open";
  // Row 4 is car 5005, divisible by 5 and so a partner car with the prefix. Row 0 is car 5001,
  // with the same title because both ids leave 1 when divided by 4, but without the mark.
  EXPECT_EQ(row(4)->carNameLabel()->text(), "[小圈子]丰田凯美瑞 2013款 2.5G 豪华导航版");
  EXPECT_EQ(row(0)->carNameLabel()->text(), "丰田凯美瑞 2013款 2.5G 豪华导航版");
  EXPECT_EQ(row(1)->statusLabel()->text(), "正在竞价");
  EXPECT_TRUE(row(1)->attentionButton()->isSelected());
  EXPECT_TRUE(platform::renderWindowToPng(window(), "mycars-pictures/followed-list.png"));

  // One record fewer than the page size of 20 is the smallest step that has to end the list. The
  // new rows are appended: 20 + 19 = 39.
  reply(kFollowedPath, page(5021, 19));
  list_->loadMore();
  runUntilIdle();
  EXPECT_EQ(lastReq(kFollowedPath)["splitPoint"], "5020");
  EXPECT_EQ(lastReq(kFollowedPath)["currentPage"], "2");
  EXPECT_EQ(list_->dataArr().size(), 39u);
  EXPECT_EQ(list_->currentPage(), 2);
  EXPECT_TRUE(endOfData()) << "nineteen records end the list";

  // Pulling up while a reload runs does nothing.
  http().clearRules();
  // With the rules cleared and no runUntilIdle after it, this reload stays unanswered, so the
  // loadMore below meets a running request.
  list_->reloadFromFirstPage();
  // Taken after the reload has sent its request, so any increase could only come from loadMore.
  const std::size_t before = requestsTo(kFollowedPath);
  list_->loadMore();
  EXPECT_EQ(requestsTo(kFollowedPath), before);
  EXPECT_EQ(lastReq(kFollowedPath)["splitPoint"], "") << "a reload starts from the first page";
  EXPECT_EQ(lastReq(kFollowedPath)["currentPage"], "1");
}

// Follows the car id there and back: row 2 opens car 5003, the car page changes to 5004, and the
// list must ask for 5004 when it appears again, not for the car it opened.
TEST_F(MyCarListPageTest, ReturnFromTheLiveCarPageReloadsThroughThatCar) {
  open(0, kFollowedPath, page(5001, 20));
  list_->openRow(2);
  runUntilIdle();
  ASSERT_EQ(nav_->viewControllers().size(), 2u);
  auto carPage = std::dynamic_pointer_cast<AuctionViewController>(nav_->viewControllers().back());
  ASSERT_TRUE(carPage);
  EXPECT_EQ(carPage->controllerType(), 0u);
  EXPECT_EQ(carPage->auctionId(), "5003");
  // The car page moved on to the next car of its sale before closing.
  carPage->setAuctionId("5004");
  // The test drops its own pointer before the pop, so it does not keep the car page alive after
  // the page has left the stack.
  carPage.reset();

  // The reply brings the rows through the car: a visible row is scrolled to the top.
  reply(kFollowedPath, page(5001, 20, {{"index", 3}, {"currentPage", 1}}));
  // Popping makes the list appear again, which starts the reload by itself. In the reply, index 3
  // is the row of car 5004, since 5001 + 3 = 5004, and the offset must be three row heights.
  nav_->popViewControllerAnimated(false);
  runUntilIdle();
  EXPECT_EQ(lastReq(kFollowedPath)["currentPublishId"], "5004");
  EXPECT_EQ(lastReq(kFollowedPath)["currentPage"], "0") << "a scroll-back load asks for page 0";
  EXPECT_EQ(list_->currentPage(), 1) << "the pages the reply's rows fill";
  EXPECT_DOUBLE_EQ(list_->tableView()->contentOffset().y, 3 * MyCarViewController::kRowHeight);
  // The id is used for one load only: back at "0", the next reload is an ordinary first page and
  // does not scroll.
  EXPECT_EQ(list_->currentPublishId(), "0");

  // An off-screen row is not scrolled to; the counter still follows the reply.
  list_->tableView()->setContentOffset({0, 0});
  // Car 5030 is row 29 of the 40 rows in the next reply. The offset must stay 0, while currentPage
  // becomes 2, and 40 full rows leave load-more open.
  list_->setCurrentPublishId("5030");
  reply(kFollowedPath, page(5001, 40, {{"index", 29}, {"currentPage", 2}}));
  list_->reloadFromFirstPage();
  runUntilIdle();
  EXPECT_DOUBLE_EQ(list_->tableView()->contentOffset().y, 0);
  EXPECT_EQ(list_->currentPage(), 2);
  EXPECT_FALSE(endOfData());
}

TEST_F(MyCarListPageTest, BidListOpensMyBidModeAndNeverSendsAPublishId) {
  // Three records are fewer than a page, so this list is at its end after the first load.
  open(1, kBidPath, page(7001, 3, {{"ticks", "2026-12-12 20:00:00"}}));
  EXPECT_EQ(list_->title(), "出价的车");
  EXPECT_TRUE(endOfData());
  list_->openRow(1);
  runUntilIdle();
  ASSERT_EQ(nav_->viewControllers().size(), 2u);
  auto carPage = std::dynamic_pointer_cast<AuctionViewController>(nav_->viewControllers().back());
  ASSERT_TRUE(carPage);
  EXPECT_EQ(carPage->controllerType(), 1u);
  EXPECT_EQ(carPage->auctionId(), "7002");
  carPage.reset();
  nav_->popViewControllerAnimated(false);
  runUntilIdle();
  // The first request came from opening the list and the second from the pop. Unlike the followed
  // list, the second one still asks for page 1 with publish id "0", although a car page was opened
  // in between.
  EXPECT_EQ(requestsTo(kBidPath), 2u) << "the bid list reloads on every appearance";
  EXPECT_EQ(lastReq(kBidPath)["currentPublishId"], "0");
  EXPECT_EQ(lastReq(kBidPath)["currentPage"], "1");
  EXPECT_TRUE(platform::renderWindowToPng(window(), "mycars-pictures/bid-list.png"));
}

TEST_F(MyCarListPageTest, FailuresOfEachListKeepTheRowsOrShowTheirState) {
  // One failing first load. A null overlay means the case checks no message on top of the page,
  // and emptyState is the text expected in the table itself. Result "2" is told apart by the
  // followed list only; the bid list answers it like any other refusal.
  struct Case {
    int64_t type;
    const char* path;
    std::string body;
    const char* overlay;
    const char* emptyState;
  } cases[] = {
      {0, kFollowedPath, R"({"result":"-1","message":"x"})", "服务器返回异常", "您还没有关注的车"},
      {1, kBidPath, R"({"result":"-1","message":"x"})", "服务器返回异常", "您还没有出价的车"},
      {0, kFollowedPath, R"({"result":"2","message":"expired"})", "session失效", ""},
      {1, kBidPath, R"({"result":"2","message":"expired"})", "服务器返回异常", "您还没有出价的车"},
      {0, kFollowedPath, "<html>busy</html>", nullptr, "加载失败，请点击屏幕重新加载"},
      {1, kBidPath, R"(["not","a","dictionary"])", nullptr, "加载失败，请点击屏幕重新加载"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    open(c.type, c.path, c.body);
    if (c.overlay) {
      EXPECT_TRUE(driver().findByText(c.overlay));
    }
    EXPECT_EQ(emptyText(), c.emptyState);
    // No page was loaded, so the counter stays at 0 and the pull-down state must have ended as
    // well.
    EXPECT_EQ(list_->currentPage(), 0);
    EXPECT_FALSE(list_->isPullingDown());
    // Time is moved on so that a message of this case cannot be found by the next one, which may
    // expect the same text.
    advance(5);
  }
  // A tap on the failed state loads again.
  reply(kBidPath, page(7001, 2));
  auto retry = list_->tableView()->viewWithTag(kNoInfoButtonTag);
  ASSERT_TRUE(retry);
  ASSERT_TRUE(driver().tap(*retry));
  runUntilIdle();
  EXPECT_EQ(list_->dataArr().size(), 2u);

  // With rows, a transport failure keeps them and the page count.
  reply(kBidPath, page(7001, 20));
  list_->reloadFromFirstPage();
  runUntilIdle();
  // The failure meets a load of page two. The counter has to stay at 1, so that the next pull asks
  // for page two again and skips nothing.
  http().replyTo(kBidPath, platform::ScriptedReply::failure(platform::HttpError::Kind::CannotConnect));
  list_->loadMore();
  runUntilIdle();
  EXPECT_TRUE(driver().findByText("网络不给力呀"));
  EXPECT_EQ(list_->dataArr().size(), 20u);
  EXPECT_EQ(list_->currentPage(), 1);
  EXPECT_EQ(emptyText(), "");
}

TEST_F(MyCarListPageTest, StatusTextsOfFollowedAndBidRows) {
  const std::string ticks = "2026-12-12 20:00:00";
  // The status comes from the two status fields and, for priceStatus "0", from the tender's end
  // against the reply's ticks. With ticks at 20:00:00, an end at 19:59:59 is over and gives 等待竞价,
  // while 20:00:01 still gives 正在投标.
  struct Followed {
    const char* priceStatus;
    const char* auctionStatus;
    const char* tenderStop;
    const char* expected;
  } followed[] = {
      {"3", "0", "", "正在竞价"},
      {"1", "1", "", "正在投标"},
      {"1", "0", "", "等待竞价"},
      {"0", "0", "2026-12-12 19:59:59", "等待竞价"},
      {"0", "0", "2026-12-12 20:00:01", "正在投标"},
      {"5", "0", "", "正在投标"},
  };
  for (const auto& c : followed) {
    const CarListPostItem item(json{{"priceStatus", c.priceStatus}, {"auctionStatus", c.auctionStatus},
                                    {"tenderStopTime", c.tenderStop}});
    EXPECT_EQ(MyCarViewController::followedCarStatus(item, ticks), c.expected) << c.priceStatus << c.tenderStop;
  }
  // The kind goes into auctionType. The expected text is either a state, as for followed rows, or
  // the channel name with or without a mode in brackets: priceStatus "3" with auctionStatus "1"
  // gives 正在竞价, while auctionStatus "2" with kind 1 gives the channel followed by (现场).
  struct Bid {
    const char* priceStatus;
    const char* auctionStatus;
    const char* channel;
    int kind;
    const char* tenderStop;
    const char* expected;
  } bids[] = {
      {"3", "2", "北京今日场", 1, "", "北京今日场 (现场)"},
      {"3", "3", "北京-周末场", 1, "", "北京-周末场"},
      {"3", "1", "北京今日场", 0, "", "正在竞价"},
      {"0", "0", "北京今日场", 0, "2026-12-12 19:00:00", "等待竞价"},
      {"0", "0", "北京-今日场", 3, "2026-12-12 21:00:00", "北京-今日场 (快拍)"},
      {"1", "1", "上海今日场", 2, "", "上海今日场"},
      {"1", "0", "上海今日场", 0, "", "等待竞价"},
      {"4", "0", "上海今日场", 0, "", "上海今日场 (在线)"},
  };
  for (const auto& c : bids) {
    const CarListPost_BidCarItem item(json{{"priceStatus", c.priceStatus}, {"auctionStatus", c.auctionStatus},
                                           {"channelName", c.channel}, {"auctionType", c.kind},
                                           {"tenderStopTime", c.tenderStop}});
    EXPECT_EQ(MyCarViewController::bidCarStatus(item, ticks), c.expected) << c.priceStatus << c.auctionStatus;
  }
}

TEST_F(MyCarListPageTest, UnfollowRefusalsSuccessAndDoubleTap) {
  // Each car stands for one outcome: 5001 has a bid and 5002 lacks its source id, so both are
  // refused before a request; 5003 is unfollowed and 5004 is left for the failures.
  json cars = {car(5001, {{"isBid", "1"}}), car(5002, {{"carSourceID", ""}}), car(5003), car(5004)};
  open(0, kFollowedPath, json{{"result", "0"}, {"data", {{"items", cars}, {"splitPoint", "5004"}}}}.dump());
  row(0)->payAttentionButton();
  EXPECT_TRUE(driver().findByText("已出价的拍品不能进行取消关注操作"));
  advance(5);
  row(1)->payAttentionButton();
  EXPECT_TRUE(driver().findByText("关注失败，请稍后再试！"));
  EXPECT_EQ(requestsTo("AuctionAttention.ashx"), 0u) << "refusals send nothing";
  advance(5);

  // A toggle cannot be called back: taps while it runs are ignored.
  row(2)->payAttentionButton();
  // The first tap's request has no scripted reply and stays open, so this second tap falls into
  // the running toggle. One request in total proves that it was ignored.
  row(2)->payAttentionButton();
  EXPECT_EQ(requestsTo("AuctionAttention.ashx"), 1u);
  auto sent = http().lastRequest("AuctionAttention.ashx");
  ASSERT_TRUE(sent);
  EXPECT_EQ(json::parse(fieldOf(sent->request, "req")),
            (json{{"auctionId", "5003"}, {"carSourceID", "25003"}, {"source", "5"}}));
  // The list without car 5003 is scripted before the unfollow is answered, because that answer
  // makes the list reload at once.
  json left = {car(5001, {{"isBid", "1"}}), car(5002, {{"carSourceID", ""}}), car(5004)};
  reply(kFollowedPath, json{{"result", "0"}, {"data", {{"items", left}, {"splitPoint", "5004"}}}}.dump());
  const std::size_t loads = requestsTo(kFollowedPath);
  // The open toggle is looked up among the pending operations so that the test can answer it at a
  // moment of its own choosing.
  std::shared_ptr<platform::HttpOperation> unfollow;
  for (const auto& operation : http().pending())
    if (operation->request().url.find("AuctionAttention.ashx") != std::string::npos) unfollow = operation;
  ASSERT_TRUE(unfollow);
  http().answer(unfollow, platform::ScriptedReply::withBody(R"({"result":"0","message":"取消关注成功"})"));
  runUntilIdle();
  EXPECT_EQ(requestsTo(kFollowedPath), loads + 1) << "the list reloads from the first page";
  EXPECT_EQ(list_->dataArr().size(), 3u);
  // Row 2 is now car 5004, the row the refused and failed unfollows below tap.
  EXPECT_EQ(rowId(2), "5004");

  // Refused and failed unfollows.
  reply("AuctionAttention.ashx", R"({"result":"-1","message":"x"})");
  // Car 5004 has no bid and has a source id, so this tap does reach the server and the refusal
  // comes from the reply.
  row(2)->payAttentionButton();
  runUntilIdle();
  EXPECT_TRUE(driver().findByText("取消关注失败，请稍后重试"));
  advance(5);
  http().replyTo("AuctionAttention.ashx", platform::ScriptedReply::failure(platform::HttpError::Kind::CannotConnect));
  row(2)->payAttentionButton();
  runUntilIdle();
  EXPECT_TRUE(driver().findByText("网络不给力呀"));
  EXPECT_EQ(list_->dataArr().size(), 3u);
}

// Sets the list up by hand instead of through open, because the picking mode and its callback have
// to be in place before the list appears and loads.
TEST_F(MyCarListPageTest, PickingModeHandsTheRecordAndOpensNothing) {
  // The items entry replaces the four generated cars, so the list holds a single row. Its plate
  // 沪A88888 must be split after the first character, not the first byte, into 沪 and A88888.
  reply(kFollowedPath, page(5001, 4, {{"items", json::array({car(5001, {{"licenseNumberFull", "沪A88888"}})})}}));
  list_ = std::make_shared<MyCarViewController>();
  list_->setType(0);
  list_->setIsViloation(true);
  std::shared_ptr<KDMNetworkModelBase> picked;
  list_->setMyCarInfo([&picked](const std::shared_ptr<KDMNetworkModelBase>& record) { picked = record; });
  nav_ = platform::NavigationController::make(list_);
  present(nav_);
  runUntilIdle();
  auto sent = http().lastRequest(kFollowedPath);
  ASSERT_TRUE(sent);
  EXPECT_EQ(fieldOf(sent->request, "action"), "violation");
  list_->openRow(0);
  runUntilIdle();
  // Only the list itself is on the stack: the record went to the callback and no car page was
  // pushed.
  EXPECT_EQ(nav_->viewControllers().size(), 1u);
  auto item = std::dynamic_pointer_cast<CarListPostItem>(picked);
  ASSERT_TRUE(item);
  EXPECT_EQ(item->carPlateArea, "沪");
  EXPECT_EQ(item->carPlateNumber, "A88888");
  list_->openRow(7);  // past the rows: nothing
  EXPECT_EQ(nav_->viewControllers().size(), 1u);
}

// The sold list has its own reply shape: data is the array itself and the scroll-back row stands
// beside it. The publish id is 60000 plus the car id, which keeps the two ids distinguishable in
// the checks.
std::string soldPage(int first, int count, int index = 0) {
  json cars = json::array();
  for (int i = 0; i < count; ++i) {
    cars.push_back({{"p_car_id", std::to_string(first + i)}, {"car_name", "奥迪A6L 2012款 TFSI 舒适型"},
                    {"sell_price", i % 3 == 2 ? "0" : "23.60"}, {"sell_time", "2026-11-20 14:20"},
                    {"publish_id", std::to_string(60000 + first + i)}});
  }
  return json{{"data", cars}, {"p_car_id_index", index}}.dump();
}

TEST_F(MyCarListPageTest, SoldListPagesByNumberScrollsBackAndCountsThePagesItHolds) {
  constexpr char kSoldPath[] = "GetSelledCarList.ashx";
  open(3, kSoldPath, soldPage(300, 20));
  EXPECT_EQ(list_->title(), "卖出的车");
  auto sent = http().lastRequest(kSoldPath);
  ASSERT_TRUE(sent);
  EXPECT_EQ(fieldOf(sent->request, "page"), "1");
  EXPECT_EQ(fieldOf(sent->request, "p_car_id"), "0");
  EXPECT_EQ(fieldOf(sent->request, "dealer_id"), "2001");
  EXPECT_EQ(fieldOf(sent->request, "token"), "88dca728a59a69600cc4aa4f4dd35db9");
  auto cell = std::dynamic_pointer_cast<SoldTableViewCell>(
      list_->tableView()->cellForRowAtIndexPath(platform::IndexPath::forRow(0, 0)));
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->priceLabel()->text(), "卖出价23.60万");
  auto unpriced = std::dynamic_pointer_cast<SoldTableViewCell>(
      list_->tableView()->cellForRowAtIndexPath(platform::IndexPath::forRow(2, 0)));
  ASSERT_TRUE(unpriced);
  EXPECT_EQ(unpriced->priceLabel()->text(), "卖出价暂未报价");
  EXPECT_TRUE(platform::renderWindowToPng(window(), "mycars-pictures/sold-list.png"));

  reply(kSoldPath, soldPage(320, 20));
  list_->loadMore();
  runUntilIdle();
  // This list pages by number and not by a cursor, so the second load differs from the first in
  // its page field.
  EXPECT_EQ(fieldOf(http().lastRequest(kSoldPath)->request, "page"), "2");
  ASSERT_EQ(list_->dataArr().size(), 40u);

  // A row opens the car page in my-sold mode; the next reload scrolls back to that record.
  list_->openRow(25);
  runUntilIdle();
  auto carPage = std::dynamic_pointer_cast<AuctionViewController>(nav_->viewControllers().back());
  ASSERT_TRUE(carPage);
  EXPECT_EQ(carPage->controllerType(), 3u);
  EXPECT_EQ(carPage->auctionId(), "60325");
  carPage.reset();
  nav_->popViewControllerAnimated(false);
  runUntilIdle();
  EXPECT_EQ(requestsTo(kSoldPath), 2u) << "the sold list loads once";
  // Forty rows come back in one reply and count as two pages, 40 / 20 = 2. The next load therefore
  // asks for page 3, and its five records make 45 rows and end the list.
  reply(kSoldPath, soldPage(300, 40, 25));
  list_->reloadFromFirstPage();
  runUntilIdle();
  EXPECT_EQ(fieldOf(http().lastRequest(kSoldPath)->request, "p_car_id"), "325");
  EXPECT_DOUBLE_EQ(list_->tableView()->contentOffset().y, 25 * MyCarViewController::kRowHeight);
  EXPECT_EQ(list_->currentPage(), 2) << "the pages the list now holds, so none is asked for twice";
  reply(kSoldPath, soldPage(340, 5));
  list_->loadMore();
  runUntilIdle();
  EXPECT_EQ(fieldOf(http().lastRequest(kSoldPath)->request, "page"), "3");
  EXPECT_EQ(list_->dataArr().size(), 45u);
  EXPECT_TRUE(endOfData());

  // A refusal shows the reply's message and keeps the rows.
  reply(kSoldPath, R"({"result":"-1","message":"签名错误"})");
  // A refused reload must change neither the 45 rows nor the page count of 3, although it had
  // started again from the first page.
  list_->reloadFromFirstPage();
  runUntilIdle();
  EXPECT_TRUE(driver().findByText("签名错误"));
  EXPECT_EQ(list_->dataArr().size(), 45u);
  EXPECT_EQ(list_->currentPage(), 3);
}

}  // namespace
}  // namespace app::test
