/*
 * Declares a pull indicator that its owner drives in two ways: setTimeOffset() follows the pull,
 * while beginRefreshing() and endRefreshing() bracket the loading. Separate bars are kept for the
 * two phases, so showing the pull and animating the load work on different views.
 */
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/View.h"

namespace app {

// Twelve bars about a point: standby bars appear one by one as the list is pulled; while
// refreshing the animation bars fade in turn.
class LumoActivityIndicatorView : public platform::View {
 public:
  static constexpr int kBarCount = 12;
  static constexpr const char* kRotationAnimationKey = "LumoRotationAnimation";
  // Index 3 gives "key 3", so the bars' animations can be told apart by index.
  static std::string barAnimationKey(std::size_t i) { return "key " + std::to_string(i); }

  explicit LumoActivityIndicatorView(platform::Rect frame = {});
  std::string className() const override { return "LumoActivityIndicatorView"; }

  platform::Color tintColor() const { return tint_; }
  void setTintColor(platform::Color c);
  double timeOffset() const { return timeOffset_; }
  // LumoRefreshControl passes its indicator offset divided by 36, so values can pass 1: the
  // largest is 40 / 36, about 1.11.
  void setTimeOffset(double t);
  long refreshViewLayerType() const { return refreshViewLayerType_; }
  // Stores the value and asks for no redraw.
  void setRefreshViewLayerType(long t) { refreshViewLayerType_ = t; }
  bool isRotating() const { return isRotating_; }

  std::shared_ptr<platform::View> standbyLayer() const { return standbyLayer_; }
  std::shared_ptr<platform::View> animationLayer() const { return animationLayer_; }
  // Returned by reference, so it must not be used after the view is gone.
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

}  // namespace app
