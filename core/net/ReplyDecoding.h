#pragma once
// Turning reply text into JSON values, safely for any bytes a server (or an attacker between
// us and it) may send: text that is not JSON, a cut body, or JSON nested so deep that walking
// it would exhaust the stack all come back as none.

#include <optional>
#include <string_view>

#include "platform/foundation/Json.h"

namespace app {

// The nesting limit is the one of every JSON reader (platform::kMaxJsonNesting), counted while
// the text is parsed.
// Any JSON value held by the text (bare values too); none when the text is not JSON or is
// nested too deep.
std::optional<platform::Json> decodeReplyValue(std::string_view text);
// The JSON object held by the text; none for anything else.
std::optional<platform::Json> decodeReplyObject(std::string_view text);

}  // namespace app
