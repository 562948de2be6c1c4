#pragma once

#include <memory>
#include <string>

#include "platform/ui/Image.h"
#include "platform/ui/View.h"

namespace app {

// The turning wheel, 25 x 25 where it is placed. Pulling turns it; while loading it spins.
class KDMRefreshWheelLoadingView : public platform::View {
 public:
  static constexpr const char* kSpinAnimationKey = "animation";
  static constexpr double kSide = 25;

  explicit KDMRefreshWheelLoadingView(platform::Rect frame = {});
  std::string className() const override { return "KDMRefreshWheelLoadingView"; }

  double heightBeginToRefresh() const { return heightBeginToRefresh_; }
  void setHeightBeginToRefresh(double h) { heightBeginToRefresh_ = h; setNeedsLayout(); }
  double offsetY() const { return offsetY_; }
  void setOffsetY(double offsetY);
  // The wheel image's angle for the current offset (radians).
  double wheelAngle() const;

  std::shared_ptr<platform::ImageView> bigCircle();
  std::shared_ptr<platform::ImageView> wheel();
  std::shared_ptr<platform::ImageView> smallCircle();
  std::shared_ptr<platform::ImageView> shadow();

  void beginRefreshing();
  void endRefreshing();
  void layoutSubviews() override;

 private:
  double heightBeginToRefresh_ = 60;
  double offsetY_ = 0;
  std::shared_ptr<platform::ImageView> bigCircle_, wheel_, smallCircle_, shadow_;
};

}  // namespace app
