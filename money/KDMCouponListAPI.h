// The dealer's coupons of one kind, a page at a time, from the PHP host
// ("/api/api_activity/my_coupons", signed with "sn"), and the reply: the page's coupons.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/net/NetworkAPIBase.h"
#include "core/net/NetworkResponseBase.h"
#include "money/KDMCouponListModel.h"

namespace app {

class KDMCouponListAPI : public KDMNetworkAPIBase {
 public:
  // `reqType`: 1 unused, 2 used, 3 expired. The session id goes beside the signed fields: the
  // PHP host lists the coupons of the dealer id only to that dealer's session.
  KDMCouponListAPI(std::optional<std::string> sessionId, std::optional<std::string> dealerId, int64_t reqType,
                   int64_t currentPage, int64_t pageSize);
  std::string className() const override { return "KDMCouponListAPI"; }
  std::string classApiPath() const override { return "/api/api_activity/my_coupons"; }
  // "dealer_id" ("" when there is none), "reqType", "currentPage", "pageSize", "sn" over those,
  // and "sessionId".
  KDMParams params() const override;

  const std::optional<std::string>& sessionId() const { return sessionId_; }
  const std::optional<std::string>& dealerId() const { return dealerId_; }
  int64_t reqType() const { return reqType_; }
  int64_t currentPage() const { return currentPage_; }
  int64_t pageSize() const { return pageSize_; }

 private:
  std::optional<std::string> sessionId_;
  std::optional<std::string> dealerId_;
  int64_t reqType_;
  int64_t currentPage_;
  int64_t pageSize_;
};

class KDMCouponListResponse : public KDMNetworkResponseBase {
 public:
  void initWithDictionary(const std::optional<platform::Json>& dictionary) override;
  // One coupon per object under "data", in order; a reply without that list fails in the
  // request layer.
  const std::vector<std::shared_ptr<KDMCouponListModel>>& couponsList() const { return couponsList_; }

 private:
  std::vector<std::shared_ptr<KDMCouponListModel>> couponsList_;
};
KDM_REGISTER_RESPONSE_CLASS(KDMCouponListResponse);

}  // namespace app
