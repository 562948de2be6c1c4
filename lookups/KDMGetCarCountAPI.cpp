/*
 * Builds the count request for a dealer with the current user's session, and turns the reply's
 * "data" object into five count texts.
 */
#include "lookups/KDMGetCarCountAPI.h"

#include "core/net/Signatures.h"
#include "core/session/UserManager.h"

namespace app {

std::shared_ptr<KDMGetCarCountAPI> KDMGetCarCountAPI::forDealer(const std::optional<std::string>& dealerId) {
  // One value feeds both the token and the "dealer_id", so the two agree even when there is no
  // dealer.
  const std::string dealer = dealerId.value_or("");
  const auto user = UserManager::sharedInstance().currentUser();
  return std::make_shared<KDMGetCarCountAPI>(saltedToken({dealer}), dealer, user ? user->sessionId : std::nullopt);
}

void KDMGetCarCountResponse::initWithDictionary(const std::optional<platform::Json>& dictionary) {
  KDMNetworkResponseBase::initWithDictionary(dictionary);
  const auto* data = requiredObject(dictionary, "data");
  // Without the object the counts keep their "0".
  if (!data) return;
  auto count = [&](const char* key) { return platform::stringForKey(*data, key).value_or("0"); };
  attentionCarCount = count("attention_cnt");
  bidCarCount = count("bid_cnt");
  selledCarCount = count("selled_cnt");
  sellingCarCount = count("selling_cnt");
  boughtCarCount = count("bought_cnt");
}

}  // namespace app
