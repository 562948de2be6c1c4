// The indicators the pull-to-refresh control shows: the wheel header every list uses, the
// load-more footer, and the circle and bar-indicator headers for delegates that ask for them.
// Each is a plain view that the control makes on first use and drives through an offset that
// follows the pull, beginRefreshing / endRefreshing and a state label whose text it sets.

#include "ui/KDMRefreshWheelContainerView.h"
#include "ui/KDMRefreshWheelLoadingView.h"
#include "ui/LumoActivityIndicatorView.h"
#include "ui/LumoCircleView.h"
#include "ui/LumoLoadMoreView.h"
#include "ui/LumoRefreshActivityIndicatorContainerView.h"
#include "ui/LumoRefreshCircleContainerView.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace app {

using platform::AffineTransform;
using platform::Color;
using platform::Font;
using platform::ImageView;
using platform::Label;
using platform::LayerAnimation;
using platform::Rect;

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kForever = std::numeric_limits<double>::infinity();

// Fills the caller's slot on the first call and returns the same view afterwards, so the name
// matters only that first time.
std::shared_ptr<ImageView> namedImage(std::shared_ptr<ImageView>& slot, const char* name) {
  if (!slot) slot = platform::makeView<ImageView>(platform::Image::named(name));
  return slot;
}

// A clear one-line label for a header's state or time line.
std::shared_ptr<Label> makeLineLabel(Rect frame, double fontSize, Color colour) {
  auto label = platform::makeView<Label>(frame);
  label->setBackgroundColor(Color::clear());
  label->setFont(Font::system(fontSize));
  label->setTextColor(colour);
  return label;
}

// Builds a linear rotation that repeats without end. Being cumulative, each round goes on from
// where the last one stopped, so a quarter turn keeps going round instead of jumping back. Only
// removing the animation stops it.
LayerAnimation endlessTurn(std::optional<double> from, double to, platform::Seconds duration) {
  LayerAnimation turn;
  turn.keyPath = "transform.rotation.z";
  turn.type = "basic";
  turn.fromValue = from;
  turn.toValue = to;
  turn.duration = duration;
  turn.cumulative = true;
  turn.timingFunction = "linear";
  turn.repeatCount = kForever;
  turn.removedOnCompletion = false;
  turn.fillForwards = true;
  return turn;
}

}  // namespace

// ---- wheel ----

KDMRefreshWheelLoadingView::KDMRefreshWheelLoadingView(Rect frame) : View(frame) {
  // The order of adding is the drawing order: the wheel lies over the big circle and the small
  // circle over the wheel.
  addSubview(bigCircle());
  addSubview(wheel());
  addSubview(smallCircle());
  addSubview(shadow());
}

std::shared_ptr<ImageView> KDMRefreshWheelLoadingView::bigCircle() {
  return namedImage(bigCircle_, "kdm_refresh_wheel_big_circle");
}
std::shared_ptr<ImageView> KDMRefreshWheelLoadingView::wheel() { return namedImage(wheel_, "kdm_refresh_wheel"); }
std::shared_ptr<ImageView> KDMRefreshWheelLoadingView::smallCircle() {
  return namedImage(smallCircle_, "kdm_refresh_wheel_small_circle");
}
std::shared_ptr<ImageView> KDMRefreshWheelLoadingView::shadow() {
  return namedImage(shadow_, "kdm_refresh_wheel_shadow");
}

// Only stores the pull and asks for layout; the wheel turns when layoutSubviews reads the new
// angle.
void KDMRefreshWheelLoadingView::setOffsetY(double offsetY) {
  offsetY_ = offsetY;
  setNeedsLayout();
}

// The sign of the offset does not matter and the share is not capped. With a height of 60, a pull
// of 30 gives 0.5 * 1.9 pi + 0.5 pi = 1.45 pi, or 261 degrees; a pull past 60 turns the wheel
// further.
double KDMRefreshWheelLoadingView::wheelAngle() const {
  // A zero height would divide by zero; the wheel then stays at its resting quarter turn.
  const double share = heightBeginToRefresh_ > 0 ? std::fabs(offsetY_) / heightBeginToRefresh_ : 0;
  return share * 1.9 * kPi + kPi / 2;
}

void KDMRefreshWheelLoadingView::layoutSubviews() {
  const double w = bounds().width(), h = bounds().height();
  const Rect circle = Rect::make((w - kSide) / 2, (h - kSide) / 2 - 2, kSide, kSide);
  bigCircle()->setFrame(circle);
  auto turning = wheel();
  // A frame is not meaningful while a rotation is applied, so the transform is cleared before the
  // frame is set and the angle is put back after it. Without this the wheel would change size as
  // it turns.
  turning->setTransform({});
  turning->setFrame(Rect::make(circle.midX() - 9, circle.midY() - 9, 18, 18));
  turning->setTransform(AffineTransform::rotation(wheelAngle()));
  smallCircle()->setFrame(Rect::make(circle.midX() - 2, circle.midY() - 2, 4, 4));
  shadow()->setFrame(Rect::make(w / 2 - kSide / 2, circle.maxY() + 2 - 0.5, kSide, 1));
}

// One full turn a second, held under a key so that endRefreshing can remove it.
void KDMRefreshWheelLoadingView::beginRefreshing() {
  wheel()->layer().addAnimation(endlessTurn(0.0, 2 * kPi, 1), kSpinAnimationKey);
}

void KDMRefreshWheelLoadingView::endRefreshing() {
  wheel()->layer().removeAnimation(kSpinAnimationKey);
  // Back to no pull, so the next layout leaves the wheel at its resting angle.
  setOffsetY(0);
}

// ---- wheel header ----

KDMRefreshWheelContainerView::KDMRefreshWheelContainerView(Rect frame) : View(frame) {
  setBackgroundColor(Color::clear());
  addSubview(wheelView());
  addSubview(stateLabel());
}

std::shared_ptr<KDMRefreshWheelLoadingView> KDMRefreshWheelContainerView::wheelView() {
  if (!wheelView_) {
    const double w = bounds().width(), h = bounds().height();
    const double side = KDMRefreshWheelLoadingView::kSide;
    // Set 40 left of the middle to leave room for the state label. The place comes from the bounds
    // at first use and is not worked out again here.
    wheelView_ = platform::makeView<KDMRefreshWheelLoadingView>(
        Rect::make((w - side) / 2 - 40, (h - side) / 2 - 5, side, side));
  }
  return wheelView_;
}

std::shared_ptr<Label> KDMRefreshWheelContainerView::stateLabel() {
  if (!stateLabel_) {
    // Asking for the wheel makes it if needed, so the label can be placed from its frame whichever
    // getter runs first. Starting 7 above the wheel's middle centres the 14-high line on it.
    const Rect wheel = wheelView()->frame();
    stateLabel_ = makeLineLabel(Rect::make(wheel.maxX() + 5, wheel.midY() - 7, 160, 14), 14,
                                Color::rgb(155, 155, 155));
  }
  return stateLabel_;
}

// ---- footer ----

LumoLoadMoreView::LumoLoadMoreView(Rect frame) : View(frame) {
  setBackgroundColor(Color::clear());
  addSubview(loadMoreButton());
  addSubview(wheelView());
  // Gives a new footer its idle state: hidden, taking no taps, with the default title.
  endLoading();
}

std::shared_ptr<platform::Button> LumoLoadMoreView::loadMoreButton() {
  if (!loadMoreButton_) {
    const double w = bounds().width(), h = bounds().height();
    loadMoreButton_ = platform::makeView<platform::Button>(Rect::make(10, 5, w - 20, h - 10));
    loadMoreButton_->setBackgroundColor(Color::clear());
    loadMoreButton_->titleLabel()->setFont(Font::system(16));
    loadMoreButton_->setTitleColor(Color::rgb(155, 155, 155), platform::ControlState::Normal);
  }
  return loadMoreButton_;
}

std::shared_ptr<KDMRefreshWheelLoadingView> LumoLoadMoreView::wheelView() {
  if (!wheelView_) {
    const double w = bounds().width(), h = bounds().height();
    const double side = KDMRefreshWheelLoadingView::kSide;
    wheelView_ = platform::makeView<KDMRefreshWheelLoadingView>(
        Rect::make((w - side) / 2 - 40, (h - side) / 2 - 5, side, side));
    // The centre overrides the position given above, so only the size of that frame counts. In a
    // footer 300 wide the wheel is centred at 100.
    wheelView_->setCenter({w / 3, h / 2});  // left of the centred title
  }
  return wheelView_;
}

// The shared step behind the footer's states. It sets visibility, taps and title but leaves the
// wheel's animation alone; that is started and stopped by startLoading and endLoading.
void LumoLoadMoreView::configure(bool shown, bool takesTaps, const std::string& title) {
  setHidden(!shown);
  loadMoreButton()->setUserInteractionEnabled(takesTaps);
  loadMoreButton()->setTitle(title, platform::ControlState::Normal);
}

void LumoLoadMoreView::startLoading() {
  // Taps are off while loading, so the button cannot ask for a second load.
  configure(true, false, "正在载入");
  wheelView()->beginRefreshing();
}

void LumoLoadMoreView::endLoading() {
  configure(false, false, "显示下20条");
  wheelView()->endRefreshing();
}

void LumoLoadMoreView::configuraManualStateWithMessage(const std::string& message) {
  configure(true, true, message);
}

void LumoLoadMoreView::configuraNothingMoreWithMessage(const std::string& message) {
  configure(false, false, message);
}

// A null button keeps the present one. The new button takes over the old frame and the member, so
// later state changes set its title and taps; what the old button showed is not copied. Index 0
// keeps it beneath the wheel.
void LumoLoadMoreView::setupCustomLoadMoreButton(const std::shared_ptr<platform::Button>& button) {
  if (!button) return;
  auto old = loadMoreButton();
  button->setFrame(old->frame());
  old->removeFromSuperview();
  loadMoreButton_ = button;
  insertSubviewAtIndex(button, 0);
}

// ---- circle ----

LumoCircleView::LumoCircleView(Rect frame) : View(frame) { setBackgroundColor(Color::clear()); }

// With y growing downwards, 3 pi / 2 is the top of the circle and pi / 2 the bottom, so type 0
// starts at the top and other types at the bottom.
double LumoCircleView::arcStartAngle() const { return refreshViewLayerType_ == 0 ? 3 * kPi / 2 : kPi / 2; }

// Half the needed pull gives 0.95 pi (171 degrees), and the full pull 1.9 pi (342 degrees), which
// leaves a small gap. The share is not capped, and a zero height gives no arc.
double LumoCircleView::arcSweep() const {
  return heightBeginToRefresh_ > 0 ? std::fabs(offsetY_) / heightBeginToRefresh_ * 1.9 * kPi : 0;
}

// A quarter turn in 0.25 seconds makes one round a second. Without a start value it sets out from
// the layer's present angle. The shared animation is built once and callers receive a copy.
LayerAnimation LumoCircleView::repeatRotateAnimation() {
  static const LayerAnimation quarterTurn = endlessTurn(std::nullopt, kPi / 2, 0.25);
  return quarterTurn;
}

// ---- circle header ----

LumoRefreshCircleContainerView::LumoRefreshCircleContainerView(Rect frame) : View(frame) {
  setBackgroundColor(Color::white());
  addSubview(circleView());
  addSubview(stateLabel());
  addSubview(timeLabel());
}

std::shared_ptr<LumoCircleView> LumoRefreshCircleContainerView::circleView() {
  if (!circleView_) {
    const double w = bounds().width(), h = bounds().height();
    // In a 320 x 60 header the circle is at 110, 15; the state label then starts at 135, 15 and
    // the time label at 135, 35.
    circleView_ = platform::makeView<LumoCircleView>(Rect::make((w - 20) / 2 - 40, (h - 20) / 2 - 5, 20, 20));
  }
  return circleView_;
}

std::shared_ptr<Label> LumoRefreshCircleContainerView::stateLabel() {
  if (!stateLabel_) {
    const Rect circle = circleView()->frame();
    stateLabel_ = makeLineLabel(Rect::make(circle.maxX() + 5, circle.minY(), 160, 14), 14, Color::black());
  }
  return stateLabel_;
}

std::shared_ptr<Label> LumoRefreshCircleContainerView::timeLabel() {
  if (!timeLabel_) {
    // Placed from the state label, which is itself placed from the circle, so moving the circle's
    // initial frame moves all three.
    Rect frame = stateLabel()->frame();
    frame.origin.y += frame.height() + 6;
    timeLabel_ = makeLineLabel(frame, 11, Color::rgb(168, 168, 168));
  }
  return timeLabel_;
}

// ---- bar indicator ----

LumoActivityIndicatorView::LumoActivityIndicatorView(Rect frame) : View(frame) {}

void LumoActivityIndicatorView::willMoveToSuperview(platform::View* newSuperview) {
  // A null superview means the view is being removed; the bars are then left as they are.
  if (newSuperview) setup();
}

std::shared_ptr<platform::View> LumoActivityIndicatorView::makeBar(double angle) const {
  // The rectangle is centred on the parent's origin, so the rotation turns the bar about that
  // point.
  auto bar = platform::makeView<platform::View>(Rect::make(-1, -3, 2, 6));
  bar->setBackgroundColor(tint_);
  bar->layer().setCornerRadius(1);
  bar->setTransform(AffineTransform::rotation(angle));
  return bar;
}

void LumoActivityIndicatorView::setup() {
  // Set up anew on each move into a superview; the previous bars go with their layers.
  if (standbyLayer_) standbyLayer_->removeFromSuperview();
  if (animationLayer_) animationLayer_->removeFromSuperview();
  standbyBars_.clear();
  animationBars_.clear();
  // Bars made anew are not turning, so the pull may show standby bars again.
  isRotating_ = false;
  standbyLayer_ = platform::makeView<platform::View>(Rect::make(0, 0, 1, 3));
  animationLayer_ = platform::makeView<platform::View>(Rect::make(0, 0, 1, 3));
  addSubview(standbyLayer_);
  addSubview(animationLayer_);
  for (int i = 0; i < kBarCount; ++i) {
    animationBars_.push_back(makeBar(i * kPi / 6));
    animationLayer_->addSubview(animationBars_.back());
  }
  // Any type but 0 starts the standby bars half a turn round: bar 0 at 180 degrees, bar 1 at 210.
  const double flip = refreshViewLayerType_ != 0 ? kPi : 0;
  for (int i = 0; i < kBarCount; ++i) {
    standbyBars_.push_back(makeBar(i * kPi / 6 + flip));
    // Standby bars start hidden and are revealed by the pull; the animated set stays hidden until
    // the opening turn ends.
    standbyBars_.back()->setHidden(true);
    standbyLayer_->addSubview(standbyBars_.back());
  }
  animationLayer_->setHidden(true);
}

void LumoActivityIndicatorView::setTintColor(Color c) {
  // Kept as well as applied, because setup colours the bars it makes later from this member.
  tint_ = c;
  for (auto& bar : standbyBars_) bar->setBackgroundColor(c);
  for (auto& bar : animationBars_) bar->setBackgroundColor(c);
}

// Bar i shows while i < 12 * offset - 1. At 0 no bar shows, at 0.5 the limit is 5 and bars 0 to 4
// show, and the first appears just past 1/12.
void LumoActivityIndicatorView::showStandbyBars() {
  for (std::size_t i = 0; i < standbyBars_.size(); ++i) {
    standbyBars_[i]->setHidden(!(static_cast<double>(i) < 12 * timeOffset_ - 1));
  }
}

void LumoActivityIndicatorView::setTimeOffset(double t) {
  timeOffset_ = t;
  // During the opening turn the value is stored but the visible bars stay as they are.
  if (!isRotating_) showStandbyBars();
}

// Turns the standby bars a quarter round in half a second, then swaps them for the animated set,
// whose fades are already running by then.
void LumoActivityIndicatorView::beginRefreshing() {
  if (!standbyLayer_) setup();
  isRotating_ = true;
  LayerAnimation turn;
  turn.keyPath = "transform.rotation";
  turn.type = "basic";
  turn.fromValue = 0;
  turn.toValue = kPi / 2;
  turn.duration = 0.5;
  // The callback may run after this view is gone, so it checks the alive_ token before it touches
  // any member. It ignores its argument and swaps the sets however the turn ended.
  turn.didStop = [this, alive = std::weak_ptr<bool>(alive_)](bool) {
    if (alive.expired()) return;
    isRotating_ = false;
    standbyLayer_->setHidden(true);
    animationLayer_->setHidden(false);
  };
  standbyLayer_->layer().addAnimation(std::move(turn), kRotationAnimationKey);
  for (std::size_t i = 0; i < animationBars_.size(); ++i) {
    LayerAnimation fade;
    fade.keyPath = "opacity";
    fade.type = "basic";
    fade.fromValue = 1;
    fade.toValue = 0;
    fade.duration = 1;
    fade.repeatCount = kForever;
    // Each bar runs the same one-second fade at a different phase, so the fade travels round the
    // ring. Bar 0 has an offset of 1, and a bar a quarter of the way round 0.75.
    fade.timeOffset = 1 - static_cast<double>(i) / kBarCount;
    animationBars_[i]->layer().addAnimation(std::move(fade), barAnimationKey(i));
  }
}

void LumoActivityIndicatorView::endRefreshing() {
  // Before the first setup there are no layers to animate.
  if (!animationLayer_) return;
  // The animation block holds its own reference to the layer and needs nothing else from this
  // view.
  auto layer = animationLayer_;
  View::animate(
      0.3,
      [layer] {
        layer->setTransform(AffineTransform::scale(0.1, 0.1));
        layer->setAlpha(0.8);
      },
      [this, alive = std::weak_ptr<bool>(alive_)](bool) {
        if (alive.expired()) return;
        // The shrink is undone once the layer is about to be hidden; otherwise the next refresh
        // would show it at a tenth of its size. The fades repeat without end, so they are removed
        // by the same keys that added them.
        animationLayer_->setTransform({});
        animationLayer_->setAlpha(1);
        animationLayer_->setHidden(true);
        for (std::size_t i = 0; i < animationBars_.size(); ++i) {
          animationBars_[i]->layer().removeAnimation(barAnimationKey(i));
        }
        standbyLayer_->setHidden(false);
        setTimeOffset(0);
      });
}

// ---- bar-indicator header ----

LumoRefreshActivityIndicatorContainerView::LumoRefreshActivityIndicatorContainerView(Rect frame) : View(frame) {}

std::shared_ptr<LumoActivityIndicatorView> LumoRefreshActivityIndicatorContainerView::activityIndicatorView() {
  if (!indicator_) {
    const double w = bounds().width(), h = bounds().height();
    // The size is zero because the frame only marks the point around which the bars are drawn.
    indicator_ = platform::makeView<LumoActivityIndicatorView>(Rect::make(w / 2, 0.6 * h, 0, 0));
  }
  return indicator_;
}

// Passes the type on and moves the indicator, making it first if needed. At a height of 60, type 1
// puts it at 36 and type 0 at 24; other types put it in the top left corner.
void LumoRefreshActivityIndicatorContainerView::setRefreshViewLayerType(long t) {
  refreshViewLayerType_ = t;
  auto indicator = activityIndicatorView();
  indicator->setRefreshViewLayerType(t);
  const double w = bounds().width(), h = bounds().height();
  if (t == 1) {
    indicator->setFrame(Rect::make(w / 2, 0.6 * h, 0, 0));
  } else if (t == 0) {
    indicator->setFrame(Rect::make(w / 2, 0.4 * h, 0, 0));
  } else {
    indicator->setFrame(Rect::make(0, 0, 0, 0));
  }
}

void LumoRefreshActivityIndicatorContainerView::willMoveToSuperview(platform::View* newSuperview) {
  // Adding the indicator gives it a superview, and that makes it build its bars. On removal
  // nothing is done.
  if (newSuperview) addSubview(activityIndicatorView());
}

}  // namespace app
