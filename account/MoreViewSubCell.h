// A row of the more page: icon, title, a short grey text at the right and an optional red dot.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

namespace app {

inline constexpr char kMoreViewSubCellIdentifier[] = "MoreViewSubCellDef";

class MoreViewSubCell : public platform::TableViewCell {
 public:
  MoreViewSubCell();
  std::string className() const override { return "MoreViewSubCell"; }

  void fillCellMessageWithCellTitle(const std::string& title, const std::string& iconImageName,
                                    const std::string& expandMessage, bool isShowExpandIcon);

  std::shared_ptr<platform::ImageView> iconImageView() const { return icon_; }
  std::shared_ptr<platform::Label> titleLabel() const { return title_; }
  std::shared_ptr<platform::Label> expandMessageLabel() const { return message_; }
  std::shared_ptr<platform::View> redDotView() const { return redDot_; }

  void layoutSubviews() override;

 private:
  std::shared_ptr<platform::ImageView> icon_;
  std::shared_ptr<platform::Label> title_, message_;
  std::shared_ptr<platform::View> redDot_;
};

}  // namespace app
