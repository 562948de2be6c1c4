// The round bid button of the bidding row, with the green ring that runs down over the last ten
// seconds of an auction and a dot riding where the used-up part ends.
//
// The ring runs on its own between the page's calls: runWithProgress starts it at a position and
// a 0.1 s timer uses up a hundredth of it a tick (a tenth a second) until it is used up, when the
// full ring shows again and the timer stops. The position is counted in whole hundredths, so ten
// seconds are exactly a hundred ticks. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "platform/dispatch/RunLoop.h"
#include "platform/ui/Control.h"
#include "platform/ui/Image.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/View.h"

namespace app {

class BidButtonView : public platform::View {
 public:
  static constexpr double kSize = 120;
  static constexpr double kRingRadius = 55;
  static constexpr double kDotSize = 9;
  static constexpr double kTickInterval = 0.1;

  BidButtonView();
  ~BidButtonView() override;
  std::string className() const override { return "BidButtonView"; }

  // Above 2: the full ring, stopped. Otherwise the ring used up to `x` (0...1) and running; a timer
  // that already runs goes on and is not restarted.
  void runWithProgress(double x);
  void cancleTimer();
  // The full ring, progress 0.
  void reset();
  // The timer's tick: a hundredth more used up, or, once all is used up, the full ring and stop.
  void changeProgress();

  double progress() const { return progress_; }
  std::shared_ptr<platform::Button> bidButton() const { return bidButton_; }
  std::shared_ptr<platform::ShapeLayer> circleLayer() const { return circleLayer_; }
  std::shared_ptr<platform::ImageView> greenPointImageView() const { return greenPointImageView_; }
  const std::shared_ptr<platform::Timer>& mTimer() const { return mTimer_; }

  void layoutSubviews() override;

 private:
  // Sets the progress and moves the dot there (0 also stops the timer).
  void setProgress(double p);

  std::shared_ptr<platform::Button> bidButton_;
  std::shared_ptr<platform::ShapeLayer> circleLayer_;
  std::shared_ptr<platform::ImageView> greenPointImageView_;
  std::shared_ptr<platform::Timer> mTimer_;
  double progress_ = 0;
  long long usedHundredths_ = 0;  // the stroke start in exact hundredths while running
};

}  // namespace app
