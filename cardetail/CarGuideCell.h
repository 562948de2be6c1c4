// The car-viewing place of a car that must be seen ("需看车"): the market, the parking space and a
// static map picture with a marker.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

namespace app {

class CarGuideCell : public platform::TableViewCell {
 public:
  static constexpr char kLayoutName[] = "CarGuideCell";
  static double cellHeight() { return 284; }
  static double headerHeightWithReportType(long reportType) { return isShouldShow(reportType) ? 45 : 0; }
  static bool isShouldShow(long reportType) { return reportType == 1 || reportType == 3; }
  // The static map picture's address for a place, on a screen `screenWidth` points wide.
  static std::string staticMapAddress(const std::string& lat, const std::string& lng, double screenWidth);

  CarGuideCell();
  std::string className() const override { return "CarGuideCell"; }
  void awakeFromNib() override;
  void setAddressWith(const std::string& address);
  void setParkingNumWith(const std::string& parkingNumber);
  void setMapImageWithLat(const std::string& lat, const std::string& lng);

  std::shared_ptr<platform::View> detailView() const { return detailView_; }
  std::shared_ptr<platform::Label> addressLabel() const { return addressLabel_; }
  std::shared_ptr<platform::Label> parkingNumLabel() const { return parkingNumLabel_; }
  std::shared_ptr<platform::ImageView> mapImageView() const { return mapImageView_; }
  void layoutSubviews() override;

 private:
  std::shared_ptr<platform::View> detailView_;
  std::shared_ptr<platform::Label> addressLabel_;
  std::shared_ptr<platform::Label> parkingNumLabel_;
  std::shared_ptr<platform::ImageView> mapImageView_;
};

}  // namespace app
