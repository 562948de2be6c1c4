// The last row of the valuation form: the button that starts the valuation.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/Control.h"
#include "platform/ui/TableView.h"

namespace app {

inline constexpr char kCarValuationCheckCellIdentifier[] = "CarValuationCheckCellDef";

class CarValuationCheckCell : public platform::TableViewCell {
 public:
  CarValuationCheckCell();
  std::string className() const override { return "CarValuationCheckCell"; }
  void layoutSubviews() override;

  std::shared_ptr<platform::Button> checkButton;
};

}  // namespace app
