// The log-in coupon check: a background dialogue with the voucher endpoint that reports the
// dealer's log-in (step 0), two seconds later asks how far the dealer has come (step 1) and, when
// a coupon can be taken and the dealer agrees in an alert, takes it (step 2). One check runs at a
// time; it speaks to the dealer only through alerts and the overlay, and tells the rest of the app
// by two notifications.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "money/KDMLoginGetCouponAPI.h"

namespace app {

// Posted whenever a check ends.
inline constexpr char kLoginGetCouponInfoFinishedNotification[] = "com.dorvantel.loginGetCouponInfoFinished";
// Posted after a coupon was taken, and when the dealer closes the alert saying how many more
// log-in days are needed; the coupon page reloads its log-in coupon box on it.
inline constexpr char kGetCouponSuccessNotification[] = "getCouponSuccess";

class LoginGetCoupon {
 public:
  static constexpr double kCouponInfoDelay = 2.0;
  static constexpr char kReportFailedText[] = "登陆领券出错，请手动领取";
  static constexpr char kTakenText[] = "成功获得%@元代金券！";
  static constexpr char kActivityOverText[] = "亲，登录获代金券活动已结束。\n您来晚了，代金券已被抢光啦！\n敬请期待下次活动！";

  static LoginGetCoupon& sharedInstance();

  // Unless a check runs, starts one with step 0; returns at once.
  static void startGetCouponByLogin();
  // How many times a check was asked for, whether or not one was running (tests and the console).
  static int startedChecks();

  // Sends `codeIndex` with `aid` (callers set both first); the reply is routed by the step sent.
  void requestForCoupon(int64_t codeIndex, const std::string& aid);
  void handleGetCouponReponseForLogin(const KDMLoginGetCouponResponse& reply);
  void handleGetCouponReponseForCouponInfo(const KDMLoginGetCouponResponse& reply);
  void handleGetCouponReponse(const KDMLoginGetCouponResponse& reply);
  // Queues the step-1 alert: can take (A) or the days still needed (B).
  void setLoginGetCouponLabelCanGet(bool canGet, const std::string& loginDays, int64_t needed,
                                    const std::string& totalMoney);
  // Ends the check and posts the finished notification.
  void loginGetCouponInfoFinished();

  const std::string& aid() const { return aid_; }
  void setAid(std::string aid) { aid_ = std::move(aid); }
  int64_t codeIndex() const { return codeIndex_; }
  void setCodeIndex(int64_t codeIndex) { codeIndex_ = codeIndex; }
  bool isGetting() const { return isGetting_; }
  const std::shared_ptr<KDMLoginGetCouponAPI>& api() const { return api_; }

 private:
  friend class AppContext;
  LoginGetCoupon() = default;
  void showActivityOverAlert();

  std::string aid_ = "0";
  int64_t codeIndex_ = 0;
  std::shared_ptr<KDMLoginGetCouponAPI> api_;
  bool isGetting_ = false;
  int askedChecks_ = 0;
};

}  // namespace app
