#pragma once

#include <memory>
#include <string>

#include "platform/ui/Label.h"
#include "platform/ui/View.h"
#include "ui/LumoCircleView.h"

namespace app {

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

}  // namespace app
