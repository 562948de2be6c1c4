// One grade of the marketplace's condition grade table.
#pragma once

#include <string>

namespace app {

struct VechicleConditionRankModel {
  std::string rankName;
  std::string rankDetailContent;  // numbered lines joined by line breaks
};

}  // namespace app
