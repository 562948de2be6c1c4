/*
 * Turns touch positions and times into gesture states and settles which of several competing
 * recognisers wins. The subclasses measure the touch and ask setState() for a state; it consults
 * the delegate, the recognisers that must fail first and the window. transition() then stores the
 * state, tells the window of a start, runs the actions and informs the dependents. A recogniser
 * that has to wait parks the wanted state in waiting_ until another one's outcome reaches it.
 * Delayed checks carry a copy of serial_, so raising the counter voids them.
 */
#include "platform/ui/Gesture.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Window.h"
#include "platform/foundation/WeakBind.h"

namespace platform {

namespace {

double distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

bool isActive(GestureState s) { return s == GestureState::Began || s == GestureState::Changed; }

bool isTerminal(GestureState s) {
  return s == GestureState::Ended || s == GestureState::Cancelled || s == GestureState::Failed;
}

// Runs `task` on the main queue after `delay` while `g` lives and `serial` still matches.
template <class G>
void later(G& g, Seconds delay, const std::uint64_t& serialRef, std::function<void(G&)> task) {
  // The serial is copied now and compared later through a pointer, so `serialRef` must be a member
  // of `g`: the weak binding then guarantees that the pointer is read only while its owner lives.
  const std::uint64_t serial = serialRef;
  const std::uint64_t* current = &serialRef;
  mainQueue().after(delay, weakBind(&g, [serial, current, task = std::move(task)](G& self) {
    if (*current == serial) task(self);
  }));
}

}  // namespace

GestureRecognizer::~GestureRecognizer() = default;

void GestureRecognizer::addTarget(const void* target, Action action) {
  // An empty action is dropped because calling an empty std::function throws.
  if (action) targets_.emplace_back(target, std::move(action));
}

void GestureRecognizer::removeTarget(const void* target) {
  std::erase_if(targets_, [&](auto& t) { return t.first == target; });
}

void GestureRecognizer::attachToView(std::weak_ptr<View> v) {
  view_ = std::move(v);
  reset();
}

void GestureRecognizer::setEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (!enabled) {
    // The cancellation has to go out before reset(), which returns to Possible without running the
    // actions.
    if (isActive(state_)) transition(GestureState::Cancelled);
    reset();
  }
}

void GestureRecognizer::requireGestureRecognizerToFail(const std::shared_ptr<GestureRecognizer>& other) {
  if (!other || other.get() == this) return;
  // Both links are weak, so neither recogniser keeps the other alive. The back link needs this
  // recogniser to be owned by a shared_ptr already; otherwise weak_from_this() is empty and it
  // never hears the outcome.
  requiredToFail_.push_back(other);
  other->dependents_.push_back(weak_from_this());
}

Point GestureRecognizer::locationInView(const View* v) const {
  if (!v) return location_;
  return v->convertPointFromView(location_, nullptr);
}

bool GestureRecognizer::simulate(GestureState s, Point windowLocation) {
  if (!enabled_) return false;
  // Only a new start clears a finished gesture. A Changed sent after Ended finds no active gesture
  // and is refused by setState().
  if (isTerminal(state_) && (s == GestureState::Began || s == GestureState::Ended)) reset();
  location_ = windowLocation;
  return setState(s);
}

bool GestureRecognizer::setState(GestureState s) {
  // Ended straight from Possible is a start too, for gestures recognised in one step such as tap
  // and swipe, and so passes the same checks as Began. Of the other states, Failed is taken from
  // anywhere, while Changed, Ended and Cancelled need an active gesture.
  const bool starting = state_ == GestureState::Possible && (s == GestureState::Began || s == GestureState::Ended);
  if (!starting) {
    if (s == GestureState::Began || s == GestureState::Possible) return false;
    if (s == GestureState::Changed && !isActive(state_)) return false;
    if ((s == GestureState::Ended || s == GestureState::Cancelled) && !isActive(state_)) return false;
    return transition(s);
  }
  if (auto d = delegate(); d && !d->gestureRecognizerShouldBegin(*this)) return transition(GestureState::Failed);
  for (auto& w : requiredToFail_) {
    auto other = w.lock();
    if (!other) continue;
    // The other one is undecided only if it has seen a touch or is itself waiting. An idle
    // recogniser in Possible does not hold this one back.
    if (other->state_ == GestureState::Possible && (other->tracking_ || other->waiting_)) {
      waiting_ = s;
      return false;
    }
    // The other has already recognised, even if it was cancelled since, so this one loses.
    if (other->state_ != GestureState::Possible && other->state_ != GestureState::Failed) {
      return transition(GestureState::Failed);
    }
  }
  auto v = view();
  auto w = v ? v->window() : nullptr;
  if (w && !w->mayBegin(*this)) return transition(GestureState::Failed);
  transition(s);
  return true;
}

bool GestureRecognizer::transition(GestureState s) {
  // An action may release the last outside reference; this one keeps the object alive until the
  // dependents have been told.
  auto keep = weak_from_this().lock();
  const GestureState old = state_;
  // Stored before the callbacks below, so that the window, the actions and the dependents see the
  // new state.
  state_ = s;
  waiting_.reset();
  const bool began = old == GestureState::Possible && (s == GestureState::Began || s == GestureState::Ended);
  if (began) {
    if (auto v = view()) {
      if (auto w = v->window()) w->gestureDidBegin(*this);
    }
  }
  if (s != GestureState::Failed && s != GestureState::Possible) runActions();
  // Dependents hear of a failure or of the first recognition. Changed, and Ended after Began, are
  // not reported again.
  if (s == GestureState::Failed || began) {
    for (auto& d : dependents_) {
      if (auto dep = d.lock()) s == GestureState::Failed ? dep->otherDidFail() : dep->otherDidRecognize();
    }
  }
  return true;
}

void GestureRecognizer::otherDidFail() {
  if (!waiting_) return;
  // Copied and cleared first because setState() repeats all its checks: if a second required
  // recogniser is still undecided, it sets waiting_ again.
  const GestureState wanted = *waiting_;
  waiting_.reset();
  setState(wanted);
}

void GestureRecognizer::otherDidRecognize() {
  // This ends a wait as well, since transition() clears waiting_.
  if (state_ == GestureState::Possible) transition(GestureState::Failed);
}

void GestureRecognizer::runActions() {
  auto targets = targets_;  // an action may add or remove targets
  for (auto& [target, action] : targets) action(*this);
}

void GestureRecognizer::touchesBegan(const Touch& t) {
  tracking_ = true;
  location_ = t.windowLocation;
}
void GestureRecognizer::touchesMoved(const Touch& t) { location_ = t.windowLocation; }
void GestureRecognizer::touchesEnded(const Touch& t) { location_ = t.windowLocation; }
void GestureRecognizer::touchesCancelled(const Touch& t) {
  location_ = t.windowLocation;
  // A gesture in progress reports Cancelled to its actions; one that never began fails without
  // running them.
  if (isActive(state_)) {
    transition(GestureState::Cancelled);
  } else if (state_ == GestureState::Possible) {
    transition(GestureState::Failed);
  }
}

void GestureRecognizer::reset() {
  state_ = GestureState::Possible;
  tracking_ = false;
  waiting_.reset();
}

// ---- tap ---------------------------------------------------------------------------------------

void TapGestureRecognizer::touchesBegan(const Touch& t) {
  if (isWaitingForFailure()) return;  // its outcome now rests on the other recogniser
  GestureRecognizer::touchesBegan(t);
  start_ = t.windowLocation;
  ++serial_;  // the wait for the next tap is over
}

void TapGestureRecognizer::touchesMoved(const Touch& t) {
  if (isWaitingForFailure() || state() != GestureState::Possible) return;
  GestureRecognizer::touchesMoved(t);
  // Measured from the start of the current touch, and strictly: 10 points away is still a tap,
  // 10.5 is not.
  if (distance(t.windowLocation, start_) > kTapMovementAllowance) setState(GestureState::Failed);
}

void TapGestureRecognizer::touchesEnded(const Touch& t) {
  if (isWaitingForFailure() || state() != GestureState::Possible) return;
  GestureRecognizer::touchesEnded(t);
  if (++taps_ >= tapsRequired_) {
    setState(kGestureRecognized);
    return;
  }
  // The next touchesBegan() raises serial_ and so voids this deadline. A double tap whose first
  // lift comes at 1.00 s fails at about 1.35 s if no second touch has begun by then.
  later<TapGestureRecognizer>(*this, kMaximumTapInterval, serial_, [](TapGestureRecognizer& g) {
    if (g.state() == GestureState::Possible && !g.isWaitingForFailure()) g.setState(GestureState::Failed);
  });
}

void TapGestureRecognizer::touchesCancelled(const Touch& t) {
  if (isWaitingForFailure()) return;
  GestureRecognizer::touchesCancelled(t);
}

void TapGestureRecognizer::reset() {
  GestureRecognizer::reset();
  taps_ = 0;
  // Voids a pending deadline, which could otherwise fail the next gesture.
  ++serial_;
}

// ---- long press --------------------------------------------------------------------------------

void LongPressGestureRecognizer::touchesBegan(const Touch& t) {
  GestureRecognizer::touchesBegan(t);
  start_ = t.windowLocation;
  // Must rise before later() copies it, so that the check left by an earlier touch no longer
  // matches and only this touch's check counts.
  ++serial_;
  later<LongPressGestureRecognizer>(*this, minimumPressDuration_, serial_, [](LongPressGestureRecognizer& g) {
    if (g.state() == GestureState::Possible && g.isTracking()) g.setState(GestureState::Began);
  });
}

void LongPressGestureRecognizer::touchesMoved(const Touch& t) {
  GestureRecognizer::touchesMoved(t);
  // Movement counts against the press only until it begins; after that, a move of any length is
  // reported as Changed.
  if (state() == GestureState::Possible) {
    if (distance(t.windowLocation, start_) > allowableMovement_) setState(GestureState::Failed);
  } else if (isActive(state())) {
    setState(GestureState::Changed);
  }
}

void LongPressGestureRecognizer::touchesEnded(const Touch& t) {
  GestureRecognizer::touchesEnded(t);
  // A lift before the minimum duration voids the pending check, so the press cannot begin without
  // a finger down.
  ++serial_;
  if (isActive(state())) {
    setState(GestureState::Ended);
  } else if (state() == GestureState::Possible) {
    setState(GestureState::Failed);
  }
}

void LongPressGestureRecognizer::touchesCancelled(const Touch& t) {
  ++serial_;
  GestureRecognizer::touchesCancelled(t);
}

void LongPressGestureRecognizer::reset() {
  GestureRecognizer::reset();
  ++serial_;
}

// ---- pan ---------------------------------------------------------------------------------------

namespace {

// A window-direction vector in `v`'s directions (its transforms turn and scale vectors too).
Point vectorInView(Point vec, const View* v) {
  // A vector has no position, so both of its ends are converted and subtracted, which cancels any
  // offset. In a view scaled up by 2, a window movement of (10, 0) becomes (5, 0).
  if (!v) return vec;
  const Point a = v->convertPointFromView({0, 0}, nullptr);
  const Point b = v->convertPointFromView(vec, nullptr);
  return {b.x - a.x, b.y - a.y};
}

Point vectorFromView(Point vec, const View* v) {
  if (!v) return vec;
  const Point a = v->convertPointToView({0, 0}, nullptr);
  const Point b = v->convertPointToView(vec, nullptr);
  return {b.x - a.x, b.y - a.y};
}

}  // namespace

Point PanGestureRecognizer::translationInView(const View* v) const { return vectorInView(translation_, v); }

void PanGestureRecognizer::setTranslation(Point translation, const View* v) {
  translation_ = vectorFromView(translation, v);
  // Later movement adds to the new translation.
  const Point now = windowLocation();
  // touchesMoved() computes the translation as position minus start_, so the start is shifted to
  // fit. With the finger at x 150 and the translation set to 0, start_.x becomes 150 and a move to
  // 153 reports 3.
  start_ = {now.x - translation_.x, now.y - translation_.y};
}

Point PanGestureRecognizer::velocityInView(const View* v) const { return vectorInView(velocity_, v); }

void PanGestureRecognizer::touchesBegan(const Touch& t) {
  GestureRecognizer::touchesBegan(t);
  start_ = last_ = t.windowLocation;
  lastTime_ = t.timestamp;
  translation_ = velocity_ = {};
}

void PanGestureRecognizer::touchesMoved(const Touch& t) {
  GestureRecognizer::touchesMoved(t);
  const Point p = t.windowLocation;
  const Seconds dt = t.timestamp - lastTime_;
  // Two events with the same timestamp keep the earlier velocity instead of dividing by zero. A
  // move of 6 points in 0.02 s gives 300 points per second.
  if (dt > 0) velocity_ = {(p.x - last_.x) / dt, (p.y - last_.y) / dt};
  last_ = p;
  lastTime_ = t.timestamp;
  // Updated before setState(), because the actions it runs read the translation. The first one
  // already includes the distance that was needed to start.
  translation_ = {p.x - start_.x, p.y - start_.y};
  if (state() == GestureState::Possible) {
    if (distance(p, start_) >= kPanStartDistance) setState(GestureState::Began);
  } else if (isActive(state())) {
    setState(GestureState::Changed);
  }
}

void PanGestureRecognizer::touchesEnded(const Touch& t) {
  GestureRecognizer::touchesEnded(t);
  if (isActive(state())) {
    setState(GestureState::Ended);
  } else if (state() == GestureState::Possible) {
    setState(GestureState::Failed);
  }
}

void PanGestureRecognizer::touchesCancelled(const Touch& t) { GestureRecognizer::touchesCancelled(t); }

void PanGestureRecognizer::reset() {
  GestureRecognizer::reset();
  translation_ = velocity_ = {};
}

// ---- swipe -------------------------------------------------------------------------------------

bool SwipeGestureRecognizer::matches(Point d) const {
  // The longer axis alone decides, and a tie counts as vertical. (60, 20) can match only right,
  // and (60, -70) only up.
  const bool horizontal = std::abs(d.x) > std::abs(d.y);
  if (horizontal) {
    if (std::abs(d.x) < kSwipeMinimumDistance) return false;
    return (d.x > 0 && (direction_ & SwipeRight)) || (d.x < 0 && (direction_ & SwipeLeft));
  }
  if (std::abs(d.y) < kSwipeMinimumDistance) return false;
  return (d.y > 0 && (direction_ & SwipeDown)) || (d.y < 0 && (direction_ & SwipeUp));
}

void SwipeGestureRecognizer::touchesBegan(const Touch& t) {
  GestureRecognizer::touchesBegan(t);
  start_ = t.windowLocation;
}

void SwipeGestureRecognizer::touchesMoved(const Touch& t) {
  GestureRecognizer::touchesMoved(t);
  if (state() != GestureState::Possible) return;
  const Point p = t.windowLocation;
  // Recognises during the move, without waiting for the lift. A move that does not match leaves
  // the state at Possible, so a later one in the same touch still can.
  if (matches({p.x - start_.x, p.y - start_.y})) setState(kGestureRecognized);
}

void SwipeGestureRecognizer::touchesEnded(const Touch& t) {
  GestureRecognizer::touchesEnded(t);
  if (state() == GestureState::Possible) setState(GestureState::Failed);
}

void SwipeGestureRecognizer::touchesCancelled(const Touch& t) { GestureRecognizer::touchesCancelled(t); }

}  // namespace platform
