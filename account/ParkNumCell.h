// The scanned car page's row of the car's parking place.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

namespace app {

class ParkNumCell : public platform::TableViewCell {
 public:
  static constexpr char kReuseIdentifier[] = "ParkNumCell";
  static double cellHeight() { return 60; }
  ParkNumCell();
  std::string className() const override { return "ParkNumCell"; }

  // "车位号：" and the number ("" when there is none).
  void setParkingNumWith(const std::string& number);
  std::shared_ptr<platform::Label> numLabel() const { return numLabel_; }
  void layoutSubviews() override;

 private:
  std::shared_ptr<platform::Label> numLabel_;
};

}  // namespace app
