// The sale of a car the dealer sold, read from the my-sold detail reply (texts as served).
#pragma once

#include <optional>
#include <string>

#include "platform/foundation/Json.h"

namespace app {

class SoldOutCarDetailModel {
 public:
  SoldOutCarDetailModel() = default;
  explicit SoldOutCarDetailModel(const platform::Json& dictionary)
      : payTotal(platform::stringForKey(dictionary, "payTotal")),
        sellPrice(platform::stringForKey(dictionary, "sellPrice")),
        sellTime(platform::stringForKey(dictionary, "sellTime")),
        publish_status(platform::stringForKey(dictionary, "publish_status")) {}

  std::optional<std::string> payTotal;   // ten-thousand yuan
  std::optional<std::string> sellPrice;  // ten-thousand yuan
  std::optional<std::string> sellTime;
  std::optional<std::string> publish_status;
};

}  // namespace app
