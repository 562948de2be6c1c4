// One car the dealer has bought, as the bought-cars lists send it (the my-cars list and the lists
// by delivery state). Its old-data flag goes to the car page; a car in a centre city leads to its
// delivery progress by its order serial. A picker (valuation) reads its model and city.
#pragma once

#include <optional>
#include <string>

#include "mycars/CarModelAndCity.h"
#include "mycars/MyCarRecordItem.h"

namespace app {

class CarListPost_BoughtCarItem : public MyCarRecordItem, public CarModelAndCity {
 public:
  CarListPost_BoughtCarItem() = default;
  explicit CarListPost_BoughtCarItem(const platform::Json& dictionary);
  const ModelFields& fields() const override;

  std::optional<std::string> auctionType;  // as sent, not turned into a text
  std::optional<std::string> markedPrice;
  std::optional<std::string> sellState;
  std::optional<std::string> sellPrice;
  std::optional<std::string> carSourceId;  // "carSourceId", with a small "d"
  bool isOldData = false;
  std::optional<std::string> buyTime;  // "draftTime"
  bool isCenterCity = false;
  std::optional<std::string> orderSerial;
};

}  // namespace app
