// The titled header of a car page section, with a look-pictures button some headers keep.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Control.h"
#include "platform/ui/Label.h"

namespace app {

// Draws a section header with a coloured mark, a title and a button that runs a stored action. A
// tap and a direct pressLookPicButton call take the same path. The button is visible until
// hideLookPicButton is called.
class SectionTitleView : public platform::View {
 public:
  static constexpr char kLayoutName[] = "SectionTitleView";
  SectionTitleView();
  std::string className() const override { return "SectionTitleView"; }

  void setTitleLabelText(const std::string& title);
  void hideLookPicButton();
  // Replaces any earlier action; an empty one is allowed and makes a press do nothing.
  void setLookPicButtonClicked(std::function<void()> action) { lookPicButtonClicked_ = std::move(action); }
  void pressLookPicButton();

  std::shared_ptr<platform::Label> titleLabel() const { return titleLabel_; }
  std::shared_ptr<platform::Button> lookPicButton() const { return lookPicButton_; }
  void layoutSubviews() override;

 private:
  std::shared_ptr<platform::View> mark_;
  std::shared_ptr<platform::Label> titleLabel_;
  std::shared_ptr<platform::Button> lookPicButton_;
  std::function<void()> lookPicButtonClicked_;
};

}  // namespace app
