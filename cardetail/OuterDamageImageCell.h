// The outer damage diagram row of a version 2 report.
#pragma once

#include <string>

#include "cardetail/DamageDiagramImageCell.h"

namespace app {

class OuterDamageImageCell : public DamageDiagramImageCell {
 public:
  static constexpr char kLayoutName[] = "OuterDamageImageCell";
  std::string className() const override { return "OuterDamageImageCell"; }
};

}  // namespace app
