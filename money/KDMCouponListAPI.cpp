/*
 * Builds the signed fields for one page of coupons and turns the reply's "data" list into coupon
 * models.
 */
#include "money/KDMCouponListAPI.h"

#include <map>

#include "core/net/Signatures.h"

namespace app {

KDMCouponListAPI::KDMCouponListAPI(std::optional<std::string> sessionId, std::optional<std::string> dealerId,
                                   int64_t reqType, int64_t currentPage, int64_t pageSize)
    : sessionId_(std::move(sessionId)),
      dealerId_(std::move(dealerId)),
      reqType_(reqType),
      currentPage_(currentPage),
      pageSize_(pageSize) {}

KDMParams KDMCouponListAPI::params() const {
  // Numbers become text because the signing takes a map of strings. A missing dealer id is still
  // sent and signed, as an empty text.
  std::map<std::string, std::string> fields = {{"dealer_id", dealerId_.value_or("")},
                                               {"reqType", std::to_string(reqType_)},
                                               {"currentPage", std::to_string(currentPage_)},
                                               {"pageSize", std::to_string(pageSize_)}};
  KDMParams out;
  // The session id is passed apart from the map, so it stays out of the fields to be signed; the
  // loop only converts the result to the request's value type.
  for (auto& [key, value] : phpSignedFields(fields, sessionId_)) out.insert_or_assign(key, KDMParamValue(value));
  return out;
}

void KDMCouponListResponse::initWithDictionary(const std::optional<platform::Json>& dictionary) {
  KDMNetworkResponseBase::initWithDictionary(dictionary);
  if (const auto* coupons = requiredList(dictionary, "data")) {
    couponsList_ = KDMNetworkModelBase::reflectObjectsWithArrayOfDictionaries<KDMCouponListModel>(*coupons);
  }
}

}  // namespace app
