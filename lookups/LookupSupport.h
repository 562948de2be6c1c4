// What the lookup pages share: the signed-in dealer's ids, the main engine, the creation time of
// a stored query, and colouring a piece of a text.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/net/NetworkAPIEngine.h"
#include "platform/ui/Label.h"

namespace app {

class LookupSupport {
 public:
  static std::optional<std::string> sessionId();
  static std::optional<std::string> vendorId();
  static std::optional<std::string> userId();
  static std::shared_ptr<KDMNetworkAPIEngine> mainEngine();
  // Now in seconds since 1970 written with "%f" (six decimals).
  static std::string createDateNow();
  // The UTF-16 range of the first `piece` in `text` from byte `from`; none when absent or empty.
  static std::optional<platform::TextRange> rangeOf(const std::string& text, const std::string& piece,
                                                    std::size_t from = 0);
  // Colours the first `piece` of the text, when it is there.
  static void colour(platform::AttributedString& text, const std::string& piece, platform::Color color);
};

}  // namespace app
