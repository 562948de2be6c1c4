/*
 * Keeps a stack of pages under one navigation bar. Push, pop and set calls build the new stack and
 * pass it to changeStack, which swaps pages and views and then runs a finishing step, at once or,
 * for an animated change on screen, when the slide ends. updateBar refills the bar from the top
 * page's item after each stack change and whenever that item reports a change. Work that must wait
 * for a slide goes through whenTransitionEnds, or whenTransitionsEnd for a whole tree of pages.
 */
#include "platform/ui/NavigationController.h"

#include <algorithm>
#include <utility>

#include "platform/ui/ContainerView.h"
#include "platform/foundation/WeakBind.h"

namespace platform {

// ---- bar ---------------------------------------------------------------------------------------

NavigationBar::NavigationBar() {
  titleLabel_ = makeView<Label>();
  titleLabel_->setFont(Font::boldSystem(17));
  titleLabel_->setTextAlignment(TextAlignment::Center);
}

void NavigationBar::clearShown() {
  auto remove = [this](const std::shared_ptr<View>& v) {
    if (v && v->superview().get() == this) v->removeFromSuperview();
  };
  remove(shownTitle_);
  remove(backButton_);
  for (auto& v : shownLeft_) remove(v);
  for (auto& v : shownRight_) remove(v);
  shownTitle_.reset();
  backButton_.reset();
  shownLeft_.clear();
  shownRight_.clear();
}

// Refills the bar from empty each time. Left items win over the back button, which needs a
// backTitle and an item that does not hide it. The button and label are sized here because
// layoutSubviews starts from the widths it finds.
void NavigationBar::show(NavigationItem* item, std::optional<std::string> backTitle, std::function<void()> onBack) {
  clearShown();
  if (!item) return;
  // Item views go beneath the extra subviews code may have added to the bar.
  std::size_t index = 0;
  auto place = [&](const std::shared_ptr<View>& v) {
    if (v) insertSubviewAtIndex(v, index++);
  };
  for (auto& b : item->leftBarButtonItems()) {
    shownLeft_.push_back(b->barView());
    place(shownLeft_.back());
  }
  if (shownLeft_.empty() && backTitle && !item->hidesBackButton()) {
    backButton_ = makeView<Button>();
    backButton_->setTitle(*backTitle, ControlState::Normal);
    backButton_->sizeToFit();
    backButton_->addTarget(this, ControlEventTouchUpInside, [onBack = std::move(onBack)](Control&) {
      if (onBack) onBack();
    });
    place(backButton_);
  }
  if (item->titleView()) {
    shownTitle_ = item->titleView();
  } else {
    titleLabel_->setText(item->title());
    if (titleColor_) titleLabel_->setTextColor(*titleColor_);
    titleLabel_->sizeToFit();
    shownTitle_ = titleLabel_;
  }
  place(shownTitle_);
  for (auto& b : item->rightBarButtonItems()) {
    shownRight_.push_back(b->barView());
    place(shownRight_.back());
  }
  setNeedsLayout();
  layoutIfNeeded();
}

// Left views are laid from the left edge, right ones from the right edge inward, so the first
// right item is outermost. On a 320-point bar with a 60-wide back button and one 50-wide right
// item, x ends at 76 and right at 254. A 100-wide title is centred at 110; a 200-wide one is cut
// to 178 and its centred position, 71, is pushed to 76.
void NavigationBar::layoutSubviews() {
  const Rect b = bounds();
  constexpr double kMargin = 8;
  double x = kMargin;
  auto centreY = [&](const std::shared_ptr<View>& v) { return (b.height() - v->frame().height()) / 2; };
  if (backButton_) {
    backButton_->setFrame(Rect::make(x, centreY(backButton_), backButton_->frame().width(), backButton_->frame().height()));
    x += backButton_->frame().width() + kMargin;
  }
  for (auto& v : shownLeft_) {
    v->setFrame(Rect::make(x, centreY(v), v->frame().width(), v->frame().height()));
    x += v->frame().width() + kMargin;
  }
  double right = b.width() - kMargin;
  for (auto& v : shownRight_) {
    right -= v->frame().width();
    v->setFrame(Rect::make(right, centreY(v), v->frame().width(), v->frame().height()));
    right -= kMargin;
  }
  if (shownTitle_) {
    // Centred on the bar; a title too long for that is moved, then narrowed, to stay clear of
    // the buttons on either side.
    const Rect f = shownTitle_->frame();
    const double left = x, available = std::max(0.0, right - left);
    const double width = std::min(f.width(), available);
    const double centred = (b.width() - width) / 2;
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires, when no room is left.
    const double titleX = std::clamp(centred, left, std::max(left, right - width));
    shownTitle_->setFrame(Rect::make(titleX, centreY(shownTitle_), width, f.height()));
  }
}

void ScreenEdgePanGestureRecognizer::touchesBegan(const Touch& t) {
  PanGestureRecognizer::touchesBegan(t);
  if (t.windowLocation.x > kScreenEdgePanWidth) setState(GestureState::Failed);
}

// ---- navigation controller ---------------------------------------------------------------------

struct NavigationController::Pending {
  std::function<void()> finish;
  // The window's touches, held until the slide ends (or the slide is cut short).
  std::shared_ptr<void> touchHold;
};

NavigationController::NavigationController() = default;

// Pages can outlive the controller, so their items must not keep callbacks set for its stack.
NavigationController::~NavigationController() {
  for (auto& vc : stack_) vc->navigationItem().setOnChange({});
}

std::shared_ptr<NavigationBar> NavigationController::navigationBar() {
  if (!bar_) {
    bar_ = makeView<NavigationBar>();
    bar_->setFrame(Rect::make(0, kStatusBarHeight, screenBounds().width(), kNavigationBarHeight));
    bar_->setAutoresizingMask(AutoresizingFlexibleWidth);
  }
  return bar_;
}

std::shared_ptr<PanGestureRecognizer> NavigationController::interactivePopGestureRecognizer() {
  if (!popGesture_) {
    popGesture_ = std::make_shared<ScreenEdgePanGestureRecognizer>();
    popGesture_->addTarget(this, weakBind(this, [](NavigationController& self, GestureRecognizer& g) {
      // Acts only once the finger lifts: a net move to the right pops one page, and a root page
      // alone stays.
      if (g.state() != GestureState::Ended) return;
      auto& pan = static_cast<PanGestureRecognizer&>(g);
      if (self.stack_.size() > 1 && pan.translationInView(nullptr).x > 0) self.popViewControllerAnimated(true);
    }));
  }
  return popGesture_;
}

void NavigationController::loadView() {
  auto container = makeView<ContainerView>(screenBounds());
  setView(container);
  // Creates the bar if nothing has asked for it yet. From here on a loaded view implies a non-null
  // bar_, which layoutPages and changeStack rely on.
  container->addSubview(navigationBar());
  container->setOnLayout(weakBind(this, [](NavigationController& self) { self.layoutPages(); }));
}

void NavigationController::viewDidLoad() {
  view()->addGestureRecognizer(interactivePopGestureRecognizer());
  // Pages pushed before the view existed were only put in the stack, so the top one's view is
  // inserted now, beneath the bar.
  if (auto top = topViewController()) view()->insertSubviewBelow(top->view(), *bar_);
  layoutPages();
  updateBar();
}

StatusBarStyle NavigationController::preferredStatusBarStyle() const {
  return bar_ && bar_->barStyle() == BarStyle::Black ? StatusBarStyle::LightContent : StatusBarStyle::Default;
}

// A page starts at the top edge when the bar is hidden, or when the bar is translucent and the
// page extends under it. Otherwise it starts lower and loses that much height, so its bottom edge
// stays put. A bar not made yet counts as opaque.
Rect NavigationController::contentFrameFor(const ViewController& vc) const {
  const Rect b = viewIfLoaded() ? viewIfLoaded()->bounds() : screenBounds();
  const bool under = barHidden_ || (bar_ && bar_->isTranslucent() && (vc.edgesForExtendedLayout() & RectEdgeTop));
  const double top = under ? 0 : kStatusBarHeight + kNavigationBarHeight;
  return Rect::make(0, top, b.width(), b.height() - top);
}

void NavigationController::layoutPages() {
  auto v = viewIfLoaded();
  if (!v) return;
  bar_->setFrame(Rect::make(0, kStatusBarHeight, v->bounds().width(), kNavigationBarHeight));
  bar_->setHidden(barHidden_);
  for (auto& vc : stack_) {
    auto pv = vc->viewIfLoaded();
    // Covered pages are out of the container and get their frame when changeStack inserts them
    // again.
    if (pv && pv->superview() == v) pv->setFrame(contentFrameFor(*vc));
  }
}

void NavigationController::setNavigationBarHidden(bool hidden, bool animated) {
  (void)animated;  // the bar takes its final place at once, like every animation here
  barHidden_ = hidden;
  navigationBar()->setHidden(hidden);
  layoutPages();
}

std::shared_ptr<ViewController> NavigationController::visibleViewController() const {
  auto top = topViewController();
  if (auto p = presentedViewController()) {
    while (p->presentedViewController()) p = p->presentedViewController();
    return p;
  }
  return top;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::childrenForAppearanceForwarding() {
  if (auto top = topViewController()) return {top};
  return {};
}

void NavigationController::pushViewController(const std::shared_ptr<ViewController>& vc, bool animated) {
  if (!vc || vc.get() == this || std::find(stack_.begin(), stack_.end(), vc) != stack_.end()) return;
  auto stack = stack_;
  stack.push_back(vc);
  changeStack(std::move(stack), animated);
}

std::shared_ptr<ViewController> NavigationController::popViewControllerAnimated(bool animated) {
  if (stack_.size() <= 1) return nullptr;
  auto popped = stack_.back();
  changeStack({stack_.begin(), stack_.end() - 1}, animated);
  return popped;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToRootViewControllerAnimated(bool animated) {
  if (stack_.size() <= 1) return {};
  return popToViewController(stack_.front(), animated);
}

// With A, B, C, D stacked, going to B returns C and D. Both lists are copied out of stack_ before
// changeStack replaces it. A page not in the stack, or already on top, pops nothing.
std::vector<std::shared_ptr<ViewController>> NavigationController::popToViewController(
    const std::shared_ptr<ViewController>& vc, bool animated) {
  auto it = std::find(stack_.begin(), stack_.end(), vc);
  if (it == stack_.end() || it + 1 == stack_.end()) return {};
  std::vector<std::shared_ptr<ViewController>> popped(it + 1, stack_.end());
  changeStack({stack_.begin(), it + 1}, animated);
  return popped;
}

// Nulls, this controller and repeats are dropped, first place kept: A, null, B, A becomes A, B.
void NavigationController::setViewControllers(std::vector<std::shared_ptr<ViewController>> vcs, bool animated) {
  std::vector<std::shared_ptr<ViewController>> clean;
  for (auto& vc : vcs) {
    if (vc && vc.get() != this && std::find(clean.begin(), clean.end(), vc) == clean.end()) clean.push_back(vc);
  }
  changeStack(std::move(clean), animated);
}

// pending_ is emptied before finish runs, so calls made from it see no slide and cannot finish it
// twice. Raising serial_ disarms the timer set for this slide, and touches are let go only after
// the pages are settled.
void NavigationController::finishPending() {
  if (!pending_) return;
  auto keep = weak_from_this().lock();  // what the end of the change runs may let go of this controller
  auto p = std::move(pending_);
  ++serial_;
  p->finish();
  p->touchHold.reset();
  // A slide also ends when the next change starts; the waiting tasks run after that change.
  for (auto& task : std::exchange(transitionEndTasks_, {})) mainQueue().async(std::move(task));
}

void NavigationController::whenTransitionEnds(std::function<void()> task) {
  if (!task) return;
  if (!pending_) {
    task();
    return;
  }
  transitionEndTasks_.push_back(std::move(task));
}

namespace {

// The first page under `page` in a transition, and whether it is a stack's slide.
std::pair<std::shared_ptr<ViewController>, bool> busyPageUnder(const std::shared_ptr<ViewController>& page) {
  if (!page) return {nullptr, false};
  if (page->isBeingPresented() || page->isBeingDismissed()) return {page, false};
  if (auto stack = std::dynamic_pointer_cast<NavigationController>(page); stack && stack->isTransitioning()) {
    return {page, true};
  }
  for (const auto& child : page->childViewControllers()) {
    if (auto busy = busyPageUnder(child); busy.first) return busy;
  }
  return busyPageUnder(page->presentedViewController());
}

}  // namespace

void whenTransitionsEnd(const std::shared_ptr<ViewController>& root, std::function<void()> task) {
  if (!task) return;
  auto [busy, slide] = busyPageUnder(root);
  if (!busy) {
    task();
    return;
  }
  // Another transition may have begun by the time the wait ends, so the whole tree is searched
  // again from the root. The root is held weakly, and if it is gone the task still runs.
  auto again = [weakRoot = std::weak_ptr<ViewController>(root), task]() mutable {
    if (auto r = weakRoot.lock()) {
      whenTransitionsEnd(r, std::move(task));
    } else {
      task();
    }
  };
  if (slide) {
    std::static_pointer_cast<NavigationController>(busy)->whenTransitionEnds(std::move(again));
  } else {
    busy->whenTransitionEnds(std::move(again));
  }
}

// Ends a running slide first, so two changes do not overlap and stack_ is read in a settled state.
// Then in order: compare old and new pages, attach the new children, swap the top view and start
// its appearance events, update the bar, and run finish now or at the slide's end.
void NavigationController::changeStack(std::vector<std::shared_ptr<ViewController>> stack, bool animated) {
  finishPending();
  auto keep = weak_from_this().lock();
  auto oldTop = topViewController();
  auto old = stack_;
  std::vector<std::shared_ptr<ViewController>> removed, added;
  for (auto& vc : old) {
    if (std::find(stack.begin(), stack.end(), vc) == stack.end()) removed.push_back(vc);
  }
  for (auto& vc : stack) {
    if (std::find(old.begin(), old.end(), vc) == old.end()) added.push_back(vc);
  }
  for (auto& vc : added) {
    addChildViewController(vc);
    // Reached through the page's own place in the stack, not bound to this controller: a
    // subclass fills its stack while it is being made (the image picker), before anything owns
    // it. The item belongs to the page, so the page outlives its callback.
    auto* page = vc.get();
    vc->navigationItem().setOnChange([page] {
      auto nav = page->navigationController();
      if (nav && nav->topViewController().get() == page) nav->updateBar();
    });
  }
  stack_ = std::move(stack);
  auto newTop = topViewController();
  const bool onScreen = appearanceState() == AppearanceState::Appeared;
  const bool appearing = appearanceState() == AppearanceState::Appearing;
  const bool swap = oldTop != newTop;
  // Replacing pages below the top leaves swap false: A, B becoming C, B has no view change and
  // finishes at once.
  animated = animated && onScreen && swap;
  if (swap) {
    if (auto v = viewIfLoaded(); v && newTop) {
      auto pv = newTop->view();
      v->insertSubviewBelow(pv, *bar_);
      pv->setFrame(contentFrameFor(*newTop));
    }
    if (onScreen) {
      if (oldTop) oldTop->beginAppearanceTransition(false, animated);
      if (newTop) newTop->beginAppearanceTransition(true, animated);
    } else if (appearing) {
      // While the controller itself is appearing, the old top is ended at once and the new one
      // takes its place in the running transition. finish leaves the new page's transition open,
      // since it ends them only when onScreen.
      if (oldTop) {
        oldTop->beginAppearanceTransition(false, false);
        oldTop->endAppearanceTransition();
      }
      replaceForwardedChild(oldTop.get(), newTop);
      if (newTop) newTop->beginAppearanceTransition(true, false);
    }
  }
  updateBar();
  // Kept in pending_ until the slide ends, so it must not hold this controller: a queue that
  // stops before the end (a quit during a push) would leave the controller, its pages and the
  // window holding each other. Whoever runs it holds the controller.
  auto finish = [this, oldTop, newTop, removed, added, onScreen, swap] {
    if (swap && oldTop) {
      auto ov = oldTop->viewIfLoaded();
      if (ov && viewIfLoaded() && ov->superview() == viewIfLoaded()) ov->removeFromSuperview();
    }
    if (swap && onScreen) {
      if (oldTop) oldTop->endAppearanceTransition();
      if (newTop) newTop->endAppearanceTransition();
    }
    // Removed pages leave the hierarchy only now, so they keep their parent while they slide out.
    for (auto& vc : removed) {
      vc->navigationItem().setOnChange({});
      vc->willMoveToParentViewController(nullptr);
      vc->removeFromParentViewController();
    }
    for (auto& vc : added) vc->didMoveToParentViewController(this);
  };
  if (!animated) {
    finish();
    return;
  }
  // The slide holds the window's touches, the bar's among them, until it ends (or is cut short):
  // a second tap of the same moment would land on a bar already showing the next page's item.
  std::shared_ptr<void> hold;
  if (auto v = viewIfLoaded(); v && newTop) {
    // The direction follows the new top page, not the stack's length: A, B becoming A, C is a
    // push, and A, B, C becoming A is a pop.
    const bool pushed = std::find(added.begin(), added.end(), newTop) != added.end();
    if (auto window = v->window()) {
      hold = window->holdTouchesForTransition(*newTop, pushed ? PageTransition::Push : PageTransition::Pop);
    }
  }
  pending_ = std::make_unique<Pending>(Pending{finish, std::move(hold)});
  // If a slide with serial 3 is cut short, finishPending makes it 4, so this timer finds a
  // mismatch and leaves a later slide alone.
  const std::uint64_t serial = serial_;
  mainQueue().after(kNavigationTransitionDuration, weakBind(this, [serial](NavigationController& self) {
    if (self.serial_ == serial) self.finishPending();
  }));
}

void NavigationController::updateBar() {
  if (!bar_) return;
  auto top = topViewController();
  if (!top) {
    bar_->show(nullptr, std::nullopt, {});
    return;
  }
  std::optional<std::string> backTitle;
  // The back button carries the title of the page below: over Inbox it reads Inbox, over an
  // untitled page Back. A lone page gets no title and so no button.
  if (stack_.size() > 1) {
    const std::string& previous = stack_[stack_.size() - 2]->navigationItem().title();
    backTitle = previous.empty() ? std::string("Back") : previous;
  }
  bar_->show(&top->navigationItem(), backTitle,
             weakBind(this, [](NavigationController& self) { self.popViewControllerAnimated(true); }));
}

}  // namespace platform
