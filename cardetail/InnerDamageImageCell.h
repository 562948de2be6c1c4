// The inner damage diagram row of a version 2 report.
#pragma once

#include <string>

#include "cardetail/DamageDiagramImageCell.h"

namespace app {

class InnerDamageImageCell : public DamageDiagramImageCell {
 public:
  static constexpr char kLayoutName[] = "InnerDamageImageCell";
  std::string className() const override { return "InnerDamageImageCell"; }
};

}  // namespace app
