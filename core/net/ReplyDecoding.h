#pragma once
// Turning reply text into JSON values, safely for any bytes a server (or an attacker between
// us and it) may send: text that is not JSON, a cut body, or JSON nested so deep that walking
// it would exhaust the stack all come back as none.

#include <cstddef>
#include <optional>
#include <string_view>

#include "platform/foundation/Json.h"

namespace app {

// Replies nested deeper than this are refused. Real replies stay below ten levels.
inline constexpr std::size_t kMaxReplyNesting = 256;

// The deepest nesting of arrays and objects in the JSON text (brackets inside strings do not
// count). The scan stops early once `limit` is passed and then answers limit + 1.
std::size_t jsonNestingDepth(std::string_view text, std::size_t limit = kMaxReplyNesting);

// Any JSON value held by the text (bare values too); none when the text is not JSON or is
// nested too deep.
std::optional<platform::Json> decodeReplyValue(std::string_view text);
// The JSON object held by the text; none for anything else.
std::optional<platform::Json> decodeReplyObject(std::string_view text);

}  // namespace app
