// The indicators the pull-to-refresh control shows: the wheel header every list uses, the
// load-more footer, and the circle and bar-indicator headers for delegates that ask for them.
// Each is a plain view that the control makes on first use and drives through an offset that
// follows the pull, beginRefreshing / endRefreshing and a state label whose text it sets.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Control.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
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

// The wheel header, 60 high: the wheel left of a state line.
class KDMRefreshWheelContainerView : public platform::View {
 public:
  explicit KDMRefreshWheelContainerView(platform::Rect frame = {});
  std::string className() const override { return "KDMRefreshWheelContainerView"; }
  std::shared_ptr<KDMRefreshWheelLoadingView> wheelView();
  std::shared_ptr<platform::Label> stateLabel();

 private:
  std::shared_ptr<KDMRefreshWheelLoadingView> wheelView_;
  std::shared_ptr<platform::Label> stateLabel_;
};

// The load-more footer, 50 high: one wide button and a wheel left of its title.
class LumoLoadMoreView : public platform::View {
 public:
  explicit LumoLoadMoreView(platform::Rect frame = {});
  std::string className() const override { return "LumoLoadMoreView"; }

  std::shared_ptr<platform::Button> loadMoreButton();
  std::shared_ptr<KDMRefreshWheelLoadingView> wheelView();

  void startLoading();
  void endLoading();
  void configuraManualStateWithMessage(const std::string& message);
  void configuraNothingMoreWithMessage(const std::string& message);
  // `button` takes the current button's frame and place (below every other subview). A null
  // button changes nothing.
  void setupCustomLoadMoreButton(const std::shared_ptr<platform::Button>& button);

 private:
  void configure(bool shown, bool takesTaps, const std::string& title);

  std::shared_ptr<platform::Button> loadMoreButton_;
  std::shared_ptr<KDMRefreshWheelLoadingView> wheelView_;
};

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

// The circle header: the circle, a state line and a time line.
class LumoRefreshCircleContainerView : public platform::View {
 public:
  explicit LumoRefreshCircleContainerView(platform::Rect frame = {});
  std::string className() const override { return "LumoRefreshCircleContainerView"; }
  std::shared_ptr<LumoCircleView> circleView();
  std::shared_ptr<platform::Label> stateLabel();
  std::shared_ptr<platform::Label> timeLabel();

 private:
  std::shared_ptr<LumoCircleView> circleView_;
  std::shared_ptr<platform::Label> stateLabel_, timeLabel_;
};

// Twelve bars about a point: standby bars appear one by one as the list is pulled; while
// refreshing the animation bars fade in turn.
class LumoActivityIndicatorView : public platform::View {
 public:
  static constexpr int kBarCount = 12;
  static constexpr const char* kRotationAnimationKey = "LumoRotationAnimation";
  static std::string barAnimationKey(std::size_t i) { return "key " + std::to_string(i); }

  explicit LumoActivityIndicatorView(platform::Rect frame = {});
  std::string className() const override { return "LumoActivityIndicatorView"; }

  platform::Color tintColor() const { return tint_; }
  void setTintColor(platform::Color c);
  double timeOffset() const { return timeOffset_; }
  void setTimeOffset(double t);
  long refreshViewLayerType() const { return refreshViewLayerType_; }
  void setRefreshViewLayerType(long t) { refreshViewLayerType_ = t; }
  bool isRotating() const { return isRotating_; }

  std::shared_ptr<platform::View> standbyLayer() const { return standbyLayer_; }
  std::shared_ptr<platform::View> animationLayer() const { return animationLayer_; }
  const std::vector<std::shared_ptr<platform::View>>& standbyLayersArray() const { return standbyBars_; }
  const std::vector<std::shared_ptr<platform::View>>& animationLayerArray() const { return animationBars_; }

  void beginRefreshing();
  void endRefreshing();

  void willMoveToSuperview(platform::View* newSuperview) override;

 private:
  void setup();
  std::shared_ptr<platform::View> makeBar(double angle) const;
  void showStandbyBars();

  platform::Color tint_ = platform::Color::gray(0.5);
  double timeOffset_ = 0;
  long refreshViewLayerType_ = 0;
  bool isRotating_ = false;
  std::shared_ptr<platform::View> standbyLayer_, animationLayer_;
  std::vector<std::shared_ptr<platform::View>> standbyBars_, animationBars_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The bar-indicator header: holds the indicator at a point that depends on the placement.
class LumoRefreshActivityIndicatorContainerView : public platform::View {
 public:
  explicit LumoRefreshActivityIndicatorContainerView(platform::Rect frame = {});
  std::string className() const override { return "LumoRefreshActivityIndicatorContainerView"; }
  std::shared_ptr<LumoActivityIndicatorView> activityIndicatorView();
  long refreshViewLayerType() const { return refreshViewLayerType_; }
  void setRefreshViewLayerType(long t);
  void willMoveToSuperview(platform::View* newSuperview) override;

 private:
  std::shared_ptr<LumoActivityIndicatorView> indicator_;
  long refreshViewLayerType_ = 0;
};

}  // namespace app
