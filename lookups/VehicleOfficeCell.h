// A vehicle office of a city: its name, its telephone number and a button that calls it.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Control.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

namespace app {

inline constexpr char kVehicleOfficeCellIdentifier[] = "VehicleOfficeCell";

class VehicleOfficeCell : public platform::TableViewCell {
 public:
  VehicleOfficeCell();
  std::string className() const override { return "VehicleOfficeCell"; }

  std::string officeName() const { return officeNameLabel->text(); }
  void setOfficeName(std::string text) { officeNameLabel->setText(std::move(text)); }
  std::string phone() const { return phoneLbel->text(); }
  void setPhone(std::string text) { phoneLbel->setText(std::move(text)); }
  void clickCallButton();
  void layoutSubviews() override;
  // The height the row needs for its texts (the office name wraps).
  double fittingHeight(double width);

  std::function<void()> callPhoneHandler;
  std::shared_ptr<platform::Label> officeNameLabel, phoneLbel;
  std::shared_ptr<platform::Button> callButton;
};

}  // namespace app
