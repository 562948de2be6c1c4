// A row of the valuation form: title at the left, the chosen value (or the prompt, lighter) at the
// right.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "valuation/CellMessageModel.h"

namespace app {

inline constexpr char kCarValuationCellIdentifier[] = "CarValuationCellDef";

class CarValuationCell : public platform::TableViewCell {
 public:
  CarValuationCell();
  std::string className() const override { return "CarValuationCell"; }

  void fillCellMessageWithModel(const CellMessageModel& model);
  void layoutSubviews() override;

  std::shared_ptr<platform::Label> titleLable, contentLable;
};

}  // namespace app
