// The log-in coupon endpoint ("Activity/VoucherManager.ashx" on the main host) in its three steps
// (0 report the log-in, 1 ask how far the dealer has come, 2 take the coupon), and its reply with
// the activity's own refusals ahead of the usual result codes.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/net/NetworkAPIBase.h"
#include "core/net/NetworkResponseBase.h"
#include "money/LoginDaysInfoModel.h"

namespace app {

class KDMLoginGetCouponAPI : public KDMNetworkAPIBase {
 public:
  enum Step : int64_t { kReportLogin = 0, kCouponInfo = 1, kTakeCoupon = 2 };

  KDMLoginGetCouponAPI(std::optional<std::string> sessionId, int64_t codeIndex, std::optional<std::string> aid);
  std::string className() const override { return "KDMLoginGetCouponAPI"; }
  std::string classApiPath() const override { return "Activity/VoucherManager.ashx"; }
  // "sessionId" ("" when there is none) and "req", the JSON writer's text of the step and the
  // activity id, so an id holding quotes or backslashes stays one string.
  KDMParams params() const override;

  const std::optional<std::string>& sessionId() const { return sessionId_; }
  int64_t codeIndex() const { return codeIndex_; }
  const std::optional<std::string>& aid() const { return aid_; }

 private:
  std::optional<std::string> sessionId_;
  int64_t codeIndex_;
  std::optional<std::string> aid_;
};

class KDMLoginGetCouponResponse : public KDMNetworkResponseBase {
 public:
  // The activity's refusals: over (5: "-2", "-6"; 6: "-3") and taken or not allowed (7: "-4";
  // 8: "-5"); every other text as the base converts it.
  static constexpr int64_t kActivityOver = 5;
  static constexpr int64_t kCouponsGone = 6;
  static constexpr int64_t kAlreadyTaken = 7;
  static constexpr int64_t kNotAllowed = 8;

  void initWithDictionary(const std::optional<platform::Json>& dictionary) override;
  int64_t convertResultCode(const std::optional<std::string>& code) const override;

  // False only when "returnStatus" is 1 (a log-in day was counted just now).
  bool hasLogin() const { return hasLogin_; }
  const std::shared_ptr<LoginDaysInfoModel>& loginDaysInfo() const { return loginDaysInfo_; }
  int64_t vouchergainlistCount() const { return vouchergainlistCount_; }
  int64_t remainNum() const { return remainNum_; }
  int64_t limitNum() const { return limitNum_; }
  int64_t ownNum() const { return ownNum_; }
  const std::optional<std::string>& totalMoney() const { return totalMoney_; }

  // Whether a coupon is left for this dealer: one remains and the dealer's own are below the limit.
  bool couponLeftForDealer() const { return remainNum_ >= 1 && ownNum_ < limitNum_; }
  // Log-in days still needed: the leading integers of "number" minus "loginTimes".
  int64_t daysNeeded() const;

 private:
  bool hasLogin_ = true;
  std::shared_ptr<LoginDaysInfoModel> loginDaysInfo_ = std::make_shared<LoginDaysInfoModel>();
  int64_t vouchergainlistCount_ = 0;
  int64_t remainNum_ = 0;
  int64_t limitNum_ = 0;
  int64_t ownNum_ = 0;
  std::optional<std::string> totalMoney_;
};
KDM_REGISTER_RESPONSE_CLASS(KDMLoginGetCouponResponse);

}  // namespace app
