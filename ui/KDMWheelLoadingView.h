// The app's spinning wheel: a big circle, a wheel turning on it and a shadow below. The progress
// overlay shows it while work is under way.
#pragma once

#include <memory>

#include "platform/ui/Image.h"
#include "platform/ui/View.h"

namespace app {

class KDMWheelLoadingView : public platform::View {
 public:
  static constexpr const char* kSpinAnimationKey = "animation";

  KDMWheelLoadingView();
  explicit KDMWheelLoadingView(platform::Rect frame);
  std::string className() const override { return "KDMWheelLoadingView"; }

  double heightBeginToRefresh() const { return heightBeginToRefresh_; }
  void setHeightBeginToRefresh(double h) { heightBeginToRefresh_ = h; }
  double offsetY() const { return offsetY_; }
  void setOffsetY(double offsetY);

  std::shared_ptr<platform::ImageView> bigCircle();
  std::shared_ptr<platform::ImageView> smallCircle();
  std::shared_ptr<platform::ImageView> wheel();
  std::shared_ptr<platform::ImageView> shadow();

  // An endless turn of the wheel under kSpinAnimationKey.
  void beginRefreshing();
  // Stops the turn and puts the wheel back to its resting angle.
  void endRefreshing();

  void layoutSubviews() override;

 private:
  void addParts();

  double heightBeginToRefresh_ = 69;
  double offsetY_ = 0;
  std::shared_ptr<platform::ImageView> bigCircle_, smallCircle_, wheel_, shadow_;
};

// Holds the wheel in the progress overlay. It keeps a zero size, so the 43-point wheel is centred
// on the holder's position; the wheel turns while the holder is in a superview.
class TaviIndefiniteAnimatedView : public platform::View {
 public:
  static constexpr double kWheelSide = 43;

  TaviIndefiniteAnimatedView() = default;
  std::string className() const override { return "TaviIndefiniteAnimatedView"; }

  double strokeThickness() const { return strokeThickness_; }
  void setStrokeThickness(double t) { strokeThickness_ = t; }
  double radius() const { return radius_; }
  void setRadius(double r) { radius_ = r; }
  platform::Color strokeColor() const { return strokeColor_; }
  void setStrokeColor(platform::Color c) { strokeColor_ = c; }
  std::shared_ptr<KDMWheelLoadingView> wheelView();
  // The wheel currently held, without making one.
  std::shared_ptr<KDMWheelLoadingView> currentWheelView() const { return wheelView_; }

  void willMoveToSuperview(platform::View* newSuperview) override;
  void setFrame(platform::Rect frame) override;
  platform::Size sizeThatFits(platform::Size) const override { return bounds().size; }

 private:
  void attachWheel();

  double strokeThickness_ = 0;
  double radius_ = 0;
  platform::Color strokeColor_ = platform::Color::black();
  std::shared_ptr<KDMWheelLoadingView> wheelView_;
};

}  // namespace app
