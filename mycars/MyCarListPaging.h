// The paging values the followed, bid and bought lists send inside "req", and the cursor part of
// their replies ("splitPoint", "currentPage", "index", "ticks").
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/foundation/Json.h"

namespace app {

class MyCarListPaging {
 public:
  using Text = std::optional<std::string>;

  MyCarListPaging() = default;
  MyCarListPaging(Text dealerId, Text pageSize, Text splitPoint, Text currentPublishId, Text currentPage);

  // {"vendorId", "pageSize" ("20" when none), "splitPoint", "currentPublishId", "currentPage"},
  // a missing text as "".
  platform::Json req() const;

  Text dealerId;
  Text pageSize;
  Text splitPoint;
  Text currentPublishId;
  Text currentPage;

  // ---- the reply's side ----
  struct Cursor {
    std::optional<std::string> splitPoint;
    int64_t currentPage = 0;  // the pages the rows fill when index is not 0
    int64_t index = 0;        // the row of the car asked for, 0 for none
    std::optional<std::string> ticks;  // the server's time, compared with tender stop times
  };
  static Cursor cursorOf(const std::optional<platform::Json>& dictionary);
};

}  // namespace app
