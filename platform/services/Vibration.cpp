/*
 * Logs each vibration without arguments and holds the process's one vibration service.
 */
#include "platform/services/Vibration.h"

#include "platform/services/ServiceSlot.h"

namespace platform {

void RecordingVibration::vibrate() { record("vibrate"); }

namespace {
// One static slot serves both functions below, so an installed replacement is what vibration()
// returns next.
detail::ServiceSlot<Vibration, RecordingVibration>& vibrationSlot() {
  static detail::ServiceSlot<Vibration, RecordingVibration> s;
  return s;
}
}  // namespace

Vibration& vibration() { return vibrationSlot().get(); }
std::shared_ptr<Vibration> setVibration(std::shared_ptr<Vibration> replacement) {
  return vibrationSlot().set(std::move(replacement));
}

}  // namespace platform
