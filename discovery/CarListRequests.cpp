/*
 * Turns a car list reply into items. The response reads the list and its paging values, and the
 * item constructor looks up its keys in one pass, stores the plain texts through a table, then
 * derives the grade and the channel suffix from what was found.
 */
#include "discovery/CarListDataItem.h"
#include "discovery/KDMCarListAPI.h"
#include "core/net/JsonMembers.h"
#include "core/net/KDMPayAttentionAPI.h"
#include "platform/foundation/Text.h"

namespace app {

namespace {
// Serves both as the text searched for in the vehicle condition and as the grade returned.
constexpr char kNeedsLook[] = "需看车";
}  // namespace

CarListDataItem::CarListDataItem(const platform::Json& dictionary) : KDMNetworkModelBase(dictionary) {
  // Without an object the texts stay none, but the two derived fields still get a value: "需看车" and
  // " (在线)".
  if (!dictionary.is_object()) {
    conditionGradeSmall = deriveConditionGrade(std::nullopt, std::nullopt);
    channelType = channelTypeSuffix(0);
    return;
  }
  // The texts, then three members read beside them.
  using M = CarListDataItem;
  // Pairs a reply key with the member it fills; a further plain text needs only a row here, as the
  // indexes below follow the table's size.
  static constexpr TextMember<M> kTexts[] = {
      {"auctionTitle", &M::auctionTitle},
      {"id", &M::Id},
      {"imgUrl", &M::imgUrl},
      {"isAttention", &M::isAttention},
      {"kilometers", &M::kilometers},
      {"origin", &M::origin},
      {"parkingNum", &M::parkingNum},
      {"pricesStart", &M::pricesStart},
      {"vehicleBelong", &M::vehicleBelong},
      {"vehicleCondition", &M::vehicleCondition},
      {"year", &M::year},
      {"carPlaceCity", &M::carPlaceCity},
      {"auctionStatus", &M::auctionStatus},
      {"channelName", &M::channelName},
      {"carUseType", &M::carUseType},
      {"promotionFee", &M::promotionFee},
      {"carSourceID", &M::carSourceID},
      {"seatsNumber", &M::seatsNumber},
      {"isBid", &M::isBid},
      {"isPartner", &M::isPartner},
      {"isOut", &M::isOut},
  };
  // The table's 21 keys take places 0 to 20, so the grade is at 21, the channel type at 22 and the
  // lottery flag at 23. This order must match the three names listed below.
  constexpr std::size_t kGrade = std::size(kTexts), kChannelType = kGrade + 1, kLottery = kGrade + 2;
  // Built once, on the first item, and shared by the later ones.
  static const auto names =
      textMemberNames(kTexts, std::array<std::string_view, 3>{"conditionGradeSmall", "channelType", "isLottery"});
  const auto found = names.find(dictionary);
  setTextMembers(*this, kTexts, found);
  isLottery = memberInteger(found[kLottery]);
  // Must come after setTextMembers, since it reads the vehicleCondition stored there.
  conditionGradeSmall = deriveConditionGrade(memberText(found[kGrade]), vehicleCondition);
  channelType = channelTypeSuffix(platform::integerValue(memberText(found[kChannelType]).value_or("")));
}

std::string CarListDataItem::deriveConditionGrade(const std::optional<std::string>& grade,
                                                  const std::optional<std::string>& vehicleCondition) {
  // A real grade such as "B" wins whatever the condition says. A grade of "--" gives "需看车" if the
  // condition contains that text, and "无评级" if it is any other text, even an empty one.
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
  // The cars are read in place: copying the list first would cost about as much as parsing it.
  if (const auto* cars = requiredList(dictionary, "auctionListEntity")) {
    auctionListEntity_ = KDMNetworkModelBase::objectsWithArrayOfDictionaries<CarListDataItem>(*cars);
  }
  // Without an object the page index and last publish id keep their values.
  if (!dictionary || !dictionary->is_object()) return;
  pageIndex_ = platform::integerForKey(*dictionary, "pageIndex");
  lastPublishID_ = platform::stringForKey(*dictionary, "lastPublishID");
}

}  // namespace app
