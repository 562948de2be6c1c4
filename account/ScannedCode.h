// What a scanned text means, decided in a fixed order: nothing read, a web address, a car's
// twelve-digit code, a coupon activity, a lottery share, or something unrecognised.
#pragma once

#include <optional>
#include <string>

#include "platform/foundation/Json.h"

namespace app {

struct ScannedCode {
  enum class Kind { Nothing, WebLink, CarCode, Coupon, CouponWithoutAid, Lottery, Unrecognised };
  Kind kind = Kind::Unrecognised;
  // The whole text for a web link and a car code, the activity id for a coupon.
  std::string text;
  // The scanned object of a lottery share.
  platform::Json object;

  // Sorts `text` (none: the camera reported no code).
  static ScannedCode classify(const std::optional<std::string>& text);
  // "http://" in any case, then a host of at least two dot-separated parts of letters, digits,
  // "_" or "-", from the first character on; what follows the host does not matter.
  static bool isWebLink(const std::string& text);
  // Exactly twelve ASCII digits.
  static bool verificationBarCodeInfo(const std::string& text);
};

}  // namespace app
