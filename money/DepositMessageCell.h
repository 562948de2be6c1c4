// A deposit row that opens another page: its name and an arrow; grey while selected.
#pragma once

#include <memory>

#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

namespace app {

class DepositMessageCell : public platform::TableViewCell {
 public:
  static constexpr char kLayoutName[] = "DepositMessageCell";
  DepositMessageCell();
  std::string className() const override { return "DepositMessageCell"; }
  const std::shared_ptr<platform::Label>& depositeItemNameLable() const { return depositeItemNameLable_; }
  void layoutSubviews() override;

 private:
  std::shared_ptr<platform::Label> depositeItemNameLable_;
  std::shared_ptr<platform::ImageView> arrow_;
};

}  // namespace app
