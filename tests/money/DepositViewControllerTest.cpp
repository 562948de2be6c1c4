// The deposit page: what each reply shows (by the key it lacks), the request on every
// appearance and its cancellation on leaving, and where its rows and button lead.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/KDMWebViewController.h"
#include "core/PageTitle.h"
#include "money/DepositCurrentMoneyCell.h"
#include "money/DepositRecordController.h"
#include "money/DepositViewController.h"
#include "money/PayMarginViewController.h"
#include "platform/foundation/KeyedArchive.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/ListDriver.h"
#include "tests/money/MoneyFixture.h"

namespace app::test {
namespace {

using nlohmann::json;

// Replies are scripted by this path and requests are counted by it, so one constant keeps both
// sides of a check on the same address.
constexpr char kDepositDetailPath[] = "Deposit/Detail.ashx";

// A complete accepted answer that the cases alter by one key. The figures mix text and numbers on
// purpose: currFreezeBalance is the number 3000 and still has to read "3000元", just as the text
// "20000" reads "20000元".
json fullDeposit() {
  return {{"currActiveBalance", "20000"}, {"currFreezeBalance", 3000},
          {"currTotalBalance", "23000"},  {"totalPunish", "0"},
          {"isMobileRegist", 0},          {"chargeMoney", json::array({500, 1000, 2000})}};
}

class DepositPageTest : public MoneyTest {
 protected:
  // Script the reply before calling this, because the page asks as it appears and the tests read
  // its rows right after the return. A second call replaces both page_ and nav_, so a loop starts
  // each case on a new page with nothing loaded.
  std::shared_ptr<DepositViewController> open() {
    page_ = std::make_shared<DepositViewController>();
    nav_ = show(page_);
    return page_;
  }
  // Row 0 holds the available deposit and row 1 the frozen one. The text "<no cell>" keeps a row
  // that is not there apart from a row whose label is empty, since "" is itself an expected value
  // before a frozen figure is known.
  std::string rowValue(int row) {
    auto table = page_->mainTableView();
    auto cell = std::dynamic_pointer_cast<DepositCurrentMoneyCell>(table->visibleCellAt({0, row}));
    return cell ? cell->depositeMoneyItemLable()->text() : "<no cell>";
  }
  bool rechargeShown() const { return !page_->rechargeDepositeButton()->isHidden(); }

  std::shared_ptr<DepositViewController> page_;
  std::shared_ptr<platform::NavigationController> nav_;
};

TEST_F(DepositPageTest, RepliesByTheKeyTheyLack) {
  // Here data is the inner object of an accepted reply. The expected row texts carry the unit, and
  // recharge says whether the button is visible.
  struct Case {
    const char* name;
    json data;
    const char* available;
    const char* frozen;
    std::vector<std::string> amounts;
    bool recharge;
  };
  // Builds a new full reply on each call, so a key erased for one case is still present in the
  // next.
  auto without = [](const char* key) {
    json data = fullDeposit();
    data.erase(key);
    return data;
  };
  // Takes a json value, not a string, so that a case can put a number, a list or a text under the
  // same key.
  auto with = [](const char* key, json value) {
    json data = fullDeposit();
    data[key] = std::move(value);
    return data;
  };
  // The reply lists these amounts as numbers, while the page keeps them as text.
  const std::vector<std::string> offered = {"500", "1000", "2000"};
  // The order matters: "full" runs first and stores 20000, which the cases without a usable
  // balance then show in row 0. In those cases the frozen row is "" and the offered amounts stay
  // empty although the reply carries both. A missing frozen figure in an accepted reply reads "0元"
  // instead. The button hides for isMobileRegist 1, as number or text, and stays for 2 or no key.
  // From the mixed list the object and the null are dropped, which leaves 500, 800 and 1000.5.
  const std::vector<Case> cases = {
      {"full", fullDeposit(), "20000元", "3000元", offered, true},
      // The available deposit is what the page is for: a reply without it is a failure, and the
      // page shows only the figure stored from the replies before, and no frozen one.
      {"no available", without("currActiveBalance"), "20000元", "", {}, true},
      {"no frozen", without("currFreezeBalance"), "20000元", "0元", offered, true},
      {"no amounts", without("chargeMoney"), "20000元", "3000元", {}, true},
      {"mobile registration", with("isMobileRegist", 1), "20000元", "3000元", offered, false},
      {"mobile registration as text", with("isMobileRegist", "1"), "20000元", "3000元", offered, false},
      {"other registration", with("isMobileRegist", 2), "20000元", "3000元", offered, true},
      {"no registration key", without("isMobileRegist"), "20000元", "3000元", offered, true},
      {"mixed amounts", with("chargeMoney", json::array({500, "800", json::object(), nullptr, 1000.5})), "20000元",
       "3000元", {"500", "800", "1000.5"}, true},
      {"amounts not a list", with("chargeMoney", "500"), "20000元", "3000元", {}, true},
      {"mistyped balance", with("currActiveBalance", json::array({1})), "20000元", "", {}, true},
      {"balance that is no number", with("currActiveBalance", "两万"), "20000元", "", {}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    reply(kDepositDetailPath, {{"result", "0"}, {"data", c.data}});
    // With a new page per case, amounts and frozen figure cannot come from the case before; the
    // stored available figure is what carries over.
    open();
    EXPECT_EQ(rowValue(0), c.available);
    EXPECT_EQ(rowValue(1), c.frozen);
    EXPECT_EQ(page_->chargMoneyList(), c.amounts);
    EXPECT_EQ(rechargeShown(), c.recharge);
  }
}

TEST_F(DepositPageTest, AsksOnEveryAppearanceWithTheSessionAndNoOverlay) {
  reply(kDepositDetailPath, {{"result", "0"}, {"data", fullDeposit()}});
  open();
  EXPECT_EQ(page_->title(), "保证金");
  EXPECT_EQ(requestsTo(kDepositDetailPath), 1u);
  // The load runs without an overlay, so nothing may be visible once the page is open.
  EXPECT_FALSE(TaviProgressHUD::isVisible());
  auto request = client_->lastRequest(kDepositDetailPath);
  ASSERT_TRUE(request);
  EXPECT_EQ(field(*request, "sessionId"), kSessionId);
  EXPECT_EQ(request->request.method, "POST");

  // Covering the page and uncovering it again makes it appear a second time without building a new
  // one.
  nav_->pushViewController(std::make_shared<platform::ViewController>(), false);
  run();
  // Scripted after the push, so the new figure can reach the page just through the request made on
  // its return.
  reply(kDepositDetailPath, {{"result", "0"}, {"data", json{{"currActiveBalance", "21000"}}}});
  nav_->popViewControllerAnimated(false);
  run();
  // Two requests in total: one for the opening and one for the return, none for being covered.
  EXPECT_EQ(requestsTo(kDepositDetailPath), 2u);
  EXPECT_EQ(rowValue(0), "21000元");
}

TEST_F(DepositPageTest, ARefusalOrFailureKeepsWhatItShowed) {
  reply(kDepositDetailPath, {{"result", "0"}, {"data", fullDeposit()}});
  open();
  // The page puts up no overlay of its own for this request, so the test shows one to have
  // something for the reply to hide.
  TaviProgressHUD::showWithStatus("加载中", *page_);
  reply(kDepositDetailPath, {{"result", "3"}, {"message", "系统繁忙"}});
  page_->requestDataFromNetWork();
  run();
  // One second later nothing is visible, so the refusal's message was not put up in place of the
  // overlay either.
  scheduler_->advance(1);
  EXPECT_FALSE(TaviProgressHUD::isVisible()) << "any reply hides the overlay first";
  EXPECT_EQ(rowValue(0), "20000元");

  // The first body is not JSON at all, the second is valid JSON but a list where an object is
  // expected. Both are told as a network failure, unlike the refusal above, which passes in
  // silence.
  for (const char* body : {"<html>502</html>", "[1,2]"}) {
    replyText(kDepositDetailPath, body);
    page_->requestDataFromNetWork();
    run();
    EXPECT_EQ(hudText(), "网络不给力") << body;
    EXPECT_EQ(rowValue(0), "20000元");
    EXPECT_EQ(page_->chargMoneyList().size(), 3u);
    // Lets the message run out, so that the next pass reads the text of its own reply.
    scheduler_->advance(6);
  }
}

// Before a reply the page shows the stored available figure and no frozen one, and a failed load
// keeps them; a pull on the table asks again, and its answer fills both.
TEST_F(DepositPageTest, UntilAReplyComesTheStoredFigureShowsAndAPullAsksAgain) {
  // Stands for a figure kept from an earlier visit. It differs from the 20000 in the full reply,
  // so row 0 tells which of the two it shows.
  UserManager::sharedInstance().setFund("24000", kSessionId);
  for (const char* body : {"<html>502</html>", R"({"result":"3","message":"系统繁忙"})"}) {
    SCOPED_TRACE(body);
    replyText(kDepositDetailPath, body);
    open();
    run();
    EXPECT_EQ(rowValue(0), "24000元");
    // An empty label means that the frozen figure is unknown; "0元" would claim that nothing is
    // frozen.
    EXPECT_EQ(rowValue(1), "");
    scheduler_->advance(6);
  }
  reply(kDepositDetailPath, {{"result", "0"}, {"data", fullDeposit()}});
  // Counted after the two failed openings, each of which asked once, so the pull has to add
  // exactly one.
  const auto asked = requestsTo(kDepositDetailPath);
  ASSERT_TRUE(platform::ListDriver::drag(*page_->mainTableView(), 0, 90));
  run();
  scheduler_->advance(2);
  EXPECT_EQ(requestsTo(kDepositDetailPath), asked + 1);
  EXPECT_EQ(rowValue(0), "20000元");
  EXPECT_EQ(rowValue(1), "3000元");
}

// The available amount the page learns is the dealer's stored figure, which the car page judges
// bids by: an accepted reply moves it and a restart finds it. A refusal, a reply without a usable
// amount, or one that comes after another dealer signed in keeps what was stored.
TEST_F(DepositPageTest, AnAcceptedAvailableAmountBecomesTheDealersStoredFigure) {
  struct Case {
    const char* name;
    json body;
    const char* stored;
  };
  // The other keys stay complete, so the amount alone decides whether the reply is accepted.
  auto available = [](json value) {
    json data = fullDeposit();
    data["currActiveBalance"] = std::move(value);
    return json{{"result", "0"}, {"data", data}};
  };
  json without = {{"result", "0"}, {"data", fullDeposit()}};
  without["data"].erase("currActiveBalance");
  // An accepted amount is stored as text whichever way it came, so the number 2500.5 becomes
  // "2500.5". The remaining cases must leave the 1500 set before the page opens.
  const std::vector<Case> cases = {
      {"accepted", available("2500"), "2500"},
      {"accepted as a number", available(2500.5), "2500.5"},
      {"refused", {{"result", "3"}, {"message", "系统繁忙"}}, "1500"},
      {"no available amount", without, "1500"},
      {"mistyped available amount", available(json::array({1})), "1500"},
      {"not a number", available("暂无"), "1500"},
  };
  auto& manager = UserManager::sharedInstance();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Resets the figure so that an amount accepted in the case before cannot pass for this one.
    // The assignment changes the object in memory and not the archive: the later cases write 1500
    // here, yet the archive read after the loop still holds 2500.5.
    manager.currentUser()->fund = "1500";
    reply(kDepositDetailPath, c.body);
    open();
    EXPECT_EQ(manager.currentUser()->fund, c.stored);
  }
  // Reads the stored bytes back instead of asking the manager, since a restart has nothing but
  // these to start from.
  const auto data = platform::UserDefaults::standard().dataForKey(kUserDefaultsKeyUserInfo);
  ASSERT_TRUE(data);
  const auto stored = platform::unarchiveObjectWithData<KDMUser>(*data);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->fund, "2500.5") << "the last accepted figure is the one a restart finds";

  // Another dealer signs in while the reply is on its way: it is not theirs.
  client_->replyTo(kDepositDetailPath, platform::ScriptedReply::withBody(available("9000").dump()).after(1));
  open();
  // The reply is due one second after the request, so the session changes between the question and
  // its answer. The advance of two seconds below then lets the reply arrive under the new dealer.
  signIn("S-other");
  manager.currentUser()->fund = "1500";
  scheduler_->advance(2);
  run();
  EXPECT_EQ(manager.currentUser()->fund, "1500");
}

TEST_F(DepositPageTest, LeavingCancelsTheRunningRequest) {
  client_->replyTo(kDepositDetailPath,
                   platform::ScriptedReply::withBody(json{{"result", "0"}, {"data", fullDeposit()}}.dump())
                       .after(2));
  open();
  // The reply is two seconds away, so the request must still be running; otherwise the
  // cancellation below would have nothing to cancel.
  ASSERT_TRUE(page_->api()->isRequesting());
  // Replacing the window's root takes the page off the screen without a pop, while page_ still
  // holds it so that its state can be read.
  window_->setRootViewController(std::make_shared<platform::ViewController>());
  run();
  EXPECT_FALSE(page_->api()->isRequesting());
  // Three seconds go past the two that the reply needed, so a request that was still alive would
  // have filled the balance by now.
  scheduler_->advance(3);
  EXPECT_EQ(page_->currActiveBalance(), std::nullopt) << "the reply was never taken";
}

TEST_F(DepositPageTest, RechargeOpensTheOfferedAmountsOrSaysThereAreNone) {
  // An accepted reply without chargeMoney: the button is there to tap, but there are no amounts to
  // offer.
  reply(kDepositDetailPath, {{"result", "0"}, {"data", json{{"currActiveBalance", "1"}}}});
  open();
  ASSERT_TRUE(driver_->tap(*page_->rechargeDepositeButton()));
  EXPECT_EQ(hudText(), "未获取到充值金额");
  // The deposit page is still alone on the stack, so the tap led to the message and opened
  // nothing.
  EXPECT_EQ(nav_->viewControllers().size(), 1u);

  reply(kDepositDetailPath, {{"result", "0"}, {"data", fullDeposit()}});
  // The same page loads again, which shows that the tap goes by the latest amounts and not by
  // those of the first load.
  page_->requestDataFromNetWork();
  run();
  ASSERT_TRUE(driver_->tap(*page_->rechargeDepositeButton()));
  run();
  auto amounts = std::dynamic_pointer_cast<PayMarginViewController>(nav_->topViewController());
  ASSERT_TRUE(amounts);
  EXPECT_EQ(amounts->options(), (std::vector<std::string>{"500", "1000", "2000"}));
}

TEST_F(DepositPageTest, RowsOpenTheRecordsAndTheCommonQuestions) {
  reply(kDepositDetailPath, {{"result", "0"}, {"data", fullDeposit()}});
  replyText("UsedRecord.ashx", R"({"result":"0","data":{"count":"0","record":[]}})");
  open();
  driver_->tapText("保证金使用记录");  // the row takes the touch
  run();
  EXPECT_TRUE(std::dynamic_pointer_cast<DepositRecordController>(nav_->topViewController()));
  // The second row is on the deposit page, so the records have to be left before it can be tapped.
  nav_->popViewControllerAnimated(false);
  run();
  driver_->tapText("常见问题");
  scheduler_->advance(1);
  // The questions are presented in a navigation controller of their own, not pushed, so they are
  // looked for among the presented pages and not on nav_.
  auto presented = driver_->presentedPages();
  ASSERT_FALSE(presented.empty());
  auto webNav = std::dynamic_pointer_cast<platform::NavigationController>(presented.back());
  ASSERT_TRUE(webNav);
  auto web = std::dynamic_pointer_cast<KDMWebViewController>(webNav->topViewController());
  ASSERT_TRUE(web);
  // Compares the end of the address alone, which leaves the host in front of it free to differ.
  EXPECT_TRUE(web->url().ends_with("/m/HtmlPage/CommonProblemsMargin.html")) << web->url();
  EXPECT_EQ(pageTitleLabel(*web)->text(), "常见问题");
}

TEST_F(DepositPageTest, Picture) {
  reply(kDepositDetailPath, {{"result", "0"}, {"data", fullDeposit()}});
  open();
  EXPECT_TRUE(picture("deposit"));
}

}  // namespace
}  // namespace app::test
