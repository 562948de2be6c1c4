// The recommended and subscribed cars against scripted replies: the two requests and their "req"
// forms, paging and its ends, the condition taken from first pages, the return from a car, the
// follow toggle found by the car's id, and the daily pop-up (when it is due, what it shows, what
// its buttons do). Pictures go to home-pictures/ in the build folder.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/RootNavigation.h"
#include "core/SettingManager.h"
#include "core/session/User.h"
#include "core/session/UserManager.h"
#include "discovery/GuessLikePopManager.h"
#include "discovery/LocationManager.h"
#include "discovery/YouLikeFilterSingleton.h"
#include "discovery/YouLikeListViewController.h"
#include "platform/foundation/Dates.h"
#include "platform/foundation/Environment.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/render/Render.h"
#include "platform/ui/NavigationController.h"
#include "tests/support/PageTestBase.h"
#include "ui/NoInfoView.h"
#include "ui/ScrollViewRefresh.h"
#include "ui/TaviProgressHUD.h"
#include "tests/support/RecordingRootNavigation.h"

namespace app::test {
namespace {

using nlohmann::json;

// Checks the page with the recommended and subscribed lists, and the daily pop-up, by scripting
// replies and reading back the requests, rows and labels. car, cars and answer build the replies;
// fieldOf and lastReq take the sent form fields apart again. The condition in a first page's reply
// lands in the shared YouLikeFilterSingleton and goes out with the next page's request, so both
// ends are checked against kCondition. The pop-up tests build on the same fixture and add a fixed
// time zone and a clock set by hand, since whether it is due depends on the calendar day.
json car(int id, json extra = json::object()) {
  json c = {{"id", std::to_string(id)},  {"auctionTitle", "大众帕萨特 2012款 1.8TSI"}, {"pricesStart", "9.80"},
            {"year", "2012"},            {"kilometers", "3.5"},                     {"auctionStatus", "1"},
            {"isAttention", "0"},        {"isBid", "0"},                            {"carSourceID", std::to_string(id + 20000)},
            {"conditionGradeSmall", "B级"}, {"channelName", "北京精品专场"},          {"channelType", "0"}};
  for (auto& [k, v] : extra.items()) c[k] = v;
  return c;
}

// Ids run on from the first: cars(31001, 20) ends at 31020, which is why the tests give 31020 as
// that page's cursor.
json cars(int first, int count) {
  json list = json::array();
  for (int i = 0; i < count; ++i) list.push_back(car(first + i));
  return list;
}

std::string answer(json data, const std::string& result = "0") { return json{{"result", result}, {"data", data}}.dump(); }

std::string fieldOf(const platform::ScriptedHttpClient::Record& record, const std::string& name) {
  for (const auto& [k, v] : record.request.fields)
    if (k == name) return v;
  return "<none>";
}

// Serves both as the condition in a reply and as the base of the expected next request, so a key
// lost or changed on the way through the page shows up as a mismatch.
const json kCondition = {{"brandSearch", {"116"}},     {"serialSearch", {"0"}}, {"moneySearch", {"2", "3"}},
                         {"yearSearch", {"0"}},        {"conditionSearch", {"A"}}, {"onLineSearch", {"0"}},
                         {"citySearch", {"0"}}};

class YouLikeListTest : public PageTestBase {
 protected:
  YouLikeListTest()
      : PageTestBase({.scriptedHttp = true, .dataFolderPrefix = "kdm-youlike", .screen = platform::ScreenMetrics{375, 667, 2}}) {}
  void SetUp() override {
    PageTestBase::SetUp();
    registerDiscoveryPages();
    auto user = std::make_shared<KDMUser>();
    user->sessionId = "S-1";
    UserManager::sharedInstance().setUser(user);
    std::filesystem::create_directories("home-pictures");
  }
  // Tab 0 is the recommended list and tab 1 the subscribed one. Both replies are set whichever tab
  // opens, because the page loads both lists at once.
  void open(const std::string& subscribed, const std::string& recommended, int64_t tab = 0) {
    AppTestBase::reply("Subscribe.ashx", subscribed);
    AppTestBase::reply("Recommend.ashx", recommended);
    page_ = std::make_shared<YouLikeListViewController>();
    page_->setType(tab);
    nav_ = platform::NavigationController::make(page_);
    present(nav_);
    runUntilIdle();
  }
  // There are three outcomes: null when no such request was sent, an empty string when "req" was
  // sent empty, and otherwise the parsed object.
  json lastReq() {
    auto sent = http().lastRequest("Subscribe.ashx");
    if (!sent) return nullptr;
    const std::string text = fieldOf(*sent, "req");
    return text.empty() ? json("") : json::parse(text);
  }
  // A table without the placeholder gives an empty string, so a failed comparison reports a text
  // instead of stopping on a null label.
  std::string emptyText(platform::TableView& table) {
    auto text = std::dynamic_pointer_cast<platform::Label>(table.viewWithTag(kNoInfoTextTag));
    return text ? text->text() : "";
  }
  bool endOfData() { return refreshControl(*page_->menualTakeTableView())->noMoreDataForLoaded(); }

  std::shared_ptr<YouLikeListViewController> page_;
  std::shared_ptr<platform::NavigationController> nav_;
};

TEST_F(YouLikeListTest, OpeningSendsTheStoredConditionRequestAndTheRecommendations) {
  open(answer({{"auctionListEntity", cars(31001, 7)}, {"searchEntity", kCondition}, {"searchName", "大众"}, {"lastPublishID", "31007"}}),
       answer({{"auctionListEntity", json::array()}}));
  // The requests are counted from the end, so anything sent before the page opened does not shift
  // them.
  auto requests = http().requests();
  ASSERT_GE(requests.size(), 2u);
  EXPECT_NE(requests[requests.size() - 2].absoluteUrl.find("Subscribe.ashx"), std::string::npos) << "the subscription first";
  EXPECT_EQ(fieldOf(requests[requests.size() - 2], "req"), "");
  // The page sends 0 here, while the pop-up sends 1 to the same address.
  EXPECT_EQ(fieldOf(requests.back(), "home"), "0");
  EXPECT_EQ(emptyText(*page_->systemRecommendedTableView()), "暂无推荐的车辆");
  EXPECT_FALSE(refreshControl(*page_->systemRecommendedTableView())) << "the recommended tab cannot be pulled";
  // Seven subscribed cars: the list ends at once; the condition and its name are the reply's.
  EXPECT_EQ(page_->menualArr().size(), 7u);
  // Seven cars are fewer than the page size of 20, so no further page is expected even though the
  // reply has a cursor.
  EXPECT_TRUE(endOfData());
  const auto& condition = *YouLikeFilterSingleton::sharedInstance().model();
  EXPECT_EQ(condition.brandArr, (std::vector<std::string>{"116"}));
  EXPECT_EQ(condition.priceArr, (std::vector<std::string>{"2", "3"}));
  EXPECT_EQ(condition.brandAndSeriesString, "大众");
  page_->topButtonClicked(YouLikeListViewController::kSubscribedTag);
  EXPECT_TRUE(page_->systemRecommendedTableView()->isHidden());
  EXPECT_FALSE(page_->indicaterView()->isHidden());
  runUntilIdle();
  EXPECT_TRUE(platform::renderWindowToPng(window(), "home-pictures/subscribed.png"));
}

TEST_F(YouLikeListTest, NextPagesCarryTheConditionAndTheCursor) {
  open(answer({{"auctionListEntity", cars(31001, 20)}, {"searchEntity", kCondition}, {"lastPublishID", "31020"}}),
       answer({{"auctionListEntity", cars(32001, 3)}}));
  // Twenty cars fill a page and the cursor is not -1, so the list stays open for more.
  EXPECT_FALSE(endOfData());
  EXPECT_EQ(page_->systemArr().size(), 3u);
  // Besides being short, this page carries the cursor -1, the value that stands for the end of the
  // list.
  AppTestBase::reply("Subscribe.ashx", answer({{"auctionListEntity", cars(31021, 5)}, {"lastPublishID", "-1"}}));
  page_->loadNextPageData();
  runUntilIdle();
  json expected = kCondition;
  // The first reply's cursor 31020 returns as lastPublishID. The keys added here are those the
  // reply's condition does not supply.
  expected.update({{"attentionSearch", "0"}, {"channelID", "0"}, {"orderNum", {"0"}}, {"partnerSearch", "0"},
                   {"pageSize", 20}, {"lastPublishID", "31020"}, {"currentPublishID", "0"}, {"currentPage", 1}});
  EXPECT_EQ(lastReq(), expected);
  // The next page is appended: 20 + 5 rows.
  EXPECT_EQ(page_->menualArr().size(), 25u);
  EXPECT_TRUE(endOfData());
  const auto sent = http().requests().size();
  page_->loadNextPageData();
  runUntilIdle();
  EXPECT_EQ(http().requests().size(), sent) << "nothing after the last page";
}

TEST_F(YouLikeListTest, ARepliesResultsAndMissingKeys) {
  open(answer({{"auctionListEntity", cars(31001, 20)}, {"searchEntity", kCondition}, {"lastPublishID", "31020"}}),
       answer({{"auctionListEntity", cars(32001, 1)}}));
  // Result 2 on a first page empties the list and takes the reply's condition (a reply of that
  // result is read whole).
  AppTestBase::reply("Subscribe.ashx", json{{"result", "3"}, {"searchEntity", {{"brandSearch", {"120"}}}}}.dump());
  page_->refreshData();
  runUntilIdle();
  EXPECT_TRUE(page_->menualArr().empty());
  EXPECT_EQ(emptyText(*page_->menualTakeTableView()), "暂无订阅的车辆");
  EXPECT_TRUE(endOfData());
  // The 120 takes the place of the 116 from the opening reply, so an empty result still updates
  // the shared condition.
  EXPECT_EQ(YouLikeFilterSingleton::sharedInstance().model()->brandArr, (std::vector<std::string>{"120"}));
  // A reply without a cursor ends the list instead of sending an absent one.
  AppTestBase::reply("Subscribe.ashx", answer({{"auctionListEntity", cars(31001, 20)}}));
  page_->refreshData();
  runUntilIdle();
  // The reply holds a full page of 20, so here it is the missing cursor, turned into -1, that ends
  // the list and not the number of rows.
  EXPECT_EQ(page_->lastPublishId(), "-1");
  EXPECT_TRUE(endOfData());
  // A reply without "searchEntity" leaves a condition of nothing, never none.
  EXPECT_TRUE(YouLikeFilterSingleton::sharedInstance().model());
  // A refusal with a message shows the list's own text.
  AppTestBase::reply("Subscribe.ashx", json{{"result", "99"}, {"message", "不给看"}}.dump());
  page_->refreshData();
  runUntilIdle();
  // The reply's own message is not what appears on screen.
  EXPECT_TRUE(driver().findByText("服务器返回异常"));
}

TEST_F(YouLikeListTest, ComingBackFromACarAsksForItsRowsAndScrollsToIt) {
  open(answer({{"auctionListEntity", cars(31001, 20)}, {"searchEntity", kCondition}, {"lastPublishID", "31020"}}),
       answer({{"auctionListEntity", cars(32001, 1)}}), 1);
  // Ids start at 31001, so row 12 is car 31013, the id the request after the return has to name.
  page_->openCar(*page_->menualTakeTableView(), 12);
  advance(1);
  EXPECT_EQ(nav_->viewControllers().size(), 2u);
  AppTestBase::reply("Subscribe.ashx",
                     answer({{"auctionListEntity", cars(31001, 20)}, {"lastPublishID", "31020"}, {"pageIndex", 12}}));
  // Popping the car's page makes the list appear again, and that appearance sends the request. The
  // new reply therefore has to be set before this line.
  nav_->popViewControllerAnimated(false);
  runUntilIdle();
  json req = lastReq();
  ASSERT_TRUE(req.is_object());
  // The return asks for the rows around the opened car: its id as currentPublishID, page 0, and
  // the cursor back at "0" instead of 31020.
  EXPECT_EQ(req["currentPublishID"], "31013");
  EXPECT_EQ(req["currentPage"], 0);
  EXPECT_EQ(req["lastPublishID"], "0");
  EXPECT_GT(page_->menualTakeTableView()->contentOffset().y, 0) << "row 12 scrolled to the top";
  page_->loadNextPageData();
  runUntilIdle();
  // The car's id serves a single request. Paging on afterwards sends "0" again, or the server
  // would keep being asked for the same place.
  EXPECT_EQ(lastReq()["currentPublishID"], "0");
}

TEST_F(YouLikeListTest, FollowsFindTheirCarByIdInTheListTapped) {
  // Row 0 is followed and already bid on, so unfollowing it is refused. Row 2 has a status the
  // page has no text for. Its id, 31003, is also in the recommended list, which starts at 31002,
  // but at row 1.
  json subscribed = cars(31001, 3);
  subscribed[0]["isBid"] = "1";
  subscribed[0]["isAttention"] = "1";
  subscribed[2]["auctionStatus"] = "5";
  open(answer({{"auctionListEntity", subscribed}, {"lastPublishID", "-1"}}), answer({{"auctionListEntity", cars(31002, 2)}}), 1);
  const auto sent = http().requests().size();
  page_->payAttentionToACar(0);
  EXPECT_TRUE(driver().findByText("已出价的拍品不能进行取消关注操作"));
  // The refusal is decided on the page, before anything is sent.
  EXPECT_EQ(http().requests().size(), sent);
  // The reply comes after a tab switch: the subscribed row of that car changes, not the other tab.
  http().clearRules();
  // With the scripted replies cleared, the request stays pending, and the test can switch tabs
  // before it answers.
  page_->payAttentionToACar(2);
  page_->topButtonClicked(YouLikeListViewController::kRecommendedTag);
  auto pending = http().pending();
  ASSERT_EQ(pending.size(), 1u);
  http().answer(pending.front(), platform::ScriptedReply::withBody(json{{"result", "0"}}.dump()));
  runUntilIdle();
  // Finding the car by its id in the list that was tapped changes row 2 there. Using the visible
  // tab would have changed the recommended row of the same car instead.
  EXPECT_EQ(page_->menualArr()[2]->isAttention, "1");
  EXPECT_EQ(page_->systemArr()[1]->isAttention, "0");
  // A status the page does not know leaves no text on a reused row.
  page_->topButtonClicked(YouLikeListViewController::kSubscribedTag);
  auto cell = std::dynamic_pointer_cast<AttentionCarTableViewCell>(
      page_->menualTakeTableView()->cellForRowAtIndexPath(platform::IndexPath::forRow(2, 0)));
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->statusLabel()->text(), "");
}

TEST_F(YouLikeListTest, ARecommendationFailureOffersAReload) {
  // open is not used because it scripts a successful recommendation reply, and this test needs
  // that request to fail.
  AppTestBase::reply("Subscribe.ashx", answer({{"auctionListEntity", json::array()}, {"lastPublishID", "-1"}}));
  http().replyTo("Recommend.ashx", platform::ScriptedReply::failure(platform::HttpError::Kind::CannotConnect));
  page_ = std::make_shared<YouLikeListViewController>();
  present(platform::NavigationController::make(page_));
  runUntilIdle();
  EXPECT_EQ(emptyText(*page_->systemRecommendedTableView()), "加载失败，请点击屏幕重新加载");
  AppTestBase::reply("Recommend.ashx", answer({{"auctionListEntity", cars(32001, 2)}}));
  // The placeholder's button covers the retry: tapping it asks again, and the reply set just
  // before is the one that arrives.
  auto retry = page_->systemRecommendedTableView()->viewWithTag(kNoInfoButtonTag);
  ASSERT_TRUE(retry);
  ASSERT_TRUE(driver().tap(*retry));
  runUntilIdle();
  EXPECT_EQ(page_->systemArr().size(), 2u);
  EXPECT_TRUE(platform::renderWindowToPng(window(), "home-pictures/recommended.png"));
}

// ---- the daily pop-up ----

class GuessLikePopTest : public YouLikeListTest {
 protected:
  void SetUp() override {
    YouLikeListTest::SetUp();
    // A fixed offset of eight hours keeps the day boundaries in the cases the same on whatever
    // machine runs them.
    platform::setDeviceTimeZoneOffset(8 * 3600);
    LocationManager::saveSelectedCityNames({"北京"});
    runUntilIdle();
  }
  // The time zone and the clock are shared by the whole process, so they are put back, or later
  // tests would run on this one's date.
  void TearDown() override {
    YouLikeListTest::TearDown();
    platform::resetDeviceTimeZone();
    platform::environment().setNowProvider(nullptr);
  }
  static double at(int year, int month, int day, int hour, int minute) {
    return *platform::dateFromComponents({year, month, day, hour, minute, 0, 0, 1});
  }
  GuessLikePopManager& manager() { return GuessLikePopManager::sharedInstance(); }
};

TEST_F(GuessLikePopTest, DueOncePerCalendarDay) {
  struct Case {
    const char* name;
    std::optional<double> shown;
    double now;
    bool due;
  };
  // The day is compared by date and not by elapsed time: two minutes across midnight make it due,
  // while almost 24 hours within one day do not. The last two cases share a day number, so month
  // and year must count as well.
  const Case cases[] = {
      {"never shown", std::nullopt, at(2026, 12, 12, 10, 0), true},
      {"shown at 23:59, now 00:01", at(2026, 12, 12, 23, 59), at(2026, 12, 13, 0, 1), true},
      {"shown at 00:01, now 23:59", at(2026, 12, 12, 0, 1), at(2026, 12, 12, 23, 59), false},
      {"same day of another month", at(2026, 11, 12, 9, 0), at(2026, 12, 12, 9, 0), true},
      {"same day of another year", at(2025, 12, 12, 9, 0), at(2026, 12, 12, 9, 0), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.shown) {
      platform::UserDefaults::standard().setDouble(*c.shown, kUserDefaultsGuessLikePopTimeKey);
    } else {
      // Never shown means that the key is absent, not that it holds zero.
      platform::UserDefaults::standard().removeObjectForKey(kUserDefaultsGuessLikePopTimeKey);
    }
    platform::environment().setNow(c.now);
    EXPECT_EQ(manager().checkIsNeedPopGuessLike(), c.due);
  }
  // With the stored time gone, the date no longer stands in the way. Each check that follows then
  // fails for one reason alone: the switch, the city or the user.
  platform::UserDefaults::standard().removeObjectForKey(kUserDefaultsGuessLikePopTimeKey);
  SettingManager::sharedInstance().setIsAbleGuessLikeShow(false);
  EXPECT_FALSE(manager().isGuessLikeEnabled()) << "the settings' switch is the pop-up's";
  EXPECT_FALSE(manager().checkIsNeedPopGuessLike());
  // The switch is tested in both directions: first set in the settings and read by the manager,
  // now set by the manager and read in the settings.
  manager().setIsGuessLikeEnabled(true);
  EXPECT_TRUE(SettingManager::sharedInstance().isAbleGuessLikeShow());
  LocationManager::saveSelectedCityNames({});
  EXPECT_FALSE(manager().checkIsNeedPopGuessLike()) << "no city";
  // The city is restored before the user is removed, so the next refusal can only come from the
  // missing user.
  LocationManager::saveSelectedCityNames({"北京"});
  UserManager::sharedInstance().setUser(nullptr);
  EXPECT_FALSE(manager().checkIsNeedPopGuessLike()) << "no user";
  const auto sent = http().requests().size();
  manager().popGuessLike();
  EXPECT_EQ(http().requests().size(), sent) << "nothing asked when not due";
}

TEST_F(GuessLikePopTest, ShowsOneOrTwoCarsAndCountsTheDayOnlyThen) {
  platform::environment().setNow(at(2026, 12, 12, 10, 0));
  // A local recorder, so it has to be unregistered at the end of the test, before it goes out of
  // scope.
  RecordingRootNavigation root;
  setRootNavigation(&root);
  AppTestBase::reply("Recommend.ashx", answer({{"auctionListEntity", json::array()}}));
  manager().popGuessLike();
  runUntilIdle();
  EXPECT_EQ(fieldOf(*http().lastRequest("Recommend.ashx"), "home"), "1");
  EXPECT_FALSE(manager().tipsView());
  // The day is marked only when something is shown, so an empty reply leaves the pop-up free to
  // try again on the same day.
  EXPECT_TRUE(manager().checkIsNeedPopGuessLike()) << "no cars: the day stays free";

  // Whatever the result, the cars of the reply are shown.
  AppTestBase::reply("Recommend.ashx", json{{"result", "3"}, {"auctionListEntity", cars(31001, 1)}}.dump());
  manager().popGuessLike();
  runUntilIdle();
  auto view = manager().tipsView();
  ASSERT_TRUE(view);
  EXPECT_EQ(view->carNameLabel1()->text(), "大众帕萨特 2012款 1.8TSI");
  EXPECT_EQ(view->carDescLabel1()->text(), "2012年上牌 3.5万公里");
  // With a single car the second half stays blank and its separating line is hidden.
  EXPECT_EQ(view->carNameLabel2()->text(), "");
  EXPECT_TRUE(view->sepLine()->isHidden());
  // The clock still reads the same day, so showing the car has used the day up.
  EXPECT_FALSE(manager().checkIsNeedPopGuessLike());
  view->clickCloseButton();
  advance(0.3);
  EXPECT_FALSE(view->superview());
  EXPECT_TRUE(root.presented.empty());

  // Moving the clock to the next day makes the pop-up due again without touching the stored time.
  platform::environment().setNow(at(2026, 12, 13, 10, 0));
  // Three cars are sent and the view has room for two. The second gets a title of its own, so its
  // label can be told from the first.
  json three = cars(31001, 3);
  three[1]["auctionTitle"] = "丰田卡罗拉";
  AppTestBase::reply("Recommend.ashx", answer({{"auctionListEntity", three}}));
  manager().popGuessLike();
  runUntilIdle();
  view = manager().tipsView();
  EXPECT_EQ(view->carNameLabel2()->text(), "丰田卡罗拉");
  EXPECT_FALSE(view->sepLine()->isHidden());
  advance(0.3);
  EXPECT_TRUE(platform::renderWindowToPng(window(), "home-pictures/pop-up.png"));
  // The check box: ticked switches the pop-up off, ticked again switches it on.
  view->clickCheckButton();
  EXPECT_TRUE(view->checkButton()->isSelected());
  // The box works in reverse: selected means that the pop-up is off.
  EXPECT_FALSE(manager().isGuessLikeEnabled());
  view->clickCheckButton();
  EXPECT_TRUE(manager().isGuessLikeEnabled());
  view->clickConfirmButton();
  ASSERT_EQ(root.presented.size(), 1u);
  auto nav = std::dynamic_pointer_cast<platform::NavigationController>(root.presented.front());
  ASSERT_TRUE(nav);
  auto page = std::dynamic_pointer_cast<YouLikeListViewController>(nav->viewControllers().front());
  ASSERT_TRUE(page);
  // Confirm leads to the recommended tab, type 0.
  EXPECT_EQ(page->type(), 0);
  setRootNavigation(nullptr);
}

// A car's line reads as the car lists read it: the mileage in 万公里, the field's unit, and 未上牌
// alone for a car without a registration year.
TEST_F(GuessLikePopTest, ACarsLineReadsItsRegistrationAndMileageAsTheListsDo) {
  struct Case {
    json year;  // null: no year in the reply
    const char* line;
  } cases[] = {
      {"2014", "2014年上牌 4.80万公里"},
      {"未上牌", "未上牌 4.80万公里"},
      {"", "未上牌 4.80万公里"},
      {nullptr, "未上牌 4.80万公里"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    json one = car(31001, {{"kilometers", "4.80"}});
    // A null year removes the key from the reply altogether, which is a different case from the
    // empty string above it. Both must read 未上牌.
    c.year.is_null() ? (void)one.erase("year") : (void)(one["year"] = c.year);
    std::vector<HomeGuessLikeCar> shown;
    AppTestBase::reply("Recommend.ashx", answer({{"auctionListEntity", json::array({one})}}));
    // The request is made directly, so neither the date nor the switch matters here. The callback
    // writes to a local variable, and runUntilIdle lets it run before the loop moves on.
    manager().requestGuessLikeCarsWithCompletion([&](const std::vector<HomeGuessLikeCar>& cars) { shown = cars; });
    runUntilIdle();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown.front().carDesc, c.line);
  }
}

}  // namespace
}  // namespace app::test
