// The coupon page's activity banners ("/Activity/GetActivityIndex.ashx" on the main host) for the
// dealer's centre cities, and the reply: one banner per dictionary under "innerBanner".
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/net/NetworkAPIBase.h"
#include "core/net/NetworkResponseBase.h"
#include "money/CouponActivityModel.h"

namespace app {

class KDMCouponActivityAPI : public KDMNetworkAPIBase {
 public:
  // `centerCityIds`: none sends "0" (every city).
  KDMCouponActivityAPI(std::optional<std::string> sessionId, std::optional<std::vector<std::string>> centerCityIds);
  std::string className() const override { return "KDMCouponActivityAPI"; }
  std::string classApiPath() const override { return "/Activity/GetActivityIndex.ashx"; }
  bool useDESEncryption() const override { return true; }
  // "sessionId" ("" when there is none) and "req", the ids joined by "," or "0".
  KDMParams params() const override;

  const std::optional<std::string>& sessionId() const { return sessionId_; }
  const std::optional<std::vector<std::string>>& centerCityIds() const { return centerCityIds_; }

 private:
  std::optional<std::string> sessionId_;
  std::optional<std::vector<std::string>> centerCityIds_;
};

class KDMCouponActivityResponse : public KDMNetworkResponseBase {
 public:
  void initWithDictionary(const std::optional<platform::Json>& dictionary) override;
  const std::vector<std::shared_ptr<CouponActivityModel>>& activityArr() const { return activityArr_; }

 private:
  std::vector<std::shared_ptr<CouponActivityModel>> activityArr_;
};
KDM_REGISTER_RESPONSE_CLASS(KDMCouponActivityResponse);

}  // namespace app
