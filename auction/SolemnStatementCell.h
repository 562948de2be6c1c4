// A row with where a bought car can be viewed: the address, the parking number and a button to
// the map. No page shows it yet: nothing registers or fills it.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Control.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

namespace app {

class SolemnStatementCell : public platform::TableViewCell {
 public:
  static constexpr char kLayoutName[] = "SolemnStatementCell";
  SolemnStatementCell();
  std::string className() const override { return kLayoutName; }

  static double cellHeight() { return 105; }
  // 45 above the row for report types 1 and 3, else none.
  static double headerHeightWithReportType(long reportType);
  // Only report types 1 and 3 show the row.
  static bool isShouldShow(long reportType);

  void setAddressWith(const std::string& address) { addressLabel_->setText(address); }
  void setParkingNumWith(const std::string& parkingNum) { parkingNumLabel_->setText(parkingNum); }
  void setGoToMapButtonClicked(std::function<void()> c) { goToMapButtonClicked_ = std::move(c); }
  void goToMapButtonClicked();

  std::shared_ptr<platform::Label> addressLabel() const { return addressLabel_; }
  std::shared_ptr<platform::Label> parkingNumLabel() const { return parkingNumLabel_; }
  std::shared_ptr<platform::Button> goToMapButton() const { return goToMapButton_; }
  void layoutSubviews() override;

 private:
  std::shared_ptr<platform::Label> addressLabel_;
  std::shared_ptr<platform::Label> parkingNumLabel_;
  std::shared_ptr<platform::Button> goToMapButton_;
  std::function<void()> goToMapButtonClicked_;
};

}  // namespace app
