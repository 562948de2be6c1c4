#include "platform/services/SoundPlayer.h"

#include "platform/services/ServiceSlot.h"

namespace platform {

void RecordingSoundPlayer::play(const std::string& name) {
  record("play", nlohmann::json::array({name}));
}

SoundPlayer& soundPlayer() { return detail::serviceSlot<SoundPlayer, RecordingSoundPlayer>().get(); }
std::shared_ptr<SoundPlayer> setSoundPlayer(std::shared_ptr<SoundPlayer> player) {
  return detail::serviceSlot<SoundPlayer, RecordingSoundPlayer>().set(std::move(player));
}

}  // namespace platform
