// The dealer's few settings and flags, kept in the user defaults: sound and vibration on auction
// events, the feedback red dot, the last measured cache size; plus the cache measurement and
// cleaning of the settings page and each user's avatar picture.
//
// Every getter reads the defaults anew and every setter writes through at once, so the object
// holds no state of its own and may be used from any thread. The feedback red dot can be
// observed: every set notifies with the new value, on the setter's thread.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/KeyedArchive.h"
#include "platform/foundation/Observable.h"

namespace app {

// The daily recommendation pop-up's switch. The discovery area owns the pop-up and installs its
// manager here; until it does, the switch is kept under the pop-up's own key
// ("kUserDefaultsGuessLikePopEnabledKey", on when never set).
class GuessLikeSwitch {
 public:
  virtual ~GuessLikeSwitch() = default;
  virtual bool isGuessLikeEnabled() const = 0;
  virtual void setIsGuessLikeEnabled(bool enabled) = 0;
};
// Installs the pop-up manager's switch (none: back to the stored key).
void setGuessLikeSwitch(std::shared_ptr<GuessLikeSwitch> guessLike);

// Told to the dealer when a switch could not be saved on the device (a full disk, a read-only
// data folder); the switch is then back at its saved value.
inline constexpr char kSettingNotStoredText[] = "设置未能保存到本机，请检查存储空间后重试";

class SettingManager {
 public:
  // The app context's one manager, made on first use; its creation writes the missing defaults.
  static SettingManager& sharedInstance();

  // Writes each default whose key is missing ("sound_status" YES, "shake_status" NO,
  // "feedback_status" YES when the major version is above 2, "memorySize" "0.00MB").
  void setDefaultValue();

  // The two switches are written out at once. When the device cannot keep the new value the
  // switch stays at its saved value (what the app acts on and the next launch reads) and the
  // setter answers false.
  bool isAbleSound() const;
  bool setIsAbleSound(bool value);
  bool isAbleShake() const;
  bool setIsAbleShake(bool value);
  bool isShowFeedbackRedDot() const;
  void setIsShowFeedbackRedDot(bool value);
  [[nodiscard]] platform::Subscription observeIsShowFeedbackRedDot(std::function<void(const bool&)> observer);
  std::optional<std::string> memorySize() const;
  void setMemorySize(const std::optional<std::string>& value);
  bool isAbleGuessLikeShow() const;
  void setIsAbleGuessLikeShow(bool value);

  // Measures the caches folder ("%.2fMB"), stores it as memorySize and returns it; none, and
  // nothing stored, when the folder does not exist.
  std::optional<std::string> getAppMemorySize();
  // The size the file system reports for the item (a folder: its own entry); 0 when missing.
  static int64_t getFileSizePath(const std::string& path);
  // Empties the caches folder on a global queue of default priority, then runs `success` on
  // that queue (the caller moves to the main queue itself). `fail` is never run.
  static void cleanMemeryWithSuccessBlock(std::function<void()> success, std::function<void()> fail);

  // The avatar picture saved for the user ("<documents>/<userId>"); none when there is none or
  // the id could name anything but a file directly in the documents folder.
  static std::optional<platform::Data> getUserImageWithUserId(const std::optional<std::string>& userId);
  // Writes the picture whole or not at all; false when it could not be written.
  static bool writeImageToLibrary(const platform::Data& image, const std::optional<std::string>& userId);

 private:
  friend class AppContext;
  SettingManager();
  platform::Observable<bool> feedbackRedDot_;
};

}  // namespace app
