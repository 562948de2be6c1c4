#pragma once

#include <string>

#include "platform/ui/View.h"

namespace app {

// A growing arc: |offsetY| / heightBeginToRefresh of 1.9 pi, radius 9 about the centre.
class LumoCircleView : public platform::View {
 public:
  static constexpr double kRadius = 9;
  static constexpr double kLineWidth = 1;
  static platform::Color strokeColor() { return platform::Color::rgb(173, 53, 60); }

  explicit LumoCircleView(platform::Rect frame = {});
  std::string className() const override { return "LumoCircleView"; }

  double heightBeginToRefresh() const { return heightBeginToRefresh_; }
  void setHeightBeginToRefresh(double h) { heightBeginToRefresh_ = h; }
  double offsetY() const { return offsetY_; }
  void setOffsetY(double offsetY) { offsetY_ = offsetY; }
  long refreshViewLayerType() const { return refreshViewLayerType_; }
  void setRefreshViewLayerType(long t) { refreshViewLayerType_ = t; }

  // The arc drawn now: where it starts and how far it sweeps (radians, positive direction).
  double arcStartAngle() const;
  double arcSweep() const;

  // The endless quarter turn the control adds under "rotateAnimation".
  static platform::LayerAnimation repeatRotateAnimation();

 private:
  double heightBeginToRefresh_ = 40;
  double offsetY_ = 0;
  long refreshViewLayerType_ = 0;
};

}  // namespace app
