#include "core/SettingManager.h"
#include "core/util/AppContext.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <mutex>
#include <system_error>

#include "core/util/Function.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Environment.h"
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

// The avatar file of a user, when the id names a plain file directly in the documents folder.
std::optional<fs::path> avatarFile(const std::optional<std::string>& userId) {
  if (!userId || userId->empty() || *userId == "." || *userId == ".." ||
      userId->find('/') != std::string::npos || userId->find('\0') != std::string::npos) {
    return std::nullopt;
  }
  return platform::environment().documentsDirectory() / *userId;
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
void SettingManager::setIsAbleSound(bool value) { defaults().setBool(value, kSoundKey); }
bool SettingManager::isAbleShake() const { return defaults().boolForKey(kShakeKey); }
void SettingManager::setIsAbleShake(bool value) { defaults().setBool(value, kShakeKey); }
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
  // one, never half of one.
  const fs::path temp = file->string() + ".tmp";
  const int fd = ::open(temp.c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  std::size_t written = 0;
  while (written < image.size()) {
    const ssize_t n = ::write(fd, image.data() + written, image.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    written += static_cast<std::size_t>(n);
  }
  const bool ok = written == image.size() && ::fsync(fd) == 0;
  ::close(fd);
  std::error_code ec;
  if (ok) fs::rename(temp, *file, ec);
  if (!ok || ec) {
    fs::remove(temp, ec);
    platform::logWarning("settings: the avatar picture could not be written");
    return false;
  }
  return true;
}

}  // namespace app
