// The log-in coupon check, as start-up needs it: one check at a time, announced at its end.
#pragma once

namespace app {

inline constexpr char kLoginGetCouponInfoFinishedNotification[] = "com.dorvantel.loginGetCouponInfoFinished";

class LoginGetCoupon {
 public:
  // Unless a check is running, starts one. The coupon query has no endpoint yet, so the check
  // ends at once and posts "com.dorvantel.loginGetCouponInfoFinished".
  static void startGetCouponByLogin();
  // How many checks were started (tests and the console).
  static int startedChecks();
};

}  // namespace app
