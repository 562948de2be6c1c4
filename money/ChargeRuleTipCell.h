// The intro tip row of the charge rules; its text wraps at the screen width less 49 points.
#pragma once

#include "money/ChargeRuleStringCell.h"

namespace app {

class ChargeRuleTipCell : public ChargeRuleStringCell {
 public:
  static constexpr char kLayoutName[] = "ChargeRuleTipCell";
  ChargeRuleTipCell();
  std::string className() const override { return "ChargeRuleTipCell"; }

 protected:
  double labelWidth() const override;
};

}  // namespace app
