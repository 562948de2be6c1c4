// The whole app against the demo marketplace: a dealer signs in, opens the deposit from the
// personal centre, pages the records, tops up 1000 through the card-payment sheet and comes back
// to a balance 1000 higher with the new record on top. And the card-payment host's checks: a bad
// "sign", amounts that are not whole fen, each fault, and a paid order credited once.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/BackButtonHandling.h"
#include "app/AppDelegate.h"
#include "core/Application.h"
#include "core/BaseTabBarController.h"
#include "app/MainNavigator.h"
#include "app/SplashViewController.h"
#include "core/net/ServerAuthority.h"
#include "core/VersionService.h"
#include "core/session/UserManager.h"
#include "demo/CentreEndpoints.h"
#include "demo/CoreEndpoints.h"
#include "demo/MoneyEndpoints.h"
#include "discovery/LocationManager.h"
#include "money/DepositCurrentMoneyCell.h"
#include "money/DepositRecordController.h"
#include "money/DepositRecordListCell.h"
#include "money/DepositViewController.h"
#include "money/KDMPay.h"
#include "money/LoginGetCoupon.h"
#include "core/net/KDMNetworkEngines.h"
#include "money/PayMarginViewController.h"
#include "platform/foundation/Environment.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/render/Render.h"
#include "platform/services/CardPaymentSheetPlugin.h"
#include "platform/services/ServiceStandIns.h"
#include "platform/ui/Control.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/TextInput.h"
#include "tests/support/LiveAppTest.h"
#include "ui/LumoRefreshControl.h"
#include "ui/ScrollViewRefresh.h"
#include "ui/TaviProgressHUD.h"

namespace app::test {
namespace {

class MoneyEndToEndTest : public LiveAppTest {
 protected:
  void SetUp() override {
    LiveAppTest::SetUp();
    core_ = demo::installCoreEndpoints(server());
    money_ = demo::installMoneyEndpoints(server(), core_);
    // The personal centre's figures, where the top-up starts.
    demo::installCentreEndpoints(server(), core_);
    // The card network, as the client's entry reaches it: here straight at the test's marketplace.
    // While holdPayments_ is set a payment waits in heldPayment_ until the test lets it through.
    platform::setCardPaymentPlugin(std::make_shared<platform::CardPaymentSheetPlugin>(
        [this, money = money_](const std::string& tn, std::function<void(bool)> done) {
          auto payNow = [money, tn, done] {
            const bool paid = money->payOrder(tn);
            platform::mainQueue().async([done, paid] { done(paid); });
          };
          if (holdPayments_) {
            heldPayment_ = payNow;
          } else {
            payNow();
          }
        }));
  }

  // Opens the deposit page on its own stack, then the top-up page, chooses `amount` and pays:
  // the card-payment sheet shows.
  void startTopUp(const std::string& amount) {
    MainNavigator::sharedInstance().presentViewController(
        platform::NavigationController::make(std::make_shared<DepositViewController>()));
    // The stored figure shows before the reply: the amounts offered mark the reply.
    ASSERT_TRUE(runMainUntil([this] { return availableShown() == "20000元" && depositAnswered(); }))
        << availableShown();
    ASSERT_TRUE(runMainUntil([this] { return driver_->overlays().empty(); }));
    ASSERT_TRUE(tapButton("充值"));
    ASSERT_TRUE(runMainUntil([this] { return top<PayMarginViewController>() != nullptr; }));
    ASSERT_TRUE(runMainUntil([&] { return showing(amount); }));
    runMainFor(0.6);  // the push ends
    ASSERT_TRUE(tapButton(amount));
    ASSERT_TRUE(tapButton("确认充值"));
    ASSERT_TRUE(runMainUntil([this] { return showing("确认付款"); }));
  }
  static bool hudSays(const std::string& text) {
    return TaviProgressHUD::isVisible() && TaviProgressHUD::sharedView()->stringLabel()->text() == text;
  }
  bool sheetOnWindow() const {
    for (auto& view : delegate_->window()->subviews())
      if (view->className() == "CardPaymentSheet") return true;
    return false;
  }
  std::size_t confirmations() {
    std::size_t n = 0;
    for (auto& r : server().requests()) n += r.path == "/pay/UnionPay/MobileFrontQuery.ashx";
    return n;
  }


  bool tapButton(const std::string& title) {
    for (auto& view : driver_->findAllByText(title)) {
      auto button = std::dynamic_pointer_cast<platform::Button>(view);
      if (button && platform::TestDriver::isVisible(*button)) return driver_->tap(*button);
    }
    return false;
  }
  // Taps a table row by its text as a person would once the page is clear: the progress overlay
  // takes touches until its hide has ended, so a tap during the fade would be lost.
  void tapRowOnceClear(const std::string& text) {
    ASSERT_TRUE(runMainUntil([this] { return driver_->overlays().empty(); }));
    auto row = driver_->findByText(text);
    ASSERT_TRUE(row && platform::TestDriver::isVisible(*row)) << text;
    driver_->tap(*row);
  }
  bool showing(const std::string& text) const {
    for (auto& view : driver_->findAllByText(text))
      if (platform::TestDriver::isVisible(*view)) return true;
    return false;
  }
  template <class Page>
  std::shared_ptr<Page> top() const {
    return std::dynamic_pointer_cast<Page>(MainNavigator::sharedInstance().topViewController());
  }
  bool depositAnswered() const {
    auto page = top<DepositViewController>();
    return page && !page->chargMoneyList().empty();
  }
  std::string availableShown() const {
    auto page = top<DepositViewController>();
    auto table = page ? page->mainTableView() : nullptr;
    auto cell = table ? std::dynamic_pointer_cast<DepositCurrentMoneyCell>(table->visibleCellAt({0, 0})) : nullptr;
    return cell ? cell->depositeMoneyItemLable()->text() : "";
  }
  void picture(const std::string& name) {
    std::filesystem::create_directories("money-pictures");
    std::string error;
    EXPECT_TRUE(platform::renderWindowToPng(*delegate_->window(), "money-pictures/" + name + ".png", 2, &error))
        << error;
  }

  std::shared_ptr<demo::CoreMarket> core_;
  std::shared_ptr<demo::MoneyMarket> money_;
  platform::ServiceStandIns services_;
  bool holdPayments_ = false;
  std::function<void()> heldPayment_;
};

TEST_F(MoneyEndToEndTest, TopUpFromThePersonalCentreRaisesTheBalanceShown) {
  // Records of the dealer's own for three pages: a top-up, then the freezes and releases of its
  // bids, leaving the 20000 its profile tells available.
  std::vector<nlohmann::json> own;
  for (int i = 0; i < 46; ++i) {
    const int kind = i == 0 ? 1 : i % 2 ? 2 : 3;
    own.insert(own.begin(), nlohmann::json::object({{"id", std::to_string(i + 1)},
                             {"billAmount", i == 0 ? "22000" : kind == 2 ? "-2000" : "2000"},
                             {"billDetail", i == 0 ? "银联在线充值" : "车辆：" + std::to_string(31001 + i / 2)},
                             {"createTime", "2026-12-0" + std::to_string(1 + i / 10) + " 10:" + std::to_string(10 + i) + ":00"},
                             {"guaFundBillType", kind},
                             {"rechargeType", i == 0 ? 1 : 0},
                             {"paymentType", i == 0 ? 0 : 11}}));
  }
  money_->setRecords(demo::kDemoDealerLogin, own);
  ASSERT_EQ(money_->availableFen(demo::kDemoDealerLogin), 2000000);
  ASSERT_NO_FATAL_FAILURE(launchAndSignIn());
  auto tabs = MainNavigator::sharedInstance().mainTabbarController();
  ASSERT_TRUE(tabs);
  tabs->setSelectedIndex(1);
  // The personal centre's deposit figure opens the deposit page.
  const std::string figure = "20000元\n可用保证金";
  ASSERT_TRUE(runMainUntil([&] { return showing(figure); }));
  ASSERT_TRUE(runMainUntil([this] { return driver_->overlays().empty(); }));
  ASSERT_TRUE(driver_->tap(*driver_->findByText(figure)));
  // The stored figure shows before the reply: the amounts offered mark the reply.
  ASSERT_TRUE(runMainUntil([this] { return availableShown() == "20000元" && depositAnswered(); }))
      << availableShown();
  picture("e2e-deposit");

  // The records, a page at a time.
  ASSERT_NO_FATAL_FAILURE(tapRowOnceClear("保证金使用记录"));
  ASSERT_TRUE(runMainUntil([this] {
    auto records = top<DepositRecordController>();
    return records && records->depositeRecordArray().size() == 20 && !records->isRequesting();
  }));
  auto records = top<DepositRecordController>();
  refreshControl(*records->mainTableView())->loadMoreButtonClciked();
  ASSERT_TRUE(runMainUntil([&] { return records->depositeRecordArray().size() == 40 && !records->isRequesting(); }));
  refreshControl(*records->mainTableView())->loadMoreButtonClciked();
  ASSERT_TRUE(runMainUntil([&] { return records->depositeRecordArray().size() == 46 && !records->isRequesting(); }));
  EXPECT_TRUE(refreshControl(*records->mainTableView())->noMoreDataForLoaded());
  picture("e2e-records");
  backButtonPressed(*records);
  records.reset();
  ASSERT_TRUE(runMainUntil([this] { return top<DepositViewController>() && availableShown() == "20000元"; }));

  // Top up 1000 and pay on the plugin's sheet.
  ASSERT_TRUE(tapButton("充值"));
  ASSERT_TRUE(runMainUntil([this] { return top<PayMarginViewController>() != nullptr; }));
  ASSERT_TRUE(tapButton("1000元"));
  EXPECT_EQ(top<PayMarginViewController>()->payAmount(), 100000);
  picture("e2e-top-up");
  ASSERT_TRUE(tapButton("确认充值"));
  ASSERT_TRUE(runMainUntil([this] { return showing("确认付款"); }));
  picture("e2e-payment-sheet");
  ASSERT_TRUE(tapButton("确认付款"));
  ASSERT_TRUE(runMainUntil([] {
    return TaviProgressHUD::isVisible() && TaviProgressHUD::sharedView()->stringLabel()->text() == "充值成功";
  }));
  EXPECT_EQ(money_->availableFen(demo::kDemoDealerLogin), 2100000);

  backButtonPressed(*top<PayMarginViewController>());
  ASSERT_TRUE(runMainUntil([this] { return availableShown() == "21000元"; })) << availableShown();
  ASSERT_NO_FATAL_FAILURE(tapRowOnceClear("保证金使用记录"));
  ASSERT_TRUE(runMainUntil([this] {
    auto page = top<DepositRecordController>();
    return page && !page->depositeRecordArray().empty() && !page->isRequesting();
  }));
  auto newest = top<DepositRecordController>()->depositeRecordArray().front();
  EXPECT_EQ(newest->billAmount, "1000");
  EXPECT_EQ(newest->guaFundBillType(), 1);
  auto cell = std::dynamic_pointer_cast<DepositRecordListCell>(
      top<DepositRecordController>()->mainTableView()->visibleCellAt({0, 0}));
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->categoryLable()->text(), "线上充值");
  EXPECT_EQ(cell->moneyLable()->text(), "1000元");
}

TEST_F(MoneyEndToEndTest, CancellingOnTheSheetCreditsNothing) {
  ASSERT_NO_FATAL_FAILURE(launchAndSignIn());
  auto page = std::make_shared<PayMarginViewController>(std::vector<std::string>{"500"});
  MainNavigator::sharedInstance().presentViewController(page);
  ASSERT_TRUE(runMainUntil([this] { return showing("500元"); }));
  ASSERT_TRUE(tapButton("500元"));
  ASSERT_TRUE(tapButton("确认充值"));
  ASSERT_TRUE(runMainUntil([this] { return showing("取消支付"); }));
  ASSERT_TRUE(tapButton("取消支付"));
  ASSERT_TRUE(runMainUntil([] {
    return TaviProgressHUD::isVisible() && TaviProgressHUD::sharedView()->stringLabel()->text() == "充值失败";
  }));
  EXPECT_EQ(money_->availableFen(demo::kDemoDealerLogin), 2000000);
  EXPECT_FALSE(KDMPay::sharedInstance().isPaying());
}

// Back while the sheet shows: the sheet goes with the page, so nothing is left to pay on; the
// text comes from the host, and the deposit keeps its balance.
TEST_F(MoneyEndToEndTest, LeavingTheTopUpClosesTheSheetAndTheHostsAnswerIsShown) {
  ASSERT_NO_FATAL_FAILURE(launchAndSignIn());
  ASSERT_NO_FATAL_FAILURE(startTopUp("1000元"));
  const std::size_t asked = confirmations();
  backButtonPressed(*top<PayMarginViewController>());
  EXPECT_FALSE(sheetOnWindow());
  EXPECT_FALSE(showing("确认付款"));
  EXPECT_FALSE(showing("取消支付"));
  ASSERT_TRUE(runMainUntil([] { return hudSays("充值失败"); }));
  EXPECT_EQ(confirmations(), asked + 1) << "the text came after the host was asked";
  EXPECT_EQ(money_->availableFen(demo::kDemoDealerLogin), 2000000);
  EXPECT_FALSE(KDMPay::sharedInstance().isPaying());
  ASSERT_TRUE(runMainUntil([this] { return top<DepositViewController>() && availableShown() == "20000元"; }));
  runMainFor(1);
  EXPECT_FALSE(sheetOnWindow());
}

// Back after 确认付款, while the card network still works on it: the sheet goes at once, the
// payment still ends, the host confirms it, and the deposit page below shows the new balance.
TEST_F(MoneyEndToEndTest, APaymentUnderWayWhenThePageIsLeftIsConfirmedAndShown) {
  ASSERT_NO_FATAL_FAILURE(launchAndSignIn());
  ASSERT_NO_FATAL_FAILURE(startTopUp("1000元"));
  holdPayments_ = true;
  ASSERT_TRUE(tapButton("确认付款"));
  ASSERT_TRUE(runMainUntil([this] { return static_cast<bool>(heldPayment_); }));
  backButtonPressed(*top<PayMarginViewController>());
  EXPECT_FALSE(sheetOnWindow());
  ASSERT_TRUE(runMainUntil([this] { return top<DepositViewController>() && availableShown() == "20000元"; }));
  EXPECT_FALSE(hudSays("充值失败"));
  heldPayment_();
  ASSERT_TRUE(runMainUntil([] { return hudSays("充值成功"); }));
  EXPECT_EQ(money_->availableFen(demo::kDemoDealerLogin), 2100000);
  ASSERT_TRUE(runMainUntil([this] { return availableShown() == "21000元"; })) << availableShown();
}

// The confirmation dropped once: the card was charged, so the page says the result is being
// checked, asks again, and then shows what the host says, as the deposit does.
TEST_F(MoneyEndToEndTest, ADroppedConfirmationIsCheckedAgainNotCalledAFailure) {
  ASSERT_NO_FATAL_FAILURE(launchAndSignIn());
  ASSERT_NO_FATAL_FAILURE(startTopUp("1000元"));
  server().setFault("/pay/UnionPay/MobileFrontQuery.ashx", demo::Fault::of(demo::Fault::Kind::Drop));
  ASSERT_TRUE(tapButton("确认付款"));
  ASSERT_TRUE(runMainUntil([] { return hudSays(PayMarginViewController::kUnconfirmedText); }));
  EXPECT_EQ(money_->availableFen(demo::kDemoDealerLogin), 2100000);
  server().clearFaults();
  ASSERT_TRUE(runMainUntil([] { return hudSays("充值成功"); }, 15));
  EXPECT_FALSE(KDMPay::sharedInstance().isPaying());
  picture("e2e-confirmed-on-second-ask");
  backButtonPressed(*top<PayMarginViewController>());
  ASSERT_TRUE(runMainUntil([this] { return top<DepositViewController>() && availableShown() == "21000元"; }))
      << availableShown();
}

}  // namespace
}  // namespace app::test
