#pragma once

#include <memory>
#include <string>

#include "platform/ui/Label.h"
#include "platform/ui/View.h"
#include "ui/KDMRefreshWheelLoadingView.h"

namespace app {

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

}  // namespace app
