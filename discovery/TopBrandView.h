// One hot brand of the brand picker's grid: a logo over the brand's name on a button that darkens
// while pressed and reports a tap.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Control.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"

namespace app {

class TopBrandView : public platform::View {
 public:
  TopBrandView(platform::Rect frame, std::optional<std::string> image, std::string name, std::function<void()> clicked);
  std::string className() const override { return "TopBrandView"; }

  std::shared_ptr<platform::Button> button() const { return button_; }
  std::shared_ptr<platform::ImageView> logo() const { return logo_; }
  std::shared_ptr<platform::Label> nameLabel() const { return nameLabel_; }

 private:
  void addViews();

  std::optional<std::string> image_;
  std::string name_;
  std::function<void()> clicked_;
  std::shared_ptr<platform::Button> button_;
  std::shared_ptr<platform::ImageView> logo_;
  std::shared_ptr<platform::Label> nameLabel_;
};

}  // namespace app
