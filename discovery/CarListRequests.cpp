#include "discovery/CarListDataItem.h"
#include "discovery/KDMCarListAPI.h"
#include "core/net/KDMPayAttentionAPI.h"
#include "platform/foundation/Text.h"

namespace app {

namespace {
constexpr char kNeedsLook[] = "需看车";
}  // namespace

CarListDataItem::CarListDataItem(const platform::Json& dictionary) : KDMNetworkModelBase(dictionary) {
  if (!dictionary.is_object()) {
    conditionGradeSmall = deriveConditionGrade(std::nullopt, std::nullopt);
    channelType = channelTypeSuffix(0);
    return;
  }
  auto text = [&](const char* key) { return platform::stringForKey(dictionary, key); };
  auctionTitle = text("auctionTitle");
  Id = text("id");
  imgUrl = text("imgUrl");
  isAttention = text("isAttention");
  kilometers = text("kilometers");
  origin = text("origin");
  parkingNum = text("parkingNum");
  pricesStart = text("pricesStart");
  vehicleBelong = text("vehicleBelong");
  vehicleCondition = text("vehicleCondition");
  year = text("year");
  carPlaceCity = text("carPlaceCity");
  auctionStatus = text("auctionStatus");
  channelName = text("channelName");
  carUseType = text("carUseType");
  promotionFee = text("promotionFee");
  carSourceID = text("carSourceID");
  seatsNumber = text("seatsNumber");
  isBid = text("isBid");
  isPartner = text("isPartner");
  isOut = text("isOut");
  isLottery = platform::integerForKey(dictionary, "isLottery");
  conditionGradeSmall = deriveConditionGrade(text("conditionGradeSmall"), vehicleCondition);
  channelType = channelTypeSuffix(platform::integerValue(text("channelType").value_or("")));
}

std::string CarListDataItem::deriveConditionGrade(const std::optional<std::string>& grade,
                                                  const std::optional<std::string>& vehicleCondition) {
  if (grade && !grade->empty() && *grade != "--") return *grade;
  // A car without a condition text is one to be looked at.
  if (!vehicleCondition || vehicleCondition->find(kNeedsLook) != std::string::npos) return kNeedsLook;
  return "无评级";
}

std::string CarListDataItem::channelTypeSuffix(int64_t channelType) {
  switch (channelType) {
    case 0: return " (在线)";
    case 2: return " (现场)";
    case 3: return " (快怕)";
    default: return "";
  }
}

void KDMCarListResponse::initWithDictionary(const std::optional<platform::Json>& dictionary) {
  KDMNetworkResponseBase::initWithDictionary(dictionary);
  if (!dictionary || !dictionary->is_object()) return;
  pageIndex_ = platform::integerForKey(*dictionary, "pageIndex");
  lastPublishID_ = platform::stringForKey(*dictionary, "lastPublishID");
  // The cars are read in place: copying the list first would cost about as much as parsing it.
  if (const auto cars = dictionary->find("auctionListEntity"); cars != dictionary->end() && cars->is_array()) {
    auctionListEntity_ = KDMNetworkModelBase::objectsWithArrayOfDictionaries<CarListDataItem>(*cars);
  }
}

}  // namespace app
