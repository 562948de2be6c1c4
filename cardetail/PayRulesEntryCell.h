// The entry to the car's charge rules.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

namespace app {

// A row of fixed height with a name label and an arrow view; the height and the show rule are
// static, so both can be asked before a cell exists.
class PayRulesEntryCell : public platform::TableViewCell {
 public:
  static constexpr char kLayoutName[] = "PayRulesEntryCell";
  static double cellHeight() { return 50; }
  // The caller's charge-rule flag decides alone, passed through unchanged.
  static bool isShouldShow(bool canCostRule) { return canCostRule; }
  PayRulesEntryCell();
  std::string className() const override { return "PayRulesEntryCell"; }
  std::shared_ptr<platform::Label> nameLabel() const { return nameLabel_; }
  void layoutSubviews() override;

 private:
  std::shared_ptr<platform::Label> nameLabel_;
  std::shared_ptr<platform::ImageView> arrow_;
};

}  // namespace app
