#include "account/AccountServices.h"

#include "KdmConfig.h"
#include "core/Application.h"
#include "core/PageClassRegistry.h"
#include "core/session/UserManager.h"
#include "core/util/AppContext.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/PushClient.h"

namespace app {

APNsShare& APNsShare::shareAPNsInstance() { return AppContext::current().shared<APNsShare>(); }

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

WXShareInstance& WXShareInstance::sharedInstance() { return AppContext::current().shared<WXShareInstance>(); }

void WXShareInstance::registerWXApp() { platform::messagingShareSdk().registerApp(kdm_config::kWxAppId); }

void WXShareInstance::onResponse(const platform::MessagingResponse& response) { (void)response; }

void MyCenterViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle("个人中心");
}

void MoreViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle("更多");
}

void registerAccountPages() {
  registerPageClass("MyCenterViewController", [] { return std::make_shared<MyCenterViewController>(); });
  registerPageClass("MoreViewController", [] { return std::make_shared<MoreViewController>(); });
}

}  // namespace app
