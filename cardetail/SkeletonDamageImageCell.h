// The skeleton damage diagram row of a version 2 report.
#pragma once

#include <string>

#include "cardetail/DamageDiagramImageCell.h"

namespace app {

class SkeletonDamageImageCell : public DamageDiagramImageCell {
 public:
  static constexpr char kLayoutName[] = "SkeletonDamageImageCell";
  std::string className() const override { return "SkeletonDamageImageCell"; }
};

}  // namespace app
