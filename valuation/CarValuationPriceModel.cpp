/*
 * Fills one price record from a loosely typed JSON object: prices are accepted as numbers or texts
 * and reprinted in one form, while the remaining texts are taken only from fields that really hold
 * a string.
 */
#include "valuation/CarValuationPriceModel.h"

#include <cstdio>

#include "platform/foundation/Text.h"

namespace app {

namespace {

std::string priceText(const platform::Json& data, const char* key) {
  auto found = data.find(key);
  float value = 0;
  if (found != data.end()) {
    if (found->is_number()) {
      // The narrowing rounds: a price of 16777217 is printed as 16777216.00.
      value = static_cast<float>(found->get<double>());
    } else if (found->is_string()) {
      value = platform::floatValue(found->get<std::string>());
    }
  }
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", static_cast<double>(value));
  return text;
}

}  // namespace

CarValuationPriceModel::CarValuationPriceModel(const std::optional<platform::Json>& data) {
  const platform::Json object = data && data->is_object() ? *data : platform::Json::object();
  b2b = priceText(object, "b2b");
  b2c = priceText(object, "b2c");
  c2b = priceText(object, "c2b");
  auto text = [&](const char* key) -> std::optional<std::string> {
    auto found = object.find(key);
    if (found == object.end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
  };
  logo = text("logo").value_or("");
  name = text("name").value_or("");
  // Unlike logo and name, a missing address stays none.
  displayurl = text("displayurl");
}

}  // namespace app
