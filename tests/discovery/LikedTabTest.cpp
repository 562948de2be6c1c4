// The liked-cars tab of the car list: its "req" by sort, list type and the car opened from it,
// paging and its ends, each reply and its view (rows, explanatory view, retry notice), the hand-back
// to the host, a follow made in one tab seen in the other, and the 全部 / 喜欢 switch with the bar's
// child pages on the virtual clock.
#include <gtest/gtest.h>

#include <filesystem>

#include "auction/AuctionViewController.h"
#include "core/PageClassRegistry.h"
#include "discovery/ChooseCarViewController.h"
#include "discovery/ChooseLikeCarViewController.h"
#include "discovery/ClassifyViewController.h"
#include "discovery/LocationManager.h"
#include "discovery/SortViewController.h"
#include "platform/render/Render.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TestDriver.h"
#include "tests/discovery/SentRequests.h"
#include "tests/support/PageTestBase.h"
#include "ui/NoInfoView.h"
#include "ui/ScrollViewRefresh.h"

namespace app::test {
namespace {

using nlohmann::json;
using Liked = ChooseLikeCarViewController;

// Drives the car list and its liked tab over a scripted HTTP client, with car and page making the
// reply bodies. A test scripts its replies first and then acts on the page, because showing a page
// or reloading it sends requests at once. It then runs the main queue until idle and compares the
// rows, the views and the req last sent. Most tests start through open, which leaves the host in
// list_, its navigation controller in nav_ and the liked tab in liked_. The two tabs load from
// different paths, so their requests are scripted and counted apart.
constexpr char kLikedPath[] = "GetFavouriteAuctionList.ashx";
// Requests are matched by finding the path inside the URL. Neither of these two names contains the
// other, so a liked request is not counted as a list request.
constexpr char kListPath[] = "GetAuctionList.ashx";

// The source id follows from the id, so car(31001) has carSourceID "51001" in whichever tab it
// appears. Fields in extra replace the defaults of the same key, which is how a test makes a
// followed car or one without a source id.
json car(int id, json extra = json::object()) {
  json c = {{"id", std::to_string(id)}, {"auctionTitle", "本田雅阁 2013款 2.4L"}, {"pricesStart", "11.20"},
            {"conditionGradeSmall", "A级"}, {"carPlaceCity", "京Q"}, {"seatsNumber", "5"}, {"year", "2013"},
            {"kilometers", "6.10"}, {"auctionStatus", "1"}, {"channelName", "今日场"}, {"channelType", "2"},
            {"promotionFee", "0"}, {"isLottery", 0}, {"isAttention", "0"}, {"isBid", "0"},
            {"carSourceID", std::to_string(id + 20000)}};
  for (auto& [k, v] : extra.items()) c[k] = v;
  return c;
}

std::string page(int first, int count, const std::string& cursor) {
  // Starts as an array so that a count of 0 sends [] and not null. The ids run on from first:
  // page(41001, 20, "41020") holds 41001 to 41020, its cursor being the last id.
  json cars = json::array();
  for (int i = 0; i < count; ++i) cars.push_back(car(first + i));
  return json{{"result", "0"}, {"data", {{"lastPublishID", cursor}, {"auctionListEntity", cars}}}}.dump();
}

class LikedTabTest : public PageTestBase {
 protected:
  // The 375-point width matters to the switching test, which expects a title view of 375 / 2.5 =
  // 150 points.
  LikedTabTest()
      : PageTestBase({.scriptedHttp = true, .dataFolderPrefix = "kdm-discovery-liked", .screen = platform::ScreenMetrics{375, 667, 2}}) {}
  void SetUp() override {
    PageTestBase::SetUp();
    registerDiscoveryPages();
    // These two cities are what the first test expects in citySearch as "201" and "2401". They are
    // saved before a page exists to read them.
    LocationManager::saveSelectedCityNames({"北京", "上海"});
    std::filesystem::create_directories("discovery-pictures");
  }
  // The car list, opened on `tab`, with `liked` the first reply of the liked tab.
  void open(int64_t tab, const std::string& liked, int64_t listType = 2) {
    // Both replies are in place before the page is presented, since presenting it starts the
    // loading. The host's own list gets three cars, 31001 to 31003, and the cursor "-1".
    reply(kListPath, page(31001, 3, "-1"));
    reply(kLikedPath, liked);
    list_ = std::make_shared<ChooseCarViewController>();
    // The tab and the list type are set before presenting, so that the first request is already
    // made with them.
    list_->setTabType(tab);
    list_->setCarListType(listType);
    nav_ = platform::NavigationController::make(list_);
    present(nav_);
    runUntilIdle();
    liked_ = list_->likeViewController();
  }
  json lastLikedReq() { return lastReqOf(http(), kLikedPath); }
  std::size_t likedRequests() { return countRequests(http(), kLikedPath); }
  bool likedShown() {
    // Being the current child is not enough: the view must also be loaded and lie in the host's
    // view. The load is tested before the view is asked for.
    return list_->currentSelectionController() == liked_ && liked_->isViewLoaded() && liked_->view()->superview() == list_->view();
  }
  bool endOfData() { return refreshControl(*liked_->tableView())->noMoreDataForLoaded(); }
  // Sends the button's event directly, without a hit test, so a tap reaches the page even in the
  // middle of a transition. The switching test relies on this to show that the page itself drops
  // it.
  void tapTab(int tag) {
    auto button = list_->tabButton(tag);
    ASSERT_TRUE(button);
    button->sendActionsForControlEvents(platform::ControlEventTouchUpInside);
  }
  std::shared_ptr<ChooseCarViewController> list_;
  std::shared_ptr<platform::NavigationController> nav_;
  std::shared_ptr<Liked> liked_;
};

TEST_F(LikedTabTest, TheReqBySortListTypeAndCursor) {
  open(1, page(41001, 20, "41020"));
  ASSERT_TRUE(likedShown()) << "opened on tab 1, the liked tab covers the list at once";
  EXPECT_EQ(liked_->view()->frame(), list_->view()->bounds());
  // The extra parentheses keep the preprocessor from splitting the macro's arguments at the commas
  // inside the braces.
  EXPECT_EQ(lastLikedReq(), (json{{"channelID", "0"}, {"citySearch", {"201", "2401"}}, {"pageSize", 20}, {"lastPublishID", "0"},
                                  {"orderNum", {"12"}}, {"currentPublishID", "0"}, {"currentPage", 1}}));
  EXPECT_EQ(liked_->dataArr().size(), 20u);
  EXPECT_FALSE(liked_->barView()->isHidden());
  // Twenty rows with a real cursor leave more to load; the next reply, with 5 rows and "-1", ends
  // the list at 25.
  EXPECT_FALSE(endOfData());
  EXPECT_TRUE(platform::renderWindowToPng(window(), "discovery-pictures/liked-tab.png"));

  // The next page goes after the cursor.
  reply(kLikedPath, page(41021, 5, "-1"));
  liked_->loadNextPageData();
  runUntilIdle();
  EXPECT_EQ(lastLikedReq()["lastPublishID"], "41020");
  EXPECT_EQ(liked_->dataArr().size(), 25u);
  EXPECT_TRUE(endOfData());

  // "最快开始" reloads from the first page with "10"; the same title again sends nothing.
  struct Case {
    long index;
    const char* order;
    std::size_t more;
  };
  // The cases run on one page, so their order counts. Index 1 sends "10" once and nothing when
  // repeated, 0 goes back to "12", and 7, which is no title, sends nothing. Where nothing is sent,
  // the req looked at is still the previous one.
  for (const Case c : {Case{1, "10", 1}, Case{1, "10", 0}, Case{0, "12", 1}, Case{7, "12", 0}}) {
    const auto before = likedRequests();
    reply(kLikedPath, page(41001, 20, "41020"));
    liked_->sortBarClicked(c.index);
    runUntilIdle();
    EXPECT_EQ(likedRequests(), before + c.more) << c.index;
    EXPECT_EQ(lastLikedReq()["orderNum"], json::array({c.order})) << c.index;
    EXPECT_EQ(lastLikedReq()["lastPublishID"], "0");
  }
}

TEST_F(LikedTabTest, AHallListAsksForEveryCityOfItsChannel) {
  reply(kListPath, page(31001, 3, "-1"));
  reply(kLikedPath, page(41001, 2, "-1"));
  // Built by hand because open takes no channel id, which has to be set before the page is
  // presented. List type 1 makes the req ask for city "0" although two cities are saved.
  list_ = std::make_shared<ChooseCarViewController>();
  list_->setCarListType(1);
  list_->setChannelId("71");
  list_->setTabType(1);
  present(platform::NavigationController::make(list_));
  runUntilIdle();
  EXPECT_EQ(lastLikedReq()["citySearch"], json::array({"0"}));
  EXPECT_EQ(lastLikedReq()["channelID"], "71");
}

TEST_F(LikedTabTest, EachReplyAndItsView) {
  // The explanation takes the place of the table, while the retry notice is looked for inside the
  // table, so no case expects both. A null text means that no wording is checked.
  struct Case {
    const char* name;
    std::string body;
    int status;
    std::size_t rows;
    bool explanation;
    bool retryNotice;
    const char* text;
  };
  // The short page carries the cursor "3", not "-1", so its end is recognised by its 3 rows being
  // fewer than 20. An empty list, a "3" and a refusal lead to the explanation; a list of the wrong
  // type, a body that is not JSON and a status 500 lead to the retry notice.
  const std::vector<Case> cases = {
      {"short page", page(1, 3, "3"), 200, 3, false, false, nullptr},
      {"nothing matches", page(1, 0, "-1"), 200, 0, true, false, nullptr},
      {"no more (3)", R"({"result":"3","message":"没有更多数据"})", 200, 0, true, false, nullptr},
      {"refused with a message", R"({"result":"-1","message":"系统繁忙"})", 200, 0, true, false,
       "服务器返回异常"},
      {"list not an array", R"({"result":"0","data":{"lastPublishID":"-1","auctionListEntity":{}}})", 200, 0, false,
       true, nullptr},
      {"not JSON", "<html>502</html>", 200, 0, false, true, nullptr},
      {"server error", "oops", 500, 0, false, true, nullptr},
  };
  for (const auto& c : cases) {
    reply(kListPath, page(31001, 3, "-1"));
    reply(kLikedPath, c.body, c.status);
    list_ = std::make_shared<ChooseCarViewController>();
    list_->setTabType(1);
    present(platform::NavigationController::make(list_));
    runUntilIdle();
    liked_ = list_->likeViewController();
    EXPECT_EQ(liked_->dataArr().size(), c.rows) << c.name;
    EXPECT_EQ(!liked_->haveNoLikeCarsScrollView()->isHidden(), c.explanation) << c.name;
    EXPECT_EQ(liked_->tableView()->isHidden(), c.explanation) << c.name;
    // The sort bar shows just when there are rows to sort, so it is hidden with the retry notice
    // as well as with the explanation.
    EXPECT_EQ(liked_->barView()->isHidden(), c.rows == 0) << c.name;
    EXPECT_EQ(static_cast<bool>(liked_->tableView()->viewWithTag(kNoInfoTextTag)), c.retryNotice) << c.name;
    if (c.text) {
      EXPECT_TRUE(driver().findByText(c.text)) << c.name;
    }
    if (c.rows) {
      EXPECT_TRUE(endOfData()) << c.name << ": fewer than 20 rows";
    }
    // Wrapped in a string because comparing two char pointers would compare addresses, not text.
    if (std::string(c.name) == "nothing matches") {
      EXPECT_TRUE(platform::renderWindowToPng(window(), "discovery-pictures/liked-tab-explanation.png"));
    }
    // The page is closed and the clock moved on 5 seconds, so that the next case starts from the
    // root page with a new list.
    rootPage()->dismissViewControllerAnimated(false);
    runUntilIdle();
    advance(5);
  }
}

TEST_F(LikedTabTest, TheExplanatoryButtonOpensThePreferencesByClassName) {
  open(1, page(1, 0, "-1"));
  ASSERT_FALSE(liked_->haveNoLikeCarsScrollView()->isHidden());
  auto preferences = std::make_shared<platform::ViewController>();
  // The factory hands out the very object the test holds, so the comparison below can tell that
  // this page was opened and not another of its class.
  registerPageClass(Liked::kPreferencesPageClass, [&] { return preferences; });
  liked_->setMyLikeCarSelectionsButton()->sendActionsForControlEvents(platform::ControlEventTouchUpInside);
  runUntilIdle();
  EXPECT_EQ(nav_->topViewController(), preferences);
}

TEST_F(LikedTabTest, ACarOpenedHereIsHandedToTheHostAndTheRowsComeBackUpToIt) {
  open(1, page(41001, 20, "41020"));
  reply(kLikedPath, page(41021, 20, "41040"));
  liked_->loadNextPageData();
  runUntilIdle();
  ASSERT_EQ(liked_->dataArr().size(), 40u);
  // Row 4 is the fifth car, 41001 + 4 = 41005. The liked tab and its host must both remember this
  // id, since the reload on return is built from it.
  liked_->openCarAtRow(4);
  runUntilIdle();
  ASSERT_TRUE(std::dynamic_pointer_cast<AuctionViewController>(nav_->topViewController()));
  EXPECT_EQ(liked_->currentPublishID(), "41005");
  EXPECT_EQ(list_->auctionViewPublishID(), "41005");
  EXPECT_EQ(list_->currentPublishID(), std::optional<std::string>("41005"));

  // Scripted before the pop, because coming back to the list reloads it. One reply brings 40 cars,
  // 41001 to 41040, in place of the two pages loaded before.
  reply(kLikedPath, page(41001, 40, "41040"));
  reply(kListPath, page(31001, 3, "-1"));
  nav_->popViewControllerAnimated(false);
  runUntilIdle();
  const json req = lastLikedReq();
  EXPECT_EQ(req["currentPublishID"], "41005");
  // Together the two ids ask for the rows up to the last one held, 41021 + 19 = 41040, with page 0
  // marking the reload. Had the reply been appended there would be 80 rows.
  EXPECT_EQ(req["lastPublishID"], "41040") << "the last row's id";
  EXPECT_EQ(req["currentPage"], 0);
  EXPECT_EQ(liked_->dataArr().size(), 40u) << "replaced, not appended";
  reply(kLikedPath, page(41041, 2, "-1"));
  liked_->loadNextPageData();
  runUntilIdle();
  // The opened car counts for that one reload; the next page is asked for with "0" and page 1
  // again.
  EXPECT_EQ(lastLikedReq()["currentPublishID"], "0");
  EXPECT_EQ(lastLikedReq()["currentPage"], 1);
}

TEST_F(LikedTabTest, AFollowMadeInOneTabIsSeenInTheOther) {
  // Row 0 can be followed, row 1 is followed and already bid on, and row 2 has no source id. The
  // ids are those open gives the host's list, so both tabs hold the same cars.
  json cars = {car(31001), car(31002, {{"isAttention", "1"}, {"isBid", "1"}}), car(31003, {{"carSourceID", ""}})};
  open(1, json{{"result", "0"}, {"data", {{"lastPublishID", "-1"}, {"auctionListEntity", cars}}}}.dump());
  ASSERT_EQ(list_->dataArr().size(), 3u);
  // The two refusals send nothing.
  liked_->payAttentionToACar(1);
  EXPECT_TRUE(driver().findByText("已出价的拍品不能进行取消关注操作"));
  // Lets the first refusal's message pass before the second is looked for.
  advance(5);
  liked_->payAttentionToACar(2);
  EXPECT_TRUE(driver().findByText("关注失败，请稍后再试！"));
  advance(5);
  EXPECT_EQ(countRequests(http(), "AuctionAttention.ashx"), 0u);

  reply("AuctionAttention.ashx", R"({"result":"0","message":"关注成功"})");
  liked_->payAttentionToACar(0);
  runUntilIdle();
  EXPECT_EQ(liked_->dataArr()[0]->isAttention, "1");
  EXPECT_EQ(list_->dataArr()[0]->isAttention, "1") << "the 全部 tab's row of the same car";

  // The way back is tested too: the unfollow starts in the host's list and must reach the liked
  // tab's row.
  tapTab(ChooseCarViewController::kAllTabTag);
  runUntilIdle();
  reply("AuctionAttention.ashx", R"({"result":"0","message":"取消关注成功"})");
  list_->payAttentionToACar(0);
  runUntilIdle();
  EXPECT_EQ(list_->dataArr()[0]->isAttention, "0");
  EXPECT_EQ(liked_->dataArr()[0]->isAttention, "0");
}

TEST_F(LikedTabTest, TheSwitchingMatrixOnTheVirtualClock) {
  open(0, page(41001, 5, "-1"));
  auto bar = list_->barView();
  EXPECT_EQ(list_->navigationItem().titleView(), list_->topButtonView());
  EXPECT_EQ(list_->topButtonView()->frame().size, (platform::Size{375 / 2.5, 30})) << "placed by the navigation bar";
  EXPECT_TRUE(list_->tabButton(ChooseCarViewController::kAllTabTag)->isSelected());
  EXPECT_EQ(likedRequests(), 0u) << "the liked tab loads when it first shows";

  // 喜欢 while the filter page is open: switched within 0.1 s; taps meanwhile are dropped.
  bar->clickedButtonAtIndex(1);
  runUntilIdle();
  ASSERT_EQ(list_->currentSelectionController(), list_->classiyfyViewController());
  tapTab(ChooseCarViewController::kLikedTabTag);
  // The tab number changes with the tap, but the filter page stays the current child until 0.1 s
  // have passed. Two steps of 0.05 s look at the switch halfway and at its end.
  EXPECT_TRUE(list_->isTransition());
  EXPECT_EQ(list_->tabType(), 1);
  tapTab(ChooseCarViewController::kAllTabTag);
  EXPECT_EQ(list_->tabType(), 1) << "dropped during the transition";
  advance(0.05);
  EXPECT_EQ(list_->currentSelectionController(), list_->classiyfyViewController());
  advance(0.05);
  runUntilIdle();
  EXPECT_FALSE(list_->isTransition());
  EXPECT_TRUE(likedShown());
  EXPECT_FALSE(list_->classiyfyViewController()->view()->superview());
  EXPECT_EQ(likedRequests(), 1u) << "shown: it loads";
  EXPECT_TRUE(list_->tabButton(ChooseCarViewController::kLikedTabTag)->isSelected());
  EXPECT_FALSE(list_->tabButton(ChooseCarViewController::kAllTabTag)->isSelected());

  // On tab 1 the bar's pages are not opened; the chosen tab again does nothing.
  list_->headerButtonClicked(ChooseCarViewController::kSortPage, true);
  EXPECT_TRUE(likedShown());
  tapTab(ChooseCarViewController::kLikedTabTag);
  EXPECT_FALSE(list_->isTransition());
  EXPECT_TRUE(likedShown());

  // 全部 takes the liked tab away and leaves the bar's three buttons unselected.
  tapTab(ChooseCarViewController::kAllTabTag);
  runUntilIdle();
  EXPECT_FALSE(list_->currentSelectionController());
  EXPECT_FALSE(liked_->view()->superview());
  for (long i = 0; i < 3; ++i) EXPECT_FALSE(bar->buttonAtIndex(i)->isSelected()) << i;
  EXPECT_EQ(list_->tabType(), 0);

  // Each time the list appears the liked tab is marked for a reload.
  liked_->setShouldRefresh(false);
  list_->openCarAtRow(0);
  runUntilIdle();
  nav_->popViewControllerAnimated(false);
  runUntilIdle();
  EXPECT_TRUE(liked_->shouldRefresh());
  const auto before = likedRequests();
  tapTab(ChooseCarViewController::kLikedTabTag);
  runUntilIdle();
  // Exactly one request more: the mark is used up by the load when the tab shows, and is false
  // again afterwards.
  EXPECT_EQ(likedRequests(), before + 1);
  EXPECT_FALSE(liked_->shouldRefresh());
}

}  // namespace
}  // namespace app::test
