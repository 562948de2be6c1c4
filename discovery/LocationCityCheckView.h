// A tick box with a text, as the city chooser shows one per city: a round mark and a grey label.
// A touch on the mark or on the text toggles it and reports the new state.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Control.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace app {

class LocationCityCheckView : public platform::View {
 public:
  static constexpr double kMarkSize = 18;
  static constexpr double kLabelGap = 7;

  explicit LocationCityCheckView(platform::Rect frame = {});
  std::string className() const override { return "LocationCityCheckView"; }

  const std::string& title() const { return title_; }
  void setTitle(std::string title);
  bool isSelected() const { return checkButton_->isSelected(); }
  // Does not report the change.
  void setSelected(bool selected) { checkButton_->setSelected(selected); }
  void setStatusChangedTo(std::function<void(bool)> statusChangedTo) { statusChangedTo_ = std::move(statusChangedTo); }

  // The mark's touch: toggles, then reports the new state.
  void clickButton();
  void layoutSubviews() override;

  const std::shared_ptr<platform::Button>& checkButton() const { return checkButton_; }
  const std::shared_ptr<platform::Label>& titleLabel() const { return titleLabel_; }

 private:
  std::shared_ptr<platform::Button> checkButton_;
  std::shared_ptr<platform::Label> titleLabel_;
  std::string title_;
  std::function<void(bool)> statusChangedTo_;
};

}  // namespace app
