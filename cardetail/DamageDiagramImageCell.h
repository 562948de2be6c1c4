// A damage diagram row of a version 2 report (skeleton, exterior or interior): one picture. The
// three kinds answer alike; each is its own class so the page registers and tells them apart.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/Image.h"
#include "platform/ui/TableView.h"

namespace app {

class DamageDiagramImageCell : public platform::TableViewCell {
 public:
  static double cellHeight() { return 228; }
  static double headerHeightWithReportType(long reportType) { return reportType == 1 || reportType == 3 ? 0 : 45; }
  static int isShouldShow(long reportType) { return reportType == 1 || reportType == 3 ? 0 : 1; }
  DamageDiagramImageCell();
  // Loads the picture at `url` without a placeholder.
  void setDamageViewImageWithUrlString(const std::string& url);
  std::shared_ptr<platform::ImageView> damageImageView() const { return damageImageView_; }
  void layoutSubviews() override;

 private:
  std::shared_ptr<platform::ImageView> damageImageView_;
};

}  // namespace app
