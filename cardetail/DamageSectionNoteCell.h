// The note that opens the visible-damage section of a version 2 report (class SpecialNoteCell,
// the name the report layouts register it under).
#pragma once

#include <memory>
#include <string>

#include "cardetail/MeasuredCell.h"
#include "platform/ui/Label.h"

namespace app {

class SpecialNoteCell : public MeasuredCell {
 public:
  static constexpr char kLayoutName[] = "SpecialNoteCell";
  // Report types 1 and 3 hide the damage parts of a report.
  static double headerHeightWithReportType(long reportType) { return reportType == 1 || reportType == 3 ? 0 : 45; }
  static int isShouldShow(long reportType) { return reportType == 1 || reportType == 3 ? 0 : 4; }
  SpecialNoteCell();
  std::string className() const override { return "SpecialNoteCell"; }
  void setSpecialNoteWith(const std::string& note);
  std::shared_ptr<platform::Label> noteLabel() const { return noteLabel_; }
  double compressedFittingHeight() const override;
  void layoutSubviews() override;

 private:
  std::shared_ptr<platform::Label> noteLabel_;
};

}  // namespace app
