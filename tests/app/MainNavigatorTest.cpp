#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "account/MoreViewController.h"
#include "account/QRCodeAppleOwnViewController.h"
#include "app/MainNavigator.h"
#include "core/PageClassRegistry.h"
#include "core/PushLikePresentation.h"
#include "login/LoginViewController.h"
#include "core/net/KDMNetworkEngines.h"
#include "core/net/NetworkAPIEngine.h"
#include "core/session/UserManager.h"
#include "discovery/LocationManager.h"
#include "discovery/LocationSelectViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/CardPaymentSheetPlugin.h"
#include "platform/ui/ImagePicker.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "tests/core/ShellFixture.h"
#include "ui/TaviProgressHUD.h"

namespace app::test {
namespace {

using platform::NavigationController;
using platform::Rect;
using platform::TabBarController;
using platform::ViewController;
using PagePtr = std::shared_ptr<ViewController>;

PagePtr page() { return std::make_shared<ViewController>(); }

std::shared_ptr<NavigationController> navigation(std::vector<PagePtr> pages) {
  auto nav = std::make_shared<NavigationController>();
  nav->setViewControllers(std::move(pages), false);
  return nav;
}

// Sees the frames a view had just before each animatable change and hands the completions back
// to the clock, so a test can read where a slide started.
class StartFrames : public platform::AnimationInterceptor {
 public:
  StartFrames() { previous_ = platform::View::setAnimationInterceptor(this); }
  ~StartFrames() override { platform::View::setAnimationInterceptor(previous_); }
  void captureCompletion(platform::Seconds delay, platform::Seconds duration,
                         std::function<void(bool)> completion) override {
    durations.push_back(duration);
    platform::after(delay + duration, platform::mainQueue(), [completion] {
      if (completion) completion(true);
    });
  }
  void willChange(platform::View& view) override { framesBefore.emplace_back(&view, view.frame()); }

  std::vector<platform::Seconds> durations;
  std::vector<std::pair<platform::View*, Rect>> framesBefore;

 private:
  platform::AnimationInterceptor* previous_ = nullptr;
};

class MainNavigatorTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    navigator().setWindow(window_);
    posts_ = platform::NotificationCenter::defaultCenter().addObserver(
        kMainPageTypeChangedNotification, nullptr,
        [this](const platform::Notification&) { posted_.push_back(navigator().currentPageType()); });
  }
  void TearDown() override {
    advance(5);
    posts_.cancel();
    ShellTest::TearDown();
  }
  static MainNavigator& navigator() { return MainNavigator::sharedInstance(); }
  // Makes `root` the window's root with its view on screen.
  void setRoot(const PagePtr& root) {
    window_->setRootViewController(root);
    run();
  }

  std::vector<std::int64_t> posted_;
  platform::Subscription posts_;
};

TEST_F(MainNavigatorTest, PageTypeChangesArePostedOnlyWhenTheTypeDiffers) {
  for (std::int64_t type : {0, 2, 2, 5, 5, 0, 2}) navigator().setCurrentPageType(type);
  EXPECT_EQ(posted_, (std::vector<std::int64_t>{2, 5, 0, 2}));

  // A second login page replaces the first without another post.
  navigator().showLogin();
  auto first = window_->rootViewController();
  navigator().showLogin();
  EXPECT_NE(window_->rootViewController(), first);
  EXPECT_EQ(posted_, (std::vector<std::int64_t>{2, 5, 0, 2}));
}

TEST_F(MainNavigatorTest, ShowLoginFirstDismissesAPresentedPageWithoutAnimation) {
  auto home = std::make_shared<TabBarController>();
  home->setViewControllers({page()});
  setRoot(home);
  auto covering = page();
  home->presentViewController(covering, false);
  run();
  ASSERT_EQ(home->presentedViewController(), covering);
  navigator().setCurrentPageType(kMainPageTypeHome);

  navigator().showLoginWithNotice("请重新登录");
  // Gone at once, not at the end of a dismissal animation.
  EXPECT_FALSE(home->presentedViewController());
  EXPECT_FALSE(covering->view()->window());
  auto nav = std::dynamic_pointer_cast<NavigationController>(window_->rootViewController());
  ASSERT_TRUE(nav);
  EXPECT_TRUE(nav->isNavigationBarHidden());
  auto login = std::dynamic_pointer_cast<LoginViewController>(nav->topViewController());
  ASSERT_TRUE(login);
  EXPECT_EQ(navigator().topViewController(), login);
  EXPECT_EQ(navigator().currentPageType(), kMainPageTypeLogin);
}

TEST_F(MainNavigatorTest, TopPageWalksThroughTabsStacksAndPresentedPages) {
  struct Case {
    const char* name;
    // Builds the window's tree and answers the page expected on top (none: no result).
    std::function<PagePtr()> build;
  };
  const Case cases[] = {
      {"no root", [] { return PagePtr(); }},
      {"tab of a stack with a presented stack of two",
       [this] {
         auto top = page();
         auto tabs = std::make_shared<TabBarController>();
         tabs->setViewControllers({page(), navigation({page(), top})});
         tabs->setSelectedIndex(1);
         setRoot(tabs);
         auto second = page();
         top->presentViewController(navigation({page(), second}), false);
         run();
         return second;
       }},
      {"plain page presenting a page that presents another",
       [this] {
         auto root = page();
         setRoot(root);
         auto middle = page();
         auto last = page();
         root->presentViewController(middle, false);
         run();
         middle->presentViewController(last, false);
         run();
         return last;
       }},
      {"empty stack", [this] {
         setRoot(std::make_shared<NavigationController>());
         return PagePtr();
       }},
      {"tab bar without tabs", [this] {
         setRoot(std::make_shared<TabBarController>());
         return PagePtr();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    window_->setRootViewController(nullptr);
    run();
    const PagePtr expected = c.build();
    EXPECT_EQ(navigator().topViewController(), expected);
  }
}

TEST_F(MainNavigatorTest, CoveringPagesSlideInForAThirdOfASecondAndBecomeTheRootAtTheEnd) {
  struct Case {
    const char* className;
    void (MainNavigator::*show)();
    std::int64_t type;
  };
  const Case cases[] = {
      {"RegisterSuccessViewController", &MainNavigator::showRegisterSuccess, kMainPageTypeRegisterSuccess},
      {"ApplyAuctionAuthorityCompleteViewController", &MainNavigator::showApplyAuctionCompletion,
       kMainPageTypeApplyComplete},
  };
  const Rect screen{{0, 0}, {375, 667}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.className);
    PagePtr made;
    registerPageClass(c.className, [&made] { return made = page(); });
    auto previousRoot = page();
    setRoot(previousRoot);
    navigator().setCurrentPageType(kMainPageTypeHome);
    posted_.clear();

    StartFrames frames;
    (navigator().*c.show)();
    ASSERT_TRUE(made);
    auto nav = made->navigationController();
    ASSERT_TRUE(nav);
    EXPECT_FALSE(nav->isNavigationBarHidden());
    // The type is set as the slide starts; the old root stays until the slide ends.
    EXPECT_EQ(posted_, std::vector<std::int64_t>{c.type});
    EXPECT_EQ(window_->rootViewController(), previousRoot);
    EXPECT_EQ(nav->view()->superview().get(), window_.get());
    EXPECT_EQ(window_->subviews().back(), nav->view());  // above everything
    EXPECT_EQ(frames.durations, std::vector<platform::Seconds>{0.3});
    ASSERT_FALSE(frames.framesBefore.empty());
    EXPECT_EQ(frames.framesBefore.back().first, nav->view().get());
    EXPECT_EQ(frames.framesBefore.back().second, (Rect{{375, 0}, {375, 667}}));  // just right of the screen
    EXPECT_EQ(nav->view()->frame(), screen);

    advance(0.29);
    EXPECT_EQ(window_->rootViewController(), previousRoot);
    advance(0.02);
    EXPECT_EQ(window_->rootViewController(), nav);
    EXPECT_EQ(nav->view()->frame(), screen);
    int shown = 0;
    for (auto& view : window_->subviews()) shown += view == nav->view();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(navigator().topViewController(), made);
    EXPECT_EQ(posted_, std::vector<std::int64_t>{c.type});
  }
}

// Whether a tap in the middle of the screen reaches `page`'s view (and nothing above it).
bool tapsReach(platform::Window& window, const PagePtr& page) {
  auto hit = window.hitTest({187, 333});
  return hit && page && page->viewIfLoaded() && hit->isDescendantOfView(*page->viewIfLoaded());
}

// A session expiry makes the login page the root at any moment of a page's arrival: before the
// arrival ends, just before, or after it. The arriving page never stays over the login page, not
// then and not when its transition ends.
TEST_F(MainNavigatorTest, ARootChangeTakesAwayWhatIsPresentedOrOnItsWay) {
  struct Kind {
    const char* name;
    // Starts a page's arrival on the home tab bar and answers the page that arrives.
    std::function<PagePtr(const std::shared_ptr<TabBarController>&)> start;
  };
  const Kind kinds[] = {
      {"push on the tab's stack",
       [](const std::shared_ptr<TabBarController>&) {
         auto arriving = page();
         navigator().pushViewController(arriving);
         return arriving;
       }},
      {"push-like presentation",
       [](const std::shared_ptr<TabBarController>&) {
         auto arriving = navigation({page()});
         navigator().presentViewController(arriving);
         return PagePtr(arriving);
       }},
      {"plain presentation",
       [](const std::shared_ptr<TabBarController>& tabs) {
         auto arriving = page();
         tabs->presentViewController(arriving, true);
         return arriving;
       }},
      {"slide-in of the sign-up success page",
       [](const std::shared_ptr<TabBarController>&) {
         PagePtr made;
         registerPageClass("RegisterSuccessViewController", [&made] { return made = page(); });
         navigator().showRegisterSuccess();
         return made ? PagePtr(made->navigationController()) : PagePtr();
       }},
  };
  for (const Kind& kind : kinds) {
    for (const double moment : {0.0, 0.1, 0.2, 0.29, 0.34, 0.39, 1.0}) {
      SCOPED_TRACE(std::string(kind.name) + " at " + std::to_string(moment));
      auto tabs = std::make_shared<TabBarController>();
      tabs->setViewControllers({navigation({page()})});
      setRoot(tabs);
      navigator().setCurrentPageType(kMainPageTypeHome);
      auto arriving = kind.start(tabs);
      ASSERT_TRUE(arriving);
      advance(moment);

      navigator().showLoginWithNotice("请重新登录");
      auto login = window_->rootViewController();
      ASSERT_TRUE(std::dynamic_pointer_cast<LoginViewController>(navigator().topViewController()));
      EXPECT_TRUE(tapsReach(*window_, login)) << "at once";
      EXPECT_FALSE(arriving->view()->window());

      advance(2);
      EXPECT_EQ(window_->rootViewController(), login);
      EXPECT_TRUE(std::dynamic_pointer_cast<LoginViewController>(navigator().topViewController()));
      EXPECT_TRUE(tapsReach(*window_, login)) << "after the transition's end";
      EXPECT_FALSE(arriving->view()->window());
      EXPECT_FALSE(tabs->presentedViewController());
      EXPECT_EQ(navigator().currentPageType(), kMainPageTypeLogin);
    }
  }
}

// A car page opening shows its loading overlay; an expiry cuts the load short. The overlay goes
// with the old root, so the login page takes the taps.
TEST_F(MainNavigatorTest, TheOldRootsLoadingOverlayGoesWithIt) {
  auto tabs = std::make_shared<TabBarController>();
  tabs->setViewControllers({navigation({page()})});
  setRoot(tabs);
  navigator().setCurrentPageType(kMainPageTypeHome);
  auto car = page();
  navigator().presentViewController(navigation({car}));
  TaviProgressHUD::showWithStatus("努力加载中...", *car);
  advance(0.1);
  ASSERT_TRUE(TaviProgressHUD::isVisible());
  navigator().showLogin();
  advance(1);
  EXPECT_FALSE(TaviProgressHUD::isVisible());
  EXPECT_TRUE(tapsReach(*window_, window_->rootViewController()));
}

// The home page's city chooser lies over the whole window; an expiry while it shows takes it
// away with home, so the login page takes the taps.
TEST_F(MainNavigatorTest, TheOldRootsCityChooserGoesWithIt) {
  auto tabs = std::make_shared<TabBarController>();
  tabs->setViewControllers({navigation({page()})});
  setRoot(tabs);
  navigator().setCurrentPageType(kMainPageTypeHome);
  LocationSelectViewController::show();
  advance(1);
  auto chooser = LocationSelectViewController::showing();
  ASSERT_TRUE(chooser);
  ASSERT_TRUE(chooser->view()->window());
  navigator().showLoginWithNotice("请重新登录");
  advance(1);
  EXPECT_FALSE(chooser->view()->window());
  EXPECT_FALSE(LocationSelectViewController::showing());
  EXPECT_TRUE(tapsReach(*window_, window_->rootViewController()));
}

// The sign-up form, presented over the login page, signs the new dealer in: home becomes the
// root and the form goes with the login page.
TEST_F(MainNavigatorTest, SigningInFromThePresentedSignUpFormLeavesHomeAlone) {
  auto engine = std::make_shared<KDMNetworkAPIEngine>("127.0.0.1:8100");
  KDMNetworkEngines::setEngineForRole(KDMNetworkEngines::Role::Net, engine);
  reply("Login.ashx", R"({"result":"0","data":{"userId":"1001","userName":"孙新","sessionId":"S-1","userKey":"k3y12345"}})");
  navigator().showLogin();
  run();
  auto login = std::dynamic_pointer_cast<LoginViewController>(navigator().topViewController());
  ASSERT_TRUE(login);
  auto form = page();
  presentAsPushAndPopAnimation(*login, navigation({form}));
  advance(1);
  ASSERT_EQ(navigator().topViewController(), form);

  login->startLoginWithUserName("13912345678", "xin888");
  run();
  auto home = navigator().mainTabbarController();
  ASSERT_TRUE(home);
  EXPECT_EQ(navigator().currentPageType(), kMainPageTypeHome);
  EXPECT_FALSE(form->view()->window());
  EXPECT_TRUE(tapsReach(*window_, home));
  advance(2);
  EXPECT_FALSE(form->view()->window());
  EXPECT_TRUE(tapsReach(*window_, home));
  EXPECT_NE(navigator().topViewController(), form);
  KDMNetworkEngines::setEngineForRole(KDMNetworkEngines::Role::Net, nullptr);
}

// A page opened from outside (a push, a scanned code) while another page is on its way in or out
// opens once that transition has ended, over the page that then shows; back returns to that page.
TEST_F(MainNavigatorTest, APageOpenedFromOutsideWaitsForTheRunningTransition) {
  struct Transition {
    const char* name;
    // Starts a transition on home, whose tab shows `home`, and answers the page that shows when
    // it has ended.
    std::function<PagePtr(const PagePtr& home)> start;
  };
  const Transition transitions[] = {
      {"a presentation",
       [](const PagePtr&) {
         auto form = page();
         navigator().presentViewController(navigation({form}));
         return form;
       }},
      {"a tab page's own presentation",
       [](const PagePtr& home) {
         auto form = page();
         presentAsPushAndPopAnimation(*home, navigation({form}));
         return form;
       }},
      {"a push",
       [](const PagePtr&) {
         auto pushed = page();
         navigator().pushViewController(pushed);
         return pushed;
       }},
      {"a dismissal",
       [this](const PagePtr& home) {
         auto form = page();
         navigator().presentViewController(navigation({form}));
         advance(1);
         dismissAsPushAndPopAnimation(*form);
         return home;
       }},
  };
  struct Opener {
    const char* name;
    std::function<void(MoreViewController& more, const PagePtr& opened)> open;
  };
  const Opener openers[] = {
      {"push", [](MoreViewController&, const PagePtr& opened) { navigator().presentViewController(navigation({opened})); }},
      {"scanned code", [](MoreViewController& more, const PagePtr& opened) { more.presentScanResult(opened); }},
  };
  for (const Transition& transition : transitions) {
    for (const Opener& opener : openers) {
      SCOPED_TRACE(std::string(opener.name) + " during " + transition.name);
      auto more = std::make_shared<MoreViewController>();
      auto tabs = std::make_shared<TabBarController>();
      tabs->setViewControllers({navigation({more})});
      setRoot(tabs);
      navigator().setCurrentPageType(kMainPageTypeHome);
      const PagePtr under = transition.start(more);
      auto opened = page();
      opener.open(*more, opened);

      advance(2);
      EXPECT_EQ(navigator().topViewController(), opened);
      EXPECT_TRUE(opened->view()->window());
      EXPECT_TRUE(tapsReach(*window_, opened));

      dismissAsPushAndPopAnimation(*opened);
      advance(2);
      EXPECT_EQ(navigator().topViewController(), under) << "back returns to the page beneath";
      EXPECT_TRUE(under->view()->window());
      EXPECT_TRUE(tapsReach(*window_, under));
      EXPECT_FALSE(opened->view()->window());
      tabs->dismissViewControllerAnimated(false);
      run();
    }
  }
}

// A page opened from outside (a push, a scanned code's page) while the system shows a page of its
// own over the app (the image picker, the card-payment sheet, the camera's scanner) waits until
// that page has gone, then shows over the page on top; back returns through every page. A root
// change while it waits (a sign-out, a session expiry) drops it: nothing is ever left over the
// login page.
TEST_F(MainNavigatorTest, APageOpenedFromOutsideWaitsForASystemPage) {
  services().scanner->setCameraAvailable(true);
  platform::CardPaymentSheetPlugin payment([](const std::string&, std::function<void(bool)>) {});
  struct SystemPage {
    const char* name;
    // Shows the system page over `page` (the tab's page) and answers the page beneath it, on top
    // once the system page has gone.
    std::function<PagePtr(const PagePtr& page)> show;
    // The person closes it as its own controls do.
    std::function<void()> cancel;
  };
  std::shared_ptr<platform::ImagePickerController> picker;
  std::shared_ptr<QRCodeAppleOwnViewController> scanner;
  const SystemPage systemPages[] = {
      {"the image picker",
       [&](const PagePtr& page) {
         picker = std::make_shared<platform::ImagePickerController>();
         page->presentViewController(picker, true);
         return page;
       },
       [&] { picker->cancel(); }},
      {"the card-payment sheet",
       [&](const PagePtr&) {
         auto topUp = page();
         navigator().presentViewController(navigation({topUp}));
         advance(1);
         payment.startPay("201612140001", "01", topUp, [](const std::string&) {});
         // The payment's page closes the sheet when it leaves, as the app's payment does.
         topUp->whenLeaving([&payment] { payment.dismissPay(); });
         return topUp;
       },
       [this] { EXPECT_TRUE(driver_->tapText("取消支付")); }},
      {"the scanner",
       [&](const PagePtr& page) {
         scanner = std::make_shared<QRCodeAppleOwnViewController>();
         presentAsPushAndPopAnimation(*page, navigation({scanner}));
         return page;
       },
       [&] { dismissAsPushAndPopAnimation(*scanner); }},
  };
  enum class Ending { Cancel, SignOut, Expiry };
  for (const SystemPage& system : systemPages) {
    for (const Ending ending : {Ending::Cancel, Ending::SignOut, Ending::Expiry}) {
      SCOPED_TRACE(std::string(system.name) + (ending == Ending::Cancel ? ", cancelled" : ending == Ending::SignOut ? ", sign-out" : ", expiry"));
      auto more = std::make_shared<MoreViewController>();
      auto tabs = std::make_shared<TabBarController>();
      tabs->setViewControllers({navigation({more})});
      setRoot(tabs);
      navigator().setCurrentPageType(kMainPageTypeHome);
      const PagePtr under = system.show(more);
      advance(1);
      ASSERT_TRUE(window_->isSystemPageShowing());

      auto opened = page();
      navigator().presentViewController(navigation({opened}));
      advance(2);
      EXPECT_FALSE(opened->viewIfLoaded() && opened->view()->window()) << "over the system page";

      if (ending == Ending::Cancel) {
        system.cancel();
        advance(2);
        EXPECT_EQ(navigator().topViewController(), opened);
        EXPECT_TRUE(tapsReach(*window_, opened));
        dismissAsPushAndPopAnimation(*opened);
        advance(2);
        EXPECT_EQ(navigator().topViewController(), under) << "back returns to the page beneath";
        EXPECT_TRUE(tapsReach(*window_, under));
        EXPECT_FALSE(opened->view()->window());
      }
      if (ending == Ending::SignOut) navigator().showLogin();
      if (ending == Ending::Expiry) navigator().showLoginWithNotice("您的账号已在其他设备登录");
      if (ending == Ending::Cancel) navigator().showLogin();  // and then signs out
      advance(2);
      auto login = window_->rootViewController();
      EXPECT_TRUE(std::dynamic_pointer_cast<LoginViewController>(navigator().topViewController()));
      EXPECT_TRUE(tapsReach(*window_, login));
      EXPECT_FALSE(opened->viewIfLoaded() && opened->view()->window());
      EXPECT_FALSE(window_->isSystemPageShowing());
      // The next sign-in's home: nothing of the old one comes back over it.
      auto home = std::make_shared<TabBarController>();
      home->setViewControllers({navigation({page()})});
      setRoot(home);
      advance(2);
      EXPECT_FALSE(opened->viewIfLoaded() && opened->view()->window());
      EXPECT_FALSE(home->presentedViewController());
    }
  }
}

// The scanner's own scan: the code it reads closes it, and the page the code opens comes once the
// scanner has gone, over the page that opened the scanner; back returns there.
TEST_F(MainNavigatorTest, TheScannersOwnScanOpensItsPageOnceTheScannerHasGone) {
  services().scanner->setCameraAvailable(true);
  auto more = std::make_shared<MoreViewController>();
  auto tabs = std::make_shared<TabBarController>();
  tabs->setViewControllers({navigation({more})});
  setRoot(tabs);
  navigator().setCurrentPageType(kMainPageTypeHome);
  auto scanner = std::make_shared<QRCodeAppleOwnViewController>();
  presentAsPushAndPopAnimation(*more, navigation({scanner}));
  advance(1);
  ASSERT_TRUE(services().scanner->isRunning());
  // A code it cannot read: it says so and closes itself a moment later.
  ASSERT_TRUE(services().scanner->injectCode("not a code of ours"));
  run();
  auto opened = page();
  navigator().presentViewController(navigation({opened}));
  advance(2);
  EXPECT_FALSE(scanner->view()->window());
  EXPECT_EQ(navigator().topViewController(), opened);
  EXPECT_TRUE(tapsReach(*window_, opened));
  dismissAsPushAndPopAnimation(*opened);
  advance(2);
  EXPECT_EQ(navigator().topViewController(), more);
  EXPECT_TRUE(tapsReach(*window_, more));
}

}  // namespace
}  // namespace app::test
