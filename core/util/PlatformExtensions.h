// Small extensions of platform classes: the medium-size variant of a picture address and the
// pause and resume of a run-loop timer. Decimal parsing and comparison of prices live in
// core/util/Decimal.h (convertStringToDecimal and the Decimal comparisons).
#pragma once

#include <optional>
#include <string>

#include "platform/dispatch/RunLoop.h"

namespace app {

// "<...>.jpg" -> "<...>_middle.jpg" when the text is longer than 5 characters and ends in
// ".jpg" (exact case); any other text, none included, comes back unchanged.
std::optional<std::string> changeImageUrlToMiddleSizeUrl(const std::optional<std::string>& url);

// Each acts only while the timer is valid.
inline void pauseTimer(platform::Timer& timer) {
  if (timer.isValid()) timer.setFireDate(platform::kDistantFuture);
}
inline void resumeTimer(platform::Timer& timer) {
  if (timer.isValid()) timer.setFireDate(platform::now());
}
inline void resumeTimerAfterTimeInterval(platform::Timer& timer, platform::Seconds interval) {
  if (timer.isValid()) timer.setFireDate(platform::now() + interval);
}

}  // namespace app
