// A paragraph row of the charge rules, inset above and below by its paragraph's kind.
#pragma once

#include <memory>

#include "money/StringModel.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

namespace app {

class ChargeRuleStringCell : public platform::TableViewCell {
 public:
  static constexpr char kLayoutName[] = "ChargeRuleStringCell";
  ChargeRuleStringCell();
  std::string className() const override { return "ChargeRuleStringCell"; }
  void fillChargeRuleStringCell(const StringModel& model);
  // The top and bottom insets of a paragraph kind.
  static std::pair<double, double> insetsForType(int stringType);
  // The height of the filled content.
  virtual double fittingHeight() const;
  void layoutSubviews() override;
  const std::shared_ptr<platform::Label>& contentLabel() const { return label_; }
  double topInset() const { return top_; }
  double bottomInset() const { return bottom_; }

 protected:
  virtual double labelWidth() const;
  std::shared_ptr<platform::Label> label_;
  double top_ = 0;
  double bottom_ = 0;
};

}  // namespace app
