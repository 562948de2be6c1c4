// A price row of the valuation result: the source's logo and name and its retail, trade and
// buying prices; an arrow when the source has a page of its own for the car.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "valuation/CarValuationPriceModel.h"

namespace app {

inline constexpr char kCarValuationResultCellIdentifier[] = "CarValuationResultCellDef";

class CarValuationResultCell : public platform::TableViewCell {
 public:
  CarValuationResultCell();
  std::string className() const override { return "CarValuationResultCell"; }

  // Nothing for no record.
  void fillCellDataWithModel(const std::shared_ptr<CarValuationPriceModel>& model);
  // "%5.2f" of a price whose value is not 0; "-" for 0 or none.
  static std::string priceText(const std::optional<std::string>& price);
  // Whether a record's page address opens (it begins with "http").
  static bool opensPage(const std::shared_ptr<CarValuationPriceModel>& model);

  std::shared_ptr<platform::ImageView> logoImageView, extendImageView;
  std::shared_ptr<platform::Label> netNameLable, retailPriceLable, middlePriceLable, buyPriceLable;

  void layoutSubviews() override;
};

}  // namespace app
