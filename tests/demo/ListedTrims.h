// The valuation trims that are the seeded cars' own models (a car's title ends with its trim's
// model), by trim id: the trims priced from the listed cars' reserves.
#pragma once

#include <set>
#include <string>

#include "demo/CarCatalogue.h"
#include "demo/ValuationEndpoints.h"

namespace demo::test {

inline std::set<std::string> listedTrimIds() {
  std::set<std::string> ids;
  for (const auto& car : CarCatalogue::seededCars()) {
    const auto trim = demoTrimOfCar(car);
    const std::string model = car.auctionName.substr(car.auctionName.find(' ') + 1);
    if (trim && trim->name.ends_with(" " + model)) ids.insert(trim->id);
  }
  return ids;
}

}  // namespace demo::test
