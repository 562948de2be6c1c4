/*
 * Puts pages in a real window, drives them through stacks, tabs, containers, presentations and
 * custom transitions on virtual time, and checks the exact order of their appearance calls. Pages
 * write into one log shared with the fixture. A test usually calls `show()` to install a root and
 * empty that log, then performs an action and compares `take()` with the expected calls.
 * `advance()` moves the clock, which separates what happens at the call itself (mostly the
 * will-calls) from what waits for the end of an animation (the did-calls).
 */
#include "platform/ui/ViewController.h"

#include <gtest/gtest.h>

#include <functional>

#include "UiFixture.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"

namespace app::test {
using namespace ::platform;
namespace {

using Log = std::vector<std::string>;

// A page that writes its appearance calls as "<name>.<call>".
class Page : public ViewController {
 public:
  // The log is borrowed, so it must outlive any call the page may still receive. An empty layout
  // name leaves the page without a registered layout to load from.
  Page(std::string name, Log* log, std::string layout = {}) : ViewController(std::move(layout)), name_(std::move(name)), log_(log) {}
  void viewDidLoad() override { log_->push_back(name_ + ".load"); }
  void viewWillAppear(bool) override { log_->push_back(name_ + ".willAppear"); }
  void viewDidAppear(bool) override { log_->push_back(name_ + ".didAppear"); }
  void viewWillDisappear(bool) override { log_->push_back(name_ + ".willDisappear"); }
  void viewDidDisappear(bool) override { log_->push_back(name_ + ".didDisappear"); }
  bool prefersStatusBarHidden() const override { return hideStatusBar; }
  // Tests write this directly, and nothing is notified of the change. Set it before the page goes
  // on screen, so that the window reads the new value during the presentation.
  bool hideStatusBar = false;

 private:
  std::string name_;
  Log* log_;
};

// Pages made by `page()` append to the same `log_`, so the calls of different pages can be
// compared in one sequence. Page names therefore have to differ within a test.
class PageTest : public UiTest {
 protected:
  std::shared_ptr<Page> page(const std::string& name) { return std::make_shared<Page>(name, &log_); }
  // Puts `root` on screen and forgets the calls that took.
  void show(const std::shared_ptr<ViewController>& root) {
    window_->setRootViewController(root);
    window_->makeKeyAndVisible();
    // Work posted while the root appears has to run before the log is cleared. Otherwise its late
    // calls would turn up in the test's first `take()`.
    settle();
    log_.clear();
  }
  // Reading also empties the log, so an expectation covers just the calls since the previous one.
  // A call that comes twice, or too early, fails the comparison instead of going unnoticed.
  Log take() { return std::exchange(log_, {}); }

  void SetUp() override {
    UiTest::SetUp();
    window_ = Window::make();  // after the fixture set the screen
  }

  std::shared_ptr<Window> window_;
  Log log_;
};

TEST_F(PageTest, LoadsItsViewOnceOnFirstAccessFromItsLayout) {
  LayoutRegistry::registerLayout("PriceView", [] {
    LayoutObjects o;
    auto root = makeView<View>(Rect::make(0, 0, 320, 100));
    auto label = makeView<Label>();
    root->addSubview(label);
    o.topLevel = {root, makeView<Button>()};
    // The "view" outlet becomes the page's own view. The other names are looked up later through
    // `outlet<T>()`, which gives null when the object is of another class.
    o.outlets = {{"view", root}, {"priceLabel", label}};
    return o;
  });
  auto p = std::make_shared<Page>("p", &log_, "PriceView");
  EXPECT_FALSE(p->isViewLoaded());
  auto v = p->view();
  // A second access must add no second "p.load" to the log checked below.
  p->view();
  EXPECT_EQ(take(), Log{"p.load"});
  // A height of 100 rather than the screen's 568 shows that the layout's own frame is kept.
  EXPECT_EQ(v->frame().height(), 100);
  ASSERT_NE(p->outlet<Label>("priceLabel"), nullptr);
  EXPECT_EQ(p->outlet<Label>("priceLabel")->superview(), v);
  EXPECT_EQ(p->outlet<Button>("priceLabel"), nullptr);  // wrong class
  auto objects = LayoutRegistry::load("PriceView");
  ASSERT_TRUE(objects);
  EXPECT_NE(objects->firstObjectOfClass<Button>(), nullptr);
  // The top-level list is {root, button}, so the last object and the first button are the same
  // one.
  EXPECT_EQ(objects->lastObject(), objects->firstObjectOfClass<Button>());
  EXPECT_FALSE(LayoutRegistry::load("Missing"));
  // A page whose layout is not registered still gets a plain view of the screen.
  auto plain = std::make_shared<Page>("plain", &log_, "Missing");
  EXPECT_EQ(plain->view()->frame(), Rect::make(0, 0, 320, 568));
  // Registrations are reached through static calls and not through the fixture, so they are
  // dropped here to keep "PriceView" out of later tests.
  LayoutRegistry::reset();
}

// The incoming page is loaded before either will-call, and the outgoing page is told first in both
// phases. The stack's top changes at the call, while the did-calls wait for the full duration.
TEST_F(PageTest, PushAndPopSendAppearanceCallsInPlatformOrder) {
  auto a = page("a"), b = page("b");
  auto nav = NavigationController::make(a);
  show(nav);
  nav->pushViewController(b, true);
  EXPECT_EQ(take(), (Log{"b.load", "a.willDisappear", "b.willAppear"}));
  EXPECT_TRUE(nav->isTransitioning());
  advance(kNavigationTransitionDuration);
  EXPECT_EQ(take(), (Log{"a.didDisappear", "b.didAppear"}));
  EXPECT_EQ(b->navigationController(), nav);

  auto popped = nav->popViewControllerAnimated(true);
  // The popped page is returned at once, although its slide has only begun.
  EXPECT_EQ(popped, b);
  EXPECT_EQ(take(), (Log{"b.willDisappear", "a.willAppear"}));
  EXPECT_EQ(b->navigationController(), nav);  // still until the slide ends
  advance(kNavigationTransitionDuration);
  EXPECT_EQ(take(), (Log{"b.didDisappear", "a.didAppear"}));
  EXPECT_EQ(b->navigationController(), nullptr);
  EXPECT_EQ(nav->viewControllers(), (std::vector<std::shared_ptr<ViewController>>{a}));
  EXPECT_EQ(nav->popViewControllerAnimated(true), nullptr);  // the root stays
}

// The second push cannot overlap the first slide, so it ends that slide on the spot:
// "a.didDisappear" and "b.didAppear" come before "c.load". The refused third push adds neither a
// call nor an entry, which leaves a, b and c on the stack.
TEST_F(PageTest, APushDuringASlideFinishesTheFirstOneAndNothingRunsTwice) {
  auto a = page("a"), b = page("b"), c = page("c");
  auto nav = NavigationController::make(a);
  show(nav);
  nav->pushViewController(b, true);
  nav->pushViewController(c, true);
  nav->pushViewController(c, true);  // already in the stack: refused
  // This is long enough for the second slide to end, and gives any duplicate call time to show up.
  advance(1);
  EXPECT_EQ(take(), (Log{"b.load", "a.willDisappear", "b.willAppear", "a.didDisappear", "b.didAppear", "c.load",
                         "b.willDisappear", "c.willAppear", "b.didDisappear", "c.didAppear"}));
  EXPECT_EQ(nav->viewControllers().size(), 3u);

  auto popped = nav->popToRootViewControllerAnimated(false);
  // Popped pages come back in stack order, bottom first.
  EXPECT_EQ(popped, (std::vector<std::shared_ptr<ViewController>>{b, c}));
  EXPECT_EQ(take(), (Log{"c.willDisappear", "a.willAppear", "c.didDisappear", "a.didAppear"}));  // b was not on screen
}

// The push asks for animation, but with no window the new top is in place at once and its view is
// not even loaded. When the stack is shown later, the top page alone appears.
TEST_F(PageTest, PagesOnAStackOffScreenGetNoCalls) {
  auto a = page("a"), b = page("b");
  auto nav = NavigationController::make(a);
  nav->pushViewController(b, true);
  EXPECT_EQ(take(), Log{});
  EXPECT_EQ(nav->topViewController(), b);
  show(nav);
  EXPECT_EQ(a->appearanceState(), AppearanceState::Disappeared);
  EXPECT_EQ(b->appearanceState(), AppearanceState::Appeared);
}

// The page asks for the presentation, but its outermost container carries it out. That is why
// `nav` reports the presented page and `a`, which merely sits inside `nav`, has no presenter. The
// appearance calls still reach `a`, the page really being covered.
TEST_F(PageTest, FullScreenPresentationCoversThePageBeneathAndUncoversItOnDismissal) {
  auto a = page("a"), m = page("m");
  auto nav = NavigationController::make(a);
  show(nav);
  bool presented = false, dismissed = false;
  a->presentViewController(m, true, [&] { presented = true; });
  EXPECT_EQ(take(), (Log{"m.load", "a.willDisappear", "m.willAppear"}));
  advance(kModalTransitionDuration);
  EXPECT_TRUE(presented);
  EXPECT_EQ(take(), (Log{"a.didDisappear", "m.didAppear"}));
  EXPECT_EQ(nav->presentedViewController(), m);
  EXPECT_EQ(m->presentingViewController(), nav);
  EXPECT_EQ(a->presentingViewController(), nullptr);
  EXPECT_EQ(window_->topPresentedViewController(), m);
  EXPECT_EQ(nav->view()->window(), nullptr);  // covered pages leave the window

  // The presented page may ask for its own dismissal; the completion runs when the slide ends, not
  // at the call.
  m->dismissViewControllerAnimated(true, [&] { dismissed = true; });
  EXPECT_EQ(take(), (Log{"m.willDisappear", "a.willAppear"}));
  advance(kModalTransitionDuration);
  EXPECT_TRUE(dismissed);
  EXPECT_EQ(take(), (Log{"m.didDisappear", "a.didAppear"}));
  EXPECT_EQ(nav->presentedViewController(), nullptr);
  EXPECT_EQ(m->presentingViewController(), nullptr);
  EXPECT_EQ(nav->view()->window(), window_);
}

// In this style the page beneath stays visible, so it receives no appearance calls and its view
// stays in the window.
TEST_F(PageTest, OverCurrentContextLeavesThePageBeneathAlone) {
  auto a = page("a"), sheet = page("sheet");
  show(a);
  sheet->setModalPresentationStyle(ModalPresentationStyle::OverCurrentContext);
  sheet->setModalTransitionStyle(ModalTransitionStyle::CrossDissolve);
  a->presentViewController(sheet, true);
  advance(kModalTransitionDuration);
  EXPECT_EQ(take(), (Log{"sheet.load", "sheet.willAppear", "sheet.didAppear"}));
  EXPECT_EQ(a->view()->window(), window_);
  sheet->dismissViewControllerAnimated(false);
  // Without animation the will-call and did-call both arrive before the dismissal returns.
  EXPECT_EQ(take(), (Log{"sheet.willDisappear", "sheet.didDisappear"}));
}

// A refused presentation changes nothing and drops its completion, so callers can't count on that
// block to run.
TEST_F(PageTest, PresentationIsRefusedWhenAlreadyPresentingOrOffScreen) {
  auto a = page("a"), m1 = page("m1"), m2 = page("m2");
  bool ran = false;
  a->presentViewController(m1, false, [&] { ran = true; });  // not in a window
  EXPECT_FALSE(ran);
  EXPECT_EQ(a->presentedViewController(), nullptr);
  show(a);
  a->presentViewController(m1, false);
  // `m1` is already up, so `a` can't present a second page itself. A further page has to be
  // presented from `m1`, the top of the chain.
  a->presentViewController(m2, false, [&] { ran = true; });
  EXPECT_FALSE(ran);
  EXPECT_EQ(a->presentedViewController(), m1);
  // Dismissing from the bottom takes every page presented above with it.
  m1->presentViewController(m2, false);
  take();
  a->dismissViewControllerAnimated(false);
  // The chain was a, m1, m2. `m1` had already disappeared under `m2`, so it gets no calls while it
  // is removed.
  EXPECT_EQ(take(), (Log{"m2.willDisappear", "a.willAppear", "m2.didDisappear", "a.didAppear"}));
  EXPECT_EQ(window_->topPresentedViewController(), a);
}

// The first tab holds a and b with b on top, so a stays silent throughout. The page of the second
// tab is loaded when that tab is first selected, after b has been told that it will disappear.
TEST_F(PageTest, SwitchingTabsSendsCallsToTheTopPagesOfBothTabs) {
  auto a = page("a"), b = page("b"), c = page("c");
  auto nav1 = NavigationController::make(a);
  nav1->pushViewController(b, false);
  auto nav2 = NavigationController::make(c);
  auto tabs = std::make_shared<TabBarController>();
  tabs->setViewControllers({nav1, nav2});
  show(tabs);
  tabs->setSelectedIndex(1);
  EXPECT_EQ(take(), (Log{"b.willDisappear", "c.load", "c.willAppear", "b.didDisappear", "c.didAppear"}));
  tabs->setSelectedIndex(1);
  // Selecting the current tab or an index past the end (7 with two tabs) leaves the selection and
  // the log alone.
  tabs->setSelectedIndex(7);
  EXPECT_EQ(take(), Log{});
  EXPECT_EQ(tabs->selectedViewController(), nav2);
  // The page is not a direct child of the tab controller; the lookup climbs through `nav2`.
  EXPECT_EQ(c->tabBarController(), tabs);
}

// Forwarding needs both containment and a visible view. `hidden` has just the first and `loose`
// just the second, so both stay disappeared while `shown` appears with its parent.
TEST_F(PageTest, AContainerForwardsOnlyToChildrenWhoseViewsItShows) {
  auto parent = page("parent"), shown = page("shown"), hidden = page("hidden"), loose = page("loose");
  parent->addChildViewController(shown);
  parent->view()->addSubview(shown->view());
  shown->didMoveToParentViewController(parent.get());
  parent->addChildViewController(hidden);  // a child whose view is not shown
  parent->view()->addSubview(loose->view());  // a view without containment
  take();
  show(parent);
  EXPECT_EQ(shown->appearanceState(), AppearanceState::Appeared);
  EXPECT_EQ(hidden->appearanceState(), AppearanceState::Disappeared);
  EXPECT_EQ(loose->appearanceState(), AppearanceState::Disappeared);

  // Swapping children while on screen.
  parent->transitionFromViewController(shown, hidden, 0.1, 0, nullptr, [&](bool f) { log_.push_back(f ? "done" : "cut"); });
  // The completion writes to the same log, which proves that it runs after both did-calls. "done"
  // also means that it was told the transition finished.
  advance(0.1);
  EXPECT_EQ(take(), (Log{"hidden.load", "shown.willDisappear", "hidden.willAppear", "shown.didDisappear",
                         "hidden.didAppear", "done"}));
  // The transition itself swaps the views: it removes the old child's view and adds the new one to
  // the parent.
  EXPECT_EQ(shown->view()->superview(), nullptr);
  EXPECT_EQ(hidden->view()->superview(), parent->view());
}

TEST_F(PageTest, StatusBarFollowsTheTopFullScreenPage) {
  auto a = page("a"), m = page("m");
  show(a);
  EXPECT_FALSE(window_->isStatusBarHidden());
  m->hideStatusBar = true;
  a->presentViewController(m, false);
  EXPECT_TRUE(window_->isStatusBarHidden());
  // A hidden bar takes up no height, so layout that depends on it gets the full screen.
  EXPECT_EQ(window_->statusBarHeight(), 0);
  m->dismissViewControllerAnimated(false);
  EXPECT_FALSE(window_->isStatusBarHidden());
  auto nav = NavigationController::make(page("n"));
  // The stack's bar style decides the status bar's style here: a black bar calls for light
  // content.
  nav->navigationBar()->setBarStyle(BarStyle::Black);
  show(nav);
  EXPECT_EQ(window_->statusBarStyle(), StatusBarStyle::LightContent);
}

TEST_F(PageTest, NavigationBarShowsItemsAndItsBackButtonPops) {
  auto a = page("a"), b = page("b");
  a->setTitle("首页");
  auto nav = NavigationController::make(a);
  show(nav);
  // The bar starts below the 20-point status bar and is 44 high, so it ends at 64.
  EXPECT_EQ(nav->navigationBar()->frame(), Rect::make(0, 20, 320, 44));
  nav->pushViewController(b, false);
  auto back = nav->navigationBar()->backButton();
  ASSERT_NE(back, nullptr);
  // The back button takes its title from the page beneath, not from the page on top.
  EXPECT_EQ(back->currentTitle(), "首页");
  auto custom = makeView<View>(Rect::make(0, 0, 75, 28));
  // The item is changed while its page is already on top, and the bar has to pick that up without
  // another push or layout call.
  b->navigationItem().setRightBarButtonItem(BarButtonItem::withCustomView(custom));
  EXPECT_EQ(nav->navigationBar()->rightViews(), (std::vector<std::shared_ptr<View>>{custom}));
  b->navigationItem().setHidesBackButton(true);
  EXPECT_EQ(nav->navigationBar()->backButton(), nullptr);
  b->navigationItem().setHidesBackButton(false);
  // The button is fetched again because hiding and showing it may have replaced the one held in
  // `back`.
  nav->navigationBar()->backButton()->sendActionsForControlEvents(ControlEventTouchUpInside);
  advance(kNavigationTransitionDuration);
  EXPECT_EQ(nav->topViewController(), a);

  // The page sits under an opaque bar, beneath a translucent one when it extends there.
  EXPECT_EQ(a->view()->frame().y(), 0);
  nav->navigationBar()->setTranslucent(false);
  nav->layoutPages();
  // Below an opaque bar the page starts at 20 + 44 = 64 and keeps 568 - 64 = 504 of the height.
  EXPECT_EQ(a->view()->frame(), Rect::make(0, 64, 320, 504));
  nav->setNavigationBarHidden(true, true);
  // Hiding is animated, yet the bar's state and the page's frame hold their final values before
  // the clock moves.
  EXPECT_TRUE(nav->navigationBar()->isHidden());
  EXPECT_EQ(a->view()->frame().y(), 0);
}

// A slide-in animator that moves the to-view in from the right.
class SlideAnimator : public ViewControllerAnimatedTransitioning {
 public:
  explicit SlideAnimator(bool presenting) : presenting_(presenting) {}
  Seconds transitionDuration(TransitionContext&) override { return 0.3; }
  void animateTransition(TransitionContext& ctx) override {
    auto container = ctx.containerView();
    // The moving view is the arriving page when presenting and the leaving page when dismissing.
    // The dismissal needs no setup, since that view is already in place.
    auto moving = ctx.viewForKey(presenting_ ? TransitionKey::To : TransitionKey::From);
    const double w = container->bounds().width();
    if (presenting_) {
      container->addSubview(moving);
      // The start frame, one container width to the right, must be set before `View::animate`,
      // which moves the view from where it stands.
      moving->setFrame(Rect::make(w, 0, w, container->bounds().height()));
    }
    auto* context = &ctx;
    // The first block captures locals by reference, so it relies on being run before `animate`
    // returns. The completion runs after this method has ended and therefore holds a copied
    // pointer; the context must stay alive until then. Completion must be reported even after a
    // cancel, with false, or the transition would never end.
    View::animate(0.3, [&] { moving->setFrame(Rect::make(presenting_ ? 0 : w, 0, w, container->bounds().height())); },
                  [context](bool) { context->completeTransition(!context->transitionWasCancelled()); });
  }

 private:
  bool presenting_;
};

class SwipeBack : public ViewControllerTransitioningDelegate {
 public:
  std::shared_ptr<ViewControllerAnimatedTransitioning> animationControllerForPresentedController(
      ViewController&, ViewController&, ViewController&) override {
    return std::make_shared<SlideAnimator>(true);
  }
  std::shared_ptr<ViewControllerAnimatedTransitioning> animationControllerForDismissedController(ViewController&) override {
    return std::make_shared<SlideAnimator>(false);
  }
  std::shared_ptr<ViewControllerInteractiveTransitioning> interactionControllerForDismissal(
      ViewControllerAnimatedTransitioning&) override {
    return interactive;
  }
  // Set this before asking for the dismissal. The tests put a new driver here for each swipe, so
  // no swipe starts from the progress of an earlier one.
  std::shared_ptr<PercentDrivenInteractiveTransition> interactive;
};

TEST_F(PageTest, CustomTransitionsPresentAndAnInteractiveDismissalCanBeCancelledOrFinished) {
  auto a = page("a"), m = page("m");
  show(a);
  auto delegate = std::make_shared<SwipeBack>();
  m->setTransitioningDelegate(delegate);
  a->presentViewController(m, true);
  EXPECT_EQ(m->view()->frame().x(), 0);  // final place at once
  advance(0.3);
  EXPECT_EQ(take(), (Log{"m.load", "a.willDisappear", "m.willAppear", "a.didDisappear", "m.didAppear"}));
  EXPECT_TRUE(window_->isPageView(*m->view()));

  // A swipe that goes back: the page returns to where it was and stays presented.
  delegate->interactive = std::make_shared<PercentDrivenInteractiveTransition>();
  m->dismissViewControllerAnimated(true);
  // The frame already holds the end position, 320, although the swipe has not moved yet; progress
  // affects just the running animation.
  EXPECT_EQ(m->view()->frame().x(), 320);
  delegate->interactive->updateInteractiveTransition(0.3);
  delegate->interactive->cancelInteractiveTransition();
  EXPECT_EQ(m->view()->frame().x(), 0);
  advance(0.3);
  // The dismissal's will-calls went out when the swipe began. On cancel, `m` is made to appear
  // again and then `a` to disappear, so `a` gets "willAppear" but never "didAppear".
  EXPECT_EQ(take(), (Log{"m.willDisappear", "a.willAppear", "m.willAppear", "m.didAppear", "a.willDisappear",
                         "a.didDisappear"}));
  EXPECT_EQ(a->presentedViewController(), m);
  EXPECT_EQ(a->view()->window(), nullptr);

  // A swipe that completes.
  delegate->interactive = std::make_shared<PercentDrivenInteractiveTransition>();
  m->dismissViewControllerAnimated(true);
  delegate->interactive->updateInteractiveTransition(0.8);
  delegate->interactive->finishInteractiveTransition();
  // At 0.8 of a 0.3 s slide, 0.24 s is done and 0.06 s remains. After 0.05 s the page is still
  // presented; another 0.02 s passes the end.
  advance(0.05);
  EXPECT_EQ(a->presentedViewController(), m);  // the rest of the slide is still running
  advance(0.02);
  EXPECT_EQ(a->presentedViewController(), nullptr);
  EXPECT_EQ(take(), (Log{"m.willDisappear", "a.willAppear", "m.didDisappear", "a.didAppear"}));
}

// Work that must wait for a page's transition (the platform refuses to dismiss a page in
// transition) runs once, at its end, whether the transition finishes or is cancelled; with no
// transition it runs at once.
TEST_F(PageTest, WorkQueuedForATransitionsEndRunsOnceWhenItEnds) {
  auto a = page("a"), m = page("m");
  show(a);
  int ran = 0;
  m->whenTransitionEnds([&] { ++ran; });
  EXPECT_EQ(ran, 1) << "no transition: at once";

  a->presentViewController(m, true);
  m->whenTransitionEnds([&] { ++ran; });
  // Half the duration leaves the page in transition, so the queued task must not have run. The
  // next step carries the clock past the end.
  advance(kModalTransitionDuration / 2);
  EXPECT_EQ(ran, 1) << "still arriving";
  advance(kModalTransitionDuration);
  EXPECT_EQ(ran, 2) << "arrived";

  // A task that starts the next transition: the dismissal it asks for is no longer refused.
  auto delegate = std::make_shared<SwipeBack>();
  m->setTransitioningDelegate(delegate);
  delegate->interactive = std::make_shared<PercentDrivenInteractiveTransition>();
  m->dismissViewControllerAnimated(true);
  m->whenTransitionEnds([&] {
    ++ran;
    // The delegate is taken away first, so the second dismissal does not go back to the swipe
    // driver that was just cancelled.
    m->setTransitioningDelegate({});
    m->dismissViewControllerAnimated(false);
  });
  delegate->interactive->updateInteractiveTransition(0.3);
  delegate->interactive->cancelInteractiveTransition();
  // Cancelling only starts the way back. The transition ends, and the task runs, when the view has
  // returned to its place.
  EXPECT_EQ(ran, 2);
  advance(0.3);
  EXPECT_EQ(ran, 3) << "a cancelled transition ends too";
  EXPECT_EQ(a->presentedViewController(), nullptr);
  advance(1);
  // The dismissal started from inside the task ends a transition as well, and must not run the
  // same task again.
  EXPECT_EQ(ran, 3);
}

// A view a page put over the window, and what the page asked to do when it leaves, go however the
// page leaves; a page that has already left puts nothing up.
TEST_F(PageTest, WhatAPagePutsOverTheWindowGoesWhenThePageLeaves) {
  using Nav = std::shared_ptr<NavigationController>;
  using PagePtr = std::shared_ptr<Page>;
  // One way for a page to leave, with a name for the failure trace. `b` is passed by reference so
  // that a way can also give up the test's own hold on the page.
  struct Way {
    const char* name;
    // Leaves `b`, the top page of `nav` over `a`, for `other`.
    std::function<void(Window&, const Nav&, const PagePtr& other, PagePtr& b)> leave;
  };
  const Way ways[] = {
      {"popped", [](Window&, const Nav& nav, const PagePtr&, PagePtr&) { nav->popViewControllerAnimated(true); }},
      {"covered by a pushed page",
       [](Window&, const Nav& nav, const PagePtr& other, PagePtr&) { nav->pushViewController(other, true); }},
      {"covered by a presented page",
       [](Window&, const Nav& nav, const PagePtr& other, PagePtr&) { nav->presentViewController(other, true); }},
      {"its window given another root",
       [](Window& window, const Nav&, const PagePtr& other, PagePtr&) { window.setRootViewController(other); }},
      {"gone without leaving the screen",
       [](Window&, const Nav& nav, const PagePtr&, PagePtr& b) {
         // The stack lets go of the page first and the test's pointer follows, so the cleanup
         // can't depend on the test keeping the page alive.
         nav->setViewControllers({nav->viewControllers().front()}, false);
         b.reset();
       }},
  };
  // The window carries over from pass to pass, while the pages and the stack are new. `show()`
  // replaces whatever root the previous way left behind.
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    auto a = page("a");
    auto b = page("b");
    auto nav = NavigationController::make(a);
    show(nav);
    nav->pushViewController(b, false);
    settle();
    auto wheel = makeView<View>(window_->bounds());
    ASSERT_TRUE(b->addViewOverWindow(wheel));
    EXPECT_EQ(wheel->superview(), window_);
    int told = 0;
    // The task is queued because the page is on screen; the count of 0 right after shows that it
    // did not run at once.
    b->whenLeaving([&told] { ++told; });
    EXPECT_EQ(told, 0);
    way.leave(*window_, nav, page("c"), b);
    // The animated ways need time to end before the results are checked, and a second run of the
    // task would show in the count too.
    advance(1);
    EXPECT_FALSE(wheel->superview()) << "the view stays over the window";
    EXPECT_EQ(told, 1);
    // The last way has reset the pointer, so there is no page left to ask.
    if (b) {
      // Left: what it puts up now goes at once, what it asks for runs at once.
      EXPECT_TRUE(b->hasLeft());
      EXPECT_FALSE(b->addViewOverWindow(makeView<View>(window_->bounds())));
      b->whenLeaving([&told] { ++told; });
      // One run came from leaving and one from the late request, which makes 2.
      EXPECT_EQ(told, 2);
    }
  }
}

}  // namespace
}  // namespace app::test
