// Private to platform/ui: the root view of a container page, which hands its layout pass back to
// the page.
#pragma once

#include <functional>

#include "platform/ui/View.h"

namespace platform {

class ContainerView : public View {
 public:
  explicit ContainerView(Rect frame) : View(frame) {}
  void setOnLayout(std::function<void()> f) { onLayout_ = std::move(f); }
  void layoutSubviews() override {
    if (onLayout_) onLayout_();
  }

 private:
  std::function<void()> onLayout_;
};

}  // namespace platform
