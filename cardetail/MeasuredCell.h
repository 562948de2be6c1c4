// A row that the car page measures on a kept off-screen instance: it answers the height its
// content needs once laid out (its compressed fitting height).
#pragma once

#include "platform/ui/TableView.h"

namespace app {

class MeasuredCell : public platform::TableViewCell {
 public:
  using TableViewCell::TableViewCell;
  virtual double compressedFittingHeight() const = 0;
};

}  // namespace app
