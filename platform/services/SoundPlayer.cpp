#include "platform/services/SoundPlayer.h"

#include "platform/services/ServiceSlot.h"

namespace platform {

void RecordingSoundPlayer::play(const std::string& name) {
  record("play", nlohmann::json::array({name}));
}

namespace {
detail::ServiceSlot<SoundPlayer, RecordingSoundPlayer>& slot() {
  static detail::ServiceSlot<SoundPlayer, RecordingSoundPlayer> s;
  return s;
}
}  // namespace

SoundPlayer& soundPlayer() { return slot().get(); }
std::shared_ptr<SoundPlayer> setSoundPlayer(std::shared_ptr<SoundPlayer> player) {
  return slot().set(std::move(player));
}

}  // namespace platform
