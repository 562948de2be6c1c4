/*
 * Turns the two settings into separate jobs on the default global queue, so sound and vibration
 * run independently and the caller waits for neither.
 */
#include "auction/PlaySoundAndVibrate.h"

#include "core/SettingManager.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/services/SoundPlayer.h"
#include "platform/services/Vibration.h"

namespace app {

void PlaySoundAndVibrate::begin() {
  const bool sound = SettingManager::sharedInstance().isAbleSound();
  const bool shake = SettingManager::sharedInstance().isAbleShake();
  if (shake) platform::globalQueue(platform::QueuePriority::Default).async([] { platform::vibration().vibrate(); });
  if (sound) platform::globalQueue(platform::QueuePriority::Default).async([] { playSound(); });
}

// Queues its own work too, so a direct caller is not held up either.
void PlaySoundAndVibrate::playSound() {
  platform::globalQueue(platform::QueuePriority::Default).async([] {
    const std::uint64_t player = platform::soundPlayer().play(kSoundName);
    // Zero means no player was started, so there is nothing to stop later.
    if (player == 0) return;
    // The player is released a second on, wherever its sound has got to.
    platform::globalQueue(platform::QueuePriority::Default).after(kSoundCut, [player] {
      platform::soundPlayer().stop(player);
    });
  });
}

}  // namespace app
