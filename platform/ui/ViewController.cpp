/*
 * Runs the life of pages: building a page's view from a named layout, putting child pages inside a
 * container, presenting and dismissing pages over a window, and telling each when it comes and
 * goes. Presenting and dismissing set the links and begin the appearance calls, then hand over to
 * runTransition, which uses an animator, a timer or neither and ends in a single callback. That
 * callback goes to finishPresentation or finishDismissal, which settle or undo the links, the view
 * tree and the appearance calls. Every appearance begin needs its end, since cleanup tasks tied to
 * a page leaving or being gone run from there.
 */
#include "platform/ui/ViewController.h"

#include <algorithm>
#include <set>
#include <utility>

#include "platform/ui/Control.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"

namespace platform {

// ---- layout files ------------------------------------------------------------------------------

namespace {

// The map is built on first use, so layouts may be registered from static initialisers in other
// source files, whatever order those run in.
std::map<std::string, LayoutBuilder>& layouts() {
  static std::map<std::string, LayoutBuilder> m;
  return m;
}

// Wakes a view before its subviews. The subviews are read after awakeFromNib, so views it adds are
// woken as well. The caller shares one `seen` set over all its roots: a view that is both an
// outlet and inside a top-level tree wakes once.
void awakeTree(View& v, std::set<View*>& seen) {
  if (!seen.insert(&v).second) return;
  v.awakeFromNib();
  for (auto& s : v.subviews()) awakeTree(*s, seen);
}

// Transition contexts stay alive until their transition completes.
std::set<std::shared_ptr<TransitionContext>>& liveContexts() {
  // An animator is handed the context by plain reference, so this set may be its only owner while
  // the animation runs. runTransition inserts, completeTransition erases.
  static std::set<std::shared_ptr<TransitionContext>> s;
  return s;
}

// The pages with tasks for when they have gone.
std::vector<std::weak_ptr<ViewController>>& goneWatchers() {
  // Weak entries: waiting for a page to go must not keep it alive. runGoneTasks sweeps out the
  // expired ones.
  static std::vector<std::weak_ptr<ViewController>> pages;
  return pages;
}

}  // namespace

void LayoutRegistry::registerLayout(const std::string& name, LayoutBuilder builder) {
  // An empty builder is ignored and leaves an earlier layout of that name in place; a non-empty
  // one replaces it.
  if (builder) layouts()[name] = std::move(builder);
}

bool LayoutRegistry::hasLayout(const std::string& name) { return layouts().count(name) > 0; }

std::optional<LayoutObjects> LayoutRegistry::load(const std::string& name) {
  auto it = layouts().find(name);
  if (it == layouts().end()) return std::nullopt;
  auto builder = it->second;  // the builder may register layouts itself
  LayoutObjects objects = builder();
  std::set<View*> seen;
  for (auto& v : objects.topLevel) {
    if (v) awakeTree(*v, seen);
  }
  for (auto& [n, v] : objects.outlets) {
    if (v) awakeTree(*v, seen);
  }
  return objects;
}

void LayoutRegistry::reset() { layouts().clear(); }

// ---- bar items ---------------------------------------------------------------------------------

std::shared_ptr<BarButtonItem> BarButtonItem::withCustomView(std::shared_ptr<View> view) {
  auto item = std::make_shared<BarButtonItem>();
  item->customView_ = std::move(view);
  return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::withTitle(std::string title, std::function<void()> action) {
  auto item = std::make_shared<BarButtonItem>();
  item->title_ = std::move(title);
  item->action_ = std::move(action);
  return item;
}

// A custom view is returned as it is, without the enabled state being applied to it. For a title
// the button is made on the first call and then reused, so repeated calls give the same view.
std::shared_ptr<View> BarButtonItem::barView() {
  if (customView_) return customView_;
  if (!titleButton_) {
    auto button = makeView<Button>();
    button->setTitle(title_, ControlState::Normal);
    button->sizeToFit();
    // The bar may keep the button longer than the item lives: refer back weakly.
    std::weak_ptr<BarButtonItem> weak = weak_from_this();
    button->addTarget(this, ControlEventTouchUpInside, [weak](Control&) {
      auto self = weak.lock();
      if (self && self->enabled_ && self->action_) self->action_();
    });
    titleButton_ = button;
  }
  // Set again on each call, so a change of enabled_ reaches the cached button the next time the
  // bar asks for it. Until then the check inside the action keeps a disabled item from firing.
  titleButton_->setUserInteractionEnabled(enabled_);
  return titleButton_;
}

void NavigationItem::setLeftBarButtonItem(std::shared_ptr<BarButtonItem> item) {
  // A null item empties this side of the bar; changed() is told either way.
  left_.clear();
  if (item) left_.push_back(std::move(item));
  changed();
}

void NavigationItem::setRightBarButtonItem(std::shared_ptr<BarButtonItem> item) {
  right_.clear();
  if (item) right_.push_back(std::move(item));
  changed();
}

// ---- transitions -------------------------------------------------------------------------------

TransitionContext::TransitionContext(std::shared_ptr<View> container, std::shared_ptr<ViewController> from,
                                     std::shared_ptr<ViewController> to,
                                     std::shared_ptr<ViewControllerAnimatedTransitioning> animator, bool animated,
                                     std::function<void(bool)> onComplete)
    : container_(std::move(container)),
      from_(std::move(from)),
      to_(std::move(to)),
      animator_(std::move(animator)),
      animated_(animated),
      onComplete_(std::move(onComplete)) {}

std::shared_ptr<ViewController> TransitionContext::viewControllerForKey(TransitionKey key) const {
  return key == TransitionKey::From ? from_ : to_;
}

std::shared_ptr<View> TransitionContext::viewForKey(TransitionKey key) const {
  auto vc = viewControllerForKey(key);
  return vc ? vc->view() : nullptr;
}

Rect TransitionContext::finalFrameForViewController(const ViewController& vc) const {
  (void)vc;
  // The same answer for both pages: a page fills the container, or the screen when there is no
  // container.
  return container_ ? container_->bounds() : screenBounds();
}

// Reports the end of the transition once; later calls do nothing. The flag is set and the callback
// moved out before it runs, so a nested call finds nothing left to do. A cancelled context reports
// false even when the animator passes true, which is how a cancelled gesture reaches the finish
// methods as not completed.
void TransitionContext::completeTransition(bool didComplete) {
  if (complete_) return;
  complete_ = true;
  auto self = weak_from_this().lock();
  auto done = std::move(onComplete_);
  if (done) done(didComplete && !cancelled_);
  // Dropped later: the animator may still be using this context when it calls us.
  if (self) mainQueue().async([self] { liveContexts().erase(self); });
}

// Stands in for the clock while an animator sets up its animations: it keeps the completions, to
// be timed when the gesture ends, and the state each view had before its first change, to be
// restored on a cancel.
struct PercentDrivenInteractiveTransition::Capture : AnimationInterceptor {
  struct Held {
    Seconds duration;
    std::function<void(bool)> completion;
  };
  std::vector<Held> completions;
  std::vector<std::pair<std::weak_ptr<View>, AnimatableState>> snapshots;
  std::set<const View*> seen;

  void captureCompletion(Seconds delay, Seconds duration, std::function<void(bool)> completion) override {
    // Delay and duration are added into one length, with negatives counted as zero: a delay of 0.1
    // and a duration of 0.3 are held as 0.4.
    if (completion) completions.push_back({std::max(0.0, delay) + std::max(0.0, duration), std::move(completion)});
  }
  void willChange(View& view) override {
    // Only the first change of a view is recorded. A later snapshot would hold values the animator
    // has already set, and a cancel would restore those.
    if (!seen.insert(&view).second) return;
    snapshots.emplace_back(view.weak_from_this(), view.animatableState());
  }
};

PercentDrivenInteractiveTransition::PercentDrivenInteractiveTransition() = default;
PercentDrivenInteractiveTransition::~PercentDrivenInteractiveTransition() = default;

// The interceptor is installed just for the animateTransition call, then the previous one is put
// back. The animator must therefore start its animations within that call; those it starts later
// run on the clock and are not undone by a cancel.
void PercentDrivenInteractiveTransition::startInteractiveTransition(const std::shared_ptr<TransitionContext>& context) {
  if (!context || !context->animator()) return;
  context_ = context;
  percent_ = 0;
  capture_ = std::make_unique<Capture>();
  auto* previous = View::setAnimationInterceptor(capture_.get());
  context->animator()->animateTransition(*context);
  View::setAnimationInterceptor(previous);
}

void PercentDrivenInteractiveTransition::updateInteractiveTransition(double percentComplete) {
  // Only the progress is stored, held within 0 to 1. No view is moved here; the value sets how
  // long the completions take in end().
  percent_ = std::clamp(percentComplete, 0.0, 1.0);
}

void PercentDrivenInteractiveTransition::finishInteractiveTransition() { end(false); }

void PercentDrivenInteractiveTransition::cancelInteractiveTransition() { end(true); }

void PercentDrivenInteractiveTransition::end(bool cancelled) {
  // Both members are moved out first, so a second finish or cancel, or one without a start,
  // returns below without effect.
  auto context = std::move(context_);
  auto capture = std::move(capture_);
  if (!context || !capture) return;
  // Must come before the completions run: the animator's completion leads to completeTransition,
  // which reads this flag to decide the result.
  context->setCancelled(cancelled);
  if (cancelled) {
    for (auto& [weak, state] : capture->snapshots) {
      if (auto v = weak.lock()) v->restoreAnimatableState(state);
    }
  }
  // The held animations run out from where the gesture left them.
  const double left = cancelled ? percent_ : 1 - percent_;
  for (auto& held : capture->completions) {
    // With a held length of 0.4 and the gesture at 0.25, finishing waits 0.4 * 0.75 = 0.3 and
    // cancelling 0.4 * 0.25 = 0.1. The completion gets true in both cases, as the animation did
    // run out; the cancel is told through the context. Capturing the context keeps it alive until
    // then.
    mainQueue().after(held.duration * left, [context, completion = std::move(held.completion)] { completion(true); });
  }
}

// ---- view controller ---------------------------------------------------------------------------

bool coversPresenter(ModalPresentationStyle s) {
  // For these styles the presenter gets disappearance calls and its view leaves the window once
  // the page has arrived. With the other styles it stays in the window and counts as still
  // visible.
  return s == ModalPresentationStyle::FullScreen || s == ModalPresentationStyle::PageSheet ||
         s == ModalPresentationStyle::FormSheet;
}

ViewController::ViewController(std::string layoutName) : layoutName_(std::move(layoutName)) {}

ViewController::~ViewController() {
  // The view may outlive this controller and holds only a raw pointer to it. The pointer is
  // cleared only if it still names this controller, as another one may have taken the view over.
  if (view_ && view_->viewDelegate() == this) view_->setViewDelegate(nullptr);
  runLeaveTasks();
}

// Loads the view on first use. loadingView_ stops recursion: a loadView that calls view() gets
// null back. The flag is dropped and view_ is set before viewDidLoad, so that hook can use view()
// freely. An overridden loadView that sets nothing still ends with a plain screen-sized view.
std::shared_ptr<View> ViewController::view() {
  if (!view_ && !loadingView_) {
    loadingView_ = true;
    loadView();
    if (!view_) view_ = makeView(screenBounds());
    view_->setViewDelegate(this);
    loadingView_ = false;
    viewDidLoad();
  }
  return view_;
}

// Moves the responder link from the old view to the new one and does not call viewDidLoad. After
// setting null, the next view() loads afresh and runs viewDidLoad again.
void ViewController::setView(std::shared_ptr<View> v) {
  if (view_ && view_->viewDelegate() == this) view_->setViewDelegate(nullptr);
  view_ = std::move(v);
  if (view_) view_->setViewDelegate(this);
}

void ViewController::loadView() {
  if (!layoutName_.empty()) {
    if (auto objects = LayoutRegistry::load(layoutName_)) {
      // The loaded objects are kept in layout_, so the outlets can still be looked up later. The
      // page's view is the outlet named "view", else the first top-level view; when neither gives
      // one, the blank view at the end is used.
      layout_ = std::move(*objects);
      auto v = layout_.outlet("view");
      if (!v && !layout_.topLevel.empty()) v = layout_.topLevel.front();
      if (v) {
        view_ = v;
        return;
      }
    }
  }
  view_ = makeView(screenBounds());
}

void ViewController::setTitle(const std::string& t) {
  title_ = t;
  // One way only: the navigation item follows the page's title, while a title set on the item
  // alone leaves title_ as it was.
  navigationItem_.setTitle(t);
}

void ViewController::setNeedsStatusBarAppearanceUpdate() {
  if (auto v = viewIfLoaded()) {
    if (auto w = v->window()) w->setNeedsStatusBarAppearanceUpdate();
  }
}

// Touches the page does not handle go on to the view around its own view, and only when there is
// none to the parent page. The result is not owning.
Responder* ViewController::nextResponder() const {
  if (view_) {
    if (auto s = view_->superview()) return s.get();
  }
  return parent_.lock().get();
}

// ---- appearance --------------------------------------------------------------------------------

void ViewController::beginAppearanceTransition(bool appearing, bool animated) {
  // Holds this page through the hooks below, which may drop the last other reference to it.
  auto keep = weak_from_this().lock();
  if (appearing) {
    // A repeated begin in the same direction is ignored, but one in the opposite direction is
    // taken even midway. A page that is Appearing can turn to Disappearing; its single end then
    // gives viewDidDisappear, and viewDidAppear never runs.
    if (appearance_ == AppearanceState::Appeared || appearance_ == AppearanceState::Appearing) return;
    view();
    appearance_ = AppearanceState::Appearing;
    appearanceAnimated_ = animated;
    // From here the page may again put views over its window and queue leave tasks; after a
    // finished leave, addViewOverWindow refuses and whenLeaving runs its task at once.
    left_ = false;
    appeared_ = true;
    viewWillAppear(animated);
  } else {
    if (appearance_ == AppearanceState::Disappeared || appearance_ == AppearanceState::Disappearing) return;
    appearance_ = AppearanceState::Disappearing;
    appearanceAnimated_ = animated;
    viewWillDisappear(animated);
  }
  // Remembers which children were told to begin, so the matching end goes to the same ones even if
  // the children or their views change in between.
  forwardedTo_.clear();
  for (auto& c : childrenForAppearanceForwarding()) {
    forwardedTo_.push_back(c);
    c->beginAppearanceTransition(appearing, animated);
  }
  // What a page owns over the window goes out of sight as another page comes over it.
  Window::pagesChanged();
}

void ViewController::endAppearanceTransition() {
  auto keep = weak_from_this().lock();
  if (appearance_ == AppearanceState::Appearing) {
    appearance_ = AppearanceState::Appeared;
    viewDidAppear(appearanceAnimated_);
  } else if (appearance_ == AppearanceState::Disappearing) {
    appearance_ = AppearanceState::Disappeared;
    left_ = true;
    viewDidDisappear(appearanceAnimated_);
    // Runs after viewDidDisappear, so the page's own hook still finds its views over the window
    // and its tasks in place.
    runLeaveTasks();
  } else {
    // An end without a begin changes nothing, so callers need not check the state first.
    return;
  }
  // Taken out before the loop, as the children's hooks may start another transition that fills
  // forwardedTo_ again.
  auto forwarded = std::move(forwardedTo_);
  forwardedTo_.clear();
  for (auto& w : forwarded) {
    if (auto c = w.lock()) c->endAppearanceTransition();
  }
  Window::pagesChanged();
  runGoneTasks();
}

// ---- what the page puts over its window ---------------------------------------------------------

bool ViewController::addViewOverWindow(const std::shared_ptr<View>& v, std::function<void()> close) {
  // Once the page has left, its cleanup has already run and nothing would take the view down, so
  // the request is refused. A page whose view is in no window falls back to the key window.
  if (!v || left_) return false;
  std::shared_ptr<Window> window = view_ ? view_->window() : nullptr;
  if (!window) window = Window::keyWindow();
  if (!window) return false;
  window->addSubview(v);
  window->setCloseAction(v, std::move(close));
  // Drops dead entries and an earlier entry for the same view, so a view put up twice is listed
  // once, with its latest window.
  std::erase_if(overWindow_, [&](auto& entry) { return entry.first.expired() || entry.first.lock() == v; });
  overWindow_.emplace_back(v, window);
  return true;
}

void ViewController::whenLeaving(std::function<void()> task) {
  if (!task) return;
  if (left_) {
    task();
    return;
  }
  leaveTasks_.push_back(std::move(task));
}

void ViewController::runLeaveTasks() {
  // A task may add another (a view put up while the page goes): it waits for the next leave.
  auto views = std::move(overWindow_);
  overWindow_.clear();
  for (auto& [weakView, weakWindow] : views) {
    auto view = weakView.lock();
    auto window = weakWindow.lock();
    if (!view || !window) continue;
    window->setCloseAction(view, {});
    // A view that has since been moved to another superview is left there.
    if (view->superview() == window) view->removeFromSuperview();
  }
  auto tasks = std::move(leaveTasks_);
  leaveTasks_.clear();
  for (auto& task : tasks) task();
}

// ---- gone for good ------------------------------------------------------------------------------

bool ViewController::isAmongWindowPages() const {
  // Climbs from this page to the root page of a window. Take page P in stack N, presented by root
  // R: P goes to its parent N, N is no window's root so it goes to its presenter R, and R is a
  // root, giving true. If P is being popped it is still N's child but no longer in
  // viewControllers(), giving false.
  const ViewController* at = this;
  while (at) {
    // Up its containers: a stack holds a page it is popping as a child until the slide's end.
    if (auto parent = at->parentViewController()) {
      if (auto stack = dynamic_cast<const NavigationController*>(parent.get())) {
        const auto& pages = stack->viewControllers();
        if (std::none_of(pages.begin(), pages.end(), [at](const auto& p) { return p.get() == at; })) return false;
      }
      at = parent.get();
      continue;
    }
    // Then down the presentations, to a shown window's root.
    for (const auto& window : Window::windows()) {
      if (window->rootViewController().get() == at) return true;
    }
    auto presenter = at->presenting_.lock();
    // The link must hold in both directions; a presenter that no longer names this page does not
    // count.
    if (!presenter || presenter->presented_.get() != at) return false;
    at = presenter.get();
  }
  return false;
}

void ViewController::whenGone(std::function<void()> task) {
  if (!task) return;
  // A page that is gone already would get no later sweep for this task, so it runs now.
  if (hasGone()) {
    task();
    return;
  }
  goneTasks_.push_back(std::move(task));
  auto& watchers = goneWatchers();
  auto self = weak_from_this().lock();
  // One entry per page however many tasks it has; the tasks themselves wait in goneTasks_ in the
  // order they were added.
  if (self && std::none_of(watchers.begin(), watchers.end(), [&](const auto& w) { return w.lock() == self; })) {
    watchers.push_back(self);
  }
}

// Sweeps every watched page, not just this one, since one change can take several pages away. The
// gone pages are held strongly and struck off the list before any task runs, so a nested sweep
// neither disturbs this loop nor runs a task twice.
void ViewController::runGoneTasks() {
  auto& watchers = goneWatchers();
  std::erase_if(watchers, [](const auto& w) { return w.expired(); });
  std::vector<std::shared_ptr<ViewController>> gone;
  for (const auto& w : watchers) {
    auto page = w.lock();
    if (page && page->hasGone()) gone.push_back(page);
  }
  if (gone.empty()) return;
  std::erase_if(watchers, [&](const auto& w) { return std::find(gone.begin(), gone.end(), w.lock()) != gone.end(); });
  // A task may change the pages (and so come back here): each page's tasks are taken first.
  for (auto& page : gone) {
    for (auto& task : std::exchange(page->goneTasks_, {})) task();
  }
}

// Picks the children whose view is loaded and lies below this page's view. A child kept aside, as
// a container may do with an unselected page, gets no calls, and asking does not load its view. A
// child sharing this page's own view is left out.
std::vector<std::shared_ptr<ViewController>> ViewController::childrenForAppearanceForwarding() {
  std::vector<std::shared_ptr<ViewController>> out;
  if (!view_) return out;
  for (auto& c : children_) {
    auto v = c->viewIfLoaded();
    if (v && v != view_ && v->isDescendantOfView(*view_)) out.push_back(c);
  }
  return out;
}

// Changes who gets the end call when a container swaps children midway. The replacement needs its
// own begin from the caller; without it, the forwarded end does nothing.
void ViewController::replaceForwardedChild(const ViewController* old, const std::shared_ptr<ViewController>& replacement) {
  std::erase_if(forwardedTo_, [&](auto& w) { return w.expired() || w.lock().get() == old; });
  if (replacement) forwardedTo_.push_back(replacement);
}

// ---- containment -------------------------------------------------------------------------------

std::shared_ptr<ViewController> ViewController::rootAncestor() {
  // Gives the page itself when it has no parent, and null when no shared pointer owns it.
  auto vc = weak_from_this().lock();
  while (vc) {
    auto p = vc->parentViewController();
    if (!p) break;
    vc = p;
  }
  return vc;
}

void ViewController::addChildViewController(const std::shared_ptr<ViewController>& child) {
  auto self = weak_from_this().lock();
  if (!child || !self || child == self) return;
  // Walks up from this page: if the child is already one of its ancestors, adding it would make a
  // loop of parents that the upward walks here would never leave.
  for (auto p = self; p; p = p->parentViewController()) {
    if (p == child) return;  // a page inside its own child: refused
  }
  if (child->parentViewController() == self) return;
  if (child->parentViewController()) child->removeFromParentViewController();
  // Told before the link exists, so the hook still sees no parent. The parent owns the child; the
  // child refers back weakly. didMoveToParentViewController is not called here.
  child->willMoveToParentViewController(this);
  children_.push_back(child);
  child->parent_ = self;
}

void ViewController::removeFromParentViewController() {
  auto parent = parentViewController();
  if (!parent) return;
  // The parent's list may hold the last reference, so the page is kept alive past the erase below.
  auto keep = weak_from_this().lock();
  std::erase_if(parent->children_, [&](auto& c) { return c.get() == this; });
  parent_.reset();
  didMoveToParentViewController(nullptr);
  // Out of the window's pages: what it owned over the window goes.
  Window::pagesChanged();
  runGoneTasks();
}

// Swaps two pages that must both be children of this one already; otherwise nothing happens and
// the completion is not run. The new view goes just above the old, and the old is removed when the
// duration is over.
void ViewController::transitionFromViewController(const std::shared_ptr<ViewController>& from,
                                                  const std::shared_ptr<ViewController>& to, Seconds duration,
                                                  unsigned options, const std::function<void()>& animations,
                                                  std::function<void(bool)> completion) {
  (void)options;
  auto self = weak_from_this().lock();
  if (!self || !from || !to || from == to || from->parentViewController() != self ||
      to->parentViewController() != self) {
    return;
  }
  auto fromView = from->view();
  auto toView = to->view();
  if (auto container = fromView->superview()) container->insertSubviewAbove(toView, *fromView);
  // Read once and captured, so that the ends below match the begins even if this container appears
  // or goes away during the animation.
  const bool onScreen = appearance_ == AppearanceState::Appeared;
  const bool animated = duration > 0;
  if (onScreen) {
    from->beginAppearanceTransition(false, animated);
    to->beginAppearanceTransition(true, animated);
  }
  if (animations) animations();
  mainQueue().after(std::max(0.0, duration), [from, to, fromView, onScreen, completion = std::move(completion)] {
    fromView->removeFromSuperview();
    if (onScreen) {
      from->endAppearanceTransition();
      to->endAppearanceTransition();
    }
    if (completion) completion(true);
  });
}

std::shared_ptr<NavigationController> ViewController::navigationController() const {
  // The search starts at the parent, so a navigation controller does not find itself, and the
  // nearest enclosing one wins.
  for (auto p = parentViewController(); p; p = p->parentViewController()) {
    if (auto nav = std::dynamic_pointer_cast<NavigationController>(p)) return nav;
  }
  return nullptr;
}

std::shared_ptr<TabBarController> ViewController::tabBarController() const {
  for (auto p = parentViewController(); p; p = p->parentViewController()) {
    if (auto tab = std::dynamic_pointer_cast<TabBarController>(p)) return tab;
  }
  return nullptr;
}

// ---- presentation ------------------------------------------------------------------------------

bool ViewController::isCoveredByPresentation() const {
  for (const ViewController* p = this; p; p = p->parentViewController().get()) {
    if (p->presentedViewController()) return true;
  }
  return false;
}

std::shared_ptr<ViewController> ViewController::presentingViewController() const {
  // Presentations are recorded on the outermost page, so a page inside a container finds its
  // presenter through its ancestors.
  for (auto vc = weak_from_this().lock(); vc; vc = vc->parentViewController()) {
    if (auto p = vc->presenting_.lock()) return p;
  }
  return nullptr;
}

// Calls `done` in one of three ways: through the context when an animator reports its end, after
// the standard duration for a plain animated move, or before returning when not animated. Only the
// animator route can report false. Without an animator `done` is called unchecked, so it must not
// be empty.
void ViewController::runTransition(const std::shared_ptr<ViewControllerAnimatedTransitioning>& animator,
                                   const std::shared_ptr<ViewControllerInteractiveTransitioning>& interaction,
                                   const std::shared_ptr<ViewController>& from,
                                   const std::shared_ptr<ViewController>& to, bool animated,
                                   std::function<void(bool)> done) {
  if (animator) {
    auto fromView = from->viewIfLoaded();
    std::shared_ptr<View> container = fromView ? fromView->window() : nullptr;
    if (!container) container = to->view()->window();
    auto context = std::make_shared<TransitionContext>(container, from, to, animator, animated, std::move(done));
    liveContexts().insert(context);
    if (interaction) {
      // The interaction object starts the animator itself, with its interceptor in place; calling
      // the animator here too would run the transition twice.
      context->setInteractive(true);
      interaction->startInteractiveTransition(context);
    } else {
      animator->animateTransition(*context);
    }
    return;
  }
  if (animated) {
    mainQueue().after(kModalTransitionDuration, [done = std::move(done)] { done(true); });
  } else {
    done(true);
  }
}

void ViewController::presentViewController(const std::shared_ptr<ViewController>& vc, bool animated,
                                           std::function<void()> completion) {
  auto self = weak_from_this().lock();
  if (!self || !vc) return;
  // The outermost page presents, whichever child asked, so its whole container is covered as one.
  auto presenter = rootAncestor();
  // Refuses a page that is its own presenter, already presented or a child elsewhere, and a
  // presenter that already shows one. A refusal returns without running the completion.
  if (vc == presenter || vc->presenting_.lock() || vc->parentViewController() || presenter->presented_) return;
  auto presenterView = presenter->viewIfLoaded();
  auto window = presenterView ? presenterView->window() : nullptr;
  if (!window) return;
  // The page coming covers the pages beneath, over the current context too: the text input being
  // edited there stops (its keyboard goes), as no finger or key reaches it any more.
  presenterView->endEditing(true);
  const bool full = coversPresenter(vc->presentationStyle_);
  // The presenter owns the page and the page refers back weakly. Both links are set before view()
  // below, so a viewDidLoad run there can already find its presenter.
  presenter->presented_ = vc;
  vc->presenting_ = presenter;
  vc->beingPresented_ = true;
  // From the tap that opens it until it has come (or was given up), the window takes no touch.
  vc->touchHold_ = window->holdTouchesForTransition(*vc, PageTransition::Present);
  auto toView = vc->view();
  toView->setFrame(window->bounds());
  toView->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
  if (full) presenter->beginAppearanceTransition(false, animated);
  vc->beginAppearanceTransition(true, animated);
  std::shared_ptr<ViewControllerAnimatedTransitioning> animator;
  std::shared_ptr<ViewControllerInteractiveTransitioning> interaction;
  if (auto d = vc->transitioningDelegate()) {
    animator = d->animationControllerForPresentedController(*vc, *presenter, *self);
    if (animator) interaction = d->interactionControllerForPresentation(*animator);
  }
  // Without an animator the view goes into the window now. A custom animator places it itself, and
  // finishPresentation then makes it one of the window's pages.
  if (!animator) window->insertPageView(toView, presenterView.get());
  runTransition(animator, interaction, presenter, vc, animated,
                [presenter, vc, full, completion = std::move(completion)](bool completed) {
                  presenter->finishPresentation(vc, full, completed, completion);
                });
}

void ViewController::finishPresentation(const std::shared_ptr<ViewController>& presented, bool fullScreen,
                                        bool completed, const std::function<void()>& completion) {
  presented->beingPresented_ = false;
  presented->touchHold_.reset();
  auto myView = viewIfLoaded();
  auto window = myView ? myView->window() : nullptr;
  auto toView = presented->view();
  // The presentation was given up: the links are cut and both pages get a full unanimated begin
  // and end back to where they were. The presenter's view needs no putting back, as it leaves the
  // window only on success.
  if (!completed) {
    toView->removeFromSuperview();
    presented_.reset();
    presented->presenting_.reset();
    presented->beginAppearanceTransition(false, false);
    presented->endAppearanceTransition();
    if (fullScreen) {
      beginAppearanceTransition(true, false);
      endAppearanceTransition();
    }
    presented->runTransitionEndTasks();
    return;
  }
  if (window) {
    // A custom animator put the view into the container itself; it joins the pages now.
    if (!window->isPageView(*toView) || toView->superview() != window) window->insertPageView(toView, myView.get());
    if (fullScreen && myView->superview() == window) myView->removeFromSuperview();
  }
  if (fullScreen) endAppearanceTransition();
  presented->endAppearanceTransition();
  if (window) window->setNeedsStatusBarAppearanceUpdate();
  // The caller's completion comes before the queued tasks, so a dismissal that waited for the
  // arrival starts after it.
  if (completion) completion();
  presented->runTransitionEndTasks();
}

void ViewController::dismissViewControllerAnimated(bool animated, std::function<void()> completion) {
  auto root = rootAncestor();
  if (!root) return;
  // A page that presents something dismisses that; otherwise it is dismissed itself. With A
  // presenting B and B presenting C, a call on A closes B and C, while a call on B or on C closes
  // only C.
  auto presenter = root->presented_ ? root : root->presenting_.lock();
  if (!presenter || !presenter->presented_) {
    if (completion) completion();
    return;
  }
  auto presented = presenter->presented_;
  if (presented->beingDismissed_) return;
  // A page still arriving (a pick that lands while the picker comes up) is dismissed once it has
  // arrived, so neither the dismissal nor its completion is lost.
  if (presented->beingPresented_) {
    presented->whenTransitionEnds([weak = weak_from_this(), animated, completion = std::move(completion)]() mutable {
      if (auto self = weak.lock()) self->dismissViewControllerAnimated(animated, std::move(completion));
    });
    return;
  }
  std::vector<std::shared_ptr<ViewController>> chain;
  // Everything stacked on the dismissed page goes with it. The chain runs from that page up to the
  // topmost one, so walking it in reverse tells the top page first.
  for (auto p = presented; p; p = p->presented_) chain.push_back(p);
  const bool full = coversPresenter(presented->presentationStyle_);
  auto presentedView = presented->view();
  auto window = presentedView->window();
  presented->beingDismissed_ = true;
  // From the tap that closes it until it has gone (or stayed), the window takes no touch: neither
  // the going page nor the page showing through it answers a second tap of the same moment.
  if (window) presented->touchHold_ = window->holdTouchesForTransition(*presented, PageTransition::Dismiss);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) (*it)->beginAppearanceTransition(false, animated);
  if (full) {
    auto pv = presenter->view();
    // The presenter's view left the window when the page arrived; it goes back beneath the page
    // before the animation, so it can show as the page moves away.
    if (window && !pv->window()) window->insertPageViewBelow(pv, *presentedView);
    presenter->beginAppearanceTransition(true, animated);
  }
  std::shared_ptr<ViewControllerAnimatedTransitioning> animator;
  std::shared_ptr<ViewControllerInteractiveTransitioning> interaction;
  if (auto d = presented->transitioningDelegate()) {
    animator = d->animationControllerForDismissedController(*presented);
    if (animator) interaction = d->interactionControllerForDismissal(*animator);
  }
  runTransition(animator, interaction, presented, presenter, animated,
                [presenter, chain, full, completion = std::move(completion)](bool completed) {
                  presenter->finishDismissal(chain, full, completed, completion);
                });
}

void ViewController::finishDismissal(const std::vector<std::shared_ptr<ViewController>>& chain, bool fullScreen,
                                     bool completed, const std::function<void()>& completion) {
  auto presented = chain.front();
  presented->beingDismissed_ = false;
  presented->touchHold_.reset();
  auto myView = view();
  // Looked up before the views are taken out below, after which the dismissed page's view no
  // longer leads to a window.
  auto window = presented->view()->window();
  if (!window) window = myView->window();
  // The dismissal was cancelled: the chain appears again from the bottom up, and a covered
  // presenter leaves the window once more. The links were not touched, so the presentation simply
  // stands.
  if (!completed) {
    for (auto& p : chain) {
      p->beginAppearanceTransition(true, false);
      p->endAppearanceTransition();
    }
    if (fullScreen) {
      beginAppearanceTransition(false, false);
      endAppearanceTransition();
      if (window && myView->superview() == window) myView->removeFromSuperview();
    }
    presented->runTransitionEndTasks();
    return;
  }
  for (auto& p : chain) {
    if (auto v = p->viewIfLoaded()) v->removeFromSuperview();
    // The links are cut before the end calls, so hooks and gone checks already see these pages as
    // no longer presented. The chain's own references keep the pages alive through the rest.
    p->presenting_.reset();
    p->presented_.reset();
  }
  presented_.reset();
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) (*it)->endAppearanceTransition();
  if (fullScreen) endAppearanceTransition();
  // The pages of the chain that were covered get no appearance call: they are gone all the same.
  runGoneTasks();
  if (window) window->setNeedsStatusBarAppearanceUpdate();
  if (completion) completion();
  presented->runTransitionEndTasks();
}

void ViewController::whenTransitionEnds(std::function<void()> task) {
  if (!task) return;
  // With no presentation or dismissal under way there is no end to wait for, so the task runs at
  // once.
  if (!beingPresented_ && !beingDismissed_) {
    task();
    return;
  }
  transitionEndTasks_.push_back(std::move(task));
}

void ViewController::runTransitionEndTasks() {
  // A task may start the next transition (a dismissal) and queue tasks of its own for its end.
  auto tasks = std::exchange(transitionEndTasks_, {});
  for (auto& task : tasks) task();
}

}  // namespace platform
