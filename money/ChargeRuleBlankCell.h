// A blank gap row of the charge rules.
#pragma once

#include "platform/ui/TableView.h"

namespace app {

class ChargeRuleBlankCell : public platform::TableViewCell {
 public:
  static constexpr char kLayoutName[] = "ChargeRuleBlankCell";
  static constexpr double kHeight = 10;
  ChargeRuleBlankCell();
  std::string className() const override { return "ChargeRuleBlankCell"; }
};

}  // namespace app
