// The root view of a lookup page: hands every layout pass to the page, which places its parts
// for the size the navigation stack gives it.
#pragma once

#include <functional>
#include <string>

#include "platform/ui/View.h"

namespace app {

class LookupPageView : public platform::View {
 public:
  explicit LookupPageView(platform::Rect frame) : platform::View(frame) {}
  std::string className() const override { return "LookupPageView"; }

  std::function<void()> onLayout;
  void layoutSubviews() override {
    platform::View::layoutSubviews();
    if (onLayout) onLayout();
  }
};

}  // namespace app
