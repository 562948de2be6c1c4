/*
 * Swaps a picture address's ".jpg" ending for "_middle.jpg", after a length test in UTF-16 units
 * and a byte-exact suffix test.
 */
#include "core/util/PlatformExtensions.h"

#include "platform/foundation/Text.h"

namespace app {

std::optional<std::string> changeImageUrlToMiddleSizeUrl(const std::optional<std::string>& url) {
  if (!url || platform::utf16Length(*url) <= 5) return url;
  const std::string_view suffix = ".jpg";
  if (!url->ends_with(suffix)) return url;
  return url->substr(0, url->size() - suffix.size()) + "_middle.jpg";
}

}  // namespace app
