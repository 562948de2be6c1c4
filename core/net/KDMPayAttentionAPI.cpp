/*
 * Builds the follow toggle's fields each time startInEngine() starts it.
 */
#include "core/net/KDMPayAttentionAPI.h"

namespace app {

KDMParams KDMPayAttentionAPI::params() const {
  platform::Json req = {{"auctionId", auctionId_.value_or("")}, {"carSourceID", carSourceId_.value_or("")}, {"source", "5"}};
  // KDMParamValue has no JSON form, so the object goes as text.
  return {{"sessionId", sessionId_.value_or("")}, {"req", platform::convertJsonToString(req)}};
}

}  // namespace app
