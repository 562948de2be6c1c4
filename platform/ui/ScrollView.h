// The scroll view: a view whose bounds origin is the content offset.
//
// Content offset, size and inset are observable: every set notifies the observers in order with
// the new value (a pull-to-refresh control follows offset and size this way).
//
// A drag (from touches or the test driver) runs as on the platform:
//   beginDragging: tracking, the main run loop enters tracking mode, willBeginDragging, dragging.
//   dragTo/dragBy: offset changes with dragging true (past an edge only when bounces is on).
//   endDragging: tracking and dragging end, the run loop leaves tracking mode, the release offset
//     is emitted again with dragging false, didEndDragging(willDecelerate). When the content must
//     move on (a fling, a page to settle on, or an overscroll to bounce back), willBeginDecelerating
//     follows, then offsets step to the resting offset on the scheduler's clock (the target is
//     read again at each step, so an inset set meanwhile is honoured), then didEndDecelerating.
// A pull-to-refresh control therefore sees offsets arrive after the drag with dragging false.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/foundation/Observable.h"
#include "platform/ui/View.h"

namespace platform {

class ScrollView;

// Time the animated scroll and zoom changes take before their end is reported.
inline constexpr Seconds kScrollAnimationDuration = 0.3;
// Deceleration after a release: this many steps, one per interval.
inline constexpr int kDecelerationSteps = 6;
inline constexpr Seconds kDecelerationStepInterval = 0.05;
// A fling carries the content on by velocity (points per second) times this.
inline constexpr double kFlingDistanceFactor = 0.3;
// A drag pulls the content past an edge by at most this part of the visible size on that axis, so
// a long pull never takes every row off the screen.
inline constexpr double kPullLimitFraction = 1.0 / 3;

class ScrollViewDelegate {
 public:
  virtual ~ScrollViewDelegate() = default;
  virtual void scrollViewDidScroll(ScrollView& s) { (void)s; }
  virtual void scrollViewWillBeginDragging(ScrollView& s) { (void)s; }
  virtual void scrollViewDidEndDragging(ScrollView& s, bool willDecelerate) { (void)s, (void)willDecelerate; }
  virtual void scrollViewWillBeginDecelerating(ScrollView& s) { (void)s; }
  virtual void scrollViewDidEndDecelerating(ScrollView& s) { (void)s; }
  virtual void scrollViewDidEndScrollingAnimation(ScrollView& s) { (void)s; }
  virtual std::shared_ptr<View> viewForZoomingInScrollView(ScrollView& s) { (void)s; return nullptr; }
  virtual void scrollViewDidZoom(ScrollView& s) { (void)s; }
};

class ScrollView : public View {
 public:
  ScrollView();
  explicit ScrollView(Rect frame);
  ~ScrollView() override;
  std::string className() const override { return "ScrollView"; }

  std::shared_ptr<ScrollViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<ScrollViewDelegate> d) { delegate_ = std::move(d); }

  // ---- content ----
  Point contentOffset() const { return bounds().origin; }
  void setContentOffset(Point offset);
  // Animated: the offset takes its final value at once; didEndScrollingAnimation follows after
  // kScrollAnimationDuration (only for the latest animated change).
  void setContentOffset(Point offset, bool animated);
  Size contentSize() const { return contentSize_; }
  // A content that shrinks under the offset (past its new end) brings the offset back to the
  // end, unless a finger is dragging it.
  void setContentSize(Size size);
  EdgeInsets contentInset() const { return contentInset_; }
  void setContentInset(EdgeInsets inset);
  // Moving the bounds origin is moving the content offset.
  void setBounds(Rect bounds) override;
  void setFrame(Rect frame) override;

  [[nodiscard]] Subscription observeContentOffset(std::function<void(const Point&)> f) {
    return offsetObservers_.subscribe(std::move(f));
  }
  [[nodiscard]] Subscription observeContentSize(std::function<void(const Size&)> f) {
    return sizeObservers_.subscribe(std::move(f));
  }
  [[nodiscard]] Subscription observeContentInset(std::function<void(const EdgeInsets&)> f) {
    return insetObservers_.subscribe(std::move(f));
  }

  // The valid offsets: from -inset.top/left to the end of the content plus its bottom/right inset.
  Point minimumContentOffset() const;
  Point maximumContentOffset() const;
  // `p` brought into the valid range.
  Point clampedContentOffset(Point p) const;

  // ---- behaviour flags ----
  bool isScrollEnabled() const { return scrollEnabled_; }
  void setScrollEnabled(bool e) { scrollEnabled_ = e; }
  bool isPagingEnabled() const { return pagingEnabled_; }
  void setPagingEnabled(bool p) { pagingEnabled_ = p; }
  bool bounces() const { return bounces_; }
  void setBounces(bool b) { bounces_ = b; }
  bool delaysContentTouches() const { return delaysContentTouches_; }
  void setDelaysContentTouches(bool d) { delaysContentTouches_ = d; }
  bool showsVerticalScrollIndicator() const { return showsVertical_; }
  void setShowsVerticalScrollIndicator(bool s) { showsVertical_ = s; }
  bool showsHorizontalScrollIndicator() const { return showsHorizontal_; }
  void setShowsHorizontalScrollIndicator(bool s) { showsHorizontal_ = s; }
  bool scrollsToTop() const { return scrollsToTop_; }
  void setScrollsToTop(bool s) { scrollsToTop_ = s; }
  // A drag may pull the content past its edges on an axis where it does not exceed the bounds
  // only with these (a table always bounces vertically).
  bool alwaysBounceVertical() const { return alwaysBounceVertical_; }
  void setAlwaysBounceVertical(bool a) { alwaysBounceVertical_ = a; }
  bool alwaysBounceHorizontal() const { return alwaysBounceHorizontal_; }
  void setAlwaysBounceHorizontal(bool a) { alwaysBounceHorizontal_ = a; }

  // ---- state ----
  bool isTracking() const { return tracking_; }
  bool isDragging() const { return dragging_; }
  bool isDecelerating() const { return decelerating_; }

  // ---- dragging (touches and the test driver) ----
  // Each returns false and does nothing when it does not apply (scrolling off, no drag running,
  // a drag already running).
  bool beginDragging();
  // Moves the content so that the offset is the drag's start offset minus the finger's travel,
  // past an edge by at most kPullLimitFraction of the visible size.
  bool dragBy(double fingerDx, double fingerDy);
  // `velocity`: the finger's speed at release in points per second (finger direction).
  bool endDragging(Point velocity = {0, 0});

  // ---- zoom ----
  double minimumZoomScale() const { return minZoom_; }
  void setMinimumZoomScale(double s) { minZoom_ = s; }
  double maximumZoomScale() const { return maxZoom_; }
  void setMaximumZoomScale(double s) { maxZoom_ = s; }
  double zoomScale() const { return zoomScale_; }
  // Scales the delegate's view for zooming (clamped to min...max), sets the content size to its
  // scaled size, sends didZoom. Nothing happens without a view for zooming.
  void setZoomScale(double scale, bool animated = false);
  // Zooms so that `rect` (in the zoomed view's unscaled coordinates) fills the bounds as far as
  // the scale limits allow, centred.
  void zoomToRect(Rect rect, bool animated);
  bool isZooming() const { return false; }

  // Touches: a touch that travels far enough drags the content; one that does not is a tap that
  // tapAt() handles (rows and items are selected there).
  void touchesBegan(const Touch& t) override;
  void touchesMoved(const Touch& t) override;
  void touchesEnded(const Touch& t) override;
  void touchesCancelled(const Touch& t) override;

 protected:
  // A touch that ended without dragging, at `p` in this view's coordinates. Returns whether it
  // was handled; unhandled taps travel up the responder chain.
  virtual bool tapAt(Point p) { (void)p; return false; }
  // Runs after every offset change (before the delegate hears didScroll): lists lay out here.
  virtual void contentOffsetDidChange() {}
  // Runs after the bounds size changed.
  virtual void boundsSizeDidChange() {}

 private:
  void applyOffset(Point offset);
  Point releaseTarget(Point velocity) const;
  void decelerationStep(std::uint64_t generation, int stepsLeft);
  void setTrackingMode(bool on);
  std::shared_ptr<View> zoomingView();

  std::weak_ptr<ScrollViewDelegate> delegate_;
  Size contentSize_;
  EdgeInsets contentInset_;
  Observable<Point> offsetObservers_;
  Observable<Size> sizeObservers_;
  Observable<EdgeInsets> insetObservers_;
  bool scrollEnabled_ = true;
  bool pagingEnabled_ = false;
  bool bounces_ = true;
  bool delaysContentTouches_ = true;
  bool showsVertical_ = true;
  bool showsHorizontal_ = true;
  bool scrollsToTop_ = true;
  bool alwaysBounceVertical_ = false;
  bool alwaysBounceHorizontal_ = false;
  bool tracking_ = false;
  bool dragging_ = false;
  bool decelerating_ = false;
  bool inTrackingMode_ = false;
  Point dragStartOffset_;
  Point decelerationTarget_;  // clamped again at each step
  std::uint64_t motionGeneration_ = 0;   // a new drag or scroll stops the deceleration running
  std::uint64_t animationGeneration_ = 0;
  double minZoom_ = 1;
  double maxZoom_ = 1;
  double zoomScale_ = 1;
  // Touch tracking.
  bool touchActive_ = false;
  bool touchDragging_ = false;
  Point touchStart_;
  Point touchLast_;
  Seconds touchLastTime_ = 0;
  Point touchVelocity_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace platform
