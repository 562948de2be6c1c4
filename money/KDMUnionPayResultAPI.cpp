/*
 * Asks about one order by session, amount and transaction number, and reduces the reply to 0 for
 * paid or 1 for anything else.
 */
#include "money/KDMUnionPayResultAPI.h"

namespace app {

KDMUnionPayResultAPI::KDMUnionPayResultAPI(std::optional<std::string> sessionId, int64_t amount,
                                           std::optional<std::string> tn)
    : sessionId_(std::move(sessionId)), amount_(amount), tn_(std::move(tn)) {}

KDMParams KDMUnionPayResultAPI::params() const {
  return {{"sessionId", sessionId_.value_or("")},
          {"sign", "amt=" + std::to_string(amount_) + "&tn=" + tn_.value_or("")}};
}

void KDMUnionPayResultResponse::initWithDictionary(const std::optional<platform::Json>& dictionary) {
  KDMNetworkResponseBase::initWithDictionary(dictionary);
  // With no dictionary payResult_ keeps its initial 1, so an absent reply counts as unpaid.
  if (!dictionary) return;
  // A missing result is an empty optional, which differs from "9" and gives 1; so does "09", since
  // texts are compared, not numbers.
  payResult_ = platform::stringForKey(*dictionary, "result") == std::optional<std::string>("9") ? 0 : 1;
}

}  // namespace app
