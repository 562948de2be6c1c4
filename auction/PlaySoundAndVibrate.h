// Announces a new price push by the dealer's settings: a short sound, a vibration, both or neither.
// Stateless; callable from any queue. The work runs on the default global queue, so begin returns
// at once.
#pragma once

namespace app {

class PlaySoundAndVibrate {
 public:
  static constexpr double kSoundCut = 1.0;
  static constexpr char kSoundName[] = "beep.mp3";

  // Vibrates when vibration is on, then plays the sound when sound is on.
  static void begin();
  // Plays the bundle's beep on a player of its own and releases it after a second, so a longer
  // sound is cut there and announcements close together overlap. No sound file: nothing, quietly.
  static void playSound();

  PlaySoundAndVibrate() = delete;
};

}  // namespace app
