// The device's vibration. Callable from any queue.
#pragma once

#include <memory>

#include "platform/services/CallLog.h"

namespace platform {

class Vibration {
 public:
  virtual ~Vibration() = default;
  virtual void vibrate() = 0;
};

// Records each vibration ("vibration").
class RecordingVibration : public Vibration, public CallRecorder {
 public:
  RecordingVibration() : CallRecorder("vibration") {}
  void vibrate() override;
};

Vibration& vibration();
// Installs `replacement` (empty: a fresh recording stand-in on next use); returns the previous one.
std::shared_ptr<Vibration> setVibration(std::shared_ptr<Vibration> replacement);

}  // namespace platform
