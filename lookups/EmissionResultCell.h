// A model matching an emission query: its name, production date, emission standard and brand.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

namespace app {

// The constructor passes this as the reuse identifier, so a table should register and dequeue the
// class under the same string.
inline constexpr char kEmissionResultCellIdentifier[] = "EmissionResultCell";

class EmissionResultCell : public platform::TableViewCell {
 public:
  // The last line of labels ends at 86, which leaves 9 below it; a change to the frames in
  // layoutSubviews has to fit this height.
  static constexpr double kCellHeight = 95;

  EmissionResultCell();
  std::string className() const override { return "EmissionResultCell"; }
  static double cellHeight() { return kCellHeight; }

  // The labels are the cell's only storage: getters read the displayed text back, and a reused
  // cell shows its old values until each setter is called.
  std::string carName() const { return carNameLabel->text(); }
  void setCarName(std::string text) { carNameLabel->setText(std::move(text)); }
  std::string factoryDate() const { return factoryDateLabel->text(); }
  void setFactoryDate(std::string text) { factoryDateLabel->setText(std::move(text)); }
  std::string emissionStandard() const { return emissionStandardLabel->text(); }
  void setEmissionStandard(std::string text) { emissionStandardLabel->setText(std::move(text)); }
  std::string carBrand() const { return carBrandLabel->text(); }
  void setCarBrand(std::string text) { carBrandLabel->setText(std::move(text)); }
  void layoutSubviews() override;

  std::shared_ptr<platform::Label> carNameLabel, factoryDateLabel, emissionStandardLabel, carBrandLabel;

 private:
  // Their text is set once in the constructor.
  std::shared_ptr<platform::Label> nameCaption_, dateCaption_, standardCaption_, brandCaption_;
};

}  // namespace app
