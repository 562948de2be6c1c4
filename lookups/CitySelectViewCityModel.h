// A city as the city picker lists it and hands it back: the name it shows and the code the
// opener sends on.
#pragma once

#include <optional>
#include <string>

namespace app {

class CitySelectViewCityModel {
 public:
  std::optional<std::string> cityName;
  std::optional<std::string> cityId;
};

}  // namespace app
