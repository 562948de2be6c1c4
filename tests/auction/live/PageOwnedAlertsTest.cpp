// The car page's own alerts and its loading overlay show only while the car page is in front: a
// page opened over it from outside comes whole and answers a finger, and back on the car page
// they show again and answer. The app's alerts stay over whatever page comes.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "core/PushLikePresentation.h"
#include "money/DepositViewController.h"
#include "tests/auction/live/LiveCarPageFixture.h"

namespace app::test {
namespace {

constexpr char kRetenderAlertText[] = "投标失败！\n您的投标金额12.30万元已被其他买家投得，请重新投标";
constexpr char kLoadingText[] = "努力加载中...";
constexpr char kSessionText[] = "您的账号已在其他设备登录";

// A page opened from outside (a push, the console's car) with one button.
struct OutsidePage : platform::ViewController {
  void viewDidLoad() override {
    button = platform::makeView<platform::Button>(platform::Rect::make(20, 300, 280, 44));
    button->setTitle("查看专场", platform::ControlState::Normal);
    button->addTarget(this, platform::ControlEventTouchUpInside, [this](platform::Control&) { ++taps; });
    view()->addSubview(button);
  }
  std::shared_ptr<platform::Button> button;
  int taps = 0;
};

class PageOwnedAlertsTest : public LiveCarPageTest {
 protected:
  void SetUp() override {
    LiveCarPageTest::SetUp();
    // The overlay's look at launch: it takes the touches on the page beneath.
    TaviProgressHUD::applyLaunchStyle();
  }
};

TEST_F(PageOwnedAlertsTest, ThePagesAlertsShowOnlyWhileItIsInFrontTheAppsStay) {
  struct Case {
    const char* name;
    // Shows it over the car page that open() brought up.
    std::function<void(AuctionViewController&)> raise;
    const char* text;  // what shows of it
    bool owned;
    // Answers it once the car page is in front again, and checks what the answer did.
    std::function<void(AuctionViewController&)> answer;
  };
  const Case cases[] = {
      {"the reconnect alert of a failed channel",
       [this](AuctionViewController&) { socket_->simulateFailure("connection reset"); },
       kNetworkAlertText, true,
       [this](AuctionViewController&) {
         ASSERT_TRUE(driver().tapText("刷新重试"));
         runUntilIdle();
         EXPECT_EQ(hub_.clients().size(), 2u) << "a full reload on a new channel";
       }},
      {"the deposit alert", [](AuctionViewController& page) { page.showDepositNotEnoughAlert(); },
       kDepositAlertText, true,
       [this](AuctionViewController&) {
         ASSERT_TRUE(driver().tapText("立即充值"));
         pass(1);
         EXPECT_TRUE(std::dynamic_pointer_cast<DepositViewController>(navigation_->topViewController()));
       }},
      {"the re-tender alert",
       [this](AuctionViewController& page) {
         http().replyTo(kCheckPath, platform::ScriptedReply::withBody(ok({{"result", "-12"}})));
         page.checkTenderPriceWithPrice("12.30");
       },
       kRetenderAlertText, true,
       [this](AuctionViewController&) { ASSERT_TRUE(driver().tapText("重新投标")); }},
      {"the loading overlay", nullptr, kLoadingText, true,
       [this](AuctionViewController& page) {
         // The report it waits for comes: the overlay goes and the car shows.
         auto pending = http().pending();
         ASSERT_FALSE(pending.empty());
         http().answer(pending.front(), platform::ScriptedReply::withBody(ok({{"summary", Json::array()}})));
         pass(1);
         EXPECT_FALSE(page.mainTableView()->isHidden());
       }},
      {"the session-expiry alert",
       [](AuctionViewController&) {
         KDMAlertView::initWithTitle("", kSessionText, {}, "重新登录", "")->showWithCompletion(nullptr);
       },
       kSessionText, false, [this](AuctionViewController&) { ASSERT_TRUE(driver().tapText("重新登录")); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The loading overlay stays while the report has no reply.
    http().clearRules();
    if (c.raise) {
      http().replyTo("GetPubInfo.ashx", platform::ScriptedReply::withBody(ok({{"summary", Json::array()}})));
    }
    auto page = open();
    if (c.raise) c.raise(*page);
    runUntilIdle();
    ASSERT_TRUE(driver().findByText(c.text));

    // A page from outside comes over the car page, as a push opens it over the page on top.
    auto outside = std::make_shared<OutsidePage>();
    auto stack = platform::NavigationController::make(outside);
    presentAsPushAndPopAnimation(*page, stack);
    pass(1);
    ASSERT_EQ(navigation_->presentedViewController(), stack) << "it does not wait for the alert";
    EXPECT_EQ(driver().tap(*outside->button), c.owned);
    EXPECT_EQ(outside->taps, c.owned ? 1 : 0);
    EXPECT_EQ(driver().findByText(c.text) != nullptr, !c.owned);

    stack->dismissViewControllerAnimated(true);
    pass(1);
    ASSERT_FALSE(navigation_->presentedViewController());
    EXPECT_TRUE(driver().findByText(c.text)) << "back on the car page it shows again";
    EXPECT_FALSE(driver().tap(*page->attentionButton())) << "and the car page is beneath it";
    ASSERT_NO_FATAL_FAILURE(c.answer(*page));
    EXPECT_FALSE(driver().findByText(c.text));

    navigation_->setViewControllers({list_}, false);
    runUntilIdle();
  }
}

}  // namespace
}  // namespace app::test
