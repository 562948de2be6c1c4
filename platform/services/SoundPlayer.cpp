/*
 * Simulates sound playback by handing out player numbers and logging requests. A player counts as
 * playing until it is stopped, as no sound ends by itself.
 */
#include "platform/services/SoundPlayer.h"

#include "platform/services/ServiceSlot.h"

namespace platform {

std::uint64_t RecordingSoundPlayer::play(const std::string& name) {
  std::uint64_t id = 0;
  {
    std::lock_guard lock(mutex_);
    if (!missing_.count(name)) {
      // Numbers start at 1, leaving 0 for a missing sound, which uses up no number.
      id = nextId_++;
      playing_.insert(id);
    }
  }
  // Missing sounds are logged too. The lock is released first, so concurrent plays may be logged
  // out of number order.
  record("play", nlohmann::json::array({name}));
  return id;
}

void RecordingSoundPlayer::stop(std::uint64_t id) {
  {
    std::lock_guard lock(mutex_);
    // Stopping 0, an unknown number or the same player twice leaves no record.
    if (!playing_.erase(id)) return;
  }
  record("stop", nlohmann::json::array({id}));
}

void RecordingSoundPlayer::removeFromBundle(const std::string& name) {
  std::lock_guard lock(mutex_);
  missing_.insert(name);
}

std::size_t RecordingSoundPlayer::playingCount() const {
  std::lock_guard lock(mutex_);
  return playing_.size();
}

namespace {
detail::ServiceSlot<SoundPlayer, RecordingSoundPlayer>& soundPlayerSlot() {
  static detail::ServiceSlot<SoundPlayer, RecordingSoundPlayer> s;
  return s;
}
}  // namespace

SoundPlayer& soundPlayer() { return soundPlayerSlot().get(); }
std::shared_ptr<SoundPlayer> setSoundPlayer(std::shared_ptr<SoundPlayer> player) {
  return soundPlayerSlot().set(std::move(player));
}

}  // namespace platform
