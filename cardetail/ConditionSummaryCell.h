// The condition summary of a version 2 report: one wrapped text.
#pragma once

#include <memory>
#include <string>

#include "cardetail/MeasuredCell.h"
#include "platform/ui/Label.h"

namespace app {

class ConditionSummaryCell : public MeasuredCell {
 public:
  // The same text as className() returns. Nothing ties the two together, so change both when
  // renaming.
  static constexpr char kLayoutName[] = "ConditionSummaryCell";
  ConditionSummaryCell();
  std::string className() const override { return "ConditionSummaryCell"; }
  void setContentLabelTextWithString(const std::string& content);
  std::shared_ptr<platform::Label> contentLabel() const { return contentLabel_; }
  double compressedFittingHeight() const override;
  void layoutSubviews() override;

 private:
  // contentLabel() hands out this same label, not a copy, so a caller's changes to it show in the
  // cell.
  std::shared_ptr<platform::Label> contentLabel_;
};

}  // namespace app
