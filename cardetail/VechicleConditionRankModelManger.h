// The marketplace's condition grades: body structure and drivetrain (A to D), then paint and
// interior (++ to --).
#pragma once

#include <vector>

#include "cardetail/VechicleConditionRankModel.h"

namespace app {

class VechicleConditionRankModelManger {
 public:
  // Two groups of four grades each, in the order above.
  static std::vector<std::vector<VechicleConditionRankModel>> getMangedVechicleConditionRankData();
};

}  // namespace app
