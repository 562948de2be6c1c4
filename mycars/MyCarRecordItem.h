// What a car the dealer has bid on and a car the dealer has bought share, as their lists send
// them: the row's texts, the round's states and times, the grade and the lottery flag. Each list's
// record adds its own keys to this table.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/net/ModelBase.h"
#include "platform/foundation/Json.h"

namespace app {

class MyCarRecordItem : public KDMNetworkModelBase {
 public:
  const ModelFields& fields() const override;

  std::optional<std::string> origin;
  std::optional<std::string> auctionTitle;
  std::optional<std::string>
      buyPrice;  // the dealer's bid, or what the car was bought for; ten-thousand yuan
  std::optional<std::string> vehicleCondition;
  std::optional<std::string> year;
  std::optional<std::string> kilometers;
  std::optional<std::string> auctionId;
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
  std::optional<std::string> seatsNumber;
  std::optional<std::string> isPartner;
  std::string conditionGradeSmall;  // as CarListPostItem::conditionGradeFor
  int64_t isLottery = 0;

 protected:
  MyCarRecordItem() = default;
  explicit MyCarRecordItem(const platform::Json& dictionary) : KDMNetworkModelBase(dictionary) {}
  // Fills the record from `dictionary` by the most derived table, then the grade and the lottery
  // flag; the derived constructor calls it (a base constructor would see only this table).
  void readRecord(const platform::Json& dictionary);
};

}  // namespace app
