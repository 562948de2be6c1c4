// What a dealer did is told wherever he is when its answer comes: for every outcome a page tells
// after a reply (a top-up paid, a feedback sent, a password changed, a sold price marked, a tender
// placed), a page opened from outside (a push) comes over its page before the reply lands, and
// the outcome is still told, over the page in front, for the time a message stays.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "KdmConfig.h"
#include "account/APNsShare.h"
#include "account/AdivceFeedBackViewController.h"
#include "account/ChangePwdController.h"
#include "app/ConsoleCarPage.h"
#include "auction/AuctionViewController.h"
#include "discovery/ChooseCarViewController.h"
#include "money/PayMarginViewController.h"
#include "platform/foundation/Json.h"
#include "platform/net/HttpClient.h"
#include "platform/services/CardPaymentSheetPlugin.h"
#include "platform/ui/Control.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextInput.h"
#include "tests/app/PayingDemoShellTest.h"
#include "ui/TaviProgressHUD.h"

namespace app::test {
namespace {

class OutcomeToldOverFrontPageTest : public PayingDemoShellTest {
 public:  // the cases of the table reach the fixture through it

  // A push message opened from outside the app: its page comes over whatever shows.
  static void pushArrives() { APNsShare::shareAPNsInstance().goToDetailAPNs({{"type", "8"}}); }

  bool showing(const std::string& text) const {
    for (auto& view : driver_->findAllByText(text))
      if (platform::TestDriver::isVisible(*view)) return true;
    return false;
  }
  bool tapButton(const std::string& title) {
    for (auto& view : driver_->findAllByText(title)) {
      auto button = std::dynamic_pointer_cast<platform::Button>(view);
      if (button && platform::TestDriver::isVisible(*button)) return driver_->tap(*button);
    }
    return false;
  }
  // Runs until `text` shows, within `seconds`, then whether it stays long enough to be read (a
  // message's shortest time but a little).
  ::testing::AssertionResult told(const std::string& text, double seconds = 5) {
    double waited = 0;
    while (!showing(text)) {
      if (waited > seconds) {
        return ::testing::AssertionFailure() << "never shown: " << text << "; the overlay says "
                                             << TaviProgressHUD::sharedView()->stringLabel()->text();
      }
      advance(0.05);
      waited += 0.05;
    }
    for (double shown = 0; shown < 1.5; shown += 0.05) {
      if (!showing(text)) return ::testing::AssertionFailure() << "taken away after " << shown << " s: " << text;
      advance(0.05);
    }
    return ::testing::AssertionSuccess();
  }
  // Opens a page in a stack of its own over home, as the app opens its pages.
  template <class Page>
  std::shared_ptr<Page> openOverHome(std::shared_ptr<Page> page) {
    MainNavigator::sharedInstance().presentViewController(platform::NavigationController::make(page));
    advance(1);
    return page;
  }

};

TEST_F(OutcomeToldOverFrontPageTest, EachOutcomeIsToldOverThePageOpenedOverItsOwn) {
  struct Case {
    const char* name;
    // Acts on the page up to its request, and the push arrives before its reply lands.
    std::function<void(OutcomeToldOverFrontPageTest&)> act;
    const char* outcome;
  } cases[] = {
      {"a top-up paid on the payment sheet",
       [](OutcomeToldOverFrontPageTest& t) {
         auto page = std::make_shared<PayMarginViewController>(std::vector<std::string>{"500"});
         MainNavigator::sharedInstance().presentViewController(page);
         t.advance(1);
         ASSERT_TRUE(t.tapButton("500元"));
         ASSERT_TRUE(t.tapButton("确认充值"));
         t.advance(1);
         ASSERT_TRUE(t.showing("确认付款"));
         // The push comes while the sheet shows; its page opens as the sheet closes.
         pushArrives();
         t.advance(0.5);
         ASSERT_TRUE(t.tapButton("确认付款"));
       },
       "充值成功"},
      {"a feedback sent",
       [](OutcomeToldOverFrontPageTest& t) {
         auto page = t.openOverHome(std::make_shared<AdivceFeedBackViewController>());
         ASSERT_TRUE(t.tapButton("价格不更新"));
         page->clickCommitButton();
         pushArrives();
       },
       "提交成功，感谢您的反馈。"},
      {"a password change refused",
       [](OutcomeToldOverFrontPageTest& t) {
         auto page = t.openOverHome(std::make_shared<ChangePwdController>());
         UserManager::sharedInstance().currentUser()->password = "123456";
         ASSERT_TRUE(page->oldPwdField() && page->currentPwdField() && page->currentPwdField2());
         page->oldPwdField()->setText("123456");
         page->currentPwdField()->setText("654321");
         page->currentPwdField2()->setText("654321");
         t.server_.setFault("/LogIn/ChangePwd.ashx", demo::Fault::of(demo::Fault::Kind::Http500));
         page->confirmButtonAction();
         pushArrives();
       },
       "网络不给力"},
      {"a sold price marked and refused",
       [](OutcomeToldOverFrontPageTest& t) {
         auto page = t.openCar("31003");
         ASSERT_TRUE(page);
         t.server_.setFault("/increment/partner_car/savesellprice.ashx", demo::Fault::of(demo::Fault::Kind::Http500));
         page->markPriceWithPrice("12.50");
         pushArrives();
       },
       "网络不给力呀"},
      {"a tender placed and not answered",
       [](OutcomeToldOverFrontPageTest& t) {
         auto page = t.openCar("31003");
         ASSERT_TRUE(page);
         t.server_.setFault("/AuctionBid/AuctionTender.ashx", demo::Fault::of(demo::Fault::Kind::Http500));
         page->tenderWithPrice("12.50");
         pushArrives();
       },
       "网络不给力呀"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server_.clearFaults();
    MainNavigator::sharedInstance().showHome();
    advance(6);
    ASSERT_NO_FATAL_FAILURE(c.act(*this));
    EXPECT_TRUE(told(c.outcome));
    EXPECT_TRUE(std::dynamic_pointer_cast<ChooseCarViewController>(driver_->visiblePage()))
        << "the push's page is in front, not " << (driver_->visiblePage() ? driver_->visiblePage()->className() : "none");
  }
}

}  // namespace
}  // namespace app::test
