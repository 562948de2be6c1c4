// A hairline row of the charge rules.
#pragma once

#include <memory>

#include "core/net/ModelBase.h"
#include "platform/ui/TableView.h"

namespace app {

class ChargeRuleLineCell : public platform::TableViewCell {
 public:
  static constexpr char kLayoutName[] = "ChargeRuleLineCell";
  static constexpr double kHeight = 0.5;
  ChargeRuleLineCell();
  std::string className() const override { return "ChargeRuleLineCell"; }
  // Nothing to show: the line is all the row has.
  void fillChargeRuleLineCellWithModel(const KDMNetworkModelBase&) {}
  void layoutSubviews() override;

 private:
  std::shared_ptr<platform::View> line_;
};

}  // namespace app
