#include "core/SettingManager.h"
#include "core/util/AppContext.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string_view>
#include <system_error>

#include "core/util/Function.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Environment.h"
#include "platform/foundation/FileWrite.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/UserDefaults.h"

namespace app {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSoundKey = "sound_status";
constexpr const char* kShakeKey = "shake_status";
constexpr const char* kFeedbackKey = "feedback_status";
constexpr const char* kMemorySizeKey = "memorySize";
constexpr const char* kGuessLikeKey = "kUserDefaultsGuessLikePopEnabledKey";

platform::UserDefaults& defaults() { return platform::UserDefaults::standard(); }

// Sets a switch and writes the defaults out at once; a write that fails puts the switch back, so
// memory and the file agree on it.
bool storeSwitch(const char* key, bool value) {
  auto& d = defaults();
  const bool saved = d.boolForKey(key);
  d.setBool(value, key);
  if (d.synchronize()) return true;
  d.setBool(saved, key);
  platform::logWarning(std::string("settings: \"") + key + "\" could not be saved; it stays as saved");
  return false;
}

class StoredGuessLikeSwitch : public GuessLikeSwitch {
 public:
  bool isGuessLikeEnabled() const override {
    return !defaults().hasKey(kGuessLikeKey) || defaults().boolForKey(kGuessLikeKey);
  }
  void setIsGuessLikeEnabled(bool enabled) override { defaults().setBool(enabled, kGuessLikeKey); }
};

std::mutex guessLikeMutex;
std::shared_ptr<GuessLikeSwitch> installedGuessLike;

std::shared_ptr<GuessLikeSwitch> guessLike() {
  std::lock_guard lock(guessLikeMutex);
  if (!installedGuessLike) installedGuessLike = std::make_shared<StoredGuessLikeSwitch>();
  return installedGuessLike;
}

// Whether a user id, used as a file name in the documents folder, would name a file the app keeps
// there for something else (a store, its journal or set-aside copy, a picture's temporary file, the
// defaults), a hidden or special name, or a path elsewhere.
bool namesAnotherFile(const std::string& id) {
  if (id.empty() || id.front() == '.' || id.find_first_of("/\\") != std::string::npos) return true;
  if (std::any_of(id.begin(), id.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; })) return true;
  const auto endsWith = [&](std::string_view tail) {
    return id.size() >= tail.size() && id.compare(id.size() - tail.size(), tail.size(), tail) == 0;
  };
  return endsWith(".db") || id.find(".db-") != std::string::npos || id.find(".db.") != std::string::npos ||
         endsWith(".tmp") || id.rfind("user_defaults.json", 0) == 0;
}

// The avatar file of a user: the documents folder, named by the user id. None, with a logged
// error, for an id that would name another file there.
std::optional<fs::path> avatarFile(const std::optional<std::string>& userId) {
  if (!userId || userId->empty()) return std::nullopt;
  if (namesAnotherFile(*userId)) {
    platform::logWarning("settings: a user id that is not a plain picture name was refused for the avatar");
    return std::nullopt;
  }
  auto file = platform::environment().documentsDirectory() / *userId;
  std::error_code ec;
  const auto status = fs::symlink_status(file, ec);
  if (status.type() != fs::file_type::not_found && status.type() != fs::file_type::regular) {
    platform::logWarning("settings: the avatar's place holds something other than a picture; left alone");
    return std::nullopt;
  }
  return file;
}

}  // namespace

void setGuessLikeSwitch(std::shared_ptr<GuessLikeSwitch> guessLike) {
  std::lock_guard lock(guessLikeMutex);
  installedGuessLike = std::move(guessLike);
}

SettingManager::SettingManager() { setDefaultValue(); }

SettingManager& SettingManager::sharedInstance() { return AppContext::current().shared<SettingManager>(); }

void SettingManager::setDefaultValue() {
  auto& d = defaults();
  if (!d.hasKey(kSoundKey)) d.setBool(true, kSoundKey);
  if (!d.hasKey(kShakeKey)) d.setBool(false, kShakeKey);
  if (!d.hasKey(kFeedbackKey)) {
    const auto version = platform::environment().infoValue("CFBundleShortVersionString").value_or("");
    const auto major = platform::intValue(platform::split(version, ".").front());
    d.setBool(major > 2, kFeedbackKey);
  }
  if (!d.hasKey(kMemorySizeKey)) d.setString("0.00MB", kMemorySizeKey);
  d.synchronize();
}

bool SettingManager::isAbleSound() const { return defaults().boolForKey(kSoundKey); }
bool SettingManager::setIsAbleSound(bool value) { return storeSwitch(kSoundKey, value); }
bool SettingManager::isAbleShake() const { return defaults().boolForKey(kShakeKey); }
bool SettingManager::setIsAbleShake(bool value) { return storeSwitch(kShakeKey, value); }
bool SettingManager::isShowFeedbackRedDot() const { return defaults().boolForKey(kFeedbackKey); }

void SettingManager::setIsShowFeedbackRedDot(bool value) {
  defaults().setBool(value, kFeedbackKey);
  feedbackRedDot_.set(value);
}

platform::Subscription SettingManager::observeIsShowFeedbackRedDot(std::function<void(const bool&)> observer) {
  return feedbackRedDot_.subscribe(std::move(observer));
}

std::optional<std::string> SettingManager::memorySize() const { return defaults().stringForKey(kMemorySizeKey); }
void SettingManager::setMemorySize(const std::optional<std::string>& value) {
  defaults().setString(value, kMemorySizeKey);
}

bool SettingManager::isAbleGuessLikeShow() const { return guessLike()->isGuessLikeEnabled(); }
void SettingManager::setIsAbleGuessLikeShow(bool value) { guessLike()->setIsGuessLikeEnabled(value); }

std::optional<std::string> SettingManager::getAppMemorySize() {
  auto size = Function::getMemorySizeAtPath();
  if (size) setMemorySize(size);
  return size;
}

int64_t SettingManager::getFileSizePath(const std::string& path) { return Function::fileSizeAtPath(path); }

void SettingManager::cleanMemeryWithSuccessBlock(std::function<void()> success, std::function<void()> fail) {
  Function::cleanMemeryWithSuccessBlock(platform::globalQueue(platform::QueuePriority::Default),
                                        std::move(success), std::move(fail));
}

std::optional<platform::Data> SettingManager::getUserImageWithUserId(const std::optional<std::string>& userId) {
  const auto file = avatarFile(userId);
  std::error_code ec;
  if (!file || !fs::is_regular_file(*file, ec)) return std::nullopt;
  std::ifstream in(*file, std::ios::binary);
  if (!in) return std::nullopt;
  return platform::Data(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool SettingManager::writeImageToLibrary(const platform::Data& image, const std::optional<std::string>& userId) {
  const auto file = avatarFile(userId);
  if (!file) return false;
  // Written beside the target and renamed over it, so a reader sees the old picture or the new
  // one, never half of one, and a failure (a full disk) keeps the old one.
  const std::string_view bytes(reinterpret_cast<const char*>(image.data()), image.size());
  if (platform::replaceFileWhole(*file, bytes) != 0) {
    platform::logWarning("settings: the avatar picture could not be written");
    return false;
  }
  return true;
}

}  // namespace app
