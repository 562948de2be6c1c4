// One car the dealer has bought, as the bought-cars lists send it (the my-cars list and the lists
// by delivery state). Its old-data flag goes to the car page; a car in a centre city leads to its
// delivery progress by its order serial. A picker (valuation) reads its model and city.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/net/ModelBase.h"
#include "platform/foundation/Json.h"

namespace app {

class CarListPost_BoughtCarItem : public KDMNetworkModelBase {
 public:
  CarListPost_BoughtCarItem() = default;
  explicit CarListPost_BoughtCarItem(const platform::Json& dictionary);
  const ModelFields& fields() const override;

  std::optional<std::string> origin;
  std::optional<std::string> auctionTitle;
  std::optional<std::string> buyPrice;  // ten-thousand yuan
  std::optional<std::string> vehicleCondition;
  std::optional<std::string> year;
  std::optional<std::string> auctionId;
  std::optional<std::string> auctionType;  // as sent, not turned into a text
  std::optional<std::string> picture;
  std::optional<std::string> plateType;
  std::optional<std::string> channelName;
  std::optional<std::string> promotions;
  std::optional<std::string> auctionStatus;
  std::optional<std::string> tstResult;
  std::optional<std::string> tstStatus;
  std::optional<std::string> appealStatus;
  std::optional<std::string> tenderStopTime;
  std::optional<std::string> nowTimeOfServer;
  std::optional<std::string> priceStatus;
  std::optional<std::string> markedPrice;
  std::optional<std::string> sellState;
  std::optional<std::string> sellPrice;
  std::optional<std::string> seatsNumber;
  std::optional<std::string> carSourceId;  // "carSourceId", with a small "d"
  std::optional<std::string> isPartner;
  bool isOldData = false;
  std::string conditionGradeSmall;
  std::optional<std::string> kilometers;
  std::optional<std::string> buyTime;  // "draftTime"
  bool isCenterCity = false;
  std::optional<std::string> orderSerial;
  std::optional<std::string> carTypeId;
  std::optional<std::string> cityId;
  std::optional<std::string> cityName;
  std::optional<std::string> masterBrandId;
  std::optional<std::string> masterBrandName;
  std::optional<std::string> brandID;
  std::optional<std::string> brandName;  // "masterbrandNameBrandId"
  std::optional<std::string> licenseMonth;
  std::optional<std::string> province;
  std::optional<std::string> carTypeName;
  int64_t isLottery = 0;
};

}  // namespace app
