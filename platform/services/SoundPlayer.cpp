#include "platform/services/SoundPlayer.h"

#include "platform/services/ServiceSlot.h"

namespace platform {

void RecordingSoundPlayer::play(const std::string& name) {
  record("play", nlohmann::json::array({name}));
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
