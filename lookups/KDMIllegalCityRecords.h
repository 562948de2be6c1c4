// The answer of a violation query for one city: its name, the number of violations, the total
// points and fine, the violations themselves and whether the dealer follows the car.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lookups/KDMIllegalRecord.h"
#include "platform/foundation/Json.h"

namespace app {

class KDMIllegalCityRecords {
 public:
  KDMIllegalCityRecords() = default;
  // Reads the reply's keys one by one; a "list" entry that is no dictionary is skipped.
  explicit KDMIllegalCityRecords(const platform::Json& dictionary);

  std::optional<std::string> city;
  int64_t count = 0;
  int64_t cutPoint = 0;  // "score"
  int64_t fine = 0;
  std::vector<std::shared_ptr<KDMIllegalRecord>> records;  // "list"
  std::optional<std::string> isAttention;
};

}  // namespace app
