/*
 * Draws the bid button, the ring around it and the dot on the ring, and steps the countdown.
 * runWithProgress sets the position and starts the timer, and each tick goes through
 * changeProgress. The ring's stroke start and the dot are set separately from the same value, so
 * both must change together. A null mTimer_ means nothing is running, and cancleTimer is where it
 * becomes null.
 */
#include "auction/BidButtonView.h"

#include <cmath>

#include "platform/foundation/WeakBind.h"

namespace app {

namespace {
const platform::Color kRingGreen = platform::Color::rgb(99, 180, 25);
}  // namespace

BidButtonView::BidButtonView() {
  setFrame({0, 0, kSize, kSize});
  bidButton_ = platform::makeView<platform::Button>();
  bidButton_->setBackgroundImage(platform::Image::named("bg_bid_button"), platform::ControlState::Normal);
  bidButton_->setBackgroundImage(platform::Image::named("bg_bid_button_pressed"), platform::ControlState::Highlighted);
  bidButton_->setBackgroundImage(platform::Image::named("bg_bid_button_gray"), platform::ControlState::Disabled);
  bidButton_->setTitle("出价", platform::ControlState::Normal);
  bidButton_->titleLabel()->setFont(platform::Font::boldSystem(26));
  bidButton_->setTitleColor(platform::Color::white(), platform::ControlState::Normal);
  addSubview(bidButton_);

  circleLayer_ = platform::makeView<platform::ShapeLayer>();
  circleLayer_->setFillColor(platform::Color::clear());
  circleLayer_->setStrokeStart(0);
  circleLayer_->setStrokeEnd(1);
  circleLayer_->setLineWidth(3);
  circleLayer_->setStrokeColor(kRingGreen);
  // Centre (60, 60) and radius 55, the circle setProgress moves the dot along when the view is
  // kSize wide.
  circleLayer_->setPath(platform::ShapePath::oval({5, 5, 110, 110}));
  addSubview(circleLayer_);

  greenPointImageView_ = platform::makeView<platform::ImageView>(platform::Image::named("greenpoint"));
  addSubview(greenPointImageView_);
}

BidButtonView::~BidButtonView() { cancleTimer(); }

void BidButtonView::layoutSubviews() {
  View::layoutSubviews();
  const platform::Rect b = bounds();
  bidButton_->setFrame(b);  // "H:|-0-[bidButton]-0-|", "V:|-0-[bidButton]-0-|"
  // Turned a quarter back, the ring's stroke begins at twelve o'clock and runs clockwise.
  circleLayer_->setTransform(platform::AffineTransform::identity());
  circleLayer_->setFrame(b);
  circleLayer_->setTransform(platform::AffineTransform::rotation(-M_PI / 2));
  greenPointImageView_->setFrame({(b.width() - kDotSize) * 0.5, 0, kDotSize, kDotSize});
}

void BidButtonView::setProgress(double p) {
  progress_ = p;
  // A quarter used, p = 0.25, gives 90 degrees and puts the dot at (115, 60), three o'clock.
  const double angle = p * 360 * M_PI / 180;
  const platform::Rect b = bounds();
  const platform::Point dot{b.width() * 0.5 + kRingRadius * std::sin(angle), b.height() * 0.5 - kRingRadius * std::cos(angle)};
  View::animate(0.1, [&] { greenPointImageView_->setCenter(dot); });
  if (p == 0) cancleTimer();
}

void BidButtonView::runWithProgress(double x) {
  if (x > 2) {
    circleLayer_->setStrokeStart(0);
    circleLayer_->setStrokeEnd(1);
    usedHundredths_ = 0;
    setProgress(0);
    cancleTimer();
    return;
  }
  // Rounded, not truncated: 0.29 * 100 comes out just under 29 in binary.
  usedHundredths_ = std::llround(x * 100);
  circleLayer_->setStrokeStart(x);
  circleLayer_->setStrokeEnd(1);
  setProgress(x);
  // At x = 0 setProgress has just dropped the timer, so a new one starts here.
  if (!mTimer_) {
    mTimer_ = platform::Timer::scheduled(kTickInterval, true,
                                         platform::weakBind(this, [](BidButtonView& self, platform::Timer&) { self.changeProgress(); }),
                                         platform::TimerModes::Common);
  }
}

void BidButtonView::changeProgress() {
  // Tested before counting, so the used-up ring stays for one tick: from 0.9, ten ticks reach 1
  // and the eleventh restores the full ring.
  if (circleLayer_->strokeStart() >= 1) {
    circleLayer_->setStrokeStart(0);
    cancleTimer();
    return;
  }
  ++usedHundredths_;
  const double used = static_cast<double>(usedHundredths_) / 100;
  setProgress(used);
  circleLayer_->setStrokeStart(used);
}

void BidButtonView::cancleTimer() {
  if (!mTimer_) return;
  mTimer_->invalidate();
  mTimer_.reset();
}

void BidButtonView::reset() {
  circleLayer_->setStrokeStart(0);
  circleLayer_->setStrokeEnd(1);
  usedHundredths_ = 0;
  // Progress 0 also cancels the timer, so no separate call is needed.
  setProgress(0);
}

}  // namespace app
