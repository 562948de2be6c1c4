// One auction sale of the hall (the server calls it a channel), read from one element of the hall
// reply's "channelEntityList". Every text is read with the typed getter (numbers become their
// text, a missing key leaves it none). The start hour, the day and the section are derived once,
// when the item is made: an hour of 100 or more is tomorrow's, written with a leading 1.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/net/ModelBase.h"
#include "platform/foundation/Json.h"

namespace app {

class HallDataItem : public KDMNetworkModelBase {
 public:
  // The section of an item.
  enum HallDataType : int64_t { kSmallCircle = 0, kToday = 1, kTomorrow = 2 };

  HallDataItem() = default;
  explicit HallDataItem(const platform::Json& dictionary);

  // The kind of sale of a "channelType" code: 0 "在线拍", 2 "现场拍", 3 "快拍", else "".
  static std::string channelTypeName(int64_t code);
  // The kind of a small-circle sale of a "channelSmallType" code: 1 "在线拍", 3 "现场拍", 4 "快拍".
  static std::optional<std::string> partnerTypeName(int64_t code);

  std::optional<std::string> attentionNum;
  std::optional<std::string> auctionSum;
  std::optional<std::string> channelStatus;  // "1": running
  int64_t status = 0;                         // 2: about to start
  std::optional<std::string> channelTitle;
  std::optional<std::string> Id;
  std::optional<std::string> timeLeft;
  std::optional<std::string> cityName;
  std::optional<std::string> marketName;
  std::optional<std::string> beginMinTime;
  std::string channelType;
  std::optional<std::string> partnerType;
  std::string beginTime;                         // "14:30"
  std::optional<std::string> todayOrTommorrow;   // "今日" or "明日", small-circle items only
  int64_t hallDataType = kToday;
};

}  // namespace app
