#include "core/net/ReplyDecoding.h"

namespace app {

std::optional<platform::Json> decodeReplyValue(std::string_view text) {
  return platform::parseJsonValue(text);
}

std::optional<platform::Json> decodeReplyObject(std::string_view text) {
  auto value = decodeReplyValue(text);
  if (!value || !value->is_object()) return std::nullopt;
  return value;
}

}  // namespace app
