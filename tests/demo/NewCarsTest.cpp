// The cars that join a sale while the demo runs are cars of their own: no two cars met in the
// marketplace of late (on sale, or ended within a day) share a plate or a VIN, nor their title,
// mileage and start price together, and each new car's own figures agree with each other.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "tests/demo/LiveRound.h"

namespace demo::live_round_test {
namespace {

// Deals every car on sale, round after round, and looks at the cars met within the last day.
TEST_F(LiveRound, NewCarsAreCarsOfTheirOwn) {
  const auto control = [&](std::map<std::string, std::string> fields) {
    return textOf(post("/demo/live-auction", fields), "result");
  };
  for (int round = 0; round < 3; ++round) {
    std::vector<std::string> onSaleNow;
    for (const auto& car : catalogue_->cars())
      if (onSale(car)) onSaleNow.push_back(car.publishId);
    for (const auto& id : onSaleNow) {
      SCOPED_TRACE(id);
      ASSERT_EQ(control({{"action", "start"}, {"publishId", id}}), "0");
      ASSERT_EQ(control({{"action", "end"}, {"publishId", id}, {"outcome", "deal"}}), "0");
    }
    advance(60);
  }
  // One entry for each car (a car that came round again is the same car under another listing).
  const std::time_t dayAgo = catalogue_->wallNow() - 24 * 3600;
  std::map<std::string, CatalogueCar> cars;  // by car source id
  int added = 0;
  for (const auto& car : catalogue_->cars()) {
    if (!onSale(car) && car.biddingStartsAt < dayAgo) continue;
    cars[car.carSourceId] = car;
    added += car.publishId >= "41001";
  }
  ASSERT_GT(added, 40) << "cars joined the sales";
  std::map<std::string, std::string> plates, vins;
  std::map<std::tuple<std::string, std::string, std::string>, std::string> looks;
  for (const auto& [source, car] : cars) {
    SCOPED_TRACE(car.publishId + " " + car.auctionName);
    if (!car.licenseNumber.empty()) {
      EXPECT_TRUE(plates.emplace(car.licenseNumber, car.publishId).second) << "plate of " << plates[car.licenseNumber];
    }
    EXPECT_TRUE(vins.emplace(car.vin, car.publishId).second) << "VIN of " << vins[car.vin];
    const auto look = std::tuple{car.auctionName, car.mile, car.startPrice};
    EXPECT_TRUE(looks.emplace(look, car.publishId).second) << "title, mileage and price of " << looks[look];
    // Its own figures agree: the model year of its title is its registration's, and its reserve is
    // its start (labelled as the reserve) or above it.
    if (!car.newCar) {
      EXPECT_EQ(car.auctionName.substr(car.brandName.size() + car.seriesName.size() + 1, 4), car.registDate.substr(0, 4));
      EXPECT_EQ(car.carPlaceCity, car.licenseNumber.substr(0, car.carPlaceCity.size()));
    }
    const int start = CarCatalogue::hundreds(car.startPrice), reserve = CarCatalogue::hundreds(car.resPrice);
    EXPECT_TRUE(car.isOut ? reserve == start : reserve > start) << car.startPrice << " " << car.resPrice;
  }
}

}  // namespace
}  // namespace demo::live_round_test
