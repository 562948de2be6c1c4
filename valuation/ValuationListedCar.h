// What the valuation form reads of a car picked from the dealer's followed or bought cars (the
// my-cars list hands its row's item over; both kinds of item carry these fields).
#pragma once

#include <optional>
#include <string>

namespace app {

class ValuationListedCar {
 public:
  std::optional<std::string> auctionTitle;  // "[北京] 大众 速腾 2012款 1.6L"
  std::optional<std::string> kilometers;    // in units of 10,000 km
  std::optional<std::string> year;          // two digits ("12", "98"); containing "未": not registered
  std::optional<std::string> licenseMonth;
  std::optional<std::string> cityName, cityId;
  std::optional<std::string> carTypeId, carTypeName;
  std::optional<std::string> province;
};

}  // namespace app
