/*
 * Draws the bar from three layout constants: the calls that move it store new values through
 * setBar, and layoutSubviews turns them into frames. Running layoutIfNeeded inside an animation
 * block is what makes those frames glide instead of jump. Two repeating timers work beside this,
 * one sliding the ripples from awakeFromNib on and one swapping the filled part's pictures when
 * the reserve is reached.
 */
#include "auction/PriceProgressView.h"

#include <cmath>

#include "platform/foundation/WeakBind.h"
#include "platform/ui/Window.h"

namespace app {

namespace {

constexpr double kPinWidth = 8;
constexpr double kBarTop = 18;
constexpr double kBarHeight = 14;
const platform::Color kWordColor = platform::Color::rgb(120, 120, 120);

// Taken from the screen, not from the bar's bounds, so it is known before the first layout: a
// 375-point screen gives 345.
double trackWidth() { return platform::screenBounds().size.width - 30; }

std::shared_ptr<platform::ImageView> imageView(const std::string& name) {
  return platform::makeView<platform::ImageView>(platform::Image::named(name));
}

std::shared_ptr<platform::Label> word(const std::string& text, platform::TextAlignment alignment) {
  auto label = platform::makeView<platform::Label>();
  label->setText(text);
  label->setFont(platform::Font::system(11));
  label->setTextColor(kWordColor);
  label->setTextAlignment(alignment);
  return label;
}

}  // namespace

std::shared_ptr<PriceProgressView> PriceProgressView::load() {
  auto bar = platform::makeView<PriceProgressView>();
  bar->awakeFromNib();
  return bar;
}

PriceProgressView::PriceProgressView() {
  setFrame({0, 0, trackWidth(), kHeight});
  trackView_ = platform::makeView<platform::View>();
  trackView_->setBackgroundColor(platform::Color::rgb(235, 235, 235));
  trackView_->layer().setCornerRadius(kBarHeight / 2);
  addSubview(trackView_);
  orangeBarView_ = imageView("progress_orange");
  orangeBarView_->setClipsToBounds(true);
  addSubview(orangeBarView_);
  pinView_ = imageView("progress_reserve_pin");
  addSubview(pinView_);
  overResPriceRightView_ = imageView("over_res_price_right");
  overResPriceRightView_->setHidden(true);
  addSubview(overResPriceRightView_);
  overResPriceLeftView_ = imageView("over_res_price_left");
  overResPriceLeftView_->setHidden(true);
  addSubview(overResPriceLeftView_);
  carImageView_ = imageView("third_car");
  addSubview(carImageView_);
  startPriceLabel_ = word("起拍价", platform::TextAlignment::Left);
  addSubview(startPriceLabel_);
  resPriceLabel_ = word("保留价", platform::TextAlignment::Center);
  addSubview(resPriceLabel_);
  overTenderHighPriceView_ = imageView("over_tender_high_price");
  overTenderHighPriceView_->setHidden(true);
  addSubview(overTenderHighPriceView_);
  orangeBarWidthConstant_ = std::make_shared<platform::LayoutConstraint>("orangeBarWidthConstant", 0);
  carImageLeadingConstant_ = std::make_shared<platform::LayoutConstraint>("carImageLeadingConstant", 0);
  pinViewLeadingContraint_ = std::make_shared<platform::LayoutConstraint>("pinViewLeadingContraint", 0);
}

PriceProgressView::~PriceProgressView() {
  cancelTimer();
  stopFrames();
}

// Kept apart from the constructor because weak_from_this yields nothing until a shared_ptr owns
// the bar, and the constraints need it as their owner.
void PriceProgressView::awakeFromNib() {
  View::awakeFromNib();
  auto self = weak_from_this().lock();
  for (const auto& c : {orangeBarWidthConstant_, carImageLeadingConstant_, pinViewLeadingContraint_}) c->setOwner(self);
  // Half the pin's width is taken off so that its centre marks the middle: 345 * 0.5 - 4 = 168.5.
  pinViewLeadingContraint_->setConstant(trackWidth() * 0.5 - kPinWidth * 0.5);
  rippleView1_ = imageView("progress_ripple");
  rippleView1_->setClipsToBounds(true);
  rippleView1_->setFrame({0, 0, kRippleWidth, kRippleHeight});
  rippleView2_ = imageView("progress_ripple");
  rippleView2_->setClipsToBounds(true);
  rippleView2_->setFrame({-kRippleWidth, 0, kRippleWidth, kRippleHeight});
  // The ripples are 350 by 23 points; the filled part clips them to its current width and 14-point
  // height.
  orangeBarView_->addSubview(rippleView1_);
  orangeBarView_->addSubview(rippleView2_);
  // Without this a repeated call would leave the earlier timer firing with no handle left to stop
  // it.
  cancelTimer();
  moveRippleTimer_ = platform::Timer::scheduled(
      kRippleInterval, true, platform::weakBind(this, [](PriceProgressView& bar, platform::Timer&) { bar.moveRipple(); }),
      platform::TimerModes::Common);
}

// Whole points let configViewwithIsOut compare for equality: 345 * 0.9 = 310.5 gives 310.
double PriceProgressView::fullBarConstant() { return std::trunc(trackWidth() * 0.9); }

void PriceProgressView::setBar(double bar, double car) {
  orangeBarWidthConstant_->setConstant(bar);
  carImageLeadingConstant_->setConstant(car);
}

// When isOut is set the reserve moves to the left end, so the middle pin and its word go away.
// Otherwise either the pin or the right marker shows, in the same place. isChangeOverResPrice
// counts only together with isAnimation, since the still path returns first.
void PriceProgressView::configViewwithIsOut(bool isOut, bool isOverResPrice, bool isOverTenderHighPrice,
                                            const std::string&, const std::string&, double bar, double car,
                                            bool isAnimation, bool isChangeOverResPrice) {
  overTenderHighPriceView_->setHidden(!isOverTenderHighPrice);
  if (isOut) {
    startPriceLabel_->setText("保留价");
    overResPriceLeftView_->setHidden(!isOverResPrice);
    resPriceLabel_->setHidden(true);
    pinView_->setHidden(true);
    overResPriceRightView_->setHidden(true);
  } else {
    startPriceLabel_->setText("起拍价");
    resPriceLabel_->setHidden(false);
    overResPriceLeftView_->setHidden(true);
    overResPriceRightView_->setHidden(!isOverResPrice);
    pinView_->setHidden(isOverResPrice);
  }

  if (!isAnimation) {
    setBar(bar, car);
    orangeBarView_->setImage(platform::Image::named(isOverResPrice ? "progress_green" : "progress_orange"));
    carImageView_->setImage(platform::Image::named(isOverResPrice ? "forth_car" : "third_car"));
    layoutIfNeeded();
    return;
  }

  // A full bar of 310 is sent to 320 first, the car with it, and the completion brings both back.
  const double full = fullBarConstant();
  const double overshoot = bar == full ? kOvershoot : 0;
  const unsigned animation = ++barAnimation_;
  View::animate(0.5, [&] {
    setBar(bar + overshoot, car + overshoot);
    layoutIfNeeded();
  }, platform::weakBind(this, [bar, car, full, animation](PriceProgressView& self, bool) {
    // A push that came since owns the bar: an older end would pull it back to an older price.
    if (animation != self.barAnimation_) return;
    if (self.orangeBarWidthConstant_->constant() != full + kOvershoot) return;
    View::animate(0.5, [&] {
      self.setBar(bar, car);
      self.layoutIfNeeded();
    });
  }));

  // This path leaves the pictures alone unless the reserve was just reached. Restarting from 1
  // matters when an earlier run was cut short; eleven frames at 0.04 s take 0.44 s, just inside
  // the 0.5 s move.
  if (isChangeOverResPrice) {
    stopFrames();
    frameCounter_ = 1;
    myTimer_ = platform::Timer::scheduled(
        kFrameInterval, true, platform::weakBind(this, [](PriceProgressView& self, platform::Timer&) { self.imageAnimation(); }),
        platform::TimerModes::Common);
  }
}

void PriceProgressView::imageAnimation() {
  const int k = frameCounter_;
  const std::string frame = "progress" + std::to_string(k);
  orangeBarView_->setImage(platform::Image::named(frame));
  if (k == kFrameCount) {
    stopFrames();
    carImageView_->setImage(platform::Image::named("forth_car"));
  }
  frameCounter_ = k >= kFrameCount ? 1 : k + 1;
}

// The two pictures lie edge to edge, 350 points apart. From 0 and -350, 349 ticks bring them to
// 349 and -1; the first then goes to -1 - 350 = -351, directly behind the second. Placing it by
// the other's new position keeps the pattern without a gap.
void PriceProgressView::moveRipple() {
  const double x1 = std::trunc(rippleView1_->frame().x() + 1);
  const double x2 = std::trunc(rippleView2_->frame().x() + 1);
  rippleView1_->setFrame({x1, 0, rippleView1_->frame().width(), rippleView1_->frame().height()});
  rippleView2_->setFrame({x2, 0, rippleView2_->frame().width(), rippleView2_->frame().height()});
  if (x1 >= kRippleWidth - 1) rippleView1_->setFrame({x2 - kRippleWidth, 0, kRippleWidth, kRippleHeight});
  if (x2 >= kRippleWidth - 1) rippleView2_->setFrame({x1 - kRippleWidth, 0, kRippleWidth, kRippleHeight});
}

// A second call does nothing; the ripples stand still until awakeFromNib schedules a new timer.
void PriceProgressView::cancelTimer() {
  if (!moveRippleTimer_) return;
  moveRippleTimer_->invalidate();
  moveRippleTimer_.reset();
}

void PriceProgressView::stopFrames() {
  if (!myTimer_) return;
  myTimer_->invalidate();
  myTimer_.reset();
}

// The fill is kept one car width ahead so that its tip meets the car's right edge. On a 345-point
// track progress 1 gives car 172.5 - 37 = 135.5 and fill 172.5, the pin's centre; progress 0
// leaves 37 filled.
void PriceProgressView::runToProgress(double progress) {
  orangeBarView_->setHidden(false);
  const double car = (trackWidth() * 0.5 - kCarWidth) * progress;
  View::animate(2.0, [&] {
    setBar(car + kCarWidth, car);
    layoutIfNeeded();
  });
}

void PriceProgressView::layoutSubviews() {
  View::layoutSubviews();
  const double width = bounds().width();
  trackView_->setFrame({0, kBarTop, width, kBarHeight});
  orangeBarView_->setFrame({0, kBarTop, orangeBarWidthConstant_->constant(), kBarHeight});
  carImageView_->setFrame({carImageLeadingConstant_->constant(), 0, kCarWidth, kBarTop});
  const double pin = pinViewLeadingContraint_->constant();
  pinView_->setFrame({pin, kBarTop - 4, kPinWidth, kBarHeight + 8});
  // Same frame as the pin, which must be set first, since this marker takes its place.
  overResPriceRightView_->setFrame(pinView_->frame());
  overResPriceLeftView_->setFrame({0, kBarTop - 4, kPinWidth, kBarHeight + 8});
  const double wordTop = kBarTop + kBarHeight + 2;
  startPriceLabel_->setFrame({0, wordTop, 60, kHeight - wordTop});
  resPriceLabel_->setFrame({pin + kPinWidth / 2 - 30, wordTop, 60, kHeight - wordTop});
  overTenderHighPriceView_->setFrame({width - 70, wordTop, 70, kHeight - wordTop});
}

}  // namespace app
