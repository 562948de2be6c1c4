// The car page in its bid, bought and sold modes against scripted replies: what each load does
// with each answer and each failure, the outcome and order rows the replies choose, the header's
// button, the return from the lottery page and the resale price.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "auction/AuctionViewController.h"
#include "auction/CarPageModeHandlers.h"
#include "auction/HoverButtonView.h"
#include "auction/channel/BidFinishDealModel.h"
#include "cardetail/CarDetailMyBoughtCell.h"
#include "cardetail/ShowPicGuideViewController.h"
#include "core/KDMWebViewController.h"
#include "core/session/UserManager.h"
#include "mycars/BoughtCarRelatedCell.h"
#include "mycars/InputSoldPriceViewController.h"
#include "mycars/MyBoughtCarController.h"
#include "mycars/MyBoughtCarInfoCell.h"
#include "mycars/MyCarsPages.h"
#include "mycars/MySoldCarInfoCell.h"
#include "platform/foundation/Crypto.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/ServiceStandIns.h"
#include "platform/ui/NavigationController.h"
#include "tests/support/PageTestBase.h"
#include "ui/TaviProgressHUD.h"

namespace app::test {
namespace {

using nlohmann::json;

// Opens the car page against scripted replies and checks how each answer changes its title, table,
// overlay, rows and buttons. The builders below make reply bodies: carData() for the car's keys,
// order() for a bought car on top of them, ok() for the envelope. A test scripts the replies,
// calls open(), and then settle() lets the answers arrive, so the state in between can be checked
// too. The names here are parts of the request addresses, used both to script replies and to count
// requests.
constexpr char kBidDetail[] = "GetMyBidCarDetail.ashx";
constexpr char kBoughtDetail[] = "GetEndAuctionDetail.ashx";
constexpr char kSoldDetail[] = "GetSellerDetail.ashx";
// Not contained in "GetEndAuctionDetail.ashx", so counting live details leaves out the bought
// ones.
constexpr char kLiveDetail[] = "GetAuctionDetail.ashx";
// The dot after "Info" keeps this from matching the version 3 address, which goes on with
// "For3Report", so the two are counted apart.
constexpr char kReportV2[] = "GetPubInfo.ashx";
constexpr char kReportV3[] = "GetPubInfoFor3Report.ashx";
constexpr char kMarkPrice[] = "savesellprice.ashx";

// The car's own detail keys, then `extra`.
json carData(json extra = json::object()) {
  // A car whose sourceFrom is "2", which leads to the version 2 report. It has no returnType, so
  // bid tests add that when it matters.
  json data = {{"publishID", "31001"},    {"carSourceID", "52001"}, {"auctionName", "奥迪A6L 2012款 TFSI 舒适型"},
               {"state", "2"},            {"sourceFrom", "2"},      {"registDate", "2012-11-08"},
               {"mile", "9.76"},          {"color", "黑色"},        {"carPlaceCity", "京E"},
               {"conditionGrade", "B级"}, {"productType", "1"}};
  // Replaces a key that is there and adds one that is not: {"sourceFrom", "3"} turns the car into
  // a version 3 one.
  for (auto& [k, v] : extra.items()) data[k] = v;
  return data;
}

// The envelope of an accepted reply, with the code as text, as the marketplace sends it.
std::string ok(json data) { return json{{"result", "0"}, {"message", ""}, {"data", std::move(data)}}.dump(); }
// A report with one summary line: an empty one is no report.
std::string okReport() { return ok({{"summary", json::array({"车况良好"})}}); }

// An order of a bought car; `extra` overrides.
json order(json extra = json::object()) {
  // Holds the car's own keys as well as the order's, because a bought detail carries both in one
  // object. As it stands it is paid and waiting for pick-up, with no arbitration amount and no
  // lottery.
  json o = carData({{"orderSerial", "DD2026120300017"},
                    {"copePayTotal", "10.58"},
                    {"payTotal", "10.56"},
                    {"carPrice", "10.20"},
                    {"tradeServiceFee", "1500"},
                    {"serviceDeliveryFee", "300"},
                    {"dealTime", "2026-12-03 16:21:08"},
                    {"voucherFee", "200"},
                    {"lotteryAmount", "0"},
                    {"canLottery", "0"},
                    {"lotteryAddress", "http://web.test/lottery?order=17"},
                    {"arbAddress", "http://web.test/arb?order=17"},
                    {"publishStatus", "2"},
                    {"tstBuyerResult", "1"},
                    {"isTradeServiceFee", "1"},
                    {"isAbrStatus", "0"},
                    {"isArbCar", "0"},
                    {"arbitrationBargainAmount", "0"}});
  // Applied after the defaults, so a caller's value wins.
  for (auto& [k, v] : extra.items()) o[k] = v;
  return o;
}

class CarPageModesTest : public PageTestBase {
 protected:
  // Scripted HTTP keeps the test off the network and lets it hold an answer back; the fixed screen
  // size makes the layout the same on each run.
  CarPageModesTest()
      : PageTestBase({.scriptedHttp = true, .dataFolderPrefix = "kdm-carpage", .screen = platform::ScreenMetrics{375, 667, 2}}) {}
  void SetUp() override {
    PageTestBase::SetUp();
    registerMyCarsPages();
    auto user = std::make_shared<KDMUser>();
    // The page's requests take their session from the shared user, so one is set before a page
    // opens.
    user->sessionId = "S-1";
    user->userId = "10086";
    UserManager::sharedInstance().setUser(user);
    platform::UserDefaults::standard().setBool(true, kHaveShownPicGuideKey);
    // Good reports by default, so most tests script just the detail. A test that wants the report
    // to fail or wait clears these rules first.
    reply(kReportV2, okReport());
    reply(kReportV3, okReport());
  }

  // The page in `mode` for car 31001, pushed on a list page; nothing has been answered yet.
  std::shared_ptr<AuctionViewController> open(unsigned long mode, bool oldData = false) {
    // A second call in one test first takes down the earlier stack and lets that finish, so the
    // new page is not presented over the old one.
    if (navigation_) {
      rootPage()->dismissViewControllerAnimated(false);
      settle();
    }
    // Stands for the list the car was opened from; going back must end here.
    list_ = std::make_shared<platform::ViewController>();
    navigation_ = platform::NavigationController::make(list_);
    present(navigation_);
    auto page = std::make_shared<AuctionViewController>();
    page->setAuctionId("31001");
    page->setControllerType(mode);
    page->setIsOldData(oldData);
    // Returns without running the loop, so a caller can look at the loading state before it calls
    // settle().
    navigation_->pushViewController(page, false);
    return page;
  }

  // Runs what is due and lets the overlay's fade end.
  void settle() { advance(1); }
  static bool tableHidden(AuctionViewController& page) { return page.mainTableView()->isHidden(); }
  // Empty when no overlay is visible, even if its label still holds an old text.
  static std::string overlay() {
    return TaviProgressHUD::isVisible() ? TaviProgressHUD::sharedView()->stringLabel()->text() : "";
  }
  // Counts from the start of the test, so tests that loop take the number before a step and
  // compare the difference. The cast is there because http() is not const.
  std::size_t requestsTo(const std::string& part) const {
    std::size_t n = 0;
    for (const auto& r : const_cast<CarPageModesTest*>(this)->http().requests())
      if (r.absoluteUrl.find(part) != std::string::npos) ++n;
    return n;
  }
  // "<absent>" tells a field that was not sent from one sent empty, as the resale price is in one
  // case below.
  static std::string field(const platform::HttpRequest& request, const std::string& key) {
    for (const auto& [k, v] : request.fields)
      if (k == key) return v;
    return "<absent>";
  }
  // Gives null when the row is of another class, so tests assert on it before use.
  template <class Cell>
  std::shared_ptr<Cell> row(AuctionViewController& page, int section) {
    return std::dynamic_pointer_cast<Cell>(page.mainTableView()->cellForRowAtIndexPath({section, 0}));
  }

  std::shared_ptr<platform::ViewController> list_;
  std::shared_ptr<platform::NavigationController> navigation_;
};

// ---- loading, by mode ----

struct LoadCase {
  // One load from opening to rest: the replies given, then the title, table, overlay and report
  // request expected.
  const char* name;
  unsigned long mode;
  const char* detailPath;
  // A function, so each case makes its own reply when its turn comes.
  std::function<platform::ScriptedReply()> detail;
  bool reportFails;
  const char* title;
  bool tableShown;
  const char* overlayAfter;  // "" when gone
  // Names the report version expected; null means the load stops at the detail and asks for no
  // report.
  const char* reportRequested;  // nullptr: none
};

// The load is a chain: the detail decides whether a report is asked for and which version, and the
// table shows after both are in.
TEST_F(CarPageModesTest, EachModeLoadsDetailThenReportAndMeetsEachFailure) {
  using R = platform::ScriptedReply;
  // The data is captured by copy, because the returned function is called after the builder has
  // gone.
  const auto good = [](json data) { return [data] { return R::withBody(ok(data)); }; };
  // An answer that arrives but refuses: its message goes to the overlay. A dropped connection
  // leaves the overlay empty instead.
  const auto refused = [] { return R::withBody(R"({"result":"3","message":"没有记录"})"); };
  const std::function<R()> dropped = [] { return R::failure(platform::HttpError::Kind::ConnectionLost); };
  // sourceFrom "2" leads to the version 2 report and "3" to version 3. In bid mode a refusal
  // leaves the title empty while a dropped detail sets it; the bought and sold modes have their
  // title from the start.
  const LoadCase cases[] = {
      {"bid, over, v2", 1, kBidDetail, good(carData({{"returnType", "1"}})), false, "出价的车", true, "", kReportV2},
      {"bid, no returnType counts as over, v3", 1, kBidDetail, good(carData({{"sourceFrom", "3"}})), false, "出价的车",
       true, "", kReportV3},
      {"bid, refused", 1, kBidDetail, refused, false, "", false, "没有记录", nullptr},
      {"bid, detail dropped", 1, kBidDetail, dropped, false, "出价的车", false, "", nullptr},
      {"bid, report dropped", 1, kBidDetail, good(carData({{"returnType", "2"}})), true, "出价的车", false, "",
       kReportV2},
      {"bought, v2", 2, kBoughtDetail, good(order()), false, "拍到的车", true, "", kReportV2},
      {"bought, v3", 2, kBoughtDetail, good(order({{"sourceFrom", "3"}})), false, "拍到的车", true, "", kReportV3},
      {"bought, refused", 2, kBoughtDetail, refused, false, "拍到的车", false, "没有记录", nullptr},
      {"bought, detail dropped", 2, kBoughtDetail, dropped, false, "拍到的车", false, "", nullptr},
      {"bought, report dropped", 2, kBoughtDetail, good(order()), true, "拍到的车", false, "", kReportV2},
      {"sold, v3", 3, kSoldDetail, good(carData({{"sourceFrom", "3"}, {"sellPrice", "12.5"}})), false, "卖出的车", true,
       "", kReportV3},
      {"sold, refused", 3, kSoldDetail, refused, false, "卖出的车", false, "没有记录", nullptr},
      {"sold, report dropped", 3, kSoldDetail, good(carData()), true, "卖出的车", false, "", kReportV2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Drops the rules of SetUp and of the case before, which would otherwise answer for this one.
    http().clearRules();
    http().replyTo(c.detailPath, c.detail());
    // Given to both versions, so a page asking for the wrong one still gets an answer and is
    // caught by the counts below.
    const auto report = c.reportFails ? dropped() : R::withBody(okReport());
    http().replyTo(kReportV2, report);
    http().replyTo(kReportV3, report);
    // The requests of earlier cases are still in the log, so the counts are taken as differences.
    const std::size_t v2Before = requestsTo(kReportV2), v3Before = requestsTo(kReportV3);
    auto page = open(c.mode);
    EXPECT_TRUE(tableHidden(*page));
    EXPECT_EQ(overlay(), "努力加载中...");
    // The bid mode waits with its title, because the detail may yet turn the page into the live
    // one.
    EXPECT_EQ(page->title(), c.mode == 1 ? "" : c.title) << "the title before the detail";
    settle();
    EXPECT_EQ(page->title(), c.title);
    EXPECT_EQ(!tableHidden(*page), c.tableShown);
    EXPECT_EQ(overlay(), c.overlayAfter);
    const std::size_t v2 = requestsTo(kReportV2) - v2Before, v3 = requestsTo(kReportV3) - v3Before;
    if (!c.reportRequested) {
      // Without an accepted detail there is no car to report on.
      EXPECT_EQ(v2 + v3, 0u);
    } else if (std::string(c.reportRequested) == kReportV3) {
      // Exactly one request of the right version and none of the other, so both a repeated load
      // and a wrong choice show up.
      EXPECT_EQ(v3, 1u);
      EXPECT_EQ(v2, 0u);
      EXPECT_NE(http().lastRequest(kReportV3)->request.fields.size(), 0u);
    } else {
      EXPECT_EQ(v2, 1u);
      EXPECT_EQ(v3, 0u);
    }
    // The bid and bought modes have the floating button but keep it hidden after the load; the
    // sold mode has none at all.
    EXPECT_EQ(page->hoverButtonView() != nullptr, c.mode != 3) << "no floating button when sold";
    if (page->hoverButtonView()) {
      EXPECT_TRUE(page->hoverButtonView()->isHidden());
    }
    navigation_->popViewControllerAnimated(false);
    // The overlay is shared, so a refusal's message would still be up when the next case checks
    // its loading text.
    TaviProgressHUD::dismiss();
    settle();
  }
}

// A load without an answer never leaves a blank page: each mode titles itself and shows the
// network alert, whose "刷新重试" asks for the car again and "返回列表" goes back to the list.
TEST_F(CarPageModesTest, ALoadWithoutAnAnswerShowsTheNetworkAlertWithRetryAndBack) {
  using R = platform::ScriptedReply;
  constexpr char kAlert[] = "当前您的网络状况不稳定\n请刷新重试";
  struct Mode {
    // What a mode needs for a round: the address of its detail, a good answer for it, and the
    // title it must end with.
    unsigned long mode;
    const char* detailPath;
    json detail;
    const char* title;
  };
  const Mode modes[] = {{1, kBidDetail, carData({{"returnType", "1"}}), "出价的车"},
                        {2, kBoughtDetail, order(), "拍到的车"},
                        {3, kSoldDetail, carData({{"sellPrice", "12.5"}}), "卖出的车"}};
  struct Fault {
    const char* name;
    // Chooses which step breaks. For a report fault the detail is answered well, so the load gets
    // as far as the report.
    bool onReport;  // the report fails, not the detail
    std::function<R()> reply;
  };
  const Fault faults[] = {
      {"detail 500", false, [] { return R::withBody("Internal Server Error", 500); }},
      {"detail not JSON", false, [] { return R::withBody("<html>busy</html>"); }},
      {"detail dropped", false, [] { return R::failure(platform::HttpError::Kind::ConnectionLost); }},
      {"report dropped", true, [] { return R::failure(platform::HttpError::Kind::ConnectionLost); }},
  };
  // Three modes, four faults and two answers make 24 rounds, each with a page of its own.
  for (const Mode& m : modes) {
    for (const Fault& f : faults) {
      for (const char* answer : {"刷新重试", "返回列表"}) {
        SCOPED_TRACE(std::string(m.title) + ", " + f.name + ", " + answer);
        http().clearRules();
        http().replyTo(m.detailPath, f.onReport ? R::withBody(ok(m.detail)) : f.reply());
        // Scripting version 2 alone is enough, since the details here keep sourceFrom "2".
        http().replyTo(kReportV2, f.onReport ? f.reply() : R::withBody(okReport()));
        auto page = open(m.mode);
        settle();
        EXPECT_EQ(page->title(), m.title);
        // The alert takes the overlay's place, so the loading text must not stay up behind it.
        EXPECT_EQ(overlay(), "");
        ASSERT_TRUE(driver().findByText(kAlert)) << "the page says why it is empty";

        // The network is good again before the button is tapped, so a retry can succeed.
        http().clearRules();
        http().replyTo(m.detailPath, R::withBody(ok(m.detail)));
        http().replyTo(kReportV2, R::withBody(okReport()));
        // Taken just before the tap, so the comparison below sees what the button did and not the
        // failed load.
        const std::size_t detailsBefore = requestsTo(m.detailPath);
        ASSERT_TRUE(driver().tapText(answer));
        settle();
        EXPECT_FALSE(driver().findByText(kAlert));
        if (std::string(answer) == "刷新重试") {
          // One new detail request: the retry starts again from the detail even when it was the
          // report that failed.
          EXPECT_EQ(requestsTo(m.detailPath), detailsBefore + 1);
          EXPECT_EQ(navigation_->topViewController(), page);
          EXPECT_FALSE(tableHidden(*page)) << "the car shows once it is in";
          EXPECT_EQ(page->title(), m.title);
          // Popped here only on the retry path, since the other button has already gone back to
          // the list.
          navigation_->popViewControllerAnimated(false);
        } else {
          EXPECT_EQ(requestsTo(m.detailPath), detailsBefore);
          EXPECT_EQ(navigation_->topViewController(), list_);
        }
        settle();
      }
    }
  }
}

TEST_F(CarPageModesTest, TheTableShowsOnTheTurnAfterTheOverlayGoes) {
  // Removes the default report replies, so the report request stays open until the test answers it
  // by hand.
  http().clearRules();
  reply(kBoughtDetail, ok(order()));
  auto page = open(2);
  settle();
  // One request pending means the detail has been answered and the report has gone out.
  auto pending = http().pending();
  ASSERT_EQ(pending.size(), 1u) << "the report waits for an answer";
  EXPECT_EQ(overlay(), "努力加载中...") << "the overlay stays through detail and report";
  // Empty until the notification comes, so an overlay that never left isn't taken for a hidden
  // table.
  std::optional<bool> hiddenWhenTheOverlayWent;
  auto watch = platform::NotificationCenter::defaultCenter().addObserver(
      TaviProgressHUDWillDisappearNotification, nullptr,
      [&](const platform::Notification&) { hiddenWhenTheOverlayWent = tableHidden(*page); });
  http().answer(pending[0], platform::ScriptedReply::withBody(okReport()));
  settle();
  ASSERT_TRUE(hiddenWhenTheOverlayWent);
  // Hidden while the overlay leaves and shown after the next turn, so the two changes come in that
  // order.
  EXPECT_TRUE(*hiddenWhenTheOverlayWent) << "the table waits for the next turn";
  EXPECT_FALSE(tableHidden(*page));
}

TEST_F(CarPageModesTest, AnAuctionStillRunningBecomesTheLivePageInPlace) {
  // returnType "0" marks the auction as not over, unlike "1" or a missing one in the load cases
  // above.
  reply(kBidDetail, ok(carData({{"returnType", "0"}, {"state", "3"}})));
  reply(kLiveDetail, ok(carData({{"state", "3"}})));
  auto page = open(1);
  settle();
  // The same page object changes its mode to 0; nothing new is pushed on the stack.
  EXPECT_EQ(page->controllerType(), 0u);
  EXPECT_NE(page->title(), "出价的车") << "the live page titles itself";
  EXPECT_EQ(requestsTo(kLiveDetail), 1u) << "the live page's own detail";
  // Both versions are added up: a report asked for by the bid mode before the change would make
  // this 2.
  EXPECT_EQ(requestsTo(kReportV2) + requestsTo(kReportV3), 1u) << "only the live page's report";
  // The outcome belongs to a finished bid, so the live page holds none.
  EXPECT_FALSE(page->dealModel());
}

TEST_F(CarPageModesTest, EachModeLogsItsVisitUnderItsOwnName) {
  reply(kBidDetail, ok(carData()));
  reply(kBoughtDetail, ok(order()));
  reply(kSoldDetail, ok(carData()));
  // The modes are written as unsigned long, the type open() takes.
  for (const auto& [mode, name] : {std::pair{1ul, "MyBidCarViewController"}, std::pair{2ul, "MyBoughtCarViewController"},
                                  std::pair{3ul, "MySoldCarViewController"}}) {
    // The log keeps the calls of the earlier modes, so reading starts from here.
    const std::size_t before = services().analytics->callTexts().size();
    open(mode);
    settle();
    // Leaving the page is what ends the visit; without the pop there would be no end entry.
    navigation_->popViewControllerAnimated(false);
    settle();
    std::vector<std::string> logs;
    const auto texts = services().analytics->callTexts();
    for (std::size_t i = before; i < texts.size(); ++i)
      if (texts[i].find("LogPageView") != std::string::npos) logs.push_back(texts[i]);
    // The whole list is compared, so a visit logged twice, under another name or in the wrong
    // order fails.
    EXPECT_EQ(logs, (std::vector<std::string>{std::string("analytics.beginLogPageView(\"") + name + "\")",
                                              std::string("analytics.endLogPageView(\"") + name + "\")"}));
  }
}

// ---- the outcome of a bid ----

TEST_F(CarPageModesTest, TheOutcomeRowFollowsTheWireTexts) {
  // A null stands for a key left out of the reply. A highest bid waits with "1", is unsold with
  // "2" and counts as dealt with "3", "4" or nothing. Only the text "1" makes a bid the highest,
  // so "yes" ends in the other row whatever the returnType.
  const struct {
    json isHighPrice;
    json returnType;
    const char* row;
  } cases[] = {
      {"1", "1", "FinishBidIsHighPriceWaitDealCell"}, {"1", "2", "FinishBidIsHighPriceUnSoldCell"},
      {"1", "3", "FinishBidIsHighPriceDealCell"},     {"1", "4", "FinishBidIsHighPriceDealCell"},
      {"1", nullptr, "FinishBidIsHighPriceDealCell"}, {"0", "1", "FinishBidNotHighPriceCell"},
      {"0", "2", "FinishBidNotHighPriceCell"},        {nullptr, "4", "FinishBidNotHighPriceCell"},
      {"yes", "1", "FinishBidNotHighPriceCell"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.isHighPrice.dump() + "/" + c.returnType.dump());
    json data = carData({{"highPrice", "10.00"}, {"tradeServiceFee", "2500"}, {"serviceDeliveryFee", "1000"}});
    // The key is added just when the case has a value, so the missing key itself is tested and not
    // a JSON null.
    if (!c.isHighPrice.is_null()) data["isHighPrice"] = c.isHighPrice;
    if (!c.returnType.is_null()) data["returnType"] = c.returnType;
    reply(kBidDetail, ok(data));
    auto page = open(1);
    settle();
    // Asserted first, as the outcome row is chosen from this model.
    ASSERT_TRUE(page->dealModel());
    auto cell = page->mainTableView()->cellForRowAtIndexPath({2, 0});
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->className(), c.row);
    navigation_->popViewControllerAnimated(false);
    settle();
  }
}

// ---- the bought car ----

struct OrderCase {
  // Changes to the standard order, and what its row must then show. A null among the changes
  // removes the key.
  const char* name;
  json changes;
  const char* row;
  const char* status;
  const char* image;
  // Whether the arbitration mark on the row is hidden.
  bool markHidden;
};

TEST_F(CarPageModesTest, TheOrderRowByStateArbitrationAndMark) {
  // Two choices make the row class. publishStatus "2" or "3" gives the complete row; "1", an
  // unknown or a missing one gives the simple row. An amount such as 300, as text or number, gives
  // the arbitration variant, while "0.8" and an empty text do not. tstBuyerResult "3" makes the
  // status a failure in both failed cases. The mark shows in one case here, waiting for pick-up
  // with isAbrStatus "1".
  const OrderCase cases[] = {
      {"no publishStatus: waiting for payment", {{"publishStatus", nullptr}}, "MyBoughtCarCommonSimpleInfoCell",
       "等待付款", "bg_yellow_label", true},
      {"unknown publishStatus", {{"publishStatus", "9"}}, "MyBoughtCarCommonSimpleInfoCell", "等待付款",
       "bg_yellow_label", true},
      {"waiting for pick-up under arbitration", {{"publishStatus", "2"}, {"isAbrStatus", "1"}},
       "MyBoughtCarCommonCompleteInfoCell", "等待收车", "bg_yellow_label", false},
      {"done", {{"publishStatus", "3"}}, "MyBoughtCarCommonCompleteInfoCell", "交易成功", "bg_green_label", true},
      {"failed unpaid", {{"tstBuyerResult", "3"}, {"publishStatus", "1"}, {"isAbrStatus", "1"}},
       "MyBoughtCarCommonSimpleInfoCell", "交易失败", "bg_red_label", true},
      {"failed paid with arbitration", {{"tstBuyerResult", "3"}, {"publishStatus", "3"}, {"isAbrStatus", "1"},
       {"arbitrationBargainAmount", "300"}}, "MyBoughtCarArbitrationCompleteInfoCell", "交易失败", "bg_red_label", true},
      {"0.8 is no arbitration", {{"arbitrationBargainAmount", "0.8"}, {"publishStatus", "1"}},
       "MyBoughtCarCommonSimpleInfoCell", "等待付款", "bg_yellow_label", true},
      {"empty arbitration", {{"arbitrationBargainAmount", ""}, {"publishStatus", "3"}},
       "MyBoughtCarCommonCompleteInfoCell", "交易成功", "bg_green_label", true},
      {"300 arbitration before payment", {{"arbitrationBargainAmount", 300}, {"publishStatus", "1"}},
       "MyBoughtCarArbitrationSimpleInfoCell", "等待付款", "bg_yellow_label", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Built afresh for each case, so the changes of one don't reach the next.
    json o = order();
    for (auto& [k, v] : c.changes.items()) {
      // Erased instead of set to null, because the case is about a key the server leaves out.
      if (v.is_null()) {
        o.erase(k);
      } else {
        o[k] = v;
      }
    }
    reply(kBoughtDetail, ok(o));
    auto page = open(2);
    settle();
    // Cast to the common base, which all four row classes can be read through; the class itself is
    // compared by name.
    auto cell = row<MyBoughtCarInfoCell>(*page, 2);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->className(), c.row);
    EXPECT_EQ(cell->statusLabel()->text(), c.status);
    // The label's background is recognised by the image name, which goes with the status: yellow
    // while waiting, green when done, red when failed.
    EXPECT_EQ(cell->statusImageView()->image()->name(), c.image);
    EXPECT_EQ(cell->arbitramentLabel()->isHidden(), c.markHidden);
    EXPECT_EQ(cell->dealTimeLabel()->text(), "成交时间：2026-12-03 16:21:08");
    navigation_->popViewControllerAnimated(false);
    settle();
  }
}

TEST_F(CarPageModesTest, AMissingDisputeFlagShowsTheDisputeButtonAndTapsOpenTheAddressesOfTheDetail) {
  json o = order({{"canLottery", "1"}});
  // order() sets the flag to "0", so it has to be removed to test a reply without it.
  o.erase("isArbCar");
  reply(kBoughtDetail, ok(o));
  auto page = open(2);
  settle();
  auto cell = row<MyBoughtCarInfoCell>(*page, 2);
  ASSERT_TRUE(cell);
  EXPECT_FALSE(cell->disputeButton()->isHidden());
  // A later detail moved the addresses: the taps follow it.
  page->carDetailModel()->boughtCarModel->lotteryAddress = "http://web.test/lottery?order=18";
  // The cell was made while the model still held order 17. Opening the address of order 18 shows
  // that the tap reads the model when it happens and not a copy kept by the cell.
  cell->clickLotteryButton();
  settle();
  // The web page comes in a navigation controller of its own, so the page is that controller's top
  // one.
  auto presented = std::dynamic_pointer_cast<platform::NavigationController>(navigation_->presentedViewController());
  ASSERT_TRUE(presented);
  auto web = std::dynamic_pointer_cast<KDMWebViewController>(presented->topViewController());
  ASSERT_TRUE(web);
  EXPECT_EQ(web->url(), "http://web.test/lottery?order=18");
  EXPECT_EQ(web->title(), "幸运大抽奖");
}

// An order, whether its car is a centre one, and the button its header must show.
struct HeaderCase {
  const char* name;
  json changes;
  bool centre;
  const char* button;  // "" hidden
};

TEST_F(CarPageModesTest, TheHeaderButtonADoneDealBeforeACentreCar) {
  // A done deal wins over the centre car, so the first case offers the resale and not the
  // progress. A failed deal doesn't count as done although its publishStatus is "3", so the centre
  // car's button shows.
  const HeaderCase cases[] = {
      {"done, centre", {{"publishStatus", "3"}}, true, "我已卖出"},
      {"done", {{"publishStatus", "3"}}, false, "我已卖出"},
      {"failed, centre", {{"publishStatus", "3"}, {"tstBuyerResult", "3"}}, true, "交付进度"},
      {"waiting, centre", {{"publishStatus", "2"}}, true, "交付进度"},
      {"waiting", {{"publishStatus", "1"}}, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    json o = order(c.changes);
    // The product type is what makes a centre car here: "4" is one, "1" is not. It is set after
    // order() has applied the case's changes.
    o["productType"] = c.centre ? "4" : "1";
    reply(kBoughtDetail, ok(o));
    auto page = open(2);
    settle();
    auto header = row<CarDetailMyBoughtCell>(*page, 1);
    ASSERT_TRUE(header);
    // An empty text in the case means the button must be hidden, and its title is then not
    // checked.
    EXPECT_EQ(header->functionButton()->isHidden(), std::string(c.button).empty());
    if (*c.button) {
      EXPECT_EQ(header->functionButton()->currentTitle(), c.button);
    }
    navigation_->popViewControllerAnimated(false);
    settle();
  }
}

TEST_F(CarPageModesTest, OnlyTheLotteryPageReturnReloadsAndWithoutTheOverlay) {
  reply(kBoughtDetail, ok(order({{"canLottery", "1"}})));
  auto page = open(2);
  settle();
  // The page starts to listen for the lottery page's leaving as part of its bought mode.
  EXPECT_TRUE(MyBoughtCarController::isObservingLottery(*page));
  auto cell = row<MyBoughtCarInfoCell>(*page, 2);
  EXPECT_EQ(cell->lotteryButton()->currentTitle(), "点击抽奖");
  const std::size_t before = requestsTo(kBoughtDetail);

  // The dispute page and the delivery page come and go: nothing is asked.
  cell->clickDisputeButton();
  settle();
  // Closes the dispute page the tap has presented, so the car page comes back into view without
  // the lottery notification.
  navigation_->presentedViewController()->dismissViewControllerAnimated(false);
  settle();
  EXPECT_EQ(requestsTo(kBoughtDetail), before);

  // The lottery was drawn meanwhile.
  reply(kBoughtDetail, ok(order({{"canLottery", "2"}, {"lotteryAmount", "288"}})));
  // Posted by hand in place of a web page being closed, so the reload can be tested without one.
  platform::NotificationCenter::defaultCenter().post(kLeaveLotteryPageNotification);
  // Checked before the loop runs: the request is under way, yet no overlay is up and the old table
  // stays visible.
  EXPECT_FALSE(TaviProgressHUD::isVisible());
  EXPECT_FALSE(tableHidden(*page));
  settle();
  EXPECT_EQ(requestsTo(kBoughtDetail), before + 1);
  EXPECT_FALSE(tableHidden(*page));
  // Fetched again, because the reload may have replaced the cell held until now.
  cell = row<MyBoughtCarInfoCell>(*page, 2);
  EXPECT_EQ(cell->lotteryButton()->currentTitle(), "中奖288元");
  EXPECT_EQ(cell->descriptionLabel()->text(), "");

  // A failed refresh leaves the page as it was.
  http().replyTo(kBoughtDetail, platform::ScriptedReply::failure(platform::HttpError::Kind::ConnectionLost));
  // Scripted to drop, so this refresh brings no data. Unlike a first load, it must keep the prize
  // already shown.
  platform::NotificationCenter::defaultCenter().post(kLeaveLotteryPageNotification);
  settle();
  EXPECT_EQ(row<MyBoughtCarInfoCell>(*page, 2)->lotteryButton()->currentTitle(), "中奖288元");

  // Once the page is gone it listens no more.
  const AuctionViewController* address = page.get();
  // The pop takes the page off the stack, but the test's own pointer still holds it. The observer
  // can go with the page only after both have let it go, hence the reset and the second settle.
  navigation_->popViewControllerAnimated(false);
  settle();
  page.reset();
  settle();
  EXPECT_EQ(platform::NotificationCenter::defaultCenter().observerCount(kLeaveLotteryPageNotification), 0u);
  (void)address;
}

TEST_F(CarPageModesTest, OldDataHidesTheReportOnlyWithAVersion2Report) {
  // Old data and report version are varied on their own, since it takes both old data and version
  // 2 to hide the report.
  for (const auto& [sourceFrom, oldData, sections] :
       {std::tuple{"2", true, 3}, std::tuple{"2", false, 15}, std::tuple{"3", true, 9}}) {
    SCOPED_TRACE(std::string("sourceFrom ") + sourceFrom + (oldData ? " old" : " new"));
    reply(kBoughtDetail, ok(order({{"sourceFrom", sourceFrom}})));
    auto page = open(2, oldData);
    settle();
    auto& table = *page->mainTableView();
    // Ends as the number of the last section with rows, counted from one, not as how many have
    // rows: with rows in sections 0, 1 and 2 as the last it is 3.
    int withRows = 0;
    for (int s = 0; s < table.numberOfSections(); ++s)
      if (table.numberOfRowsInSection(s) > 0) withRows = s + 1;
    if (oldData && std::string(sourceFrom) == "2") {
      // Sections 0 to 2 remain, and a row in any later one would raise the number.
      EXPECT_EQ(withRows, sections) << "photos, header and order only";
    } else {
      EXPECT_GT(withRows, 3);
    }
    navigation_->popViewControllerAnimated(false);
    settle();
  }
}

// ---- the sold car ----

TEST_F(CarPageModesTest, TheSoldRowShowsTheFiguresWithThePriceDigitsInOrange) {
  // payTotal comes as a JSON number and sellPrice as text; both must end up in the labels as
  // written.
  reply(kSoldDetail, ok(carData({{"payTotal", 10.56}, {"sellPrice", "12.5"}, {"sellTime", "2026-11-21 16:05:41"}})));
  auto page = open(3);
  settle();
  auto cell = row<MySoldCarInfoCell>(*page, 2);
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->payTotalLabel()->text(), "实付总计: 10.56万元");
  ASSERT_TRUE(cell->sellPriceLabel()->attributedText());
  const auto& price = *cell->sellPriceLabel()->attributedText();
  EXPECT_EQ(price.string(), "卖出价格: 12.5万元");
  // Stays false when no run has the colour, so a label without orange can't slip through the loop
  // unchecked.
  bool orange = false;
  for (const auto& run : price.runs()) {
    if (run.attributes.color && *run.attributes.color == platform::Color::rgb(255, 132, 0)) {
      // Four characters, a colon and a space come before the price, so it starts at 6. "12.5" is 4
      // long, which leaves the unit after it uncoloured.
      EXPECT_EQ(run.range.location, 6u);
      EXPECT_EQ(run.range.length, 4u);
      orange = true;
    }
  }
  EXPECT_TRUE(orange);
  EXPECT_EQ(cell->sellTime()->text(), "卖出时间: 2026-11-21 16:05:41");
  // These two sections are empty in sold mode, although the report was loaded.
  EXPECT_EQ(page->mainTableView()->numberOfRowsInSection(3), 0);
  EXPECT_EQ(page->mainTableView()->numberOfRowsInSection(5), 0);
}

// ---- the resale price ----

TEST_F(CarPageModesTest, TheResaleFlowSendsTheTextAsTypedAndTheCodeDecides) {
  // The typed text, the server's answer, and whether the car page then closes and what the overlay
  // says. The code alone decides: "1" and 1 are accepted, while "0" and a missing code are
  // refused. The typed text is not checked on the way, as "abc" and an empty price are sent too.
  const struct {
    const char* name;
    const char* typed;
    std::function<platform::ScriptedReply()> answer;
    bool popped;
    const char* overlay;
  } cases[] = {
      {"accepted", "12.5", [] { return platform::ScriptedReply::withBody(R"({"code":"1","msg":"ok"})"); }, true, ""},
      {"accepted as a number", "abc", [] { return platform::ScriptedReply::withBody(R"({"code":1})"); }, true, ""},
      {"refused", "", [] { return platform::ScriptedReply::withBody(R"({"code":"0","msg":"价格错误"})"); }, false,
       "标价失败"},
      {"no code", "9", [] { return platform::ScriptedReply::withBody(R"({"msg":"?"})"); }, false, "标价失败"},
      {"dropped", "9", []() -> platform::ScriptedReply { return platform::ScriptedReply::failure(platform::HttpError::Kind::ConnectionLost); }, false,
       "网络不给力呀"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A done deal, so the header's button is the resale one.
    reply(kBoughtDetail, ok(order({{"publishStatus", "3"}})));
    http().replyTo(kMarkPrice, c.answer());
    auto page = open(2);
    settle();
    auto header = row<CarDetailMyBoughtCell>(*page, 1);
    ASSERT_TRUE(header);
    header->buttonClicked();
    settle();
    auto dialog = std::dynamic_pointer_cast<InputSoldPriceViewController>(navigation_->presentedViewController());
    ASSERT_TRUE(dialog);
    // The style keeps the car page visible behind the dialog.
    EXPECT_EQ(dialog->modalPresentationStyle(), platform::ModalPresentationStyle::OverCurrentContext);
    EXPECT_EQ(dialog->modalTransitionStyle(), platform::ModalTransitionStyle::CrossDissolve);
    dialog->priceField()->setText(c.typed);
    dialog->confirmButtonClicke();
    // Looked at before settle(), so the request can't have been answered yet.
    EXPECT_TRUE(dialog->isBeingDismissed()) << "closed at once, before the answer";
    settle();
    EXPECT_NE(navigation_->presentedViewController(), dialog);
    auto sent = http().lastRequest(kMarkPrice);
    ASSERT_TRUE(sent);
    // The price goes out as typed, with no rounding or added decimals.
    EXPECT_EQ(field(sent->request, "sell_price"), c.typed);
    EXPECT_EQ(field(sent->request, "publish_id"), "31001");
    EXPECT_EQ(field(sent->request, "source_from"), "1");
    // The token is the lower-case MD5 of a fixed prefix, the car id and the price text, joined
    // without separators. It therefore changes with the typed text, and the empty price adds
    // nothing to it.
    EXPECT_EQ(field(sent->request, "token"), platform::md5Lower(std::string("dorvantel_#!QWZKP%S31001") + c.typed));
    // The car page leaves the stack on an accepted price and stays for the dealer to try again
    // otherwise.
    EXPECT_EQ(navigation_->topViewController() != page, c.popped);
    EXPECT_EQ(overlay(), c.overlay);
    TaviProgressHUD::dismiss();
    // Goes to the root instead of popping once, as the car page is already gone in the accepted
    // cases.
    navigation_->popToRootViewControllerAnimated(false);
    settle();
  }
}

TEST_F(CarPageModesTest, TheDialogCancelsAndSlidesWhileEditing) {
  reply(kBoughtDetail, ok(order({{"publishStatus", "3"}})));
  auto page = open(2);
  settle();
  // Opens the dialog directly, without the header button, which the flow above has covered.
  BoughtCarRelatedCell::presentResalePriceEntry(*page);
  settle();
  auto dialog = std::dynamic_pointer_cast<InputSoldPriceViewController>(navigation_->presentedViewController());
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->bgView()->layer().cornerRadius(), 2);
  EXPECT_EQ(dialog->inputView()->layer().borderWidth(), 0.5);
  ASSERT_TRUE(dialog->confirmButton()->backgroundImageForState(platform::ControlState::Highlighted));
  // The pressed look is an image as large as the button itself, so the sizes must match after
  // layout.
  EXPECT_EQ(dialog->confirmButton()->backgroundImageForState(platform::ControlState::Highlighted)->size(),
            dialog->confirmButton()->bounds().size);
  // The resting position, to which the dialog must return after each edit.
  const double top = dialog->view()->frame().origin.y;
  ASSERT_TRUE(dialog->priceField()->becomeFirstResponder());
  // The view moves up by 100 while the field has focus and goes back when it is lost.
  EXPECT_EQ(dialog->view()->frame().origin.y, top - 100);
  // A touch on the dialog outside the field ends the editing; the return key below is the second
  // way to do it.
  dialog->touchesEnded(platform::Touch{});
  EXPECT_FALSE(dialog->priceField()->isFirstResponder());
  EXPECT_EQ(dialog->view()->frame().origin.y, top);
  ASSERT_TRUE(dialog->priceField()->becomeFirstResponder());
  dialog->priceField()->pressReturn();
  EXPECT_EQ(dialog->view()->frame().origin.y, top);
  dialog->cancleButtonClicke();
  settle();
  EXPECT_FALSE(navigation_->presentedViewController());
  EXPECT_EQ(navigation_->topViewController(), page) << "the car page stays";
  // Cancelling sends nothing: the price request belongs to the confirm button.
  EXPECT_EQ(requestsTo(kMarkPrice), 0u);
}

}  // namespace
}  // namespace app::test
