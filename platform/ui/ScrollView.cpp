/*
 * Moves a view's bounds origin to scroll it, and drives that offset from drags, timed
 * deceleration, animated sets and zooming. Offset changes made here meet in applyOffset, which
 * updates the bounds, then tells the observers, then the delegate. Touches feed beginDragging,
 * dragBy and endDragging, in that order, and endDragging may queue a chain of decelerationStep
 * calls on the main queue. Two generation counters make queued work stale when newer motion
 * starts, and the shared alive_ flag stops it from touching a destroyed view.
 */
#include "platform/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "platform/dispatch/RunLoop.h"

namespace platform {

namespace {

// The travel after which a touch becomes a drag.
constexpr double kDragStartDistance = 10;

bool differs(Point a, Point b) { return !(a == b); }

}  // namespace

ScrollView::ScrollView() { setClipsToBounds(true); }

ScrollView::ScrollView(Rect frame) : View(frame) { setClipsToBounds(true); }

ScrollView::~ScrollView() {
  *alive_ = false;
  // The run loop outlives this view, so a view destroyed in mid-drag must take it out of tracking
  // mode.
  if (inTrackingMode_) mainRunLoop().setTracking(false);
}

// ---- content ---------------------------------------------------------------------------------

// Every set notifies the observers; only a real move lays out and tells the delegate.
void ScrollView::applyOffset(Point offset) {
  const bool moved = differs(contentOffset(), offset);
  if (moved) {
    Rect b = bounds();
    b.origin = offset;
    // The base version is called because this class's own setBounds passes an origin change back
    // to applyOffset, which would recurse without end.
    View::setBounds(b);
    contentOffsetDidChange();
  }
  offsetObservers_.set(offset);
  if (moved) {
    if (auto d = delegate()) d->scrollViewDidScroll(*this);
  }
}

void ScrollView::setContentOffset(Point offset) { applyOffset(offset); }

void ScrollView::setContentOffset(Point offset, bool animated) {
  // The new number makes the end report of an earlier animated change stale; an unanimated call
  // cancels it too.
  const std::uint64_t generation = ++animationGeneration_;
  applyOffset(offset);
  if (!animated) return;
  mainQueue().after(kScrollAnimationDuration, [this, alive = alive_, generation] {
    // alive is tested first because reading animationGeneration_ goes through this, which may be
    // gone by then.
    if (!*alive || generation != animationGeneration_) return;
    if (auto d = delegate()) d->scrollViewDidEndScrollingAnimation(*this);
  });
}

void ScrollView::setBounds(Rect b) {
  const Rect old = bounds();
  if (differs(old.origin, b.origin)) {
    // The size first (without moving), then the origin as an offset change.
    View::setBounds(Rect{old.origin, b.size});
    if (!(old.size == b.size)) boundsSizeDidChange();
    applyOffset(b.origin);
    return;
  }
  View::setBounds(b);
  if (!(old.size == b.size)) boundsSizeDidChange();
}

void ScrollView::setFrame(Rect f) {
  const Size old = bounds().size;
  View::setFrame(f);
  if (!(old == f.size)) boundsSizeDidChange();
}

void ScrollView::setContentSize(Size size) {
  contentSize_ = size;
  sizeObservers_.set(size);
  // Content that shrank under the place shown brings the view back within it (a list reloaded
  // with its first page after the person scrolled far down shows its last rows, not an empty
  // screen); a finger still pulling keeps the content where it pulls until it lets go.
  if (dragging_) return;
  // Only the far end is checked. With bounds 500 high, no insets and offset 1500, a new height of
  // 800 gives a maximum of 300, so the offset becomes 300.
  const Point at = contentOffset(), hi = maximumContentOffset();
  if (at.x > hi.x || at.y > hi.y) applyOffset({std::min(at.x, hi.x), std::min(at.y, hi.y)});
}

void ScrollView::setContentInset(EdgeInsets inset) {
  contentInset_ = inset;
  insetObservers_.set(inset);
}

Point ScrollView::minimumContentOffset() const { return {-contentInset_.left, -contentInset_.top}; }

Point ScrollView::maximumContentOffset() const {
  const Point lo = minimumContentOffset();
  const Size b = bounds().size;
  // Content shorter than the bounds would put the end before the start: height 100 in bounds of
  // 500 gives -400. Taking the larger value keeps the maximum at or above the minimum, which
  // std::clamp needs.
  return {std::max(lo.x, contentSize_.width + contentInset_.right - b.width),
          std::max(lo.y, contentSize_.height + contentInset_.bottom - b.height)};
}

Point ScrollView::clampedContentOffset(Point p) const {
  const Point lo = minimumContentOffset(), hi = maximumContentOffset();
  return {std::clamp(p.x, lo.x, hi.x), std::clamp(p.y, lo.y, hi.y)};
}

// ---- dragging --------------------------------------------------------------------------------

void ScrollView::setTrackingMode(bool on) {
  if (inTrackingMode_ == on) return;
  inTrackingMode_ = on;
  mainRunLoop().setTracking(on);
}

bool ScrollView::beginDragging() {
  if (!scrollEnabled_ || dragging_) return false;
  // Raising the number strands any queued decelerationStep, which compares its own copy and
  // returns.
  ++motionGeneration_;  // a finger on the content stops it
  ++animationGeneration_;
  decelerating_ = false;
  tracking_ = true;
  setTrackingMode(true);
  dragStartOffset_ = contentOffset();
  // The delegate is called while isTracking is already true and isDragging still false.
  if (auto d = delegate()) d->scrollViewWillBeginDragging(*this);
  dragging_ = true;
  return true;
}

bool ScrollView::dragBy(double fingerDx, double fingerDy) {
  if (!dragging_) return false;
  const Size b = bounds().size;
  const bool canX = contentSize_.width + contentInset_.left + contentInset_.right > b.width || alwaysBounceHorizontal_;
  const bool canY = contentSize_.height + contentInset_.top + contentInset_.bottom > b.height || alwaysBounceVertical_;
  // The travel is the total since the drag began, so repeated moves don't add up errors. From a
  // start of 100, a finger 30 points up (-30) gives 130. An axis that can't move stays at its
  // start offset.
  Point p{dragStartOffset_.x - (canX ? fingerDx : 0), dragStartOffset_.y - (canY ? fingerDy : 0)};
  if (!bounces_) {
    p = clampedContentOffset(p);
  } else {
    const Point lo = minimumContentOffset(), hi = maximumContentOffset();
    const double px = b.width * kPullLimitFraction, py = b.height * kPullLimitFraction;
    // With a visible height of 600 and valid offsets 0 to 900, the pull may reach from -200 to
    // 1100.
    p = {std::clamp(p.x, lo.x - px, hi.x + px), std::clamp(p.y, lo.y - py, hi.y + py)};
  }
  applyOffset(p);
  return true;
}

Point ScrollView::releaseTarget(Point velocity) const {
  // The finger moving up (negative velocity) carries the content on to larger offsets.
  Point p = contentOffset();
  // A velocity of -1000 adds 300 points to the offset.
  p.x -= velocity.x * kFlingDistanceFactor;
  p.y -= velocity.y * kFlingDistanceFactor;
  if (!pagingEnabled_) return p;
  // Paging: settle on a page next to the one the drag started on.
  auto settle = [](double at, double start, double velocityOnAxis, double page) {
    if (page <= 0) return at;
    const double startPage = std::round(start / page);
    double target = std::round(at / page);
    // A flick moves at least one page its way, and the clamp below allows no more than one. With
    // pages of 300, a drag from 300 let go at 340 rounds to page 1; moving up makes it page 2,
    // offset 600, while no velocity returns it to 300.
    if (velocityOnAxis < 0) target = std::max(target, startPage + 1);
    if (velocityOnAxis > 0) target = std::min(target, startPage - 1);
    return std::clamp(target, startPage - 1, startPage + 1) * page;
  };
  const Size b = bounds().size;
  const Point at = contentOffset();
  return {settle(at.x, dragStartOffset_.x, velocity.x, b.width), settle(at.y, dragStartOffset_.y, velocity.y, b.height)};
}

bool ScrollView::endDragging(Point velocity) {
  if (!dragging_) return false;
  tracking_ = false;
  dragging_ = false;
  setTrackingMode(false);
  // Observers learn that the finger is gone at the offset where it let go.
  applyOffset(contentOffset());
  decelerationTarget_ = releaseTarget(velocity);
  // The comparison uses the clamped target, so a still finger that lets go past an edge, say at
  // -50 with a minimum of 0, also starts a deceleration.
  const bool willDecelerate = differs(clampedContentOffset(decelerationTarget_), contentOffset());
  if (auto d = delegate()) d->scrollViewDidEndDragging(*this, willDecelerate);
  // The delegate may have begun a new drag inside the call above; that drag then owns the motion.
  if (!willDecelerate || dragging_) return true;
  decelerating_ = true;
  const std::uint64_t generation = ++motionGeneration_;
  if (auto d = delegate()) d->scrollViewWillBeginDecelerating(*this);
  mainQueue().after(kDecelerationStepInterval, [this, alive = alive_, generation] {
    if (*alive) decelerationStep(generation, kDecelerationSteps);
  });
  return true;
}

void ScrollView::decelerationStep(std::uint64_t generation, int stepsLeft) {
  if (generation != motionGeneration_) return;
  const Point at = contentOffset();
  const Point target = clampedContentOffset(decelerationTarget_);
  // Dividing what remains by the steps left gives even steps: 60 points in 6 steps moves 10, then
  // 50 / 5 = 10 again. If the target shifts, the difference spreads over the remaining steps. The
  // last step takes the target itself, so no rounding error is left.
  const Point next = stepsLeft <= 1 ? target
                                    : Point{at.x + (target.x - at.x) / stepsLeft, at.y + (target.y - at.y) / stepsLeft};
  applyOffset(next);
  if (generation != motionGeneration_) return;  // a delegate started something else
  if (stepsLeft > 1) {
    mainQueue().after(kDecelerationStepInterval, [this, alive = alive_, generation, stepsLeft] {
      if (*alive) decelerationStep(generation, stepsLeft - 1);
    });
    return;
  }
  decelerating_ = false;
  if (auto d = delegate()) d->scrollViewDidEndDecelerating(*this);
}

// ---- zoom ------------------------------------------------------------------------------------

std::shared_ptr<View> ScrollView::zoomingView() {
  auto d = delegate();
  return d ? d->viewForZoomingInScrollView(*this) : nullptr;
}

void ScrollView::setZoomScale(double scale, bool animated) {
  (void)animated;  // the scale takes its final value at once either way
  auto view = zoomingView();
  if (!view || !std::isfinite(scale)) return;
  // The two limits are set independently and may be in the wrong order, which std::clamp doesn't
  // accept.
  const double lo = std::min(minZoom_, maxZoom_), hi = std::max(minZoom_, maxZoom_);
  zoomScale_ = std::clamp(scale, lo, hi);
  view->setTransform(AffineTransform::scale(zoomScale_, zoomScale_));
  const Size unscaled = view->bounds().size;
  const Size scaled{unscaled.width * zoomScale_, unscaled.height * zoomScale_};
  view->setCenter({scaled.width / 2, scaled.height / 2});
  // This can pull the offset back to the new end, so didScroll may reach the delegate before
  // didZoom.
  setContentSize(scaled);
  if (auto d = delegate()) d->scrollViewDidZoom(*this);
}

void ScrollView::zoomToRect(Rect rect, bool animated) {
  if (rect.width() <= 0 || rect.height() <= 0 || !zoomingView()) return;
  const Size b = bounds().size;
  // The smaller ratio keeps the whole rect visible: 100 by 100 in bounds of 300 by 600 gives 3,
  // not 6. The next line reads zoomScale_ because the limits may have changed that value.
  setZoomScale(std::min(b.width / rect.width(), b.height / rect.height()), animated);
  const Point centre{rect.midX() * zoomScale_, rect.midY() * zoomScale_};
  setContentOffset(clampedContentOffset({centre.x - b.width / 2, centre.y - b.height / 2}), animated);
}

// ---- touches ---------------------------------------------------------------------------------

void ScrollView::touchesBegan(const Touch& t) {
  touchActive_ = true;
  touchDragging_ = false;
  // Window coordinates are used because the view's own coordinates shift as its offset changes
  // during the drag.
  touchStart_ = touchLast_ = t.windowLocation;
  touchLastTime_ = t.timestamp;
  touchVelocity_ = {};
}

void ScrollView::touchesMoved(const Touch& t) {
  if (!touchActive_) return;
  const Point p = t.windowLocation;
  // Moves that share a timestamp keep the previous velocity, which avoids dividing by zero.
  if (t.timestamp > touchLastTime_) {
    const double dt = t.timestamp - touchLastTime_;
    touchVelocity_ = {(p.x - touchLast_.x) / dt, (p.y - touchLast_.y) / dt};
  }
  touchLast_ = p;
  touchLastTime_ = t.timestamp;
  const double dx = p.x - touchStart_.x, dy = p.y - touchStart_.y;
  if (!touchDragging_) {
    if (std::hypot(dx, dy) < kDragStartDistance || !beginDragging()) return;
    touchDragging_ = true;
  }
  // dx and dy count from where the touch began, so the first drag step also covers the travel
  // spent reaching the threshold.
  dragBy(dx, dy);
}

void ScrollView::touchesEnded(const Touch& t) {
  if (!touchActive_) return;
  touchActive_ = false;
  if (touchDragging_) {
    touchDragging_ = false;
    endDragging(touchVelocity_);
    return;
  }
  tapAt(t.locationInView(this));
}

void ScrollView::touchesCancelled(const Touch& t) {
  (void)t;
  // Ending with zero velocity still lets pulled content return to its range and a paged view
  // settle.
  if (touchDragging_) endDragging();
  touchActive_ = false;
  touchDragging_ = false;
}

}  // namespace platform
