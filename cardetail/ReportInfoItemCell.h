// A name and value row of the report; its value wraps and the car page measures the row.
#pragma once

#include <memory>
#include <string>

#include "cardetail/MeasuredCell.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"

namespace app {

class ReportInfoItemCell : public MeasuredCell {
 public:
  static constexpr char kLayoutName[] = "ReportInfoItemCell";
  // The shortest such row, however short its value.
  static constexpr double kMinimumHeight = 55;
  ReportInfoItemCell();
  std::string className() const override { return "ReportInfoItemCell"; }

  void setNameLabelTextWithString(const std::string& name);
  void setContentLabelTextWithString(const std::string& content);
  void hideLine();
  void showLine();

  std::shared_ptr<platform::Label> nameLabel() const { return nameLabel_; }
  std::shared_ptr<platform::Label> contentLabel() const { return contentLabel_; }
  std::shared_ptr<platform::ImageView> lineImageView() const { return lineImageView_; }
  double compressedFittingHeight() const override;
  void layoutSubviews() override;

 private:
  std::shared_ptr<platform::Label> nameLabel_;
  std::shared_ptr<platform::Label> contentLabel_;
  std::shared_ptr<platform::ImageView> lineImageView_;
};

}  // namespace app
