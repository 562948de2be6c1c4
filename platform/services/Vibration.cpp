#include "platform/services/Vibration.h"

#include "platform/services/ServiceSlot.h"

namespace platform {

void RecordingVibration::vibrate() { record("vibrate"); }

Vibration& vibration() { return detail::serviceSlot<Vibration, RecordingVibration>().get(); }
std::shared_ptr<Vibration> setVibration(std::shared_ptr<Vibration> replacement) {
  return detail::serviceSlot<Vibration, RecordingVibration>().set(std::move(replacement));
}

}  // namespace platform
