/*
 * Draws a wheel from image views made on first use and hosts it in a holder that keeps it spinning
 * while shown. A pull offset is stored and becomes an angle at the next layout, whereas loading
 * runs an endless layer animation. The holder starts the wheel when it gains a superview and drops
 * it when it loses one, so the next showing builds a new wheel.
 */
#include "ui/KDMWheelLoadingView.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace app {

using platform::ImageView;
using platform::Rect;

namespace {

// Takes the member by reference, so the first call fills it and later calls return the same view.
std::shared_ptr<ImageView> namedImageView(std::shared_ptr<ImageView>& slot, const char* name) {
  if (!slot) slot = platform::makeView<ImageView>(platform::Image::named(name));
  return slot;
}

}  // namespace

KDMWheelLoadingView::KDMWheelLoadingView() { addParts(); }

KDMWheelLoadingView::KDMWheelLoadingView(Rect frame) : View(frame) { addParts(); }

void KDMWheelLoadingView::addParts() {
  addSubview(bigCircle());
  addSubview(wheel());
  addSubview(shadow());  // on top
}

std::shared_ptr<ImageView> KDMWheelLoadingView::bigCircle() { return namedImageView(bigCircle_, "kdm_wheel_big_circlePng"); }
std::shared_ptr<ImageView> KDMWheelLoadingView::smallCircle() {
  return namedImageView(smallCircle_, "kdm_wheel_small_circlePng");
}
std::shared_ptr<ImageView> KDMWheelLoadingView::wheel() { return namedImageView(wheel_, "kdm_wheelPng"); }
std::shared_ptr<ImageView> KDMWheelLoadingView::shadow() { return namedImageView(shadow_, "kdm_wheel_shadowPng"); }

void KDMWheelLoadingView::setOffsetY(double offsetY) {
  offsetY_ = offsetY;
  setNeedsLayout();
}

void KDMWheelLoadingView::layoutSubviews() {
  const double w = bounds().width(), h = bounds().height();
  // For the holder's 43 x 43 wheel the circle starts at 1.5, -0.5, the wheel at 8.5, 6.5 and the
  // shadow at 2, 41.
  const Rect circle = Rect::make((w - 40) / 2, (h - 40) / 2 - 2, 40, 40);
  bigCircle()->setFrame(circle);
  auto wh = wheel();
  // The turn is cleared so the frame is set on an unrotated view; the angle goes back on below.
  wh->setTransform({});
  wh->setFrame(Rect::make(circle.midX() - 13, circle.midY() - 13, 26, 26));
  // A zero height would divide by zero; the wheel then rests at a quarter turn.
  const double share = heightBeginToRefresh_ > 0 ? std::fabs(offsetY_) / heightBeginToRefresh_ : 0;
  // At an offset of half the height the angle is 0.5 pi + 0.95 pi = 1.45 pi; the offset's sign
  // makes no difference.
  wh->setTransform(platform::AffineTransform::rotation(std::numbers::pi / 2 + share * 1.9 * std::numbers::pi));
  shadow()->setFrame(Rect::make(w / 2 - 19.5, circle.maxY() + 2 - 0.5, 39, 1));
}

void KDMWheelLoadingView::beginRefreshing() {
  platform::LayerAnimation spin;
  spin.keyPath = "transform.rotation.z";
  spin.type = "basic";
  spin.fromValue = 0;
  spin.toValue = 2 * std::numbers::pi;
  spin.duration = 1;
  spin.timingFunction = "linear";
  spin.cumulative = true;
  spin.removedOnCompletion = false;
  spin.fillForwards = true;
  spin.repeatCount = std::numeric_limits<double>::infinity();
  wheel()->layer().addAnimation(spin, kSpinAnimationKey);
}

void KDMWheelLoadingView::endRefreshing() {
  wheel()->layer().removeAnimation(kSpinAnimationKey);
  setOffsetY(0);
}

// ---- holder ----

std::shared_ptr<KDMWheelLoadingView> TaviIndefiniteAnimatedView::wheelView() {
  if (!wheelView_) {
    const Rect b = bounds();
    wheelView_ = platform::makeView<KDMWheelLoadingView>(
        Rect::make((b.width() - kWheelSide) / 2, (b.height() - kWheelSide) / 2, kWheelSide, kWheelSide));
  }
  return wheelView_;
}

void TaviIndefiniteAnimatedView::attachWheel() {
  auto w = wheelView();
  const Rect b = bounds();
  // A zero-size holder puts the origin at -21.5, -21.5.
  w->setFrame(Rect::make((b.width() - kWheelSide) / 2, (b.height() - kWheelSide) / 2, kWheelSide, kWheelSide));
  addSubview(w);
  w->beginRefreshing();
}

void TaviIndefiniteAnimatedView::willMoveToSuperview(platform::View* newSuperview) {
  if (newSuperview) {
    attachWheel();
  } else if (wheelView_) {
    wheelView_->endRefreshing();
    wheelView_->removeFromSuperview();
    wheelView_.reset();
  }
}

void TaviIndefiniteAnimatedView::setFrame(Rect frame) {
  View::setFrame(frame);
  // Without a superview nothing is placed yet; willMoveToSuperview() does it later.
  if (superview()) attachWheel();
}

}  // namespace app
