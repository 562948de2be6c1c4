// The last order chosen on the sort page: its server code ("-1" before any choice) and its name.
#pragma once

#include <string>

namespace app {

struct CarSortModel {
  std::string sortID = "-1";
  std::string sortName;
};

}  // namespace app
