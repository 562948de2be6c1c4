// Arbitrary text as a price through the exact decimal parser, then every operation a price
// meets: arithmetic, comparison, rounding and both printed forms. A value printed and read back
// must be the same value.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/util/Decimal.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)app::convertStringToDecimal(text);
  const auto value = app::Decimal::parse(text);
  if (!value) return 0;
  const auto split = text.find('\n');
  const app::Decimal other =
      split == std::string_view::npos ? app::Decimal::fromInteger(7) : app::convertStringToDecimal(text.substr(split + 1));
  (void)(*value + other);
  (void)(*value - other);
  (void)(-*value);
  (void)(*value * 100);
  (void)(*value <=> other);
  for (int places : {0, 2, 4}) {
    (void)value->rounded(places).stringValue();
    (void)value->truncated(places).stringValue();
    (void)value->fixedText(places);
  }
  const auto back = app::Decimal::parse(value->stringValue());
  if (!back || *back != *value) std::abort();
  return 0;
}
