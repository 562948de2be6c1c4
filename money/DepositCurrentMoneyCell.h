// A deposit amount row: the amount's name on the left and "<amount>元" on the right.
#pragma once

#include <memory>

#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

namespace app {

class DepositCurrentMoneyCell : public platform::TableViewCell {
 public:
  static constexpr char kLayoutName[] = "DepositCurrentMoneyCell";
  DepositCurrentMoneyCell();
  std::string className() const override { return "DepositCurrentMoneyCell"; }
  const std::shared_ptr<platform::Label>& depositeItemTitleLable() const { return depositeItemTitleLable_; }
  const std::shared_ptr<platform::Label>& depositeMoneyItemLable() const { return depositeMoneyItemLable_; }
  void layoutSubviews() override;

 private:
  std::shared_ptr<platform::Label> depositeItemTitleLable_;
  std::shared_ptr<platform::Label> depositeMoneyItemLable_;
};

}  // namespace app
