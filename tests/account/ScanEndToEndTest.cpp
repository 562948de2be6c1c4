// The whole app against the demo marketplace: from the more tab a dealer scans a car bid on and
// reaches its car page, a sold car and reads why nothing opens, a short-report code and opens a
// photo, a coupon code twice and a lottery code; a web page's share earns its reward once.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "account/MoreViewController.h"
#include "account/QRCodeAppleOwnViewController.h"
#include "account/ScanCarDetailViewController.h"
#include "account/WXShareInstance.h"
#include "auction/AuctionViewController.h"
#include "core/Application.h"
#include "core/KDMWebViewController.h"
#include "core/session/UserManager.h"
#include "discovery/ChooseCarViewController.h"
#include "money/CouponListViewController.h"
#include "core/RootNavigation.h"
#include "demo/ScanShareEndpoints.h"
#include "demo/Server.h"
#include "platform/render/Render.h"
#include "platform/services/ServiceStandIns.h"
#include "platform/ui/NavigationController.h"
#include "tests/support/LiveAppTest.h"
#include "ui/TaviProgressHUD.h"
#include "ui/ThemedAlertView.h"

namespace app::test {
namespace {

class ScanEndToEndTest : public LiveAppTest {
 protected:
  void SetUp() override {
    services_ = std::make_unique<platform::ServiceStandIns>();
    services_->scanner->setCameraAvailable(true);
    LiveAppTest::SetUp();
    // The demo's clock held still: a car seeded as waiting for its seller waits while the test
    // runs, however long a busy machine takes to reach its code.
    ASSERT_TRUE(demo::applySeed(server(), "default", [] { return 0.0; }));
  }
  void TearDown() override {
    LiveAppTest::TearDown();
    services_.reset();
  }

  template <class Page>
  std::shared_ptr<Page> presentedPage() const {
    auto pages = driver_->presentedPages();
    if (pages.empty()) return nullptr;
    if (auto nav = std::dynamic_pointer_cast<platform::NavigationController>(pages.back())) {
      return std::dynamic_pointer_cast<Page>(nav->topViewController());
    }
    return nullptr;
  }
  std::string hudText() const {
    if (!TaviProgressHUD::isVisible()) return "";
    return TaviProgressHUD::sharedView()->stringLabel()->text();
  }
  bool hudGone() {
    if (!runMainUntil([] { return !TaviProgressHUD::isVisible(); }, 8)) return false;
    runMainFor(0.4);
    return true;
  }
  void openMoreTab() {
    auto tabs = MainNavigator::sharedInstance().mainTabbarController();
    ASSERT_TRUE(tabs);
    tabs->setSelectedIndex(2);
    ASSERT_TRUE(runMainUntil([&] {
      auto nav = std::dynamic_pointer_cast<platform::NavigationController>(tabs->selectedViewController());
      more_ = nav ? std::dynamic_pointer_cast<MoreViewController>(nav->topViewController()) : nullptr;
      return more_ && more_->isViewLoaded();
    }));
    ASSERT_TRUE(hudGone());
  }
  // Taps "扫一扫" and holds `text` in front of the camera once the page reads codes.
  void scan(const std::string& text) {
    ASSERT_TRUE(driver_->presentedPages().empty());
    auto table = more_->mainTableView();
    table->layoutIfNeeded();
    ASSERT_TRUE(table->tapRowAtIndexPath(platform::IndexPath::forRow(0, 0)));
    ASSERT_TRUE(runMainUntil([&] { return presentedPage<QRCodeAppleOwnViewController>() != nullptr; }));
    ASSERT_TRUE(runMainUntil([&] { return services_->scanner->injectCode(text); }));
  }
  void closePresented() {
    runMainFor(0.6);
    auto pages = driver_->presentedPages();
    ASSERT_FALSE(pages.empty());
    auto shown = pages.back();
    if (auto nav = std::dynamic_pointer_cast<platform::NavigationController>(shown)) {
      backButtonPressed(*nav->topViewController());
    }
    ASSERT_TRUE(runMainUntil([this] { return driver_->presentedPages().empty(); }));
  }
  std::shared_ptr<ThemedAlertView> alertSaying(const std::string& message) {
    std::shared_ptr<ThemedAlertView> found;
    runMainUntil([&] {
      auto alert = driver_->find<ThemedAlertView>();
      if (alert && alert->message() == message) found = alert;
      return found != nullptr;
    });
    return found;
  }
  std::string describe() const {
    std::string text = "hud: " + hudText() + "; pages:";
    for (auto& page : driver_->presentedPages()) {
      auto nav = std::dynamic_pointer_cast<platform::NavigationController>(page);
      text += " " + (nav && nav->topViewController() ? nav->topViewController()->className() : page->className());
    }
    if (auto alert = driver_->find<ThemedAlertView>()) text += "; alert: " + alert->message();
    return text;
  }
  ::testing::AssertionResult picture(const std::string& name) {
    std::error_code ignored;
    std::filesystem::create_directories("account-pictures", ignored);
    std::string error;
    if (platform::renderWindowToPng(*delegate_->window(), "account-pictures/" + name + ".png", 2, &error)) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << error;
  }

  std::unique_ptr<platform::ServiceStandIns> services_;
  std::shared_ptr<MoreViewController> more_;
};

TEST_F(ScanEndToEndTest, ScannedCodesOpenTheirPagesAndPayOut) {
  ASSERT_NO_FATAL_FAILURE(launchAndSignIn());
  ASSERT_NO_FATAL_FAILURE(openMoreTab());

  // A car waiting for its seller with the dealer's bid: its car page in my-bid mode.
  ASSERT_NO_FATAL_FAILURE(scan("880000000701"));
  std::shared_ptr<AuctionViewController> car;
  ASSERT_TRUE(runMainUntil([&] { return (car = presentedPage<AuctionViewController>()) != nullptr; })) << describe();
  EXPECT_EQ(car->controllerType(), 1u);
  EXPECT_FALSE(car->auctionId().empty());
  ASSERT_TRUE(hudGone());
  EXPECT_TRUE(picture("scan-my-bid-car"));
  ASSERT_NO_FATAL_FAILURE(closePresented());

  // A car sold to someone else after the dealer's bid, days ago: only a message.
  ASSERT_NO_FATAL_FAILURE(scan("880000000501"));
  auto sold = alertSaying("此拍品已成交，被他人竞得\n请您选择其他拍品");
  ASSERT_TRUE(sold);
  EXPECT_TRUE(picture("scan-sold-car"));
  ASSERT_TRUE(driver_->tapText("我知道了"));
  ASSERT_TRUE(runMainUntil([this] { return driver_->presentedPages().empty(); }));

  // A car not yet published: its short report, whose photos open.
  ASSERT_NO_FATAL_FAILURE(scan("880000000201"));
  std::shared_ptr<ScanCarDetailViewController> report;
  ASSERT_TRUE(runMainUntil([&] { return (report = presentedPage<ScanCarDetailViewController>()) != nullptr; }));
  EXPECT_EQ(report->contentArray().size(), 7u);
  EXPECT_FALSE(report->simpleModel().imgs.empty());
  EXPECT_TRUE(report->contentArray()[2].ends_with("公里"));
  runMainFor(1);
  EXPECT_TRUE(picture("scan-short-report"));
  report->openPhoto(0);
  ASSERT_TRUE(runMainUntil([&] {
    auto shown = presentedPage<platform::ViewController>();
    return shown && shown->className() == "KDMImageBrowserViewController";
  }));
  runMainFor(1);
  EXPECT_TRUE(picture("scan-short-report-photo"));
  driver_->presentedPages().back()->presentingViewController()->dismissViewControllerAnimated(false);
  runMainFor(0.5);
  ASSERT_NO_FATAL_FAILURE(closePresented());

  // An unknown code.
  ASSERT_NO_FATAL_FAILURE(scan("880000009999"));
  ASSERT_TRUE(runMainUntil([&] { return hudText() == kScanCarCodeInvalidText; }));
  ASSERT_TRUE(hudGone());

  // A coupon code pays once; the second scan is told so.
  ASSERT_NO_FATAL_FAILURE(scan(R"({"type":"1","aid":"A1001"})"));
  ASSERT_TRUE(alertSaying("扫描成功，您可以领取300元的代金券！"));
  ASSERT_TRUE(driver_->tapText("立即领取"));
  ASSERT_TRUE(runMainUntil([&] { return hudText() == "成功获得300元代金券！"; }));
  ASSERT_TRUE(hudGone());
  ASSERT_NO_FATAL_FAILURE(scan(R"({"type":1,"aid":"A1001"})"));
  ASSERT_TRUE(alertSaying(kScanCouponTakenBeforeText));
  ASSERT_TRUE(driver_->tapText("我知道了"));
  ASSERT_TRUE(hudGone());

  // A lottery code shares the win to the timeline.
  ASSERT_NO_FATAL_FAILURE(scan(R"({"type":"dorvantel","orderId":"OD1001"})"));
  ASSERT_TRUE(alertSaying(kScanLotteryQuestion));
  ASSERT_TRUE(driver_->tapText("确认"));
  ASSERT_TRUE(runMainUntil([&] { return !app_->shareSdk()->sentMessages().empty(); }));
  EXPECT_EQ(app_->shareSdk()->sentMessages().back().title, "我在车商拍上抽中了幸运大奖！");
  ASSERT_TRUE(runMainUntil([this] { return driver_->presentedPages().empty(); }));
}

// A code read while the dealer's bid stood, whose record is gone by the time its car page asks
// (the marketplace's my-bid page answers so): the page says so and closes, leaving the message over
// the more tab; nothing stays behind it.
TEST_F(ScanEndToEndTest, ABidGoneSinceTheScanClosesItsCarPageWithTheMessage) {
  ASSERT_NO_FATAL_FAILURE(launchAndSignIn());
  ASSERT_NO_FATAL_FAILURE(openMoreTab());
  server().route("POST", "/ChannelData/GetMyBidCarDetail.ashx", [](const demo::Request&) {
    return demo::Response::json({{"result", "3"}, {"message", "未找到您的出价记录"}});
  });

  ASSERT_NO_FATAL_FAILURE(scan("880000000701"));
  ASSERT_TRUE(runMainUntil([&] { return hudText() == "未找到您的出价记录"; })) << describe();
  ASSERT_TRUE(runMainUntil([this] { return driver_->presentedPages().empty(); }, 5)) << describe();
  EXPECT_EQ(hudText(), "未找到您的出价记录") << "the message outlives its page";
  EXPECT_TRUE(picture("scan-bid-gone"));
  ASSERT_TRUE(hudGone());
  // The more tab takes a finger again: the next scan opens.
  ASSERT_NO_FATAL_FAILURE(scan("880000000501"));
  EXPECT_TRUE(alertSaying("此拍品已成交，被他人竞得\n请您选择其他拍品"));
}

// Another dealer reading the code of the demo dealer's bid finds no car of his: the code is no
// longer valid for him; a car dealt to someone else is told as such.
TEST_F(ScanEndToEndTest, AnotherDealersCodeNamesNoCarOfHis) {
  ASSERT_NO_FATAL_FAILURE(launchAndSignIn("lowfund", "lowfund2016"));
  ASSERT_NO_FATAL_FAILURE(openMoreTab());

  ASSERT_NO_FATAL_FAILURE(scan("880000000701"));
  ASSERT_TRUE(runMainUntil([&] { return hudText() == kScanCarCodeInvalidText; })) << describe();
  EXPECT_TRUE(driver_->presentedPages().empty()) << describe();
  ASSERT_TRUE(hudGone());
  ASSERT_NO_FATAL_FAILURE(scan("880000000504"));
  EXPECT_TRUE(alertSaying("此拍品已成交，被他人竞得\n请您选择其他拍品"));
}

TEST_F(ScanEndToEndTest, AWebPageShareEarnsItsRewardOnce) {
  ASSERT_NO_FATAL_FAILURE(launchAndSignIn());
  auto web = std::make_shared<KDMWebViewController>();
  web->openURL(url("/m/HtmlPage/About.html"));
  rootNavigation()->presentViewController(platform::NavigationController::make(web));
  ASSERT_TRUE(runMainUntil([&] { return presentedPage<KDMWebViewController>() != nullptr; }));
  ASSERT_TRUE(hudGone());
  struct Case {
    const char* icon;
    bool thumbnail;
    std::string outcome;
  } cases[] = {
      {"/Images/lottery_share.png", true, kShareRewardedText},
      {"/Images/share_icon_bad.png", false, kShareReportFailedText},  // the same order again
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.icon);
    const auto before = app_->shareSdk()->sentMessages().size();
    const nlohmann::json content{{"title", "好车推荐"}, {"content", "快来看"}, {"icon", url(c.icon)},
                                 {"link", url("/m/HtmlPage/About.html")}, {"orderId", "OD2001"}};
    web->shareToWeiXin(content.dump());
    ASSERT_TRUE(runMainUntil([&] { return app_->shareSdk()->sentMessages().size() == before + 1; }));
    EXPECT_EQ(!app_->shareSdk()->sentMessages().back().thumbnail.empty(), c.thumbnail);
    // The messaging app comes back with its answer.
    app_->shareSdk()->scriptOpenURL({true, platform::MessagingResponse{platform::MessagingResponse::Kind::SendMessage, 0}});
    EXPECT_TRUE(delegate_->handleOpenURL("wx0000000000000000://platformId=wechat"));
    ASSERT_TRUE(runMainUntil([&] { return hudText() == c.outcome; })) << hudText();
    if (c.thumbnail) {
      EXPECT_TRUE(picture("share-reward"));
    }
    ASSERT_TRUE(hudGone());
  }
}

// The app delegate starts the push wrapper: the dealer's sign-in reaches the push client, and a
// notification the dealer opens from outside the app shows its page over home, once; one that
// arrives while the app is in use shows nothing.
TEST_F(ScanEndToEndTest, ThePushWrapperFollowsTheSignInAndOpensNotifications) {
  ASSERT_NO_FATAL_FAILURE(launchAndSignIn());
  auto user = UserManager::sharedInstance().currentUser();
  ASSERT_TRUE(user && user->userId);
  const auto signedIn = services_->pushClient->callTexts();
  const std::vector<std::string> expected{R"(push.addTag("login"))",
                                          R"(push.addAlias(")" + *user->userId + R"(", "VIZEZEVIVOD"))"};
  for (const auto& call : expected) {
    EXPECT_NE(std::find(signedIn.begin(), signedIn.end(), call), signedIn.end()) << call;
  }

  struct Case {
    std::string payload;
    bool opened;             // through the notification, from the background
    const char* shownClass;  // "" nothing
  };
  const Case cases[] = {
      {R"({"type":"8","aps":{"alert":"您关注的车开拍了"}})", true, "ChooseCarViewController"},
      {nlohmann::json{{"type", 2}, {"activityurl", url("/m/HtmlPage/About.html")}}.dump(), true, "KDMWebViewController"},
      {R"({"type":5})", true, "CouponListViewController"},
      {R"({"type":[2],"aps":"x"})", true, "CouponListViewController"},
      {R"({"type":8})", false, ""},
  };
  auto& application = Application::sharedApplication();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.payload);
    const auto payload = nlohmann::json::parse(c.payload);
    if (c.opened) {
      application.enterBackground();
      application.enterForeground();
    }
    delegate_->didReceiveRemoteNotification(payload);
    if (c.opened) application.becomeActive();
    const auto calls = services_->pushClient->callTexts();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "push.reportNotificationOpened(" + payload.dump() + ")"),
              c.opened ? 1 : 0);
    if (std::string(c.shownClass).empty()) {
      runMainFor(1);
      EXPECT_TRUE(driver_->presentedPages().empty()) << describe();
      continue;
    }
    ASSERT_TRUE(runMainUntil([&] {
      auto shown = presentedPage<platform::ViewController>();
      return shown && shown->className() == c.shownClass;
    })) << describe();
    EXPECT_EQ(driver_->presentedPages().size(), 1u);
    if (auto list = presentedPage<ChooseCarViewController>()) {
      EXPECT_EQ(list->tabType(), 1);
    }
    if (auto web = presentedPage<KDMWebViewController>()) {
      EXPECT_EQ(web->title(), "活动");
      EXPECT_EQ(web->url(), url("/m/HtmlPage/About.html"));
    }
    ASSERT_NO_FATAL_FAILURE(closePresented());
  }
}

}  // namespace
}  // namespace app::test
