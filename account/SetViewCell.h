// A row of the settings page: icon and title, and at the right either a switch or a text.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Control.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

namespace app {

inline constexpr char kSetViewCellIdentifier[] = "SetViewCellDef";

class SetViewCell : public platform::TableViewCell {
 public:
  SetViewCell();
  std::string className() const override { return "SetViewCell"; }

  // A cell given a text shows it and hides its switch; given none, it shows the switch.
  void fillSetCellWithImageName(const std::string& imageName, const std::string& title,
                                const std::optional<std::string>& otherMessage, bool switchIsOn);

  std::shared_ptr<platform::ImageView> iconImageView() const { return icon_; }
  std::shared_ptr<platform::Label> titleLabel() const { return title_; }
  std::shared_ptr<platform::Label> otherMessageLabel() const { return message_; }
  std::shared_ptr<platform::Switch> setSwitch() const { return switch_; }

  void layoutSubviews() override;

 private:
  std::shared_ptr<platform::ImageView> icon_;
  std::shared_ptr<platform::Label> title_, message_;
  std::shared_ptr<platform::Switch> switch_;
};

}  // namespace app
