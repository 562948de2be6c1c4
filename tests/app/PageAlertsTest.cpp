// An alert a page showed is the page's, like what it put over the window: when the root is replaced
// (a session expiry, a sign-out) it goes with the page, unanswered, and the expiry's own alert is
// the one left to answer on the sign-in page.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/MainNavigator.h"
#include "core/BaseViewController.h"
#include "core/PushLikePresentation.h"
#include "core/RootNavigation.h"
#include "discovery/LocationManager.h"
#include "login/LoginViewController.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextInput.h"
#include "tests/app/SignedInShellTest.h"
#include "ui/KDMAlertView.h"

namespace app::test {
namespace {

using PagePtr = std::shared_ptr<platform::ViewController>;

class CarPage : public BaseViewController {
 public:
  void viewDidLoad() override {
    BaseViewController::viewDidLoad();
    setTitle("车辆详情");
    priceField = platform::makeView<platform::TextField>(platform::Rect::make(20, 300, 280, 30));
    view()->addSubview(priceField);
  }
  std::shared_ptr<platform::TextField> priceField;  // the tender price
};

struct NoAnswer : platform::AlertViewDelegate, platform::ActionSheetDelegate {
  int heard = 0;
  void clickedButtonAtIndex(platform::AlertView&, int) override { ++heard; }
  void didDismissWithButtonIndex(platform::AlertView&, int) override { ++heard; }
  void clickedButtonAtIndex(platform::ActionSheet&, int) override { ++heard; }
  void didDismissWithButtonIndex(platform::ActionSheet&, int) override { ++heard; }
};

class PageAlertsTest : public SignedInShellTest {
 public:
  void expire() { delegate_->operateSessionInvalid(); }

 protected:
  void SetUp() override {
    SignedInShellTest::SetUp();
    // A city is chosen: home opens without its city chooser over it.
    LocationManager::saveSelectedCityNames({"北京"});
    MainNavigator::sharedInstance().setWindow(window_);
  }

  // Home as the root, with a page opened over it as home opens its pages.
  PagePtr openPageOverHome() {
    MainNavigator::sharedInstance().showHome();
    advance(1);
    auto home = driver_->visiblePage();
    auto page = std::make_shared<CarPage>();
    if (home) presentAsPushAndPopAnimation(*home, platform::NavigationController::make(page));
    advance(1);
    return page;
  }

  // Whether a tap in the middle of the screen reaches a page (nothing over the window takes it).
  bool tapReachesAPage() {
    const auto bounds = window_->bounds();
    auto hit = window_->hitTest({bounds.midX(), bounds.midY()});
    while (hit && hit->superview() && hit->superview() != window_) hit = hit->superview();
    return hit && window_->isPageView(*hit);
  }
};

TEST_F(PageAlertsTest, APagesAlertsLeaveWithItWhenTheRootIsReplaced) {
  struct Kind {
    const char* name;
    // The page shows the alert; its button titles.
    std::function<std::vector<std::string>(platform::ViewController& page, const std::shared_ptr<NoAnswer>& log)> show;
  };
  const Kind kinds[] = {
      {"the app's alert",
       [](platform::ViewController&, const std::shared_ptr<NoAnswer>& log) {
         KDMAlertView::initWithTitle("", "您当前可用保证金不足，\n无法对本车出价！", {}, "取消", "立即充值")
             ->showWithCompletion([log](ThemedAlertView&, int) { ++log->heard; });
         return std::vector<std::string>{"取消", "立即充值"};
       }},
      {"the themed alert",
       [](platform::ViewController&, const std::shared_ptr<NoAnswer>& log) {
         ThemedAlertView::initWithTitle("提示", "确定拨打客服电话吗", {}, "取消", {"拨打"})
             ->showWithCompletion([log](ThemedAlertView&, int) { ++log->heard; });
         return std::vector<std::string>{"取消", "拨打"};
       }},
      {"the platform's alert",
       [](platform::ViewController&, const std::shared_ptr<NoAnswer>& log) {
         platform::makeView<platform::AlertView>("提示", "是否打开此链接", std::weak_ptr<platform::AlertViewDelegate>(log),
                                                 "否", std::vector<std::string>{"是"})
             ->show();
         return std::vector<std::string>{"否", "是"};
       }},
      {"the action sheet",
       [](platform::ViewController& page, const std::shared_ptr<NoAnswer>& log) {
         platform::makeView<platform::ActionSheet>("", std::weak_ptr<platform::ActionSheetDelegate>(log), "取消",
                                                   std::nullopt, std::vector<std::string>{"拍照", "从相册选择"})
             ->showInView(page.view());
         return std::vector<std::string>{"拍照", "从相册选择", "取消"};
       }},
  };
  struct Leave {
    const char* name;
    bool expiry;
    std::function<void(PageAlertsTest&)> leave;
  };
  const Leave ways[] = {
      {"the session expired", true, [](PageAlertsTest& t) { t.expire(); }},
      {"the dealer signed out", false,
       [](PageAlertsTest&) { UserManager::sharedInstance().logoutCurrentSellerWithCompletion([] { showLoginViewController(); }); }},
  };
  for (const auto& kind : kinds) {
    for (const auto& way : ways) {
      SCOPED_TRACE(std::string(kind.name) + ", " + way.name);
      auto user = std::make_shared<KDMUser>();
      user->sessionId = "S-1";
      user->vendorId = "2001";
      UserManager::sharedInstance().setUser(user);
      auto page = openPageOverHome();
      ASSERT_EQ(driver_->visiblePage(), page);
      auto log = std::make_shared<NoAnswer>();
      // Shown twice, as a page that appears twice shows its deposit alert.
      std::vector<std::string> buttons = kind.show(*page, log);
      kind.show(*page, log);
      advance(1);
      for (const auto& b : buttons) ASSERT_EQ(driver_->findAllByText(b).size(), 2u) << b << " is not shown twice";

      way.leave(*this);
      advance(1);
      ASSERT_TRUE(std::dynamic_pointer_cast<LoginViewController>(driver_->visiblePage())) << "not on the sign-in page";
      for (const auto& b : buttons) EXPECT_FALSE(driver_->findByText(b)) << b << " stays over the sign-in page";
      EXPECT_TRUE(platform::ButtonSheet::visibleSheets().empty()) << "a sheet is still listed as shown";
      EXPECT_EQ(log->heard, 0) << "a page's alert that left answered";
      if (way.expiry) {
        // The expiry's own alert stays, and answers.
        EXPECT_TRUE(driver_->findByText("您的账号已在其他设备登录"));
        ASSERT_TRUE(driver_->tapText("重新登录"));
        advance(1);
        EXPECT_FALSE(driver_->findByText("重新登录"));
      }
      EXPECT_FALSE(window_->isModalShowing()) << "something modal is left on the sign-in page";
      EXPECT_TRUE(tapReachesAPage()) << "something over the window takes the tap";
    }
  }
}

// An alert a page owns ends the typing under it, however it comes to show: given to the page
// before it shows (as the car page's network, deposit and tender alerts are), or once it shows.
// The keyboard never stays under an alert, and back in front the field is no longer edited.
TEST_F(PageAlertsTest, AnAlertAPageOwnsEndsTheTypingUnderIt) {
  struct Way {
    const char* name;
    std::function<void(CarPage& page, const std::shared_ptr<KDMAlertView>& alert)> show;
  };
  const Way ways[] = {
      {"owned before it shows",
       [](CarPage& page, const std::shared_ptr<KDMAlertView>& alert) {
         alert->belongTo(page);
         alert->show();
       }},
      {"owned once it shows",
       [](CarPage& page, const std::shared_ptr<KDMAlertView>& alert) {
         alert->show();
         alert->belongTo(page);
       }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    auto page = std::dynamic_pointer_cast<CarPage>(openPageOverHome());
    ASSERT_TRUE(page);
    ASSERT_TRUE(driver_->type(*page->priceField, "8"));
    ASSERT_TRUE(page->priceField->isFirstResponder());
    auto alert = KDMAlertView::initWithTitle("", "当前您的网络状况不稳定\n请刷新重试", {}, "返回列表", "刷新重试");
    way.show(*page, alert);
    advance(1);
    EXPECT_TRUE(alert->isVisible());
    EXPECT_FALSE(page->priceField->isFirstResponder()) << "the field under the alert still edits";
    EXPECT_FALSE(window_->firstResponder());
    EXPECT_EQ(page->priceField->text(), "8") << "what was typed stays";
    ASSERT_TRUE(driver_->tapText("刷新重试"));
    advance(1);
  }
}

}  // namespace
}  // namespace app::test
