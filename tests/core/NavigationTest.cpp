/*
 * Checks how pages are titled, opened and left: the tests present pages over the root page with
 * the push-like slide, then drive them with taps, simulated pans and a clock moved by hand. An
 * animated slide puts its end frames in place at once, while the presenting state ends only when
 * the clock has moved 0.3 seconds, so a test must advance before it reads the settled state. A
 * swipe is followed through the transitioning delegate, whose interaction controller is expected
 * to exist only while a swipe is under way.
 */
#include <gtest/gtest.h>

#include "core/BaseViewController.h"
#include "core/PageClassRegistry.h"
#include "core/PresentTransitioningDelegate.h"
#include "core/RootNavigation.h"
#include "core/BackButtonHandling.h"
#include "core/NavigationBarStyle.h"
#include "core/PageTitle.h"
#include "core/PushLikePresentation.h"
#include "tests/core/PagesFixture.h"

namespace app::test {
namespace {

using platform::GestureState;
using platform::NavigationController;
using platform::Point;
using platform::ViewController;

// A page that can be told apart by its class name. The back button is attached once the view has
// loaded, so a page whose view was never asked for has none.
class Page : public BaseViewController {
 public:
  explicit Page(std::string name = "TestPage") : name_(std::move(name)) {}
  std::string className() const override { return name_; }
  void viewDidLoad() override {
    BaseViewController::viewDidLoad();
    attachBackButton(*this);
  }

 private:
  std::string name_;
};

class NavigationTest : public PagesTest {
 protected:
  // A navigation controller holding `pages` new pages, shown with the push-like presentation.
  std::shared_ptr<NavigationController> presentNavigation(int pages) {
    // The first page is the root of the stack and the last is on top, so with pages = 1 the top
    // page is also the one whose back button dismisses the whole stack.
    std::vector<std::shared_ptr<ViewController>> stack;
    for (int i = 0; i < pages; ++i) stack.push_back(std::make_shared<Page>("Page" + std::to_string(i)));
    auto nav = std::make_shared<NavigationController>();
    nav->setViewControllers(stack, false);
    presentAsPushAndPopAnimation(*root_, nav);
    advance(0.3);
    return nav;
  }
  bool tapBack(ViewController& page) {
    // Answers false for a page without a left item, so callers assert on it before they look at
    // the effect of the tap.
    auto item = page.navigationItem().leftBarButtonItem();
    return item && driver_->tap(*item->customView());
  }
  // Starts a swipe at x on the shown page, as the platform's pan would.
  bool beginSwipe(PresentTransitioningDelegate& d, double x) {
    // The recognizer's state after the call tells whether the pan was let through: a refused pan
    // does not stay in Began.
    d.panRecognizer()->simulate(GestureState::Began, Point{x, 300});
    return d.panRecognizer()->state() == GestureState::Began;
  }
};

TEST_F(NavigationTest, SecondTitleHidesTheSameLabelForHalfASecond) {
  auto nav = presentNavigation(1);
  auto& page = *nav->topViewController();
  page.setTitle("车辆列表");
  auto label = pageTitleLabel(page);
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(page.navigationItem().titleView(), label);
  EXPECT_FALSE(label->isHidden());
  EXPECT_EQ(label->font().size, 19);
  EXPECT_EQ(label->minimumScaleFactor(), 0.7);

  // Only a change of title hides the label; the first one showed at once. After 0.49 seconds it is
  // still hidden and at 0.51 it is back.
  page.setTitle("我的车");
  EXPECT_EQ(pageTitleLabel(page), label);
  EXPECT_EQ(label->text(), "我的车");
  EXPECT_EQ(page.title(), "我的车");
  EXPECT_TRUE(label->isHidden());
  advance(0.49);
  EXPECT_TRUE(label->isHidden());
  advance(0.02);
  EXPECT_FALSE(label->isHidden());
}

TEST_F(NavigationTest, ChangedTitleIsCentredAgainAndKeptClearOfTheButtons) {
  auto nav = presentNavigation(1);
  auto& page = *nav->topViewController();
  auto right = platform::makeView<platform::Button>(platform::Rect::make(0, 0, 60, 30));
  page.navigationItem().setRightBarButtonItem(platform::BarButtonItem::withCustomView(right));
  page.setTitle("竞价页");
  auto label = pageTitleLabel(page);
  ASSERT_NE(label, nullptr);
  const double barWidth = nav->navigationBar()->bounds().width();
  auto centre = [&] { return label->frame().x() + label->frame().width() / 2; };
  EXPECT_NEAR(centre(), barWidth / 2, 1);

  // A longer title set later (the car page names its sale once the detail arrives) is not left
  // growing from where the short one started.
  page.setTitle("北京精品专场 1/8");
  EXPECT_NEAR(centre(), barWidth / 2, 1);
  EXPECT_LE(label->frame().maxX(), right->frame().x());

  // For this length only the edges are checked, not the centre: the label may give up the middle
  // to stay clear of the button and inside the bar.
  page.setTitle("北京精品专场二手车拍卖周末特别专场 12/80");
  EXPECT_LE(label->frame().maxX(), right->frame().x());
  EXPECT_GE(label->frame().x(), 0);
}

TEST_F(NavigationTest, PresentationSlidesInFromTheRightAndMarksTheRootPage) {
  auto root = std::make_shared<Page>("Root");
  auto nav = NavigationController::make(root);
  presentAsPushAndPopAnimation(*root_, nav);
  // Model semantics: the slide's end values are in place at once, the end comes on the clock.
  EXPECT_EQ(nav->view()->frame().x(), 0);
  // The page beneath moves left by a third of the 320 point width, about 106.7 points.
  EXPECT_DOUBLE_EQ(root_->view()->frame().x(), -320.0 / 3);
  EXPECT_TRUE(nav->isBeingPresented());
  advance(0.3);
  EXPECT_FALSE(nav->isBeingPresented());
  EXPECT_EQ(root_->presentedViewController(), nav);
  EXPECT_TRUE(useKDMPresentAnimation(*nav));
  EXPECT_TRUE(useKDMPresentAnimation(*root));
  EXPECT_NE(presentDelegate(*nav), nullptr);
}

TEST_F(NavigationTest, BackButtonPopsPushedPagesAndDismissesThePresentedRoot) {
  auto nav = presentNavigation(1);
  auto root = nav->topViewController();
  auto pushed = std::make_shared<Page>("Pushed");
  nav->pushViewController(pushed, false);
  // The mark belongs to the root of the presented stack and not to a page pushed later, so the
  // same button pops here and dismisses there.
  EXPECT_FALSE(useKDMPresentAnimation(*pushed));

  ASSERT_TRUE(tapBack(*pushed));
  advance(1);
  EXPECT_EQ(nav->viewControllers().size(), 1u);
  EXPECT_EQ(root_->presentedViewController(), nav);

  ASSERT_TRUE(tapBack(*root));
  EXPECT_EQ(nav->view()->frame().x(), 320);  // sliding out to the right
  EXPECT_EQ(root_->view()->frame().x(), 0);
  advance(0.3);
  EXPECT_EQ(root_->presentedViewController(), nullptr);
}

TEST_F(NavigationTest, BackButtonWithoutMarkOrNavigationDoesNothing) {
  auto lone = std::make_shared<Page>("Lone");
  lone->view();
  defaultBackButtonPressed(*lone);
  backButtonPressed(*lone);
  advance(1);
  EXPECT_EQ(root_->presentedViewController(), nullptr);
}

TEST_F(NavigationTest, SwipeBackGestureChoiceFollowsTheStackDepth) {
  // The two gestures must not compete: with one page or a plain page the delegate's pan dismisses,
  // with three the platform's own pop gesture goes back and the pan stays out.
  struct Case {
    int pages;  // 0: a plain page is presented, not a navigation controller
    bool panBegins;
    bool platformPopBegins;
  } cases[] = {{0, true, false}, {1, true, false}, {3, false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pages);
    std::shared_ptr<ViewController> shown;
    std::shared_ptr<NavigationController> nav;
    if (c.pages == 0) {
      shown = std::make_shared<Page>();
      presentAsPushAndPopAnimation(*root_, shown);
      advance(0.3);
    } else {
      nav = presentNavigation(c.pages);
      shown = nav;
    }
    auto d = presentDelegate(*shown);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(beginSwipe(*d, 20), c.panBegins);
    EXPECT_EQ(d->interactionController() != nullptr, c.panBegins);
    if (nav) {
      auto pop = nav->interactivePopGestureRecognizer();
      pop->simulate(GestureState::Began, Point{5, 300});
      EXPECT_EQ(pop->state() == GestureState::Began, c.platformPopBegins);
      pop->simulate(GestureState::Cancelled, Point{5, 300});
    }
    // Released while moving left, so a dismissal that has begun is called off and the page is
    // still there for the check below.
    d->panRecognizer()->setVelocity({-100, 0});
    d->panRecognizer()->simulate(GestureState::Ended, Point{20, 300});
    advance(1);
    EXPECT_EQ(root_->presentedViewController(), shown);
    root_->dismissViewControllerAnimated(false);
    advance(1);
  }
}

TEST_F(NavigationTest, SwipeStartsOnlyInTheLeftQuarter) {
  // A quarter of the 320 point screen is 80, and the border itself is outside: 79 starts a swipe,
  // 80 does not.
  struct Case {
    double x;
    bool starts;
  } cases[] = {{1, true}, {79, true}, {80, false}, {250, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    auto nav = presentNavigation(1);
    auto d = presentDelegate(*nav);
    beginSwipe(*d, c.x);
    EXPECT_EQ(d->interactionController() != nullptr, c.starts);
    EXPECT_EQ(nav->isBeingDismissed(), c.starts);
    // Later changes and the end of a swipe that started nothing do nothing.
    d->panRecognizer()->setVelocity({400, 0});
    d->panRecognizer()->simulate(GestureState::Ended, Point{c.x + 200, 300});
    advance(1);
    EXPECT_EQ(root_->presentedViewController() == nullptr, c.starts);
    if (!c.starts) {
      root_->dismissViewControllerAnimated(false);
      advance(1);
    }
  }
}

TEST_F(NavigationTest, SwipeFinishesOnlyWhileStillMovingRight) {
  struct Case {
    const char* name;
    GestureState end;
    double velocityX;
    bool dismissed;
  } cases[] = {
      {"released moving right", GestureState::Ended, 250, true},
      {"released standing still", GestureState::Ended, 0, false},
      {"released moving left", GestureState::Ended, -250, false},
      // The platform took the pan away: the transition is cancelled, not left hanging.
      {"cancelled by the platform", GestureState::Cancelled, 250, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto nav = presentNavigation(1);
    auto d = presentDelegate(*nav);
    ASSERT_TRUE(beginSwipe(*d, 30));
    // 160 of 320 points makes 0.5. Each case stops at this same halfway point, so only the final
    // state and the velocity can decide the outcome.
    d->panRecognizer()->setTranslation({160, 0}, nullptr);
    d->panRecognizer()->simulate(GestureState::Changed, Point{190, 300});
    ASSERT_NE(d->interactionController(), nullptr);
    EXPECT_DOUBLE_EQ(d->interactionController()->percentComplete(), 0.5);

    d->panRecognizer()->setVelocity({c.velocityX, 0});
    d->panRecognizer()->simulate(c.end, Point{190, 300});
    // The controller is gone at once, before the clock moves, so a new swipe or tap does not meet
    // the old one.
    EXPECT_EQ(d->interactionController(), nullptr);
    advance(1);
    if (c.dismissed) {
      EXPECT_EQ(root_->presentedViewController(), nullptr);
      continue;
    }
    EXPECT_EQ(root_->presentedViewController(), nav);
    EXPECT_FALSE(nav->isBeingDismissed());
    EXPECT_EQ(nav->view()->frame().x(), 0);
    // Nothing of the swipe is left over: the back button still slides the page out.
    ASSERT_TRUE(tapBack(*nav->topViewController()));
    advance(0.3);
    EXPECT_EQ(root_->presentedViewController(), nullptr);
  }
}

TEST_F(NavigationTest, BarWithBackButtonTakesNoTouchBelowItself) {
  auto nav = presentNavigation(1);
  auto bar = nav->navigationBar();
  EXPECT_TRUE(keepTouchInside(*bar));
  EXPECT_NE(navigationBarHitTest(*bar, Point{100, 20}), nullptr);
  EXPECT_EQ(navigationBarHitTest(*bar, Point{100, bar->bounds().height() + 3}), nullptr);
  // The bar's interaction is off after the touch below it, and the next hit test inside must find
  // a view all the same; otherwise one such touch would leave the back button dead.
  EXPECT_FALSE(bar->isUserInteractionEnabled());
  EXPECT_NE(navigationBarHitTest(*bar, Point{100, 20}), nullptr);
}

TEST_F(NavigationTest, APresentedStackWearsTheApplicationBarStyleUnlessItsOpenerColouredIt) {
  setupNavigationBarStyle();  // as the launch does
  auto plain = presentNavigation(1);
  auto bar = plain->navigationBar();
  EXPECT_EQ(bar->barTintColor(), navigationBarTintColor());
  EXPECT_EQ(bar->barStyle(), platform::BarStyle::Black);
  EXPECT_EQ(bar->titleColor(), platform::Color::white());
  EXPECT_EQ(window_->statusBarStyle(), platform::StatusBarStyle::LightContent);
  root_->dismissViewControllerAnimated(false);
  advance(1);

  auto own = NavigationController::make(std::make_shared<Page>());
  // Coloured before it is presented, since the presentation is where the application style is
  // applied. The bar style stays Default too, so the style is held back as a whole.
  own->navigationBar()->setBarTintColor(platform::Color::white());
  presentAsPushAndPopAnimation(*root_, own);
  advance(0.3);
  EXPECT_EQ(own->navigationBar()->barTintColor(), platform::Color::white());
  EXPECT_EQ(own->navigationBar()->barStyle(), platform::BarStyle::Default);
}

TEST_F(NavigationTest, ApplicationPageIsPushedOrPresentedByWhatTheCallerHas) {
  registerPageClass("ApplyAuctionAuthorityViewController", [] { return std::make_shared<Page>("Apply"); });
  auto nav = presentNavigation(1);
  showApplyAuctionAuthorityViewController(*nav->topViewController());
  advance(1);
  ASSERT_EQ(nav->viewControllers().size(), 2u);
  EXPECT_EQ(nav->topViewController()->className(), "Apply");
  root_->dismissViewControllerAnimated(false);
  advance(1);

  // The root page has no navigation controller to push onto, so the same call presents the page
  // with the slide.
  showApplyAuctionAuthorityViewController(*root_);
  advance(0.3);
  auto shown = root_->presentedViewController();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->className(), "Apply");
  EXPECT_TRUE(useKDMPresentAnimation(*shown));
  root_->dismissViewControllerAnimated(false);
  advance(1);

  // With a null maker the name yields no page: the call then shows nothing, and later tests do not
  // meet this page.
  registerPageClass("ApplyAuctionAuthorityViewController", nullptr);
  showApplyAuctionAuthorityViewController(*root_);
  EXPECT_EQ(root_->presentedViewController(), nullptr);
}

}  // namespace
}  // namespace app::test
