/*
 * Derives the login status and the push kind from "result" and "uType", independently of each
 * other except that an ended session overrides the kind.
 */
#include "auction/channel/KDMSocketResponseBase.h"

#include "platform/foundation/Json.h"

namespace app {

KDMSocketResponseBase::KDMSocketResponseBase(const std::optional<nlohmann::json>& dictionary) {
  static const nlohmann::json kEmpty = nlohmann::json::object();
  const nlohmann::json& dict = dictionary ? *dictionary : kEmpty;
  const auto result = platform::stringForKey(dict, "result");
  responseLoginStatus_ = result == "0" ? 0 : 1;
  // Checked before "uType": a message with "result" "1" and "uType" "deal" is a session end, not a
  // deal.
  if (result == "1") {
    responseStatus_ = kStatusSessionInvalid;
    return;
  }
  const auto kind = platform::stringForKey(dict, "uType");
  if (kind == "add") {
    responseStatus_ = kStatusAdd;
  } else if (kind == "update") {
    responseStatus_ = kStatusUpdate;
  } else if (kind == "deal") {
    responseStatus_ = kStatusDeal;
  } else {
    responseStatus_ = kStatusOther;
  }
}

}  // namespace app
