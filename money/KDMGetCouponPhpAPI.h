// Coupons taken by code: the activity id read from a scanned code, sent with the dealer's ids to
// the PHP host ("/api/api_activity/get_coupon", signed with "sn"); the reply counts the coupons
// given and their total, and tells a dealer who took part before (9) from a refusal (10).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/net/NetworkAPIBase.h"
#include "core/net/NetworkResponseBase.h"

namespace app {

class KDMGetCouponPhpAPI : public KDMNetworkAPIBase {
 public:
  KDMGetCouponPhpAPI(std::optional<std::string> dealerId, std::optional<std::string> userId,
                     std::optional<std::string> aid);
  std::string className() const override { return "KDMGetCouponPhpAPI"; }
  std::string apiPath() const override { return "/api/api_activity/get_coupon"; }
  // "dealer_id" ("" when absent), "dealer_userid", "type" "9", "aid", then "sn" over the four,
  // and the signed-in dealer's "sessionId" beside them.
  KDMParams params() const override;

  const std::optional<std::string>& dealerId() const { return dealerId_; }
  const std::optional<std::string>& userId() const { return userId_; }
  const std::optional<std::string>& aid() const { return aid_; }

 private:
  std::optional<std::string> dealerId_;
  std::optional<std::string> userId_;
  std::optional<std::string> aid_;
};

class KDMGetCouponPhpResponse : public KDMNetworkResponseBase {
 public:
  static constexpr int64_t kTakenBefore = 9;
  static constexpr int64_t kRefused = 10;

  void initWithDictionary(const std::optional<platform::Json>& dictionary) override;
  // "1" or "2": 0; "-4": 9 (the dealer took part before); anything else 10.
  int64_t convertPhpResultCode(const std::optional<std::string>& code) const override;

  // The number of elements under "data"; a success without that list, or with some and no
  // "total_money", fails the request.
  int64_t count() const { return count_; }
  // "total_money" as text; none when missing or neither text nor number.
  const std::optional<std::string>& totalMoney() const { return totalMoney_; }

 private:
  int64_t count_ = 0;
  std::optional<std::string> totalMoney_;
};
KDM_REGISTER_RESPONSE_CLASS(KDMGetCouponPhpResponse);

}  // namespace app
