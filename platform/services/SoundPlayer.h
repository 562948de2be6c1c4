// Short sounds of the app's own bundle, played by name ("beep.mp3"). Callable from any queue.
#pragma once

#include <memory>
#include <string>

#include "platform/services/CallLog.h"

namespace platform {

class SoundPlayer {
 public:
  virtual ~SoundPlayer() = default;
  virtual void play(const std::string& name) = 0;
};

// Records each sound asked for ("sound").
class RecordingSoundPlayer : public SoundPlayer, public CallRecorder {
 public:
  RecordingSoundPlayer() : CallRecorder("sound") {}
  void play(const std::string& name) override;
};

SoundPlayer& soundPlayer();
// Installs `player` (empty: a fresh recording stand-in on next use); returns the previous one.
std::shared_ptr<SoundPlayer> setSoundPlayer(std::shared_ptr<SoundPlayer> player);

}  // namespace platform
