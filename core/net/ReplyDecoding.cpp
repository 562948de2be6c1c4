#include "core/net/ReplyDecoding.h"

namespace app {

std::size_t jsonNestingDepth(std::string_view text, std::size_t limit) {
  std::size_t depth = 0;
  std::size_t deepest = 0;
  bool inString = false;
  bool escaped = false;
  for (char c : text) {
    if (inString) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    switch (c) {
      case '"':
        inString = true;
        break;
      case '[':
      case '{':
        if (++depth > deepest) {
          deepest = depth;
          if (deepest > limit) return limit + 1;
        }
        break;
      case ']':
      case '}':
        if (depth > 0) --depth;
        break;
      default:
        break;
    }
  }
  return deepest;
}

std::optional<platform::Json> decodeReplyValue(std::string_view text) {
  if (jsonNestingDepth(text) > kMaxReplyNesting) return std::nullopt;
  return platform::parseJsonValue(text);
}

std::optional<platform::Json> decodeReplyObject(std::string_view text) {
  auto value = decodeReplyValue(text);
  if (!value || !value->is_object()) return std::nullopt;
  return value;
}

}  // namespace app
