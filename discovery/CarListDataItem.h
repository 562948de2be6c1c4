// One car of a car list (the car list, the liked cars, the recommended and subscribed cars), read
// from its reply dictionary. Every field is a text (numbers become their decimal text; a missing key
// leaves it none) except the lottery flag. The condition grade and the channel type are derived
// once, when the item is made.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/net/ModelBase.h"
#include "platform/foundation/Json.h"

namespace app {

class CarListDataItem : public KDMNetworkModelBase {
 public:
  CarListDataItem() = default;
  explicit CarListDataItem(const platform::Json& dictionary);

  // "需看车" or "无评级" in place of a missing, empty or "--" grade.
  static std::string deriveConditionGrade(const std::optional<std::string>& grade,
                                          const std::optional<std::string>& vehicleCondition);
  // The suffix shown after the channel name: " (在线)", " (现场)", " (快怕)", or "".
  static std::string channelTypeSuffix(int64_t channelType);

  std::optional<std::string> origin;
  std::optional<std::string> auctionTitle;
  std::optional<std::string> pricesStart;
  std::optional<std::string> vehicleCondition;
  std::optional<std::string> parkingNum;
  std::optional<std::string> vehicleBelong;
  std::optional<std::string> Id;
  std::optional<std::string> imgUrl;
  std::optional<std::string> year;
  std::optional<std::string> kilometers;
  std::optional<std::string> isAttention;
  std::optional<std::string> auctionStatus;
  std::string channelType;
  std::optional<std::string> carPlaceCity;
  std::optional<std::string> channelName;
  std::optional<std::string> carUseType;
  std::optional<std::string> promotionFee;
  std::optional<std::string> carSourceID;
  std::optional<std::string> seatsNumber;
  std::optional<std::string> isBid;
  std::optional<std::string> isPartner;
  std::optional<std::string> isOut;
  std::string conditionGradeSmall;
  int64_t isLottery = 0;
};

}  // namespace app
