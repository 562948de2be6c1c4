// A brand row of the car choice page: the brand's logo (through the image cache) and its name,
// orange for the chosen brand and while touched.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "valuation/KDMCarValuationCarModel.h"

namespace app {

inline constexpr char kCarSelectModelCellIdentifier[] = "CarSelectModelCellDef";

class CarSelectModelCell : public platform::TableViewCell {
 public:
  CarSelectModelCell();
  std::string className() const override { return "CarSelectModelCell"; }

  void fillCarModelCellWithCarModelMessage(const KDMCarValuationCarModel& model, bool isSelect);
  void setTextIsSelect(bool isSelect);

  std::shared_ptr<platform::ImageView> carModelImageView;
  std::shared_ptr<platform::Label> carModelNameLable;
};

}  // namespace app
