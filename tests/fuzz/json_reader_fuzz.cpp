// Arbitrary bytes through the JSON readers every outside text goes through (replies, channel
// frames, stored rows, update files, the defaults and archives), then the typed getters over
// every member of what was read.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/foundation/Json.h"
#include "platform/foundation/KeyedArchive.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)platform::convertStringToJson(text);
  (void)platform::KeyedUnarchiver::fromData(platform::Data(data, data + size));
  auto value = platform::parseJsonValue(text);
  if (!value) return 0;
  (void)platform::jsonValueText(*value);
  if (!value->is_object()) return 0;
  for (const auto& [key, member] : value->items()) {
    (void)platform::stringForKey(*value, key);
    (void)platform::integerForKey(*value, key);
    (void)platform::floatForKey(*value, key);
    (void)platform::boolForKey(*value, key);
    (void)platform::arrayForKey(*value, key);
    (void)platform::dictionaryForKey(*value, key);
    (void)platform::numberText(member);
  }
  return 0;
}
