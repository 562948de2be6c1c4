#include "account/APNsShare.h"

#include "core/Application.h"
#include "core/session/UserManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/PushClient.h"

namespace app {

namespace {
std::unique_ptr<APNsShare>& pushSlot() {
  static std::unique_ptr<APNsShare> share;
  return share;
}
}  // namespace

APNsShare& APNsShare::shareAPNsInstance() {
  auto& slot = pushSlot();
  if (!slot) slot = std::make_unique<APNsShare>();
  return *slot;
}

void APNsShare::resetForTesting() { pushSlot().reset(); }

void APNsShare::startWithAppkey(const std::string& appKey, const nlohmann::json& launchOptions) {
  auto& client = platform::pushClient();
  client.start(appKey, launchOptions);
  platform::UserNotificationSettings settings;
  settings.types = platform::NotificationTypeAlert | platform::NotificationTypeBadge | platform::NotificationTypeSound;
  client.registerForRemoteNotifications(settings);
}

void APNsShare::addObserverNotificationAboutLoginAndLogOut() {
  auto& center = platform::NotificationCenter::defaultCenter();
  login_ = center.addObserver(kLoginSuccessNotification, nullptr, [](const platform::Notification&) {
    auto user = UserManager::sharedInstance().currentUser();
    if (user) platform::pushClient().addAlias(user->userId, "userId");
  });
  logout_ = center.addObserver(kLogoutNotification, nullptr, [](const platform::Notification&) {
    platform::pushClient().removeAllTags();
  });
}

void APNsShare::registerDeviceToken(const std::vector<std::uint8_t>& token) {
  if (token.empty()) return;
  auto& client = platform::pushClient();
  client.registerDeviceToken(token);
  client.addTag("all");
}

void APNsShare::applicationDidReceiveRemoteNotification(const nlohmann::json& payload) {
  if (Application::sharedApplication().applicationState() == ApplicationState::Active) return;
  platform::pushClient().reportNotificationOpened(payload);
}

}  // namespace app
