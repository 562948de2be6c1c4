// The repair-history row of a version 2 report: the left and right repair photos under two
// colour keys. It shows when the report type keeps damage parts and both photos exist.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

namespace app {

class BodyAndPainRepairImageCell : public platform::TableViewCell {
 public:
  static constexpr char kLayoutName[] = "BodyAndPainRepairImageCell";
  static double cellHeight() { return 227; }
  // An empty list is a report without the five pictures: the row shows, with empty pictures. A
  // list with fewer than five entries counts a missing entry as an empty address.
  static double headerHeightWithReportType(long reportType, const std::vector<std::string>& fiveImages);
  static int isShouldShow(long reportType, const std::vector<std::string>& fiveImages);
  BodyAndPainRepairImageCell();
  std::string className() const override { return "BodyAndPainRepairImageCell"; }
  void setLeftImageWithUrlString(const std::string& url);
  void setRightImageWithUrlString(const std::string& url);

  std::shared_ptr<platform::ImageView> yellowCircle() const { return yellowCircle_; }
  std::shared_ptr<platform::ImageView> redCircle() const { return redCircle_; }
  std::shared_ptr<platform::ImageView> leftImageView() const { return leftImageView_; }
  std::shared_ptr<platform::ImageView> rightImageView() const { return rightImageView_; }
  void layoutSubviews() override;

 private:
  std::shared_ptr<platform::ImageView> yellowCircle_;
  std::shared_ptr<platform::ImageView> redCircle_;
  std::shared_ptr<platform::ImageView> leftImageView_;
  std::shared_ptr<platform::ImageView> rightImageView_;
  std::shared_ptr<platform::Label> yellowKey_;
  std::shared_ptr<platform::Label> redKey_;
};

}  // namespace app
