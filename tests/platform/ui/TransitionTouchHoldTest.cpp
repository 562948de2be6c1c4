// A tap that opens or closes a page (pushed, popped, presented or dismissed, animated or through a
// custom animator) takes the window's touches until the transition has ended: a second tap in the
// same moment acts on nothing, and the next tap after the transition works. Every way a
// transition can start and then not finish as planned (refused, cut short, abandoned, its stack
// or window let go) gives the touches back.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/Control.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/ViewController.h"
#include "tests/platform/ui/UiFixture.h"

namespace app::test {
using namespace ::platform;
namespace {

// A page whose own button logs a tap: the proof that the window takes taps again.
struct OpenedPage : ViewController {
  explicit OpenedPage(std::string name, std::vector<std::string>& log) : name(std::move(name)), log(log) {}
  void viewDidLoad() override {
    button = makeView<Button>();
    button->setTitle("在" + name, ControlState::Normal);
    button->setFrame(Rect::make(20, 200, 200, 44));
    button->addTarget(this, ControlEventTouchUpInside, [this](Control&) { log.push_back("tap on " + name); });
    view()->addSubview(button);
  }
  std::string name;
  std::vector<std::string>& log;
  std::shared_ptr<Button> button;
};

// Slides the page in over `duration` on the clock and completes through the context.
struct SlideIn : ViewControllerAnimatedTransitioning, ViewControllerTransitioningDelegate {
  Seconds transitionDuration(TransitionContext&) override { return 0.3; }
  void animateTransition(TransitionContext& context) override {
    auto ctx = context.shared_from_this();
    if (auto window = std::dynamic_pointer_cast<Window>(context.containerView())) {
      auto from = context.viewForKey(TransitionKey::From);
      window->insertPageView(context.viewForKey(TransitionKey::To), from.get());
    }
    View::animate(0.3, [] {}, [ctx](bool) { ctx->completeTransition(!ctx->transitionWasCancelled()); });
  }
  std::shared_ptr<ViewControllerAnimatedTransitioning> animationControllerForPresentedController(ViewController&,
                                                                                                ViewController&,
                                                                                                ViewController&) override {
    return std::shared_ptr<ViewControllerAnimatedTransitioning>(std::shared_ptr<void>(), this);
  }
};

// The first page of the stack: buttons that push, present and present through a custom animator,
// and a list whose rows push.
struct StartPage : ViewController, TableViewDataSource, TableViewDelegate {
  explicit StartPage(std::vector<std::string>& log) : log(log) {}
  void viewDidLoad() override {
    auto add = [&](const std::string& title, double y, std::function<void()> act) {
      auto b = makeView<Button>();
      b->setTitle(title, ControlState::Normal);
      b->setFrame(Rect::make(20, y, 200, 44));
      b->addTarget(this, ControlEventTouchUpInside, [act = std::move(act)](Control&) { act(); });
      view()->addSubview(b);
      buttons[title] = b;
    };
    add("推入", 80, [this] { push("推入的页"); });
    add("再推入", 130, [this] { push("再推入的页"); });
    add("弹出", 180, [this] { present("弹出的页", false); });
    add("滑入", 230, [this] { present("滑入的页", true); });
    table = makeView<TableView>(Rect::make(0, 300, 320, 200));
    auto self = std::static_pointer_cast<StartPage>(shared_from_this());
    table->setDataSource(std::static_pointer_cast<TableViewDataSource>(self));
    table->setDelegate(std::static_pointer_cast<TableViewDelegate>(self));
    view()->addSubview(table);
    table->reloadData();
  }
  void push(const std::string& name) {
    log.push_back("open " + name);
    navigationController()->pushViewController(std::make_shared<OpenedPage>(name, log), true);
  }
  void present(const std::string& name, bool custom) {
    log.push_back("open " + name);
    auto page = std::make_shared<OpenedPage>(name, log);
    if (custom) page->setTransitioningDelegate(std::shared_ptr<ViewControllerTransitioningDelegate>(slide));
    presentViewController(page, true);
  }
  int numberOfRowsInSection(TableView&, int) override { return 3; }
  std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView&, IndexPath path) override {
    auto cell = std::make_shared<TableViewCell>();
    cell->textLabel()->setText("车" + std::to_string(path.row));
    return cell;
  }
  double heightForRowAtIndexPath(TableView&, IndexPath) override { return 50; }
  void didSelectRowAtIndexPath(TableView&, IndexPath path) override { push("车页" + std::to_string(path.row)); }

  std::vector<std::string>& log;
  std::map<std::string, std::shared_ptr<Button>> buttons;
  std::shared_ptr<TableView> table;
  std::shared_ptr<SlideIn> slide = std::make_shared<SlideIn>();
};

class TransitionTouchHoldTest : public UiTest {
 public:  // the cases of a table reach the fixture through it
  using UiTest::advance;
  void SetUp() override {
    UiTest::SetUp();
    build();
  }
  // A window showing the start page in its stack, nothing else on it.
  void build() {
    log_.clear();
    window_ = Window::make();
    start_ = std::make_shared<StartPage>(log_);
    nav_ = NavigationController::make(start_);
    window_->setRootViewController(nav_);
    window_->makeKeyAndVisible();
    window_->layoutIfNeeded();
    settle();
    driver_ = std::make_unique<TestDriver>(window_);
  }
  // Where a finger touches the control or row named `what` on the start page.
  Point pointOf(const std::string& what) {
    std::shared_ptr<View> v;
    if (auto it = start_->buttons.find(what); it != start_->buttons.end()) {
      v = it->second;
    } else {
      v = start_->table->cellForRowAtIndexPath(IndexPath::forRow(what.back() - '0', 0));
    }
    auto p = v ? driver_->reachablePoint(*v) : std::nullopt;
    EXPECT_TRUE(p) << what;
    return p.value_or(Point{});
  }
  // The page a person sees now.
  std::shared_ptr<OpenedPage> shown() const { return std::dynamic_pointer_cast<OpenedPage>(driver_->visiblePage()); }

  std::vector<std::string> log_;
  std::shared_ptr<Window> window_;
  std::shared_ptr<StartPage> start_;
  std::shared_ptr<NavigationController> nav_;
  std::unique_ptr<TestDriver> driver_;
};

TEST_F(TransitionTouchHoldTest, ASecondTapWhileThePageComesOpensNothingAndTheNextTapAfterItWorks) {
  struct Case {
    const char* first;
    const char* second;
    const char* opened;
  } cases[] = {
      {"推入", "再推入", "推入的页"},  // push, then push
      {"推入", "弹出", "推入的页"},    // push, then present
      {"弹出", "推入", "弹出的页"},    // present, then push
      {"滑入", "推入", "滑入的页"},    // present through a custom animator, then push
      {"row 1", "row 2", "车页1"},     // a row that pushes, then another row
      {"row 0", "弹出", "车页0"},      // a row, then a present
  };
  for (const auto& c : cases) {
    build();
    SCOPED_TRACE(std::string(c.first) + " then " + c.second);
    const Point first = pointOf(c.first), second = pointOf(c.second);
    ASSERT_TRUE(driver_->tapAt(first));
    EXPECT_FALSE(window_->isTakingTouches()) << "the page is coming";
    EXPECT_FALSE(driver_->tapAt(second)) << "the second tap reached something";
    EXPECT_EQ(log_, std::vector<std::string>{std::string("open ") + c.opened});
    advance(1);
    EXPECT_TRUE(window_->isTakingTouches());
    EXPECT_EQ(window_->transitionHolds(), 0u);
    auto page = shown();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->name, c.opened);
    ASSERT_TRUE(driver_->tap(*page->button)) << "the window takes taps again";
    EXPECT_EQ(log_.back(), std::string("tap on ") + c.opened);
  }
}

// A page with one button, at the same place on every page, doing what its case gives it: a second
// click that got through a transition would land on the next page's button and act once more.
struct ActingPage : ViewController {
  using Act = std::function<void(ActingPage&)>;
  ActingPage(std::string name, std::vector<std::string>& log, Act act)
      : name(std::move(name)), log(log), act(std::move(act)) {}
  void viewDidLoad() override {
    setTitle(name);
    view()->setBackgroundColor(Color::white());
    button = makeView<Button>();
    button->setTitle("按" + name, ControlState::Normal);
    button->setFrame(Rect::make(20, 200, 200, 44));
    button->addTarget(this, ControlEventTouchUpInside, [this](Control&) {
      log.push_back(name);
      act(*this);
    });
    view()->addSubview(button);
  }
  std::string name;
  std::vector<std::string>& log;
  Act act;
  std::shared_ptr<Button> button;
};

// Presents by a slide in and dismisses by a slide out through the bottom, each over kSlide on
// the clock. As every animation here, the page's view takes its final place at once: a page
// sliding out is off the screen from the start, and what it covered shows through.
struct SlideInAndOut : ViewControllerAnimatedTransitioning, ViewControllerTransitioningDelegate {
  static constexpr Seconds kSlide = 0.3;
  Seconds transitionDuration(TransitionContext&) override { return kSlide; }
  void animateTransition(TransitionContext& context) override {
    auto ctx = context.shared_from_this();
    auto window = std::dynamic_pointer_cast<Window>(context.containerView());
    auto from = context.viewForKey(TransitionKey::From), to = context.viewForKey(TransitionKey::To);
    const bool dismissing = context.viewControllerForKey(TransitionKey::From)->isBeingDismissed();
    if (window && !dismissing) window->insertPageView(to, from.get());
    View::animate(
        kSlide,
        [=] {
          if (dismissing && window) from->setFrame(window->bounds().offset(0, window->bounds().height()));
        },
        [ctx](bool) { ctx->completeTransition(!ctx->transitionWasCancelled()); });
  }
  std::shared_ptr<ViewControllerAnimatedTransitioning> animationControllerForPresentedController(ViewController&,
                                                                                                ViewController&,
                                                                                                ViewController&) override {
    return std::shared_ptr<ViewControllerAnimatedTransitioning>(std::shared_ptr<void>(), this);
  }
  std::shared_ptr<ViewControllerAnimatedTransitioning> animationControllerForDismissedController(ViewController&) override {
    return std::shared_ptr<ViewControllerAnimatedTransitioning>(std::shared_ptr<void>(), this);
  }
};

class DoubleClickTest : public UiTest {
 public:  // the cases of a table reach the fixture through it
  // What a page's button does: each names the page it opens after its own name.
  ActingPage::Act pushes() {
    return [this](ActingPage& p) { p.navigationController()->pushViewController(page(p.name + "+", pushes()), true); };
  }
  ActingPage::Act pops() {
    return [](ActingPage& p) { p.navigationController()->popViewControllerAnimated(true); };
  }
  ActingPage::Act presents(bool slides) {
    return [this, slides](ActingPage& p) {
      auto next = page(p.name + "^", presents(slides));
      if (slides) next->setTransitioningDelegate(std::shared_ptr<ViewControllerTransitioningDelegate>(slide_));
      p.presentViewController(next, true);
    };
  }
  ActingPage::Act dismisses() {
    return [](ActingPage& p) { p.dismissViewControllerAnimated(true); };
  }
  std::shared_ptr<ActingPage> page(std::string name, ActingPage::Act act) {
    return std::make_shared<ActingPage>(std::move(name), log_, std::move(act));
  }

  // A window showing "首页" (whose button pushes) in a stack, the case's pages put on it without
  // animation by `arrange`.
  void build(const std::function<void(DoubleClickTest&)>& arrange) {
    log_.clear();
    window_ = Window::make();
    nav_ = NavigationController::make(page("首页", pushes()));
    window_->setRootViewController(nav_);
    window_->makeKeyAndVisible();
    window_->layoutIfNeeded();
    if (arrange) arrange(*this);
    settle();
    advance(1);  // a page presented by an animator comes in its time even without animation
    driver_ = std::make_unique<TestDriver>(window_);
  }
  // A click as a mouse gives it: down and up at `p`, straight to the window, as the desktop
  // window hands its pointer on.
  void click(Point p) {
    window_->touchDown(p);
    window_->touchUp(p);
  }
  std::shared_ptr<ActingPage> top() const { return std::static_pointer_cast<ActingPage>(nav_->topViewController()); }
  std::shared_ptr<ActingPage> shownPage() const { return std::dynamic_pointer_cast<ActingPage>(driver_->visiblePage()); }
  std::string shown() const {
    auto p = shownPage();
    return p ? p->name : "(none)";
  }

  std::vector<std::string> log_;
  std::shared_ptr<Window> window_;
  std::shared_ptr<NavigationController> nav_;
  std::unique_ptr<TestDriver> driver_;
  std::shared_ptr<SlideInAndOut> slide_ = std::make_shared<SlideInAndOut>();
};

// A double click (30 to 60 ms apart on the clock) on what pushes, pops, presents or dismisses a
// page acts once: the window takes no touch, the navigation bar's included, from the moment the
// transition starts until it ends, and takes them again as it ends. Every kind of transition the
// window knows is in the table.
TEST_F(DoubleClickTest, ADoubleClickActsOnceWhateverTransitionItStarts) {
  enum class Target { Button, BackArrow };
  struct Case {
    const char* name;
    PageTransition kind;
    std::function<void(DoubleClickTest&)> arrange;
    Target target;
    Seconds duration;  // how long the transition runs
    std::vector<std::string> acted;
    const char* shownAfter;
  };
  auto stackOfThree = [](DoubleClickTest& t) {
    t.nav_->pushViewController(t.page("甲", t.pops()), false);
    t.nav_->pushViewController(t.page("乙", t.pops()), false);
  };
  auto presenting = [](bool slides) {
    return [slides](DoubleClickTest& t) { t.top()->act = t.presents(slides); };
  };
  auto presented = [](bool slides) {
    return [slides](DoubleClickTest& t) {
      auto sheet = t.page("窗", t.dismisses());
      if (slides) sheet->setTransitioningDelegate(std::shared_ptr<ViewControllerTransitioningDelegate>(t.slide_));
      t.top()->presentViewController(sheet, false);
    };
  };
  const Case cases[] = {
      {"a push", PageTransition::Push, {}, Target::Button, kNavigationTransitionDuration, {"首页"}, "首页+"},
      {"a pop by the back arrow", PageTransition::Pop, stackOfThree, Target::BackArrow, kNavigationTransitionDuration,
       {}, "甲"},
      {"a pop by the page's own button", PageTransition::Pop, stackOfThree, Target::Button,
       kNavigationTransitionDuration, {"乙"}, "甲"},
      {"a presentation", PageTransition::Present, presenting(false), Target::Button, kModalTransitionDuration,
       {"首页"}, "首页^"},
      {"a presentation by a slide", PageTransition::Present, presenting(true), Target::Button, SlideInAndOut::kSlide,
       {"首页"}, "首页^"},
      {"a dismissal", PageTransition::Dismiss, presented(false), Target::Button, kModalTransitionDuration, {"窗"},
       "首页"},
      {"a dismissal by a slide out", PageTransition::Dismiss, presented(true), Target::Button, SlideInAndOut::kSlide,
       {"窗"}, "首页"},
  };
  std::set<PageTransition> tried;
  for (const auto& c : cases) {
    for (const Seconds gap : {0.030, 0.045, 0.060}) {
      build(c.arrange);
      SCOPED_TRACE(std::string(c.name) + ", clicks " + std::to_string(static_cast<int>(gap * 1000)) + " ms apart");
      auto first = shownPage();
      ASSERT_TRUE(first);
      auto target = c.target == Target::BackArrow ? std::shared_ptr<View>(nav_->navigationBar()->backButton())
                                                  : std::shared_ptr<View>(first->button);
      ASSERT_TRUE(target);
      const auto at = driver_->reachablePoint(*target);
      ASSERT_TRUE(at);

      click(*at);
      // What the window held, not what the case meant to start, counts toward the kinds tried.
      const auto held = window_->transitionsHoldingTouches();
      EXPECT_EQ(held, std::vector<PageTransition>{c.kind});
      tried.insert(held.begin(), held.end());
      advance(gap);
      click(*at);
      EXPECT_EQ(log_, c.acted) << "the second click acted";
      // Held for as long as the transition runs, not a moment less or longer.
      advance(c.duration - gap - 0.01);
      EXPECT_FALSE(window_->isTakingTouches()) << "touches came back before the transition ended";
      advance(0.02);
      EXPECT_TRUE(window_->isTakingTouches()) << "touches did not come back as the transition ended";
      advance(1);
      EXPECT_EQ(log_, c.acted);
      EXPECT_EQ(shown(), c.shownAfter) << "the second click went back, or on, once more";
      EXPECT_EQ(window_->transitionHolds(), 0u);
    }
  }
  for (const auto kind : kPageTransitions) EXPECT_TRUE(tried.count(kind)) << "no case for a kind of transition";
}

// A presented page whose dismissal has begun answers no tap while it goes: the second tap of a
// double tap on a button that sends and closes the page (40 ms apart, the page fading for longer)
// sends nothing and reaches nothing through the page; a plain dismissal from code is the same.
// Once it has gone, the page beneath answers.
TEST_F(TransitionTouchHoldTest, APageWhoseDismissalHasBegunAnswersNoTap) {
  struct Case {
    const char* name;
    bool custom;            // presented through a custom animator
    bool buttonDismisses;   // its button closes it, as a sheet's confirm does; else code does
  } cases[] = {
      {"a double tap on a button that closes its page", false, true},
      {"the same, the page slid in by an animator", true, true},
      {"a tap while code dismisses the page", false, false},
  };
  for (const auto& c : cases) {
    build();
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(driver_->tap(*start_->buttons[c.custom ? "滑入" : "弹出"]));
    advance(1);
    auto page = shown();
    ASSERT_TRUE(page);
    auto closes = [weak = std::weak_ptr<OpenedPage>(page)] {
      if (auto shown = weak.lock()) shown->dismissViewControllerAnimated(true);
    };
    if (c.buttonDismisses) page->button->addTarget(page.get(), ControlEventTouchUpInside, [closes](Control&) { closes(); });
    const auto at = driver_->reachablePoint(*page->button);
    ASSERT_TRUE(at);
    log_.clear();
    if (c.buttonDismisses) {
      ASSERT_TRUE(driver_->tapAt(*at));
    } else {
      closes();
    }
    EXPECT_TRUE(page->isBeingDismissed());
    advance(0.04);
    EXPECT_FALSE(driver_->tapAt(*at)) << "the going page took the tap";
    EXPECT_EQ(log_, c.buttonDismisses ? std::vector<std::string>{std::string("tap on ") + page->name}
                                      : std::vector<std::string>{});
    advance(1);
    EXPECT_FALSE(page->presentingViewController());
    ASSERT_TRUE(driver_->tap(*start_->buttons["推入"])) << "the page beneath answers once it shows";
    EXPECT_EQ(log_.back(), "open 推入的页");
  }
}

// Every way a transition starts and ends otherwise than planned gives the touches back: the count
// of holds comes back to 0 and a tap works.
TEST_F(TransitionTouchHoldTest, NoWayATransitionEndsLeavesTheWindowHeld) {
  struct Case {
    const char* name;
    std::function<void(TransitionTouchHoldTest&)> run;
  } cases[] = {
      {"a present refused while another comes",
       [](TransitionTouchHoldTest& t) {
         t.start_->presentViewController(std::make_shared<ViewController>(), true);
         t.start_->presentViewController(std::make_shared<ViewController>(), true);
         EXPECT_EQ(t.window_->transitionHolds(), 1u);
         t.advance(1);
         t.start_->dismissViewControllerAnimated(false);
       }},
      {"a present onto a page in no window",
       [](TransitionTouchHoldTest& t) {
         auto outside = std::make_shared<ViewController>();
         outside->presentViewController(std::make_shared<ViewController>(), true);
         EXPECT_EQ(t.window_->transitionHolds(), 0u);
       }},
      {"a dismissal asked while the page comes",
       [](TransitionTouchHoldTest& t) {
         t.start_->presentViewController(std::make_shared<ViewController>(), true);
         t.start_->dismissViewControllerAnimated(true);
         t.advance(2);
       }},
      {"the root replaced while a page is presented",
       [](TransitionTouchHoldTest& t) {
         t.start_->presentViewController(std::make_shared<ViewController>(), true);
         t.window_->setRootViewController(std::make_shared<ViewController>());
         EXPECT_TRUE(t.window_->isTakingTouches()) << "the new root takes touches at once";
         t.nav_.reset();
         t.start_.reset();
         t.advance(1);
       }},
      {"the stack let go while a page slides in",
       [](TransitionTouchHoldTest& t) {
         t.nav_->pushViewController(std::make_shared<ViewController>(), true);
         EXPECT_EQ(t.window_->transitionHolds(), 1u);
         t.window_->setRootViewController(std::make_shared<ViewController>());
         EXPECT_TRUE(t.window_->isTakingTouches()) << "the new root takes touches at once";
         t.nav_.reset();
         t.start_.reset();
         t.advance(1);
       }},
      {"a presented stack taken away while its page slides in",
       [](TransitionTouchHoldTest& t) {
         auto stack = NavigationController::make(std::make_shared<ViewController>());
         t.start_->presentViewController(stack, false);
         stack->pushViewController(std::make_shared<ViewController>(), true);
         EXPECT_EQ(t.window_->transitionHolds(), 1u);
         t.start_->dismissViewControllerAnimated(false);
         EXPECT_TRUE(t.window_->isTakingTouches()) << "the page beneath takes touches at once";
       }},
      {"a push cut short by the next push",
       [](TransitionTouchHoldTest& t) {
         t.nav_->pushViewController(std::make_shared<ViewController>(), true);
         t.nav_->pushViewController(std::make_shared<ViewController>(), true);
         EXPECT_EQ(t.window_->transitionHolds(), 1u);
         t.advance(1);
       }},
      {"a push cut short by a pop",
       [](TransitionTouchHoldTest& t) {
         t.nav_->pushViewController(std::make_shared<ViewController>(), true);
         t.nav_->popViewControllerAnimated(true);
         EXPECT_EQ(t.window_->transitionsHoldingTouches(), std::vector<PageTransition>{PageTransition::Pop})
             << "the push let go, the pop holds";
         t.advance(1);
       }},
      {"a push and a present at once, without animation",
       [](TransitionTouchHoldTest& t) {
         t.nav_->pushViewController(std::make_shared<ViewController>(), false);
         t.nav_->topViewController()->presentViewController(std::make_shared<ViewController>(), false);
         EXPECT_EQ(t.window_->transitionHolds(), 0u);
         t.nav_->topViewController()->dismissViewControllerAnimated(false);
         t.nav_->popViewControllerAnimated(false);
       }},
      {"a push onto a stack in no window",
       [](TransitionTouchHoldTest& t) {
         auto elsewhere = NavigationController::make(std::make_shared<ViewController>());
         elsewhere->pushViewController(std::make_shared<ViewController>(), true);
         EXPECT_EQ(t.window_->transitionHolds(), 0u);
       }},
      {"an interactive presentation given up",
       [](TransitionTouchHoldTest& t) {
         struct Interactive : SlideIn {
           std::shared_ptr<PercentDrivenInteractiveTransition> interaction =
               std::make_shared<PercentDrivenInteractiveTransition>();
           std::shared_ptr<ViewControllerInteractiveTransitioning> interactionControllerForPresentation(
               ViewControllerAnimatedTransitioning&) override {
             return interaction;
           }
         };
         auto delegate = std::make_shared<Interactive>();
         auto page = std::make_shared<ViewController>();
         page->setTransitioningDelegate(std::shared_ptr<ViewControllerTransitioningDelegate>(delegate));
         t.start_->presentViewController(page, true);
         EXPECT_EQ(t.window_->transitionHolds(), 1u);
         delegate->interaction->updateInteractiveTransition(0.4);
         delegate->interaction->cancelInteractiveTransition();
         t.advance(1);
         EXPECT_EQ(t.start_->presentedViewController(), nullptr) << "the presentation was abandoned";
       }},
  };
  for (const auto& c : cases) {
    build();
    SCOPED_TRACE(c.name);
    c.run(*this);
    advance(1);
    EXPECT_EQ(window_->transitionHolds(), 0u);
    EXPECT_TRUE(window_->isTakingTouches());
    // A finger reaches the window again.
    auto probe = makeView<Button>();
    int taps = 0;
    probe->setFrame(Rect::make(0, 500, 100, 40));
    probe->addTarget(this, ControlEventTouchUpInside, [&](Control&) { ++taps; });
    window_->addSubview(probe);
    ASSERT_TRUE(driver_->tap(*probe));
    EXPECT_EQ(taps, 1);
  }
}

// A window that goes while a page comes to it leaves nothing behind when the transition ends.
TEST_F(TransitionTouchHoldTest, AHoldOutlivingItsWindowIsHarmless) {
  nav_->pushViewController(std::make_shared<ViewController>(), true);
  auto hold = window_->holdTouchesForTransition(*nav_->topViewController(), PageTransition::Push);
  std::weak_ptr<Window> weak = window_;
  window_->setRootViewController(nullptr);
  window_.reset();
  driver_.reset();
  advance(1);
  hold.reset();
  EXPECT_TRUE(weak.expired());
}

// Whoever waits for the touches runs once the last transition holding them has ended.
TEST_F(TransitionTouchHoldTest, AWaitForTouchesRunsWhenTheLastTransitionEnds) {
  int ran = 0;
  nav_->pushViewController(std::make_shared<ViewController>(), true);
  start_->presentViewController(std::make_shared<ViewController>(), true);
  ASSERT_EQ(window_->transitionHolds(), 2u);
  window_->whenTakingTouches([&] { ++ran; });
  advance(kNavigationTransitionDuration + 0.01);
  EXPECT_EQ(window_->transitionHolds(), 1u) << "the slide has ended, the presentation has not";
  EXPECT_EQ(ran, 0);
  advance(kModalTransitionDuration);
  EXPECT_EQ(ran, 1);
  window_->whenTakingTouches([&] { ++ran; });
  EXPECT_EQ(ran, 2) << "at once when nothing comes";
}

}  // namespace
}  // namespace app::test
