// Whatever JSON value the reader accepts, the pretty writer (the text of every "req") and the
// compact writer give text that reads back as the same value.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/foundation/Json.h"
#include "platform/foundation/Text.h"

namespace {

// Texts with malformed UTF-8 are written with U+FFFD, and numbers are written in the platform's
// shortest form: only values made of valid texts and integers must come back exactly.
bool exactlyWritable(const platform::Json& value) {
  if (value.is_string()) return platform::isValidUtf8(value.get_ref<const std::string&>());
  if (value.is_number_float()) return false;
  if (value.is_object()) {
    for (const auto& [key, member] : value.items()) {
      if (!platform::isValidUtf8(key) || !exactlyWritable(member)) return false;
    }
  }
  if (value.is_array()) {
    for (const auto& element : value) {
      if (!exactlyWritable(element)) return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto value = platform::parseJsonValue(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!value) return 0;
  const auto pretty = platform::parseJsonValue(platform::convertJsonToString(*value));
  const auto compact = platform::parseJsonValue(platform::compactJsonText(*value));
  // The writers may add no nesting, so both read back whatever was read.
  if (!pretty || !compact) std::abort();
  if (exactlyWritable(*value) && (*pretty != *value || *compact != *value)) std::abort();
  return 0;
}
