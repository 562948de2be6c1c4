// One line pair of the recommendation pop-up: a car's name and its registration and mileage.
#pragma once

#include <string>

namespace app {

struct HomeGuessLikeCar {
  std::string carName;
  std::string carDesc;
};

}  // namespace app
