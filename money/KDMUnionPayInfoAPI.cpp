/*
 * Turns a card-payment order into request parameters and reads the transaction number and the mode
 * out of the reply. Amount and session go out both as plain fields and inside the sign text, built
 * from the same two strings so that they agree.
 */
#include "money/KDMUnionPayInfoAPI.h"

namespace app {

KDMUnionPayInfoAPI::KDMUnionPayInfoAPI(std::optional<std::string> sessionId, int64_t amount)
    : sesseionId_(std::move(sessionId)), amount_(amount) {}

KDMParams KDMUnionPayInfoAPI::params() const {
  const std::string session = sesseionId_.value_or("");
  const std::string amt = std::to_string(amount_);
  return {{"amt", amt}, {"sessionId", session}, {"sign", "amt=" + amt + "&sessionId=" + session}};
}

void KDMUnionPayInfoResponse::initWithDictionary(const std::optional<platform::Json>& dictionary) {
  KDMNetworkResponseBase::initWithDictionary(dictionary);
  // Without the order number there is nothing to pay.
  if (!requiredData(dictionary) || !declareMembers(dictionary, {{"tn", MemberKind::Text}})) return;
  // Reached only when the checks above pass; a new response that fails them keeps tn_ empty and
  // isDebug_ true.
  tn_ = platform::stringForKey(*dictionary, "tn").value_or("");
  isDebug_ = platform::stringForKey(*dictionary, "mode") != std::optional<std::string>("00");
}

}  // namespace app
