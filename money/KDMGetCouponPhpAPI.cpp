/*
 * Sends a signed request for the coupons of an activity and reads what was given. The parameters
 * start as plain texts, pass through the signing helper together with the current user's session,
 * and are then wrapped as request values. The reply has its own result-code mapping in place of
 * the base's.
 */
#include "money/KDMGetCouponPhpAPI.h"

#include <map>

#include "core/net/Signatures.h"
#include "core/session/UserManager.h"

namespace app {

KDMGetCouponPhpAPI::KDMGetCouponPhpAPI(std::optional<std::string> dealerId, std::optional<std::string> userId,
                                       std::optional<std::string> aid)
    : dealerId_(std::move(dealerId)), userId_(std::move(userId)), aid_(std::move(aid)) {}

KDMParams KDMGetCouponPhpAPI::params() const {
  std::map<std::string, std::string> fields = {{"dealer_id", dealerId_.value_or("")},
                                               {"dealer_userid", userId_.value_or("")},
                                               {"type", "9"},
                                               {"aid", aid_.value_or("")}};
  const auto user = UserManager::sharedInstance().currentUser();
  KDMParams out;
  for (auto& [key, value] : phpSignedFields(fields, user ? user->sessionId : std::nullopt)) {
    out.insert_or_assign(key, KDMParamValue(value));
  }
  return out;
}

int64_t KDMGetCouponPhpResponse::convertPhpResultCode(const std::optional<std::string>& code) const {
  // An absent code equals none of these texts and so ends as kRefused.
  if (code == "1" || code == "2") return 0;
  if (code == "-4") return kTakenBefore;
  return kRefused;
}

void KDMGetCouponPhpResponse::initWithDictionary(const std::optional<platform::Json>& dictionary) {
  KDMNetworkResponseBase::initWithDictionary(dictionary);
  // What was given ("data", maybe none) is the answer, and the sum of it when there is some.
  const auto* given = requiredList(dictionary, "data");
  if (!given) return;
  count_ = static_cast<int64_t>(given->size());
  // The total is demanded only when something was given: an empty "data" skips the check, while
  // two elements without "total_money" stop here with count_ already at 2.
  if (count_ > 0 && !declareMembers(dictionary, {{"total_money", MemberKind::Figure}})) return;
  totalMoney_ = platform::stringForKey(*dictionary, "total_money");
}

}  // namespace app
