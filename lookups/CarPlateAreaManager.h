// The 31 one-character province marks a vehicle plate begins with, in the order the plate
// province panel shows them (eight to a row).
#pragma once

#include <string>
#include <vector>

namespace app {

class CarPlateAreaManager {
 public:
  // Built once, on first use; every call returns the same list.
  static const std::vector<std::string>& allAreas();
};

}  // namespace app
