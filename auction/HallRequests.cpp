/*
 * Turns the hall reply into items and builds the parameters of its request. KDMHallDataResponse
 * hands each element of the list to the HallDataItem constructor, which reads the texts and
 * derives kind, section and start time. The hall then sorts and displays by these derived fields
 * without reading the JSON again.
 */
#include "auction/HallDataItem.h"
#include "auction/KDMHallDataAPI.h"
#include "platform/foundation/Text.h"

namespace app {

namespace {

// An hour of 100 or more is tomorrow's: the text without its leading digit, as a number.
constexpr int64_t kTomorrowHour = 100;
constexpr int64_t kSmallCircleCode = 1;

}  // namespace

HallDataItem::HallDataItem(const platform::Json& dictionary) : KDMNetworkModelBase(dictionary) {
  auto text = [&](const char* key) { return platform::stringForKey(dictionary, key); };
  attentionNum = text("attentionNum");
  auctionSum = text("auctionSum");
  channelStatus = text("channelStatus");
  channelTitle = text("channelTitle");
  Id = text("id");
  timeLeft = text("timeLeft");
  cityName = text("cityName");
  marketName = text("marketName");
  beginMinTime = text("beginMinTime");
  // Reads the same key as channelStatus above, this time as a number; the hall uses both forms.
  status = platform::integerForKey(dictionary, "channelStatus");
  const int64_t code = platform::integerForKey(dictionary, "channelType");
  channelType = channelTypeName(code);
  // Code 1 has no name in channelTypeName, so small-circle sales get their kind here. Any other
  // unnamed code also takes this path but still lands in a day section.
  if (channelType.empty()) partnerType = partnerTypeName(platform::integerForKey(dictionary, "channelSmallType"));

  std::string hour = text("beginTime").value_or("");
  const bool tomorrow = platform::integerValue(hour) >= kTomorrowHour;
  // "110" becomes "10" and "109" becomes "9", because the number conversion drops the leading
  // zero.
  if (tomorrow) hour = std::to_string(platform::integerValue(platform::utf16Substring(hour, 1, platform::utf16Length(hour) - 1)));
  if (code == kSmallCircleCode) {
    todayOrTommorrow = tomorrow ? "明日" : "今日";
    hallDataType = kSmallCircle;
  } else {
    hallDataType = tomorrow ? kTomorrow : kToday;
  }
  // The colon is added even when the minute is missing.
  beginTime = hour + ":" + beginMinTime.value_or("");
}

std::string HallDataItem::channelTypeName(int64_t code) {
  switch (code) {
    case 0: return "在线拍";
    case 2: return "现场拍";
    case 3: return "快拍";
    default: return "";
  }
}

std::optional<std::string> HallDataItem::partnerTypeName(int64_t code) {
  switch (code) {
    case 1: return "在线拍";
    case 3: return "现场拍";
    case 4: return "快拍";
    default: return std::nullopt;
  }
}

KDMParams KDMHallDataAPI::params() const {
  std::string ids;
  // Joins with commas and no trailing one: ids 1 and 2 give "1,2", no ids give an empty text.
  for (const auto& id : centerCityIds_) ids += (ids.empty() ? "" : ",") + id;
  return {{"sessionId", sessionId_.value_or("")}, {"req", ids}};
}

void KDMHallDataResponse::initWithDictionary(const std::optional<platform::Json>& dictionary) {
  KDMNetworkResponseBase::initWithDictionary(dictionary);
  // Without the list, channelEntityList_ is left as it was.
  if (const auto* list = requiredList(dictionary, "channelEntityList")) {
    channelEntityList_ = KDMNetworkModelBase::objectsWithArrayOfDictionaries<HallDataItem>(*list);
  }
}

}  // namespace app
