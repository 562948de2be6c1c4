// The price bar of the bidding row: a filled part that runs from the start price toward and past
// the reserve price (the mark in the middle of the track), a small car riding at its tip, ripples
// sliding through the filled part, and markers for the reserve and the highest tender reached.
//
// The page passes the filled width and the car's distance as the bar's two layout constants. A
// push that fills the bar to its full mark overshoots by 10 points and settles back; a push that
// reaches the reserve price turns the bar green through eleven frames. Each bar counts its own
// frames from 1 at every start. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "platform/dispatch/RunLoop.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/View.h"

namespace app {

class PriceProgressView : public platform::View {
 public:
  static constexpr double kHeight = 51;
  static constexpr double kCarWidth = 37;
  static constexpr double kRippleWidth = 350;
  static constexpr double kRippleHeight = 23;
  static constexpr double kRippleInterval = 0.05;
  static constexpr double kFrameInterval = 0.04;
  static constexpr int kFrameCount = 11;
  static constexpr double kOvershoot = 10;

  // The bar as its layout file makes it: the reserve mark placed and the ripples running.
  static std::shared_ptr<PriceProgressView> load();
  PriceProgressView();
  ~PriceProgressView() override;
  std::string className() const override { return "PriceProgressView"; }
  void awakeFromNib() override;

  // The bar's look for the car's state. The two price texts are accepted and not used; `bar` and
  // `car` are the filled width and the car's distance from the left end, in points.
  void configViewwithIsOut(bool isOut, bool isOverResPrice, bool isOverTenderHighPrice, const std::string& startPrice,
                           const std::string& currentPrice, double bar, double car, bool isAnimation,
                           bool isChangeOverResPrice);
  // Stops the ripples.
  void cancelTimer();
  // Shows the filled part and runs it over 2 s to `progress` (0...1) of half the track.
  void runToProgress(double progress);
  // The two timers' actions.
  void imageAnimation();
  void moveRipple();

  // The filled width the page passes for a full bar: the whole part of 90 % of the track.
  static double fullBarConstant();

  std::shared_ptr<platform::ImageView> orangeBarView() const { return orangeBarView_; }
  std::shared_ptr<platform::LayoutConstraint> orangeBarWidthConstant() const { return orangeBarWidthConstant_; }
  std::shared_ptr<platform::ImageView> carImageView() const { return carImageView_; }
  std::shared_ptr<platform::LayoutConstraint> carImageLeadingConstant() const { return carImageLeadingConstant_; }
  std::shared_ptr<platform::Label> startPriceLabel() const { return startPriceLabel_; }
  std::shared_ptr<platform::Label> resPriceLabel() const { return resPriceLabel_; }
  std::shared_ptr<platform::ImageView> pinView() const { return pinView_; }
  std::shared_ptr<platform::LayoutConstraint> pinViewLeadingContraint() const { return pinViewLeadingContraint_; }
  std::shared_ptr<platform::ImageView> overResPriceLeftView() const { return overResPriceLeftView_; }
  std::shared_ptr<platform::ImageView> overResPriceRightView() const { return overResPriceRightView_; }
  std::shared_ptr<platform::ImageView> overTenderHighPriceView() const { return overTenderHighPriceView_; }
  std::shared_ptr<platform::ImageView> rippleView1() const { return rippleView1_; }
  std::shared_ptr<platform::ImageView> rippleView2() const { return rippleView2_; }
  const std::shared_ptr<platform::Timer>& moveRippleTimer() const { return moveRippleTimer_; }
  const std::shared_ptr<platform::Timer>& myTimer() const { return myTimer_; }
  int frameCounter() const { return frameCounter_; }

  void layoutSubviews() override;

 private:
  void setBar(double bar, double car);
  void stopFrames();

  std::shared_ptr<platform::View> trackView_;
  std::shared_ptr<platform::ImageView> orangeBarView_;
  std::shared_ptr<platform::ImageView> carImageView_;
  std::shared_ptr<platform::Label> startPriceLabel_;
  std::shared_ptr<platform::Label> resPriceLabel_;
  std::shared_ptr<platform::ImageView> pinView_;
  std::shared_ptr<platform::ImageView> overResPriceLeftView_;
  std::shared_ptr<platform::ImageView> overResPriceRightView_;
  std::shared_ptr<platform::ImageView> overTenderHighPriceView_;
  std::shared_ptr<platform::ImageView> rippleView1_;
  std::shared_ptr<platform::ImageView> rippleView2_;
  std::shared_ptr<platform::LayoutConstraint> orangeBarWidthConstant_;
  std::shared_ptr<platform::LayoutConstraint> carImageLeadingConstant_;
  std::shared_ptr<platform::LayoutConstraint> pinViewLeadingContraint_;
  std::shared_ptr<platform::Timer> moveRippleTimer_;
  std::shared_ptr<platform::Timer> myTimer_;
  int frameCounter_ = 1;
  // Counts the bar's animations: only the latest one's end may settle an overshoot.
  unsigned barAnimation_ = 0;
};

}  // namespace app
