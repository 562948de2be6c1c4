#include "platform/ui/Window.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/foundation/Environment.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Control.h"
#include "platform/ui/Gesture.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/ViewController.h"

namespace platform {

namespace {

struct WindowRegistry {
  std::vector<std::weak_ptr<Window>> shown;  // in the order they were shown
  std::weak_ptr<Window> key;
};

WindowRegistry& registry() {
  static WindowRegistry r;
  return r;
}

nlohmann::json rectJson(Rect r) {
  return {{"x", r.x()}, {"y", r.y()}, {"width", r.width()}, {"height", r.height()}};
}

bool mayRecognizeTogether(GestureRecognizer& a, GestureRecognizer& b) {
  if (auto d = a.delegate(); d && d->shouldRecognizeSimultaneouslyWithGestureRecognizer(a, b)) return true;
  if (auto d = b.delegate(); d && d->shouldRecognizeSimultaneouslyWithGestureRecognizer(b, a)) return true;
  return false;
}

// How far a finger travels before a drag that began on a control goes to the scroll view around
// it (the scroll view's own drag starts at the same distance).
constexpr double kScrollTakeOverSlop = 10;

// Whether a drag by `d` moves `s`: its content exceeds its bounds (or it always bounces) along the
// drag's main axis.
bool windowDragMovesScrollView(const ScrollView& s, Point d) {
  if (!s.isScrollEnabled()) return false;
  const Size b = s.bounds().size;
  const EdgeInsets in = s.contentInset();
  if (std::abs(d.y) >= std::abs(d.x)) {
    return s.contentSize().height + in.top + in.bottom > b.height || s.alwaysBounceVertical();
  }
  return s.contentSize().width + in.left + in.right > b.width || s.alwaysBounceHorizontal();
}

// A zoom view (a photo that can be zoomed in) does not keep a sideways drag it cannot follow: not
// zoomed in, or already at its edge that way. The scroll view it sits in (the pages of photos) takes it.
bool zoomViewPassesDrag(const ScrollView& s, Point d) {
  if (s.maximumZoomScale() <= s.minimumZoomScale() || std::abs(d.x) <= std::abs(d.y)) return false;
  if (!windowDragMovesScrollView(s, d)) return true;
  const EdgeInsets in = s.contentInset();
  const double x = s.contentOffset().x;
  constexpr double kSlack = 0.5;
  return d.x < 0 ? x >= s.contentSize().width + in.right - s.bounds().width() - kSlack : x <= -in.left + kSlack;
}

// The entry of `view` in a window's list of views over the pages, made when missing.
template <class Roles>
auto& roleIn(Roles& roles, const std::shared_ptr<View>& view) {
  std::erase_if(roles, [](auto& r) { return r.view.expired(); });
  for (auto& r : roles) {
    if (r.view.lock() == view) return r;
  }
  auto& made = roles.emplace_back();
  made.view = view;
  return made;
}

}  // namespace

Rect screenBounds() {
  const ScreenMetrics m = environment().screen();
  return Rect::make(0, 0, m.width, m.height);
}

std::shared_ptr<Window> Window::make() { return make(screenBounds()); }

std::shared_ptr<Window> Window::make(Rect frame) { return std::make_shared<Window>(frame); }

Window::Window(Rect frame) : View(frame) {}

Window::~Window() = default;

// ---- pages -------------------------------------------------------------------------------------

void Window::setRootViewController(std::shared_ptr<ViewController> vc) {
  if (vc == root_) return;
  auto old = root_;
  const bool visible = visible_;
  if (old && visible) old->beginAppearanceTransition(false, false);
  std::shared_ptr<View> view;
  if (vc) {
    view = vc->view();
    view->setFrame(bounds());
    view->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    if (visible) vc->beginAppearanceTransition(true, false);
  }
  if (old) {
    if (auto oldView = old->viewIfLoaded(); oldView && oldView->superview().get() == this) {
      oldView->removeFromSuperview();
    }
  }
  root_ = vc;
  if (view) insertPageView(view, nullptr);
  if (visible) {
    if (old) old->endAppearanceTransition();
    if (vc) vc->endAppearanceTransition();
  }
  if (old) withdrawPagesAlerts(*old);
  updateOwnedViews();
  setNeedsStatusBarAppearanceUpdate();
}

std::shared_ptr<ViewController> Window::topPresentedViewController() const {
  auto vc = root_;
  while (vc && vc->presentedViewController()) vc = vc->presentedViewController();
  return vc;
}

void Window::insertPageView(const std::shared_ptr<View>& view, const View* above) {
  if (!view) return;
  std::erase_if(pageViews_, [&](auto& w) {
    auto v = w.lock();
    return !v || v == view || v->superview().get() != this;
  });
  std::size_t index = 0;
  const auto subs = subviews();
  if (above) {
    for (std::size_t i = 0; i < subs.size(); ++i) {
      if (subs[i].get() == above) index = i + 1;
    }
  }
  // Never above a view that was added to the window directly.
  std::size_t firstOverlay = subs.size();
  for (std::size_t i = 0; i < subs.size(); ++i) {
    if (subs[i] != view && !isPageView(*subs[i])) {
      firstOverlay = i;
      break;
    }
  }
  index = std::min(index, firstOverlay);
  pageViews_.push_back(view);
  insertSubviewAtIndex(view, index);
}

void Window::insertPageViewBelow(const std::shared_ptr<View>& view, const View& below) {
  const auto subs = subviews();
  const View* above = nullptr;
  for (std::size_t i = 0; i < subs.size(); ++i) {
    if (subs[i].get() == &below) break;
    if (subs[i] != view && isPageView(*subs[i])) above = subs[i].get();
  }
  if (above) {
    insertPageView(view, above);
    return;
  }
  // Nothing beneath `below`: at the very bottom.
  std::erase_if(pageViews_, [&](auto& w) { return w.lock() == view; });
  pageViews_.push_back(view);
  insertSubviewAtIndex(view, 0);
}

bool Window::isPageView(const View& view) const {
  return std::any_of(pageViews_.begin(), pageViews_.end(), [&](auto& w) { return w.lock().get() == &view; });
}

// ---- over the pages ----------------------------------------------------------------------------

void Window::markModal(const std::shared_ptr<View>& view) {
  if (!view) return;
  roleIn(overPagesRoles_, view).modal = true;
  endEditingBeneath(*view);
}

void Window::markPagesAlert(const std::shared_ptr<View>& view, std::function<void()> withdraw,
                            std::weak_ptr<ViewController> owner) {
  if (!view) return;
  auto& role = roleIn(overPagesRoles_, view);
  role.modal = true;
  role.alertRoot = root_;
  role.withdraw = std::move(withdraw);
  // An owned alert that comes while its page is covered leaves the page in front alone.
  if (!owner.expired()) return setOwningPage(view, std::move(owner));
  endEditingBeneath(*view);
}

void Window::setOwningPage(const std::shared_ptr<View>& view, std::weak_ptr<ViewController> owner,
                           std::function<void()> gone) {
  if (!view) return;
  const bool listed = std::any_of(overPagesRoles_.begin(), overPagesRoles_.end(), [&](auto& r) { return r.view.lock() == view; });
  if (owner.expired() && !listed) return;  // the app's already
  auto& role = roleIn(overPagesRoles_, view);
  if (role.owner.lock() != owner.lock()) role.judged = false;
  role.owned = !owner.expired();
  role.owner = std::move(owner);
  if (gone) role.withdraw = std::move(gone);
  if (!role.owned && role.hiddenForOwner) {
    role.hiddenForOwner = false;
    view->setHidden(false);
  }
  updateOwnedViews();
}

Window::PagePlace Window::placeOf(const ViewController& page) const {
  bool front = true;
  std::shared_ptr<const ViewController> at = page.shared_from_this();
  // Up to the page's outermost container: covered by what is presented over it, or by a sibling
  // shown in its stack or its tab bar.
  while (true) {
    if (at->presentedViewController()) front = false;
    auto parent = at->parentViewController();
    if (!parent) break;
    const auto& children = parent->childViewControllers();
    if (std::find(children.begin(), children.end(), at) == children.end()) return PagePlace::Gone;
    if (auto stack = std::dynamic_pointer_cast<NavigationController>(parent)) {
      if (stack->topViewController() != at) front = false;
    } else if (auto tabs = std::dynamic_pointer_cast<TabBarController>(parent)) {
      if (tabs->selectedViewController() != at) front = false;
    }
    at = parent;
  }
  // Then down the presentations to the window's root.
  while (at != root_) {
    auto presenter = at->presentingViewController();
    if (!presenter || presenter->presentedViewController() != at) return PagePlace::Gone;
    at = presenter;
  }
  return at ? (front ? PagePlace::Front : PagePlace::Covered) : PagePlace::Gone;
}

bool Window::isPageInFront(const ViewController& page) const { return placeOf(page) == PagePlace::Front; }

void Window::pagesChanged() {
  for (auto& w : windows()) w->updateOwnedViews();
  NotificationCenter::defaultCenter().post(kWindowPagesChangedNotification);
}

void Window::updateOwnedViews() {
  // A page in a transition that has left this window's pages holds its touches no longer.
  releaseTransitionHolds(0);
  if (updatingOwned_) return;
  updatingOwned_ = true;
  std::vector<std::pair<std::shared_ptr<View>, std::function<void()>>> gone;
  std::vector<std::shared_ptr<View>> back;
  for (auto& r : overPagesRoles_) {
    auto view = r.view.lock();
    if (!r.owned || !view) continue;
    auto owner = r.owner.lock();
    const PagePlace place = owner ? placeOf(*owner) : PagePlace::Gone;
    // A page not yet among the window's pages (its view loads before it is placed) is not gone.
    if (place == PagePlace::Gone && (!owner || owner->hasLeft())) {
      r.owned = false;
      gone.emplace_back(view, r.withdraw);
      continue;
    }
    const bool front = place == PagePlace::Front;
    const bool firstLook = !std::exchange(r.judged, true);
    if (front != r.hiddenForOwner) {
      // An alert that comes with its page in front ends the typing under it, as one that comes
      // back with its page does.
      if (firstLook && front && r.modal) back.push_back(view);
      continue;
    }
    r.hiddenForOwner = !front;
    view->setHidden(!front);
    if (front && r.modal) back.push_back(view);
  }
  updatingOwned_ = false;
  // What these set off may change the list.
  for (auto& [view, withdraw] : gone) {
    if (withdraw) {
      withdraw();
    } else if (view->superview().get() == this) {
      view->removeFromSuperview();
    }
  }
  for (auto& view : back) endEditingBeneath(*view);
}

void Window::endEditingBeneath(const View& front) {
  auto editing = firstResponder();
  // An input of the alert's own keeps its keyboard.
  if (!editing || editing->isDescendantOfView(front)) return;
  if (!editing->resignFirstResponder() && firstResponder() == editing) forgetFirstResponder();
}

void Window::withdrawPagesAlerts(const ViewController& root) {
  std::vector<std::pair<std::shared_ptr<View>, std::function<void()>>> leaving;
  for (auto& r : overPagesRoles_) {
    auto view = r.view.lock();
    if (view && r.alertRoot.lock().get() == &root) leaving.emplace_back(view, r.withdraw);
  }
  // A withdrawal may change the list.
  for (auto& [view, withdraw] : leaving) {
    if (withdraw) withdraw();
    if (view->superview().get() == this) view->removeFromSuperview();
  }
}

void Window::setCloseAction(const std::shared_ptr<View>& view, std::function<void()> close) {
  if (view) roleIn(overPagesRoles_, view).close = std::move(close);
}

// A view counts while it lies straight on this window (or in a view that does), is not hidden and
// can be seen; front-most first.
std::vector<const Window::OverPagesRole*> Window::shownRoles() const {
  std::vector<std::pair<std::size_t, const OverPagesRole*>> found;
  const auto subs = subviews();
  for (auto& r : overPagesRoles_) {
    auto v = r.view.lock();
    if (!v || v->isHidden() || v->alpha() <= 0) continue;
    auto top = v;
    while (top->superview() && top->superview().get() != this) top = top->superview();
    if (top->superview().get() != this || isPageView(*top) || top->isHidden()) continue;
    const auto at = std::find(subs.begin(), subs.end(), top);
    found.emplace_back(static_cast<std::size_t>(at - subs.begin()), &r);
  }
  std::stable_sort(found.begin(), found.end(), [](auto& a, auto& b) { return a.first > b.first; });
  std::vector<const OverPagesRole*> out;
  for (auto& f : found) out.push_back(f.second);
  return out;
}

void Window::markSystemSheet(const std::shared_ptr<View>& view) {
  if (view) roleIn(overPagesRoles_, view).system = true;
}

bool Window::isSystemSheetShowing() const {
  const auto roles = shownRoles();
  return std::any_of(roles.begin(), roles.end(), [](auto* r) { return r->system; });
}

bool Window::isSystemPageShowing() const {
  if (isSystemSheetShowing()) return true;
  for (auto page = root_ ? root_->presentedViewController() : nullptr; page; page = page->presentedViewController()) {
    if (page->isSystemPage()) return true;
    // A page presented in a stack of its own.
    const auto stack = std::dynamic_pointer_cast<NavigationController>(page);
    if (stack && std::any_of(stack->viewControllers().begin(), stack->viewControllers().end(),
                             [](const auto& p) { return p->isSystemPage(); })) {
      return true;
    }
  }
  return false;
}

void Window::whenSystemPagesGone(std::function<void()> task) {
  if (!task) return;
  systemPageWaiters_.push_back(std::move(task));
  runSystemPageWaiters();
}

// A system page goes by leaving the window (a sheet, a presented page's view); the check runs on
// the next turn, once whatever the leaving set off (a page's disappearance, a dismissal's end) is over.
void Window::willRemoveSubview(View& subview) {
  View::willRemoveSubview(subview);
  if (systemPageWaiters_.empty() || systemPageCheckPosted_) return;
  std::weak_ptr<Window> weak = std::static_pointer_cast<Window>(weak_from_this().lock());
  if (weak.expired()) return;
  systemPageCheckPosted_ = true;
  mainQueue().async([weak] {
    if (auto self = weak.lock()) {
      self->systemPageCheckPosted_ = false;
      self->runSystemPageWaiters();
    }
  });
}

void Window::runSystemPageWaiters() {
  if (isSystemPageShowing()) return;
  for (auto& task : std::exchange(systemPageWaiters_, {})) mainQueue().async(std::move(task));
}

bool Window::isModalShowing() const {
  for (auto& sheet : ButtonSheet::visibleSheets()) {
    if (sheet->window().get() == this && !sheet->isHidden()) return true;  // hidden: its page is covered
  }
  const auto roles = shownRoles();
  return std::any_of(roles.begin(), roles.end(), [](auto* r) { return r->modal; });
}

bool Window::closeFrontView() {
  for (auto* r : shownRoles()) {
    if (r->modal || r->system) return false;
    if (!r->close) continue;
    auto close = r->close;  // the action may change the list
    close();
    return true;
  }
  return false;
}

// ---- key window --------------------------------------------------------------------------------

void Window::makeKeyAndVisible() {
  setHidden(false);
  auto& shown = registry().shown;
  std::erase_if(shown, [&](auto& w) { return w.expired() || w.lock().get() == this; });
  shown.push_back(std::static_pointer_cast<Window>(weak_from_this().lock()));
  makeKeyWindow();
  if (!visible_) {
    visible_ = true;
    if (root_) {
      root_->beginAppearanceTransition(true, false);
      root_->endAppearanceTransition();
    }
  }
  setNeedsStatusBarAppearanceUpdate();
}

void Window::makeKeyWindow() { registry().key = std::static_pointer_cast<Window>(weak_from_this().lock()); }

bool Window::isKeyWindow() const { return registry().key.lock().get() == this; }

std::shared_ptr<Window> Window::keyWindow() { return registry().key.lock(); }

std::vector<std::shared_ptr<Window>> Window::windows() {
  std::vector<std::shared_ptr<Window>> out;
  for (auto it = registry().shown.rbegin(); it != registry().shown.rend(); ++it) {
    if (auto w = it->lock()) out.push_back(w);
  }
  std::stable_sort(out.begin(), out.end(), [](auto& a, auto& b) { return a->level_ > b->level_; });
  return out;
}

// ---- status bar --------------------------------------------------------------------------------

void Window::setNeedsStatusBarAppearanceUpdate() {
  if (!root_) return;
  // Only full-screen presentations take over the status bar.
  auto decider = root_;
  for (auto p = root_->presentedViewController(); p; p = p->presentedViewController()) {
    if (p->modalPresentationStyle() == ModalPresentationStyle::FullScreen) decider = p;
  }
  auto styleVC = decider;
  while (auto c = styleVC->childViewControllerForStatusBarStyle()) styleVC = c;
  auto hiddenVC = decider;
  while (auto c = hiddenVC->childViewControllerForStatusBarHidden()) hiddenVC = c;
  statusBarStyle_ = styleVC->preferredStatusBarStyle();
  statusBarHidden_ = hiddenVC->prefersStatusBarHidden();
}

// ---- first responder and keyboard --------------------------------------------------------------

bool Window::makeFirstResponder(const std::shared_ptr<View>& view) {
  auto current = firstResponder();
  if (current == view) return true;
  if (current) {
    switchingResponder_ = view && view->canBecomeFirstResponder();
    const bool resigned = current->resignFirstResponder();
    switchingResponder_ = false;
    if (!resigned || firstResponder()) return false;  // the old one refused to leave
  }
  firstResponder_ = view;
  return true;
}

void Window::keyboardUserLeft() {
  if (!switchingResponder_) hideKeyboard();
}

void Window::forgetFirstResponder() { firstResponder_.reset(); }

bool Window::isCoveredInFront(const View& view) const {
  if (!view.isDescendantOfView(*this) || &view == this) return false;
  const View* layer = &view;
  while (layer->superview().get() != this) layer = layer->superview().get();
  const Rect r = view.convertRectToView(view.bounds(), nullptr);
  const Rect b = bounds();
  const double left = std::max(r.minX(), b.minX()), top = std::max(r.minY(), b.minY());
  const Rect shown = Rect::make(left, top, std::min(r.maxX(), b.maxX()) - left, std::min(r.maxY(), b.maxY()) - top);
  if (shown.width() <= 0 || shown.height() <= 0) return false;
  // What lies above the view's own layer and counts: later pages, and the views the window holds
  // over the pages.
  std::vector<std::shared_ptr<View>> front;
  bool above = false;
  for (const auto& sub : subviews()) {
    if (sub.get() == layer) {
      above = true;
      continue;
    }
    if (!above) continue;
    // A view that only belongs to a page (a page's progress message) does not count.
    const bool held = std::any_of(overPagesRoles_.begin(), overPagesRoles_.end(), [&](const OverPagesRole& r) {
      auto v = r.view.lock();
      return v && (r.modal || r.system || r.close) && v->isDescendantOfView(*sub);
    });
    if (held || isPageView(*sub)) front.push_back(sub);
  }
  if (front.empty()) return false;
  // Points across the part that shows: one a finger reaches is enough.
  constexpr int kColumns = 5, kRows = 3;
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      const Point p{shown.minX() + shown.width() * (column + 0.5) / kColumns,
                    shown.minY() + shown.height() * (row + 0.5) / kRows};
      const bool taken = std::any_of(front.begin(), front.end(),
                                     [&](const auto& v) { return v->hitTest(v->convertPointFromView(p, nullptr)) != nullptr; });
      if (!taken) return false;
    }
  }
  return true;
}

void Window::showKeyboard() {
  if (keyboardVisible_) return;
  keyboardPlane_ = KeyboardLayout::Plane::Letters;
  keyboardShifted_ = false;
  postKeyboard(kKeyboardWillShowNotification, true);
  keyboardVisible_ = true;
  postKeyboard(kKeyboardDidShowNotification, true);
}

void Window::hideKeyboard() {
  if (!keyboardVisible_) return;
  postKeyboard(kKeyboardWillHideNotification, false);
  keyboardVisible_ = false;
  postKeyboard(kKeyboardDidHideNotification, false);
}

Rect Window::keyboardFrame() const {
  if (!keyboardVisible_) return {};
  const Rect b = bounds();
  return Rect::make(b.x(), b.maxY() - keyboardHeight_, b.width(), keyboardHeight_);
}

KeyboardLayout Window::keyboardLayout() const { return KeyboardLayout(keyboardFrame(), keyboardPlane_, keyboardShifted_); }

void Window::pressKeyboardKey(const KeyboardLayout::Key& key) {
  auto keep = weak_from_this().lock();
  auto responder = firstResponder();
  auto field = std::dynamic_pointer_cast<TextField>(responder);
  auto view = std::dynamic_pointer_cast<TextView>(responder);
  auto insert = [&](const std::string& text) {
    if (field) field->insertText(text);
    if (view) view->insertText(text);
  };
  switch (key.kind) {
    case KeyboardLayout::KeyKind::Shift:
      keyboardShifted_ = !keyboardShifted_;
      break;
    case KeyboardLayout::KeyKind::PlaneSwitch:
      keyboardPlane_ = keyboardPlane_ == KeyboardLayout::Plane::Letters ? KeyboardLayout::Plane::Numbers
                                                                         : KeyboardLayout::Plane::Letters;
      keyboardShifted_ = false;
      break;
    case KeyboardLayout::KeyKind::Character:
      keyboardShifted_ = false;
      insert(key.text);
      break;
    case KeyboardLayout::KeyKind::Space:
      insert(key.text);
      break;
    case KeyboardLayout::KeyKind::Delete:
      if (field) field->deleteBackward();
      if (view) view->deleteBackward();
      break;
    case KeyboardLayout::KeyKind::Return:
      if (field) field->pressReturn();
      if (view) view->insertText("\n");
      break;
  }
}

void Window::postKeyboard(const char* name, bool showing) {
  const Rect b = bounds();
  const Rect hidden = Rect::make(0, b.height(), b.width(), keyboardHeight_);
  const Rect shown = Rect::make(0, b.height() - keyboardHeight_, b.width(), keyboardHeight_);
  nlohmann::json info = {{kKeyboardFrameBeginUserInfoKey, rectJson(showing ? hidden : shown)},
                         {kKeyboardFrameEndUserInfoKey, rectJson(showing ? shown : hidden)},
                         {kKeyboardAnimationDurationUserInfoKey, kKeyboardAnimationDuration}};
  NotificationCenter::defaultCenter().post(name, this, std::move(info));
}

// ---- touches -----------------------------------------------------------------------------------

std::shared_ptr<void> Window::holdTouchesForTransition(const ViewController& page, PageTransition kind) {
  const std::uint64_t id = ++lastTransitionHold_;
  transitionHolds_.push_back({id, page.weak_from_this(), kind});
  // The token may outlive the window (held by a transition that ends after it has gone).
  std::weak_ptr<Window> weak = std::static_pointer_cast<Window>(weak_from_this().lock());
  return std::shared_ptr<void>(nullptr, [weak, id](void*) {
    if (auto w = weak.lock()) w->releaseTransitionHolds(id);
  });
}

bool Window::holdsTouches(const TransitionHold& hold) const {
  auto page = hold.page.lock();
  return page && placeOf(*page) != PagePlace::Gone;
}

std::size_t Window::transitionHolds() const {
  return static_cast<std::size_t>(
      std::count_if(transitionHolds_.begin(), transitionHolds_.end(), [this](auto& h) { return holdsTouches(h); }));
}

std::vector<PageTransition> Window::transitionsHoldingTouches() const {
  std::vector<PageTransition> kinds;
  for (const auto& h : transitionHolds_) {
    if (holdsTouches(h)) kinds.push_back(h.kind);
  }
  return kinds;
}

void Window::releaseTransitionHolds(std::uint64_t id) {
  if (transitionHolds_.empty()) return;
  std::erase_if(transitionHolds_, [&](auto& h) { return h.id == id || !holdsTouches(h); });
  if (!transitionHolds_.empty()) return;
  for (auto& task : std::exchange(touchWaiters_, {})) mainQueue().async(std::move(task));
}

void Window::whenTakingTouches(std::function<void()> task) {
  if (!task) return;
  if (isTakingTouches()) {
    task();
    return;
  }
  touchWaiters_.push_back(std::move(task));
}

std::shared_ptr<View> Window::hitTest(Point p) {
  if (!isTakingTouches()) return nullptr;
  return View::hitTest(p);
}

bool Window::mayBegin(GestureRecognizer& g) const {
  if (scrollViewUnderTouchMoves(g)) return false;
  for (auto& other : touchGestures_) {
    if (other.get() == &g) continue;
    const GestureState s = other->state();
    if ((s == GestureState::Began || s == GestureState::Changed) && !mayRecognizeTogether(g, *other)) return false;
  }
  return true;
}

void Window::gestureDidBegin(GestureRecognizer& g) {
  if (std::none_of(touchGestures_.begin(), touchGestures_.end(), [&](auto& x) { return x.get() == &g; })) return;
  auto others = touchGestures_;
  for (auto& other : others) {
    if (other.get() == &g || other->state() != GestureState::Possible) continue;
    if (other->isWaitingForFailure()) continue;  // it decides when the one it waits for fails
    if (!mayRecognizeTogether(g, *other)) other->transition(GestureState::Failed);
  }
  if (g.cancelsTouchesInView() && touchActive_ && !touchTaken_) {
    touchTaken_ = true;
    if (auto v = touch_.view.lock()) {
      Touch t = touch_;
      t.phase = TouchPhase::Cancelled;
      v->touchesCancelled(t);
    }
  }
}

void Window::touchDown(Point p) {
  if (touchActive_ || keyboardTouch_) touchCancel();
  if (!isTakingTouches()) return;
  // The keyboard lies above every view: a touch on it never reaches the page beneath.
  if (keyboardFrame().contains(p)) {
    keyboardTouch_ = true;
    heldKey_ = keyboardLayout().keyIndexAt(p);
    return;
  }
  auto hit = hitTest(p);
  if (!hit) return;
  const Seconds t = now();
  const bool repeat = lastTapTime_ >= 0 && t - lastTapTime_ <= kMaximumTapInterval &&
                      std::hypot(p.x - lastTapLocation_.x, p.y - lastTapLocation_.y) <= kTapMovementAllowance;
  touch_ = Touch{TouchPhase::Began, p, p, repeat ? lastTapCount_ + 1 : 1, t, hit,
                 std::static_pointer_cast<Window>(weak_from_this().lock())};
  touchActive_ = true;
  touchTaken_ = false;
  touchStart_ = p;
  touchScroller_.reset();
  touchGestures_.clear();
  for (auto v = hit; v; v = v->superview()) {
    for (auto& g : v->gestureRecognizers()) {
      if (!g->isEnabled()) continue;
      if (g->state() != GestureState::Possible) g->reset();
      if (auto d = g->delegate(); d && !d->shouldReceiveTouch(*g, touch_)) continue;
      touchGestures_.push_back(g);
    }
  }
  deliver(TouchPhase::Began, p);
}

void Window::touchMove(Point p) {
  if (keyboardTouch_) heldKey_ = keyboardLayout().keyIndexAt(p);
  if (touchActive_) deliver(TouchPhase::Moved, p);
}

void Window::touchUp(Point p) {
  if (keyboardTouch_) {
    keyboardTouch_ = false;
    heldKey_.reset();
    const KeyboardLayout keys = keyboardLayout();
    if (auto i = keys.keyIndexAt(p)) pressKeyboardKey(keys.keys()[*i]);
    return;
  }
  if (!touchActive_) return;
  deliver(TouchPhase::Ended, p);
  lastTapTime_ = touch_.timestamp;
  lastTapLocation_ = p;
  lastTapCount_ = touch_.tapCount;
}

void Window::touchCancel() {
  keyboardTouch_ = false;
  heldKey_.reset();
  if (touchActive_) deliver(TouchPhase::Cancelled, touch_.windowLocation);
}

void Window::deliver(TouchPhase phase, Point p) {
  auto keep = weak_from_this().lock();
  touch_.previousWindowLocation = touch_.windowLocation;
  touch_.windowLocation = p;
  touch_.phase = phase;
  touch_.timestamp = now();
  const Touch t = touch_;
  auto gestures = touchGestures_;
  for (auto& g : gestures) {
    switch (phase) {
      case TouchPhase::Began: g->touchesBegan(t); break;
      case TouchPhase::Moved: g->touchesMoved(t); break;
      case TouchPhase::Ended: g->touchesEnded(t); break;
      case TouchPhase::Cancelled: g->touchesCancelled(t); break;
    }
  }
  if (!touchTaken_) {
    auto v = touchScroller_.lock();
    if (!v && phase == TouchPhase::Moved) {
      if (auto scroller = scrollViewTakingOver(t)) {
        if (auto control = t.view.lock()) {
          Touch cancelled = t;
          cancelled.phase = TouchPhase::Cancelled;
          control->touchesCancelled(cancelled);
        }
        touchScroller_ = scroller;
        Touch began = t;
        began.phase = TouchPhase::Began;
        began.windowLocation = began.previousWindowLocation = touchStart_;
        scroller->touchesBegan(began);
        v = scroller;
      }
    }
    if (!v) v = t.view.lock();
    if (v) {
      switch (phase) {
        case TouchPhase::Began: v->touchesBegan(t); break;
        case TouchPhase::Moved: v->touchesMoved(t); break;
        case TouchPhase::Ended: v->touchesEnded(t); break;
        case TouchPhase::Cancelled: v->touchesCancelled(t); break;
      }
    }
  }
  if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) {
    touchActive_ = false;
    touchGestures_.clear();
  }
}

// A pan above a scroll view that the drag would move waits for that scroll view (a page's
// swipe-to-close pan does not take a table's vertical scroll). The edge pan of a navigation stack
// keeps its edge.
bool Window::scrollViewUnderTouchMoves(const GestureRecognizer& g) const {
  if (!touchActive_ || !dynamic_cast<const PanGestureRecognizer*>(&g) || g.className() == "ScreenEdgePanGestureRecognizer") {
    return false;
  }
  const auto owner = g.view();
  const Point d{touch_.windowLocation.x - touchStart_.x, touch_.windowLocation.y - touchStart_.y};
  for (auto v = touch_.view.lock(); v && v != owner; v = v->superview()) {
    if (auto s = std::dynamic_pointer_cast<ScrollView>(v); s && windowDragMovesScrollView(*s, d)) return true;
    // A finger swiping a row of a list aside (to delete it) is the list's too.
    if (auto t = std::dynamic_pointer_cast<TableView>(v); t && t->swipesRow(t->convertPointFromView(touchStart_, nullptr), d)) {
      return true;
    }
  }
  return false;
}

// The scroll view that takes a touch begun on a control once it travels past the slop: the
// innermost one around the control that the drag moves. Views that are not controls hand their
// touches up the responder chain, so their scroll view has the touch already, unless it is a zoom
// view passing the drag on.
std::shared_ptr<View> Window::scrollViewTakingOver(const Touch& t) const {
  auto hit = t.view.lock();
  if (!hit || std::hypot(t.windowLocation.x - touchStart_.x, t.windowLocation.y - touchStart_.y) < kScrollTakeOverSlop) {
    return nullptr;
  }
  const Point d{t.windowLocation.x - touchStart_.x, t.windowLocation.y - touchStart_.y};
  bool control = false;
  for (auto v = hit; v; v = v->superview()) {
    auto s = std::dynamic_pointer_cast<ScrollView>(v);
    if (s && !control) {
      if (!zoomViewPassesDrag(*s, d)) return nullptr;  // the touch is the scroll view's own
      control = true;                                   // handed on like a control's
      continue;
    }
    if (s && windowDragMovesScrollView(*s, d)) return s;
    if (std::dynamic_pointer_cast<Control>(v)) control = true;
  }
  return nullptr;
}

}  // namespace platform
