// One tap is one action: a double tap (40 ms apart, as a double click in the window gives) on the
// button of a sheet or an alert that sends something sends it once and tells one outcome, whatever
// lies beneath the button once the sheet or alert has begun to go.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "KdmConfig.h"
#include "account/MoreViewController.h"
#include "app/ConsoleCarPage.h"
#include "auction/AuctionViewController.h"
#include "core/VersionUpdateTipsAlertView.h"
#include "core/session/UserManager.h"
#include "money/DepositViewController.h"
#include "money/PayMarginViewController.h"
#include "mycars/BoughtCarRelatedCell.h"
#include "mycars/InputSoldPriceViewController.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/net/HttpClient.h"
#include "platform/services/CardPaymentSheetPlugin.h"
#include "platform/ui/Control.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextInput.h"
#include "tests/app/PayingDemoShellTest.h"
#include "ui/TaviProgressHUD.h"

namespace app::test {
namespace {

class OneTapOneActionTest : public PayingDemoShellTest {
 public:  // the cases of the table reach the fixture through it
  void SetUp() override {
    PayingDemoShellTest::SetUp();
    // requestsTo() counts from the server's request list, so recording is switched on before a
    // case can send anything.
    server_.keepRequests();
  }

  // The same text can belong to a label or to a button that is hidden, so this takes the first
  // match that is both a Button and visible. It gives null when there is none, and the cases that
  // dereference the result directly rely on the button being up.
  std::shared_ptr<platform::Button> visibleButton(const std::string& title) const {
    for (auto& view : driver_->findAllByText(title)) {
      auto button = std::dynamic_pointer_cast<platform::Button>(view);
      if (button && platform::TestDriver::isVisible(*button)) return button;
    }
    return nullptr;
  }
  // Two taps where a finger reaches the button titled `title`, 40 ms apart.
  void doubleTap(const std::string& title) {
    auto button = visibleButton(title);
    ASSERT_TRUE(button) << title;
    // The point is worked out once, while the button still shows, and used for both taps. The
    // second tap therefore lands on the same spot even if the button has gone and something else
    // lies there.
    const auto at = driver_->reachablePoint(*button);
    ASSERT_TRUE(at) << title;
    ASSERT_TRUE(driver_->tapAt(*at));
    advance(0.04);
    // The result is not asserted, unlike the first tap's: by now there may be nothing at that
    // point to take it.
    driver_->tapAt(*at);
  }
  std::size_t requestsTo(const std::string& path) const {
    std::size_t n = 0;
    // The comparison adds 1 for an exact path match and 0 otherwise.
    for (auto& r : server_.requests()) n += r.path == path;
    return n;
  }

};

TEST_F(OneTapOneActionTest, ADoubleTapOnASheetsOrAnAlertsActionActsOnce) {
  struct Case {
    const char* name;
    // Brings the sheet or alert up; the title of its button that sends.
    std::function<std::string(OneTapOneActionTest&)> bringUp;
    // How many times it was sent, and how many outcomes were told, after the double tap.
    std::function<std::size_t(OneTapOneActionTest&)> sent;
  };
  // Counts progress overlays about to appear. It is set back to zero for each case, while signOuts
  // and updates keep growing and are compared with a reading taken before the taps.
  std::size_t outcomes = 0;
  auto countOutcome = platform::NotificationCenter::defaultCenter().addObserver(
      TaviProgressHUDWillAppearNotification, nullptr, [&](const platform::Notification&) { ++outcomes; });
  std::size_t signOuts = 0;
  auto countSignOut = platform::NotificationCenter::defaultCenter().addObserver(
      kLogoutNotification, nullptr, [&](const platform::Notification&) { ++signOuts; });
  std::size_t updates = 0;
  // Held outside the case's lambda so that the alert outlives bringUp and is still owned here when
  // the taps come.
  std::shared_ptr<VersionUpdateTipsAlertView> updateAlert;
  const std::vector<Case> cases = {
      {"the payment sheet's 确认付款",
       [](OneTapOneActionTest& t) {
         auto page = std::make_shared<PayMarginViewController>(std::vector<std::string>{"500"});
         MainNavigator::sharedInstance().presentViewController(page);
         t.advance(1);
         t.driver_->tap(*t.visibleButton("500元"));
         t.driver_->tap(*t.visibleButton("确认充值"));
         t.advance(1);
         return std::string("确认付款");
       },
       [](OneTapOneActionTest& t) { return t.requestsTo("/pay/demo/cardnetwork/pay"); }},
      {"the sold price's 确定",
       [](OneTapOneActionTest& t) {
         auto page = t.openCar("31003");
         // ASSERT macros need a void function, so a lambda that returns a title reports failure
         // with an empty one, which the loop rejects.
         if (!page) return std::string();
         BoughtCarRelatedCell::presentResalePriceEntry(*page);
         t.advance(1);
         auto dialog = std::dynamic_pointer_cast<InputSoldPriceViewController>(t.driver_->visiblePage());
         if (dialog && dialog->priceField()) dialog->priceField()->setText("12.5");
         return std::string("确定");
       },
       [](OneTapOneActionTest& t) { return t.requestsTo("/increment/partner_car/savesellprice.ashx"); }},
      {"the sign-out confirm's 确认",
       [](OneTapOneActionTest& t) {
         MainNavigator::sharedInstance().presentViewController(
             platform::NavigationController::make(std::make_shared<MoreViewController>()));
         t.advance(1);
         t.driver_->tapText("退出登录");
         t.advance(0.5);
         return std::string("确认");
       },
       [&signOuts](OneTapOneActionTest&) { return signOuts; }},
      {"the deposit alert's 立即充值",
       [](OneTapOneActionTest& t) {
         auto page = t.openCar("31003");
         if (!page) return std::string();
         page->showDepositNotEnoughAlert();
         t.advance(0.5);
         return std::string("立即充值");
       },
       [](OneTapOneActionTest& t) {
         // This action opens a page, so what counts is the deposit pages in the front page's
         // navigation stack. A second tap that acted too would leave two there; no page or no
         // stack counts as 0.
         auto navigation = t.driver_->visiblePage() ? t.driver_->visiblePage()->navigationController() : nullptr;
         std::size_t deposits = 0;
         if (navigation) {
           for (auto& page : navigation->viewControllers())
             deposits += std::dynamic_pointer_cast<DepositViewController>(page) != nullptr;
         }
         return deposits;
       }},
      {"the update alert's 立即更新",
       [&updates, &updateAlert](OneTapOneActionTest& t) {
         updateAlert = VersionUpdateTipsAlertView::alertViewWithContent("修复问题", false);
         // The bool adds 1 only when the alert is answered with update; any other answer leaves
         // the count as it was.
         updateAlert->showWithCompletion([&updates](bool update) { updates += update; });
         t.advance(0.5);
         return std::string("立即更新");
       },
       [&updates](OneTapOneActionTest&) { return updates; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MainNavigator::sharedInstance().showHome();
    advance(6);
    const std::string title = c.bringUp(*this);
    ASSERT_FALSE(title.empty());
    // Read after the sheet is up and before the taps, so only the double tap is measured. From 0
    // the count must become 1; 2 means the second tap acted as well.
    const std::size_t before = c.sent(*this);
    // Drops overlays that appeared while the page was being opened.
    outcomes = 0;
    // A fatal assertion inside a helper only leaves the helper, so this wrapper is what stops the
    // test.
    ASSERT_NO_FATAL_FAILURE(doubleTap(title));
    advance(3);
    EXPECT_EQ(c.sent(*this), before + 1);
    // An upper bound, since a case may finish without showing an overlay.
    EXPECT_LE(outcomes, 1u) << "outcomes told";
    // The sign-out case can leave no current user, and the cases after it need a session again.
    if (UserManager::sharedInstance().currentUser() == nullptr) {
      ASSERT_NO_FATAL_FAILURE(signIn());
    }
  }
}

}  // namespace
}  // namespace app::test
