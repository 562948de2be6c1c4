// One car the dealer follows, as the followed-cars list sends it. Besides the row's texts it
// carries the plate, frame and engine numbers, model and city that a picker (valuation, violation
// and emission lookups) reads. Several members come from keys of another name ("vin", "engine",
// "licenseNumberFull", "licenseCityName", "licenseCityCode", "masterbrandNameBrandId").
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/net/ModelBase.h"
#include "mycars/CarModelAndCity.h"
#include "platform/foundation/Json.h"

namespace app {

class CarListPostItem : public KDMNetworkModelBase, public CarModelAndCity {
 public:
  CarListPostItem() = default;
  explicit CarListPostItem(const platform::Json& dictionary);
  const ModelFields& fields() const override;

  // The reply's grade when present, not empty and not "--"; else "需看车" when the condition text
  // says so, else "无评级".
  static std::string conditionGradeFor(const std::optional<std::string>& grade,
                                       const std::optional<std::string>& vehicleCondition);
  // The kind of auction as shown after the channel name: 0 " (在线)", 1 " (现场)", 3 " (快拍)",
  // any other "".
  static std::string auctionKindText(int64_t auctionType);

  std::optional<std::string> origin;
  std::optional<std::string> auctionTitle;
  std::optional<std::string> startPrice;  // ten-thousand yuan
  std::optional<std::string> vehicleCondition;
  std::optional<std::string> year;
  std::optional<std::string> kilometers;
  std::optional<std::string> isAttention;  // "0" once unfollowed on the page; never read
  std::optional<std::string> auctionId;    // publish id
  std::optional<std::string> auctionStatus;
  std::string auctionType;  // the kind's text (auctionKindText)
  std::optional<std::string> picture;
  std::optional<std::string> plateType;
  std::optional<std::string> channelName;
  std::optional<std::string> promotions;
  std::optional<std::string> carUseType;
  std::optional<std::string> priceStatus;
  std::optional<std::string> tenderStopTime;
  std::optional<std::string> nowTimeOfServer;  // not filled
  std::optional<std::string> seatsNumber;
  std::optional<std::string> carSourceID;
  std::optional<std::string> isBid;
  std::optional<std::string> isPartner;
  std::optional<std::string> isOut;
  std::string conditionGradeSmall;
  std::optional<std::string> carRecognizeNumber;  // "vin"
  std::optional<std::string> engineNumber;        // "engine"
  std::optional<std::string> carPlateArea;        // first character of the plate
  std::optional<std::string> carPlateNumber;      // the plate without it
  std::optional<std::string> carPlateNumberFull;  // "licenseNumberFull"
  std::optional<std::string> city;                // "licenseCityName"
  std::optional<std::string> cityCode;            // "licenseCityCode"
  int64_t isLottery = 0;
};

}  // namespace app
