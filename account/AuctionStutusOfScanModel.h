// A scanned car's state as the scan lookup answers it, and what the more page opens for it: the
// type 0 to 11 follows from the car's status, whether the dealer bid on it and whether 48 hours
// have passed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/net/ModelBase.h"

namespace app {

class AuctionStutusOfScanModel : public KDMNetworkModelBase {
 public:
  AuctionStutusOfScanModel() = default;
  // Reads the three texts (numbers become their texts) and derives `type`.
  explicit AuctionStutusOfScanModel(const platform::Json& dictionary);
  const ModelFields& fields() const override;

  // The decision table; each text counts by its integer value, a missing or non-numeric one as 0.
  static int64_t getCallingView(const std::optional<std::string>& status, const std::optional<std::string>& hasBidRecord,
                                const std::optional<std::string>& isGt48Hour);

  std::optional<std::string> status;
  std::optional<std::string> hasBidRecord;  // "1": the signed-in dealer bid on the car
  std::optional<std::string> isGt48Hour;    // "1": more than 48 hours have passed
  int64_t type = 0;
};

}  // namespace app
