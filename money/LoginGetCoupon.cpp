#include "money/LoginGetCoupon.h"

#include "platform/foundation/NotificationCenter.h"

namespace app {

namespace {
bool running = false;
int started = 0;
}  // namespace

void LoginGetCoupon::startGetCouponByLogin() {
  if (running) return;
  running = true;
  ++started;
  running = false;
  platform::NotificationCenter::defaultCenter().post(kLoginGetCouponInfoFinishedNotification);
}

int LoginGetCoupon::startedChecks() { return started; }

void LoginGetCoupon::resetForTesting() {
  running = false;
  started = 0;
}

}  // namespace app
