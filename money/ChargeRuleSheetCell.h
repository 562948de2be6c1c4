// A two-column table row of the charge rules; a bottom row is taller and shows a bottom line.
#pragma once

#include <memory>

#include "money/SheetModel.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

namespace app {

// Holds one pair of cells of the table. Fill it before reading cellHeight: until then isBottom_ is
// false and the row counts as an ordinary one of 37 pt.
class ChargeRuleSheetCell : public platform::TableViewCell {
 public:
  static constexpr char kLayoutName[] = "ChargeRuleSheetCell";
  static constexpr double kRowHeight = 37;
  // The ordinary 37 pt plus 12 pt of space that closes the table.
  static constexpr double kBottomRowHeight = 49;
  ChargeRuleSheetCell();
  std::string className() const override { return "ChargeRuleSheetCell"; }
  void fillChargeRuleSheetCell(const SheetModel& model);
  double cellHeight() const { return isBottom_ ? kBottomRowHeight : kRowHeight; }
  void layoutSubviews() override;
  bool isBottom() const { return isBottom_; }
  bool isBottomCell() const { return isBottomCell_; }
  const std::shared_ptr<platform::Label>& leftLabel() const { return left_; }
  const std::shared_ptr<platform::Label>& rightLabel() const { return right_; }
  const std::shared_ptr<platform::View>& bottomLine() const { return bottomLine_; }

 private:
  std::shared_ptr<platform::View> box_;
  std::shared_ptr<platform::View> divider_;
  std::shared_ptr<platform::Label> left_;
  std::shared_ptr<platform::Label> right_;
  std::shared_ptr<platform::View> bottomLine_;
  bool isBottom_ = false;
  // Filling sets this to the same value as isBottom_, but the row height and the bottom line
  // follow isBottom_ alone.
  bool isBottomCell_ = false;
};

}  // namespace app
