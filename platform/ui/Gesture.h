// Gesture recognisers: tap (one or two taps), long press, pan and swipe.
//
// A recogniser attached to a view sees every touch that lands on that view or below it before the
// view does. When it recognises, recognisers of the same touch that may not recognise with it fail,
// and (with cancelsTouchesInView) the view's touch is cancelled. A recogniser told to require
// another to fail waits: a single tap that requires a double tap to fail fires only once the
// double tap has given up (kMaximumTapInterval after the first tap, on the scheduler's clock).
//
// simulate() drives a recogniser directly with a state and a location, for tests and for code
// that replays a gesture; it runs the same delegate checks and actions as recognition from touches.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/View.h"

namespace platform {

enum class GestureState { Possible, Began, Changed, Ended, Cancelled, Failed };
inline constexpr GestureState kGestureRecognized = GestureState::Ended;

inline constexpr Seconds kMaximumTapInterval = 0.35;
inline constexpr double kTapMovementAllowance = 10;
inline constexpr double kPanStartDistance = 10;
inline constexpr double kSwipeMinimumDistance = 50;

class GestureRecognizer;

class GestureRecognizerDelegate {
 public:
  virtual ~GestureRecognizerDelegate() = default;
  virtual bool gestureRecognizerShouldBegin(GestureRecognizer& g) { (void)g; return true; }
  virtual bool shouldRecognizeSimultaneouslyWithGestureRecognizer(GestureRecognizer& g, GestureRecognizer& other) {
    (void)g, (void)other;
    return false;
  }
  virtual bool shouldReceiveTouch(GestureRecognizer& g, const Touch& touch) { (void)g, (void)touch; return true; }
};

class GestureRecognizer : public std::enable_shared_from_this<GestureRecognizer> {
 public:
  using Action = std::function<void(GestureRecognizer&)>;

  GestureRecognizer() = default;
  virtual ~GestureRecognizer();
  GestureRecognizer(const GestureRecognizer&) = delete;
  GestureRecognizer& operator=(const GestureRecognizer&) = delete;
  virtual std::string className() const = 0;

  // Target-action: `target` identifies the registration for removeTarget; the action should
  // capture its target weakly.
  void addTarget(const void* target, Action action);
  void removeTarget(const void* target);

  std::shared_ptr<View> view() const { return view_.lock(); }
  GestureState state() const { return state_; }
  bool isEnabled() const { return enabled_; }
  // Disabling cancels a gesture in progress.
  void setEnabled(bool enabled);
  void setDelegate(std::weak_ptr<GestureRecognizerDelegate> d) { delegate_ = std::move(d); }
  std::shared_ptr<GestureRecognizerDelegate> delegate() const { return delegate_.lock(); }
  bool cancelsTouchesInView() const { return cancelsTouchesInView_; }
  void setCancelsTouchesInView(bool c) { cancelsTouchesInView_ = c; }
  // This recogniser recognises only after `other` has failed, and fails when `other` recognises.
  void requireGestureRecognizerToFail(const std::shared_ptr<GestureRecognizer>& other);

  Point locationInView(const View* v) const;

  // See the file comment. Began/Ended from Possible pass the delegate's should-begin and the
  // simultaneity rules; returns whether the state was taken.
  bool simulate(GestureState state, Point windowLocation);

  // Touch input from the window.
  virtual void touchesBegan(const Touch& t);
  virtual void touchesMoved(const Touch& t);
  virtual void touchesEnded(const Touch& t);
  virtual void touchesCancelled(const Touch& t);
  // Back to Possible, forgetting the gesture in progress.
  virtual void reset();

  bool isWaitingForFailure() const { return waiting_.has_value(); }
  bool isTracking() const { return tracking_; }
  void attachToView(std::weak_ptr<View> v);

 protected:
  // Moves to `s` (see simulate); returns whether it did.
  bool setState(GestureState s);
  void setLocation(Point windowLocation) { location_ = windowLocation; }
  Point windowLocation() const { return location_; }

 private:
  friend class Window;
  bool transition(GestureState s);
  void otherDidFail();
  void otherDidRecognize();
  void runActions();

  std::weak_ptr<View> view_;
  GestureState state_ = GestureState::Possible;
  bool enabled_ = true;
  bool cancelsTouchesInView_ = true;
  bool tracking_ = false;
  std::optional<GestureState> waiting_;
  std::weak_ptr<GestureRecognizerDelegate> delegate_;
  std::vector<std::weak_ptr<GestureRecognizer>> requiredToFail_;
  std::vector<std::weak_ptr<GestureRecognizer>> dependents_;
  std::vector<std::pair<const void*, Action>> targets_;
  Point location_;
};

class TapGestureRecognizer : public GestureRecognizer {
 public:
  std::string className() const override { return "TapGestureRecognizer"; }
  int numberOfTapsRequired() const { return tapsRequired_; }
  void setNumberOfTapsRequired(int n) { tapsRequired_ = n < 1 ? 1 : n; }
  void touchesBegan(const Touch& t) override;
  void touchesMoved(const Touch& t) override;
  void touchesEnded(const Touch& t) override;
  void touchesCancelled(const Touch& t) override;
  void reset() override;

 private:
  int tapsRequired_ = 1;
  int taps_ = 0;
  Point start_;
  std::uint64_t serial_ = 0;
};

class LongPressGestureRecognizer : public GestureRecognizer {
 public:
  std::string className() const override { return "LongPressGestureRecognizer"; }
  Seconds minimumPressDuration() const { return minimumPressDuration_; }
  void setMinimumPressDuration(Seconds s) { minimumPressDuration_ = s; }
  double allowableMovement() const { return allowableMovement_; }
  void setAllowableMovement(double m) { allowableMovement_ = m; }
  void touchesBegan(const Touch& t) override;
  void touchesMoved(const Touch& t) override;
  void touchesEnded(const Touch& t) override;
  void touchesCancelled(const Touch& t) override;
  void reset() override;

 private:
  Seconds minimumPressDuration_ = 0.5;
  double allowableMovement_ = 10;
  Point start_;
  std::uint64_t serial_ = 0;
};

class PanGestureRecognizer : public GestureRecognizer {
 public:
  std::string className() const override { return "PanGestureRecognizer"; }
  // Translation since the touch began, in `v`'s coordinate directions (window's when null).
  Point translationInView(const View* v) const;
  void setTranslation(Point translation, const View* v);
  // Points per second, from the last two touch positions on the scheduler's clock.
  Point velocityInView(const View* v) const;
  void setVelocity(Point velocity) { velocity_ = velocity; }
  void touchesBegan(const Touch& t) override;
  void touchesMoved(const Touch& t) override;
  void touchesEnded(const Touch& t) override;
  void touchesCancelled(const Touch& t) override;
  void reset() override;

 private:
  Point start_;
  Point translation_;  // window directions
  Point velocity_;
  Point last_;
  Seconds lastTime_ = 0;
};

enum SwipeDirection : unsigned { SwipeRight = 1, SwipeLeft = 2, SwipeUp = 4, SwipeDown = 8 };

class SwipeGestureRecognizer : public GestureRecognizer {
 public:
  std::string className() const override { return "SwipeGestureRecognizer"; }
  unsigned direction() const { return direction_; }
  void setDirection(unsigned d) { direction_ = d; }
  void touchesBegan(const Touch& t) override;
  void touchesMoved(const Touch& t) override;
  void touchesEnded(const Touch& t) override;
  void touchesCancelled(const Touch& t) override;

 private:
  bool matches(Point delta) const;
  unsigned direction_ = SwipeRight;
  Point start_;
};

}  // namespace platform
