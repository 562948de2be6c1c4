// The header row of a sold car: name and the summary line.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

namespace app {

// Takes its texts as plain strings through two setters and keeps no car model or action, so
// showing another car means calling both again.
class CarDetailMySoldCell : public platform::TableViewCell {
 public:
  static constexpr char kLayoutName[] = "CarDetailMySoldCell";
  // A fixed 85, against 110 for the bought car's row, which also carries a price title, a price
  // and a button.
  static double cellHeight() { return 85; }
  CarDetailMySoldCell();
  std::string className() const override { return "CarDetailMySoldCell"; }

  void setAuctionNameWithName(const std::string& name);
  void setYearMileColorWithYear(const std::string& year, const std::string& mile, const std::string& color,
                                const std::string& carLevel, const std::string& plateNum);

  std::shared_ptr<platform::Label> carNameLabel() const { return carNameLabel_; }
  std::shared_ptr<platform::Label> yearMileColorLabel() const { return yearMileColorLabel_; }
  void layoutSubviews() override;

 private:
  std::shared_ptr<platform::Label> carNameLabel_;
  std::shared_ptr<platform::Label> yearMileColorLabel_;
};

}  // namespace app
