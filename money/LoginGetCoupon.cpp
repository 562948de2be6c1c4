#include "money/LoginGetCoupon.h"

#include "core/util/AppContext.h"
#include "platform/foundation/NotificationCenter.h"

namespace app {

namespace {
// The check's state, in the app context.
struct CouponCheck {
  bool running = false;
  int started = 0;
};

CouponCheck& check() { return AppContext::current().shared<CouponCheck>(); }
}  // namespace

void LoginGetCoupon::startGetCouponByLogin() {
  auto& state = check();
  if (state.running) return;
  state.running = true;
  ++state.started;
  state.running = false;
  platform::NotificationCenter::defaultCenter().post(kLoginGetCouponInfoFinishedNotification);
}

int LoginGetCoupon::startedChecks() { return check().started; }

}  // namespace app
