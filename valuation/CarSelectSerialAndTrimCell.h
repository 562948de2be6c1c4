// A series or trim row of the car choice page: one wrapping name, orange while touched.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

namespace app {

inline constexpr char kCarSelectSerialAndTrimCellIdentifier[] = "CarSelectSerialAndTrimCellDef";

class CarSelectSerialAndTrimCell : public platform::TableViewCell {
 public:
  CarSelectSerialAndTrimCell();
  std::string className() const override { return "CarSelectSerialAndTrimCell"; }

  void fillCarSerialAndTrimCellWithCarMessage(const std::string& message, bool isSelect);
  void setTextIsHighlighted(bool highlighted);
  // The row's height for its text at the label's width.
  double fittedHeight() const;

  std::shared_ptr<platform::Label> carSeialNameLable;
};

}  // namespace app
