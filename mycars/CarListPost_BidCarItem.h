// One car the dealer has bid on, as the bid-cars list sends it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/net/ModelBase.h"
#include "platform/foundation/Json.h"

namespace app {

class CarListPost_BidCarItem : public KDMNetworkModelBase {
 public:
  CarListPost_BidCarItem() = default;
  explicit CarListPost_BidCarItem(const platform::Json& dictionary);
  const ModelFields& fields() const override;

  std::optional<std::string> origin;
  std::optional<std::string> auctionTitle;
  std::optional<std::string> buyPrice;  // the dealer's bid, ten-thousand yuan
  std::optional<std::string> vehicleCondition;
  std::optional<std::string> year;
  std::optional<std::string> kilometers;
  std::optional<std::string> auctionId;
  std::string auctionType;  // the kind's text, as CarListPostItem::auctionKindText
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
  std::optional<std::string> finalTvaId;
  std::optional<std::string> seatsNumber;
  std::optional<std::string> isPartner;
  std::optional<std::string> isOldData;  // a text here, unlike the bought record's flag
  std::string conditionGradeSmall;
  int64_t isLottery = 0;
};

}  // namespace app
