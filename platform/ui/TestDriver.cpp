/*
 * Finds views in a window's tree, sends touches to them and types into text inputs. Searches by
 * text or tag share one walk that leaves out hidden subtrees. A tap first looks for a point where
 * the window's hit test gives the wanted view, then sends touch down and up to the window itself,
 * so a view in front takes the touch as it would from a finger. Whether tap() first runs the
 * scheduler is one flag shared by every driver in the process.
 */
#include "platform/ui/TestDriver.h"

#include <algorithm>
#include <cmath>

#include "platform/dispatch/SimulatedScheduler.h"
#include "platform/dispatch/ThreadedScheduler.h"
#include "platform/ui/Control.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Utf.h"

namespace platform {

namespace {

// A hidden or nearly transparent view cuts off its whole subtree, so visible children of a hidden
// parent are not visited. Parents come before their children, which makes the first match the
// outermost one.
void walkTree(const std::shared_ptr<View>& v, const std::function<void(const std::shared_ptr<View>&)>& visit) {
  if (v->isHidden() || v->alpha() < 0.01) return;
  visit(v);
  for (auto& s : v->subviews()) walkTree(s, visit);
}

// Containers may nest, so this loops: a tab controller leads to its selected navigation controller
// and on to that one's top page. A container with nothing to show ends the descent and is itself
// returned.
std::shared_ptr<ViewController> descend(std::shared_ptr<ViewController> vc) {
  while (vc) {
    if (auto nav = std::dynamic_pointer_cast<NavigationController>(vc); nav && nav->topViewController()) {
      vc = nav->topViewController();
    } else if (auto tab = std::dynamic_pointer_cast<TabBarController>(vc); tab && tab->selectedViewController()) {
      vc = tab->selectedViewController();
    } else {
      break;
    }
  }
  return vc;
}

Rect intersection(Rect a, Rect b) {
  const double x0 = std::max(a.minX(), b.minX()), y0 = std::max(a.minY(), b.minY());
  const double x1 = std::min(a.maxX(), b.maxX()), y1 = std::min(a.maxY(), b.maxY());
  return x1 > x0 && y1 > y0 ? Rect::make(x0, y0, x1 - x0, y1 - y0) : Rect{};
}

// Whether a touch that the window's hit test gives to `hit` lands on `v`: on it, inside it, or on
// the control that shows it (a label inside a button).
bool landsOn(const View& hit, const View& v) {
  return &hit == &v || hit.isDescendantOfView(v) || (v.isDescendantOfView(hit) && dynamic_cast<const Control*>(&hit));
}

}  // namespace

void TestDriver::walk(const std::function<void(const std::shared_ptr<View>&)>& visit) const {
  if (window_) walkTree(window_, visit);
}

bool TestDriver::isVisible(const View& v) {
  if (!v.window()) return false;
  for (auto cur = v.weak_from_this().lock(); cur; cur = cur->superview()) {
    if (cur->isHidden() || cur->alpha() < 0.01) return false;
  }
  return true;
}

std::vector<std::shared_ptr<View>> TestDriver::findAllByText(const std::string& text) const {
  std::vector<std::shared_ptr<View>> out;
  walk([&](const std::shared_ptr<View>& v) {
    // Buttons are compared by current title and their title label is skipped below, so a button
    // reading "OK" gives one result, not two. The return leaves only this visit; the walk still
    // goes on into the button's subviews.
    if (auto b = std::dynamic_pointer_cast<Button>(v)) {
      if (b->currentTitle() == text) out.push_back(b);
      return;
    }
    if (auto l = std::dynamic_pointer_cast<Label>(v)) {
      auto owner = std::dynamic_pointer_cast<Button>(l->superview());
      if (l->text() == text && !(owner && owner->titleLabel() == l)) out.push_back(l);
    } else if (auto f = std::dynamic_pointer_cast<TextField>(v)) {
      if (f->text() == text) out.push_back(f);
    } else if (auto t = std::dynamic_pointer_cast<TextView>(v)) {
      if (t->text() == text) out.push_back(t);
    }
  });
  return out;
}

std::shared_ptr<View> TestDriver::findByText(const std::string& text) const {
  auto all = findAllByText(text);
  return all.empty() ? nullptr : all.front();
}

std::shared_ptr<View> TestDriver::findByTag(int tag) const {
  std::shared_ptr<View> found;
  walk([&](const std::shared_ptr<View>& v) {
    // The walk cannot be stopped early, so the test on found keeps the first match from being
    // replaced by later ones.
    if (!found && v->tag() == tag) found = v;
  });
  return found;
}

bool TestDriver::tapAt(Point p) {
  if (!window_ || !window_->hitTest(p)) return false;
  window_->touchDown(p);
  window_->touchUp(p);
  return true;
}

Rect TestDriver::shownRect(const View& v) {
  Rect r = v.convertRectToView(v.bounds(), nullptr);
  for (auto s = v.superview(); s && !r.isEmpty(); s = s->superview()) {
    // The topmost view, the window for an attached view, clips even when its clipsToBounds is off,
    // because nothing outside it is on the screen.
    if (s->clipsToBounds() || !s->superview()) r = intersection(r, s->convertRectToView(s->bounds(), nullptr));
  }
  return r;
}

std::optional<Point> TestDriver::reachablePoint(const View& v, bool besideControls) const {
  return pointReaching(v, besideControls, false);
}

std::optional<Point> TestDriver::pointReaching(const View& v, bool besideControls, bool pastKeyboard) const {
  if (!window_ || v.window() != window_) return std::nullopt;
  const Rect keyboard = pastKeyboard ? window_->keyboardFrame() : Rect{};
  const Rect shown = shownRect(v);
  if (shown.isEmpty()) return std::nullopt;
  // Columns about every 10 points (at least 9, at most 41) and rows at five heights.
  const int columns = std::clamp(static_cast<int>(shown.width() / 10) | 1, 9, 41);
  std::vector<double> xs, ys;
  for (int i = 0; i < columns; ++i) xs.push_back((i + 0.5) / columns);
  for (const double f : {0.5, 0.25, 0.75, 0.1, 0.9}) ys.push_back(f);
  // Columns are tried from the middle outwards: with 11 of them, 0.5 comes first, then about 0.41
  // and 0.59. A whole row is tried before the next height.
  std::stable_sort(xs.begin(), xs.end(), [](double a, double b) { return std::abs(a - 0.5) < std::abs(b - 0.5); });
  for (const double fy : ys) {
    for (const double fx : xs) {
      const Point p{shown.minX() + shown.width() * fx, shown.minY() + shown.height() * fy};
      if (keyboard.contains(p)) continue;
      auto hit = window_->hitTest(p);
      if (!hit || !landsOn(*hit, v)) continue;
      // Only a control strictly inside v is passed over; when v is itself the control, the point
      // still counts.
      if (besideControls && hit.get() != &v && hit->isDescendantOfView(v) && dynamic_cast<Control*>(hit.get())) continue;
      return p;
    }
  }
  return std::nullopt;
}

namespace {

bool waitsForComingPages = false;

// Runs the scheduler until `window` takes touches, at most a few seconds of its clock.
void waitForComingPages(const Window& window) {
  if (!waitsForComingPages || window.isTakingTouches()) return;
  constexpr Seconds kLongest = 5;
  if (auto* simulated = dynamic_cast<SimulatedScheduler*>(&scheduler())) {
    const Seconds until = simulated->now() + kLongest;
    simulated->runUntilIdle();
    // Delayed tasks are run one by one so that the clock stops as soon as the window takes
    // touches. The limit is tested before each task, and the loop also ends when none is left.
    while (!window.isTakingTouches() && simulated->now() < until && simulated->runNextDelayed()) {
    }
  } else if (auto* threaded = dynamic_cast<ThreadedScheduler*>(&scheduler())) {
    threaded->runUntil([&window] { return window.isTakingTouches(); }, kLongest);
  }
}

}  // namespace

void TestDriver::setWaitsForComingPages(bool wait) { waitsForComingPages = wait; }

bool TestDriver::tap(const View& v) {
  if (!window_ || v.window() != window_) return false;
  waitForComingPages(*window_);
  // Waiting runs scheduled work that can change the view tree, so the check made before it no
  // longer holds.
  if (v.window() != window_) return false;  // the page that came took it away
  const Rect b = v.bounds();
  // With no reachable point the touch still goes to the centre of v, where whatever covers it
  // receives the touch and the result is false.
  const Point p = pointReaching(v, false, true).value_or(v.convertPointToView({b.midX(), b.midY()}, nullptr));
  const bool onKeyboard = window_->keyboardFrame().contains(p);
  // The keyboard lies in front of the views, so no view is looked up under it; the touch is still
  // sent, but tap() then returns false.
  auto hit = onKeyboard ? nullptr : window_->hitTest(p);
  if (!hit && !onKeyboard) return false;
  // Judged before the touch is sent, since the touch's handlers may move or remove either view.
  const bool landed = hit && landsOn(*hit, v);
  window_->touchDown(p);
  window_->touchUp(p);
  return landed;
}

bool TestDriver::tapText(const std::string& text) {
  auto v = findByText(text);
  return v && tap(*v);
}

bool TestDriver::type(TextField& field, const std::string& text) {
  if (!field.becomeFirstResponder()) return false;
  bool all = true;
  for (const auto& cp : utf::decode(text)) {
    std::string one;
    utf::append(one, cp.value);
    // insertText stands before && so that it runs even after a refusal. If the delegate refuses
    // digits, typing "a1b" into an empty field leaves "ab" and returns false.
    all = field.insertText(one) && all;
  }
  return all;
}

bool TestDriver::type(TextView& view, const std::string& text) {
  if (!view.becomeFirstResponder()) return false;
  bool all = true;
  for (const auto& cp : utf::decode(text)) {
    std::string one;
    utf::append(one, cp.value);
    all = view.insertText(one) && all;
  }
  return all;
}

bool TestDriver::clear(TextField& field) {
  // Focus comes first because the field refuses every deletion while it is not being edited.
  if (!field.becomeFirstResponder()) return false;
  while (!field.text().empty()) {
    if (!field.deleteBackward()) return false;
  }
  return true;
}

bool TestDriver::pressReturn(TextField& field) { return field.pressReturn(); }

std::vector<std::shared_ptr<ViewController>> TestDriver::presentedPages() const {
  std::vector<std::shared_ptr<ViewController>> out;
  auto root = window_ ? window_->rootViewController() : nullptr;
  // Starts at the page presented by the root, so the root is never in the list.
  for (auto p = root ? root->presentedViewController() : nullptr; p; p = p->presentedViewController()) out.push_back(p);
  return out;
}

std::shared_ptr<ViewController> TestDriver::visiblePage() const {
  return window_ ? descend(window_->topPresentedViewController()) : nullptr;
}

std::vector<std::shared_ptr<ViewController>> TestDriver::navigationStack() const {
  auto page = visiblePage();
  auto nav = page ? page->navigationController() : nullptr;
  return nav ? nav->viewControllers() : std::vector<std::shared_ptr<ViewController>>{};
}

std::vector<std::shared_ptr<View>> TestDriver::overlays() const {
  std::vector<std::shared_ptr<View>> out;
  if (!window_) return out;
  for (auto& v : window_->subviews()) {
    if (!window_->isPageView(*v)) out.push_back(v);
  }
  return out;
}

}  // namespace platform
