#pragma once

#include <memory>
#include <string>

#include "platform/ui/View.h"
#include "ui/LumoActivityIndicatorView.h"

namespace app {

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
