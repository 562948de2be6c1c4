// Short sounds of the app's own bundle, played by name ("beep.mp3"), each on a player of its own
// so sounds started close together overlap. Callable from any queue.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "platform/services/CallLog.h"

namespace platform {

class SoundPlayer {
 public:
  virtual ~SoundPlayer() = default;
  // Starts the bundle's sound `name` on a new player and returns the player's number; 0 when the
  // bundle has no such sound (nothing plays, no error).
  virtual std::uint64_t play(const std::string& name) = 0;
  // Releases player `id`, cutting its sound short if it still plays. Unknown numbers are ignored.
  virtual void stop(std::uint64_t id) = 0;
};

// Records each sound asked for ("sound"): play(name) and stop(id), and which players still play.
class RecordingSoundPlayer : public SoundPlayer, public CallRecorder {
 public:
  RecordingSoundPlayer() : CallRecorder("sound") {}
  std::uint64_t play(const std::string& name) override;
  void stop(std::uint64_t id) override;

  // The bundle lacks `name` from now on.
  void removeFromBundle(const std::string& name);
  std::size_t playingCount() const;

 private:
  mutable std::mutex mutex_;
  std::set<std::string> missing_;
  std::set<std::uint64_t> playing_;
  std::uint64_t nextId_ = 1;
};

SoundPlayer& soundPlayer();
// Installs `player` (empty: a fresh recording stand-in on next use); returns the previous one.
std::shared_ptr<SoundPlayer> setSoundPlayer(std::shared_ptr<SoundPlayer> player);

}  // namespace platform
