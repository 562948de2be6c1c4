// A session expiry is told once, by the app: the login page and its alert 您的账号已在其他设备登录.
// A request the expiry ended tells nothing of its own failure over them, whether its reply is the
// first word of the expiry or the expiry came first (from another request, or the channel) while
// it ran.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "auction/AuctionViewController.h"
#include "core/net/NetworkResponseBase.h"
#include "login/LoginViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/NavigationController.h"
#include "tests/app/PayingDemoShellTest.h"
#include "ui/KDMAlertView.h"
#include "ui/TaviProgressHUD.h"

namespace app::test {
namespace {

constexpr char kExpiryText[] = "您的账号已在其他设备登录";

class SessionExpiryToldOnceTest : public PayingDemoShellTest {
 protected:
  void SetUp() override {
    PayingDemoShellTest::SetUp();
    // The app delegate's answer to an expiry, wired as its launch wires it.
    expiries_ = platform::NotificationCenter::defaultCenter().addObserver(
        KDMNetworkSessionInvalidNotification, nullptr, [this](const platform::Notification&) { delegate_->operateSessionInvalid(); });
  }
  void TearDown() override {
    expiries_.cancel();
    PayingDemoShellTest::TearDown();
  }

  // What shows over the window besides the login page: the texts of the alerts shown and of the
  // progress overlay while it shows.
  std::vector<std::string> toldOverTheLogin() const {
    std::vector<std::string> told;
    for (const auto& alert : driver_->findAll<KDMAlertView>()) {
      if (platform::TestDriver::isVisible(*alert)) told.push_back(alert->message());
    }
    if (TaviProgressHUD::isVisible()) told.push_back("overlay: " + TaviProgressHUD::sharedView()->stringLabel()->text());
    return told;
  }

  platform::Subscription expiries_;
};

TEST_F(SessionExpiryToldOnceTest, ACarPageRequestTheExpiryEndedTellsNothingOverTheLogin) {
  // Each request a button of the car page sends.
  struct Button {
    const char* name;
    const char* path;
    std::function<void(AuctionViewController&)> press;
  };
  const Button buttons[] = {
      {"出价", "/AuctionBid/AuctionBidPrice.ashx",
       [](AuctionViewController& page) { page.bidWithAuctionId("31003", "12.00"); }},
      {"确认投标's check", "/AuctionBid/CheckTender.ashx",
       [](AuctionViewController& page) { page.checkTenderPriceWithPrice("12.50"); }},
      {"确认投标", "/AuctionBid/AuctionTender.ashx", [](AuctionViewController& page) { page.tenderWithPrice("12.50"); }},
      {"关注", "/AuctionBid/AuctionAttention.ashx",
       [](AuctionViewController& page) { page.payAttentionWithActionID("31003", "", false); }},
  };
  struct Order {
    const char* name;
    bool expiryFirst;  // the expiry comes from elsewhere while the request runs
  };
  const Order orders[] = {{"the request's reply is the expiry's first word", false},
                          {"the expiry came first, while the request ran", true}};
  for (const auto& order : orders) {
    for (const auto& button : buttons) {
      SCOPED_TRACE(std::string(button.name) + ", " + order.name);
      server_.clearFaults();
      if (MainNavigator::sharedInstance().currentPageType() != kMainPageTypeHome) signIn();
      MainNavigator::sharedInstance().showHome();
      advance(2);
      auto page = openCar("31003");
      ASSERT_TRUE(page);
      server_.setFault(button.path, demo::Fault::of(demo::Fault::Kind::SessionExpired));
      button.press(*page);
      // The reply is on its way; the channel says the session has gone.
      if (order.expiryFirst) platform::NotificationCenter::defaultCenter().post(KDMNetworkSessionInvalidNotification);
      page.reset();
      for (int step = 0; step < 40; ++step) {
        advance(0.1);
        if (step < 5) continue;  // the login page slides in
        ASSERT_TRUE(std::dynamic_pointer_cast<LoginViewController>(driver_->visiblePage()));
        ASSERT_EQ(toldOverTheLogin(), std::vector<std::string>{kExpiryText}) << "at " << (step + 1) * 0.1 << " s";
      }
      ASSERT_TRUE(driver_->tapText("重新登录"));
      advance(1);
    }
  }
}

}  // namespace
}  // namespace app::test
