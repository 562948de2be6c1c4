// One car-list row of the personal centre: its icon, its title and the count as served.
#pragma once

#include <string>

namespace app {

struct KindCarModel {
  std::string carTypeIcon;
  std::string carTypeName;
  std::string carCounts;  // shown by its integer value
};

}  // namespace app
