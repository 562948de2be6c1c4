// One price source's answer to a valuation: its retail (b2c), trade (b2b) and buying (c2b)
// prices as "%.2f" texts, its name and logo, and the address of its own page for the car.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/net/ModelBase.h"

namespace app {

class CarValuationPriceModel : public KDMNetworkModelBase {
 public:
  // The empty record (every text none) of a reply that could not be read.
  CarValuationPriceModel() = default;
  // Reads the "data" object of one message; none or a non-object reads as an empty object. A
  // price (number or text) goes through single precision and is written "%.2f"; one that is
  // missing or of another kind is "0.00".
  explicit CarValuationPriceModel(const std::optional<platform::Json>& data);

  std::optional<std::string> b2b, b2c, c2b, logo, name, displayurl, id;
  int64_t stutasType = 0;  // the message's "msgtype"; 5 for a message without data
};

}  // namespace app
