// The top-up amount page: the buttons the offered amounts get, the fen handed to the driver, the
// outcome texts, and the wheel only for a payment the driver took.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "money/PayMarginViewController.h"
#include "tests/money/MoneyFixture.h"

namespace app::test {
namespace {

using nlohmann::json;

class PayMarginTest : public MoneyTest {
 protected:
  std::shared_ptr<PayMarginViewController> open(std::vector<std::string> options) {
    auto page = std::make_shared<PayMarginViewController>(std::move(options));
    show(page);
    return page;
  }
  // Hidden buttons are skipped, so the result is what the dealer can choose from, in button order.
  std::vector<std::string> shownTitles(const PayMarginViewController& page) const {
    std::vector<std::string> titles;
    for (auto& b : page.moneyButtons())
      if (!b->isHidden()) titles.push_back(b->titleForState(platform::ControlState::Normal).value_or(""));
    return titles;
  }
  // Scripts a payment that goes through: an order number, then "9" from the confirming query,
  // which the page shows as success. Tests that want another outcome script MobileFrontQuery.ashx
  // again after this call, and the later reply is the one used.
  void replyPaid() {
    reply("AppConsume.ashx", {{"result", "0"}, {"data", {{"tn", "TN-1"}, {"mode", "01"}}}});
    replyText("MobileFrontQuery.ashx", R"({"result":"9"})");
  }
};

TEST(PayMarginWidthTest, UpToFourButtonsShareTheRowCutToWholePoints) {
  struct Case {
    double screen;
    std::size_t options;
    double width;
  };
  // The widths follow from margins of 15 on both sides and gaps of 10, rounded down. Three buttons
  // at 375 get (375 - 30 - 20) / 3 = 108.3, so 108; four get (375 - 30 - 30) / 4 = 78.75, so 78.
  // Six options count as four, and a single one takes the whole 345.
  const std::vector<Case> cases = {
      {320, 3, 90}, {320, 4, 65}, {320, 6, 65},  {375, 3, 108}, {375, 4, 78},
      {375, 6, 78}, {414, 3, 121}, {414, 4, 88}, {414, 6, 88},  {375, 1, 345},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PayMarginViewController::buttonWidth(c.options, c.screen), c.width)
        << c.options << " options at " << c.screen;
  }
}

TEST_F(PayMarginTest, OfferedAmountsBecomeButtonsAndExtraOnesAreNotOffered) {
  auto three = open({"500", "1000", "2000"});
  EXPECT_EQ(shownTitles(*three), (std::vector<std::string>{"500元", "1000元", "2000元"}));
  // The page has four buttons even for three amounts; the spare one is hidden, not missing, so
  // index 3 can be read.
  ASSERT_EQ(three->moneyButtons().size(), 4u);
  EXPECT_TRUE(three->moneyButtons()[3]->isHidden());
  EXPECT_EQ(three->moneyButtons()[0]->frame().size.width, 108);
  // Left margin 15, the first button's 108 and a gap of 10 put the second button at 133.
  EXPECT_EQ(three->moneyButtons()[1]->frame().origin.x, 15 + 108 + 10);
  EXPECT_EQ(three->title(), "充值保证金");

  auto six = open({"500", "1000", "2000", "5000", "10000", "20000"});
  EXPECT_EQ(shownTitles(*six), (std::vector<std::string>{"500元", "1000元", "2000元", "5000元"}));
  EXPECT_EQ(six->moneyButtons()[0]->frame().size.width, 78);
}

TEST_F(PayMarginTest, ChoosingAnAmountSelectsOnlyItsButtonInFen) {
  auto page = open({"500", "1000", "2000"});
  ASSERT_TRUE(driver_->tap(*page->moneyButtons()[1]));
  // The options are in yuan and the chosen amount in fen: "1000" becomes 100000.
  EXPECT_EQ(page->payAmount(), 100000);
  std::vector<bool> selected;
  for (auto& b : page->moneyButtons()) selected.push_back(b->isSelected());
  EXPECT_EQ(selected, (std::vector<bool>{false, true, false, false}));
}

TEST_F(PayMarginTest, AmountTextsThatAreNotWholeYuan) {
  struct Case {
    const char* option;
    int64_t fen;
    bool refused;  // beyond the largest top-up: said so when tapped, and never ordered
  };
  replyPaid();
  // The leading whole number counts and the rest is dropped: "12.5" gives 12 yuan, "1e300" gives 1
  // and "abc" gives 0. The limit is 100000000 yuan, which "100000000.99" still meets after the
  // cut. 184467440737095517 times 100 is 84 more than 2 to the power 64, so without a check before
  // multiplying it could pass as a tiny amount; 92233720368547758070 does not even fit a 64-bit
  // integer.
  const std::vector<Case> cases = {
      {"12.5", 1200, false},
      {"abc", 0, false},
      {"", 0, false},
      {"-500", -50000, false},
      {"300元", 30000, false},
      {"100000000", 10000000000, false},
      {"100000000.99", 10000000000, false},
      {"100000001", 0, true},
      {"184467440737095517", 0, true},
      {"92233720368547758070", 0, true},
      {"1e300", 100, false},
      {"-184467440737095517", 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    auto page = open({c.option});
    ASSERT_TRUE(driver_->tap(*page->moneyButtons()[0]));
    EXPECT_EQ(page->payAmount(), c.fen);
    if (c.refused) {
      EXPECT_EQ(hudText(), PayMarginViewController::kAmountTooLargeText);
      EXPECT_FALSE(page->moneyButtons()[0]->isSelected());
    }
    // Confirm is tapped in every round, the refused ones too: a refused amount leaves 0 behind, so
    // the page then asks for an amount instead of ordering. A negative amount meets the same text.
    ASSERT_TRUE(driver_->tap(*page->confirmButton()));
    if (c.fen <= 0) {
      EXPECT_EQ(hudText(), "请选择充值金额");
    }
    // Gives a started payment time to finish and the text time to go, so the next round begins
    // with an idle driver.
    scheduler_->advance(6);
  }
  // The five are "12.5", "300元", "100000000", "100000000.99" and "1e300"; the last of them orders
  // 1 yuan, hence the "100" fen below.
  EXPECT_EQ(requestsTo("AppConsume.ashx"), 5u) << "only the positive amounts were ordered";
  auto order = client_->lastRequest("AppConsume.ashx");
  ASSERT_TRUE(order);
  EXPECT_EQ(field(*order, "amt"), "100");
}

TEST_F(PayMarginTest, PayingWithNothingChosenAsksForAnAmount) {
  auto page = open({"500"});
  ASSERT_TRUE(driver_->tap(*page->confirmButton()));
  EXPECT_EQ(hudText(), "请选择充值金额");
  // Lets queued work run first, so that a request sent late would still be counted.
  run();
  EXPECT_EQ(client_->requestCount(), 0u);
}

TEST_F(PayMarginTest, OutcomeTextsFollowTheDriversCode) {
  struct Case {
    const char* word;
    std::optional<std::string> hostReply;  // none: the host cannot be reached
    const char* text;
  };
  const std::string expired = R"({"result":"2","message":"您的账号已在其他设备登录"})";
  // "Success" needs both the plugin's word and the host's "9": a cancel fails even though the host
  // would say "9", and "5" fails despite the plugin's "success". An unreachable host or an expired
  // session tells nothing about the order, so those two say unconfirmed, not failed.
  for (const Case& c : {Case{"success", R"({"result":"9"})", "充值成功"}, Case{"cancel", R"({"result":"9"})", "充值失败"},
                        Case{"success", R"({"result":"5"})", "充值失败"},
                        Case{"success", std::nullopt, PayMarginViewController::kUnconfirmedText},
                        Case{"success", expired, PayMarginViewController::kUnconfirmedText}}) {
    SCOPED_TRACE(c.hostReply.value_or("unreachable"));
    client_->clearRules();
    replyPaid();
    if (c.hostReply) {
      replyText("MobileFrontQuery.ashx", *c.hostReply);
    } else {
      replyFailure("MobileFrontQuery.ashx");
    }
    services_->paymentPlugin->scriptAnswer(c.word);
    auto page = open({"500", "1000"});
    ASSERT_TRUE(driver_->tap(*page->moneyButtons()[0]));
    ASSERT_TRUE(driver_->tap(*page->confirmButton()));
    // The wheel is up as soon as the tap returns, before any queued work has run.
    EXPECT_EQ(hudText(), "加载中");
    run();
    EXPECT_EQ(hudText(), c.text);
    EXPECT_TRUE(page->moneyButtons()[0]->isSelected()) << "the amount stays chosen";
    // Long enough for the repeated questions of an unconfirmed payment to end; while they go on
    // the driver would not take the next round's payment.
    scheduler_->advance(30);
  }
  auto order = client_->lastRequest("AppConsume.ashx");
  ASSERT_TRUE(order);
  EXPECT_EQ(field(*order, "amt"), "50000");
}

// A confirmed top-up asks for the new available amount at once and stores it as the dealer's
// figure, whatever page shows by then; a payment not confirmed asks nothing.
TEST_F(PayMarginTest, AConfirmedTopUpStoresTheNewAvailableAmount) {
  struct Case {
    const char* hostReply;
    const char* text;
    std::size_t depositAsks;
    const char* stored;
  };
  for (const Case& c : {Case{R"({"result":"9"})", "充值成功", 1, "2500"}, Case{R"({"result":"5"})", "充值失败", 0, "1500"}}) {
    SCOPED_TRACE(c.hostReply);
    client_->clearRules();
    UserManager::sharedInstance().currentUser()->fund = "1500";
    replyPaid();
    replyText("MobileFrontQuery.ashx", c.hostReply);
    reply("Deposit/Detail.ashx", {{"result", "0"}, {"data", {{"currActiveBalance", "2500"}}}});
    services_->paymentPlugin->scriptAnswer("success");
    // Counted before the payment, so the check below sees just this round's requests and not those
    // of the round before.
    const std::size_t asked = requestsTo("Deposit/Detail.ashx");
    auto page = open({"500", "1000"});
    ASSERT_TRUE(driver_->tap(*page->moneyButtons()[1]));
    ASSERT_TRUE(driver_->tap(*page->confirmButton()));
    // The page leaves the window before any reply is handled, so the text and the stored fund
    // cannot depend on it being shown.
    window_->setRootViewController(std::make_shared<platform::ViewController>());  // the dealer has left
    run();
    EXPECT_EQ(hudText(), c.text);
    EXPECT_EQ(requestsTo("Deposit/Detail.ashx") - asked, c.depositAsks);
    if (auto ask = client_->lastRequest("Deposit/Detail.ashx")) {
      EXPECT_EQ(field(*ask, "sessionId"), kSessionId);
    }
    // The deposit reply of 2500 is scripted in both rounds, so a stored "1500" after the failed
    // payment means it was not asked for.
    EXPECT_EQ(UserManager::sharedInstance().currentUser()->fund, c.stored);
    scheduler_->advance(30);
  }
}

TEST_F(PayMarginTest, ASecondPayWhileOneRunsShowsNoWheelOfItsOwn) {
  reply("AppConsume.ashx", {{"result", "0"}, {"data", {{"tn", "TN-1"}}}});
  // A plugin that does not answer keeps the first payment running for the rest of the test.
  services_->paymentPlugin->scriptNoAnswer();
  auto page = open({"500"});
  ASSERT_TRUE(driver_->tap(*page->moneyButtons()[0]));
  ASSERT_TRUE(driver_->tap(*page->confirmButton()));
  run();
  // Takes away the first payment's wheel, so that any text seen after the second tap could come
  // from that tap alone.
  TaviProgressHUD::dismiss();
  scheduler_->advance(1);
  ASSERT_TRUE(driver_->tap(*page->confirmButton()));
  EXPECT_EQ(hudText(), "") << "the driver ignored the call, so nothing is waited for";
  EXPECT_EQ(requestsTo("AppConsume.ashx"), 1u);
}

// While the host is asked again about a payment, another tap says the result is being confirmed
// (the driver takes no new payment), and the host's answer follows.
TEST_F(PayMarginTest, ATapWhileTheResultIsConfirmedSaysSo) {
  replyPaid();
  replyFailure("MobileFrontQuery.ashx");
  services_->paymentPlugin->scriptAnswer("success");
  auto page = open({"500"});
  ASSERT_TRUE(driver_->tap(*page->moneyButtons()[0]));
  ASSERT_TRUE(driver_->tap(*page->confirmButton()));
  run();
  ASSERT_EQ(hudText(), PayMarginViewController::kUnconfirmedText);
  // Its time is up; the host has been asked again meanwhile, and is asked once more later.
  scheduler_->advance(KDMPay::kRecheckDelays[0] + 0.2);
  ASSERT_EQ(hudText(), "");
  ASSERT_TRUE(driver_->tap(*page->confirmButton()));
  EXPECT_EQ(hudText(), PayMarginViewController::kUnconfirmedText);
  EXPECT_EQ(requestsTo("AppConsume.ashx"), 1u);

  // Drops the scripted failure, so the next question about the order gets "9". The order path has
  // no reply any more, so the success below belongs to the first payment.
  client_->clearRules();
  replyText("MobileFrontQuery.ashx", R"({"result":"9"})");
  scheduler_->advance(KDMPay::kRecheckDelays[1]);
  EXPECT_EQ(hudText(), "充值成功");
}

TEST_F(PayMarginTest, LeavingThePageClosesThePluginAndShowsTheHostsAnswer) {
  reply("AppConsume.ashx", {{"result", "0"}, {"data", {{"tn", "TN-1"}}}});
  replyText("MobileFrontQuery.ashx", R"({"result":"5","message":"订单未支付"})");
  services_->paymentPlugin->scriptNoAnswer();
  auto root = std::make_shared<platform::ViewController>();
  // The page is pushed over a root page so that popping it is a real leave.
  auto nav = show(root);
  auto page = std::make_shared<PayMarginViewController>(std::vector<std::string>{"500"});
  nav->pushViewController(page, false);
  run();
  ASSERT_TRUE(driver_->tap(*page->moneyButtons()[0]));
  ASSERT_TRUE(driver_->tap(*page->confirmButton()));
  run();
  // The leave has to happen while the plugin is open and unanswered; otherwise there would be
  // nothing to dismiss.
  ASSERT_TRUE(KDMPay::sharedInstance().isWaitingForPlugin());
  std::weak_ptr<PayMarginViewController> watch = page;
  // Gives up the test's own reference, so after the pop the page stays alive only if something
  // else, such as the driver's callback, still holds it.
  page.reset();
  nav->popViewControllerAnimated(false);
  EXPECT_EQ(services_->paymentPlugin->calls().back().operation, "dismissPay");
  run();
  // Closing the plugin does not settle the payment by itself: the host is asked once, and its "5"
  // becomes the failed text although the page is gone.
  EXPECT_EQ(requestsTo("MobileFrontQuery.ashx"), 1u);
  EXPECT_EQ(hudText(), "充值失败");
  EXPECT_FALSE(KDMPay::sharedInstance().isPaying());
  EXPECT_TRUE(watch.expired()) << "the driver let go of the page";
}

TEST_F(PayMarginTest, Picture) {
  auto page = open({"500", "1000", "2000"});
  // One button is chosen so that the picture shows the selected and the plain look side by side.
  ASSERT_TRUE(driver_->tap(*page->moneyButtons()[1]));
  EXPECT_TRUE(picture("top-up"));
}

}  // namespace
}  // namespace app::test
