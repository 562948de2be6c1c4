/*
 * Follows the push client from launch to sign-out and turns an opened notification into a page.
 * startWithAppkey starts the client, registerDeviceToken hands it the token, and the sign-in and
 * sign-out notifications then move the tag "login" and the alias. The alias set at sign-in stays
 * in aliasName_, because sign-out has to name the same value to take it off again. A payload is
 * routed by its integer "type", and the chosen page is presented over whatever the root navigation
 * shows.
 */
#include "account/APNsShare.h"

#include <memory>

#include "core/Application.h"
#include "core/KDMWebViewController.h"
#include "core/RootNavigation.h"
#include "core/VersionService.h"
#include "core/session/UserManager.h"
#include "core/util/AppContext.h"
#include "discovery/ChooseCarViewController.h"
#include "money/CouponListViewController.h"
#include "platform/foundation/Environment.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/PushClient.h"
#include "platform/ui/NavigationController.h"
#include "ui/KDMAlertView.h"

namespace app {

namespace {

constexpr unsigned kBadgeSoundAlert =
    platform::NotificationTypeBadge | platform::NotificationTypeSound | platform::NotificationTypeAlert;

// The two buttons appear only on a notification whose payload names the category
// kPushCategoryIdentifier, so that identifier has to agree with what the sender puts there. "查看"
// brings the app to the front, while "稍后" is handled in the background.
platform::UserNotificationSettings interactiveSettings() {
  platform::NotificationAction look{"action1_identifier", "查看", platform::NotificationActivationMode::Foreground,
                                    false, false};
  platform::NotificationAction later{"action2_identifier", "稍后", platform::NotificationActivationMode::Background,
                                     true, true};
  platform::UserNotificationSettings settings;
  settings.types = kBadgeSoundAlert;
  settings.categories.push_back({kPushCategoryIdentifier, {look, later}});
  return settings;
}

// The page gets a navigation controller of its own, so it does not join the stack the user was on.
// Without a root navigation the page is dropped and nothing is shown.
void presentOverTop(const std::shared_ptr<platform::ViewController>& page) {
  if (auto* navigation = rootNavigation()) navigation->presentViewController(platform::NavigationController::make(page));
}

void showForcedUpdateAlert(const nlohmann::json& payload) {
  const std::string title = platform::stringForKey(payload, "title").value_or("");
  std::string message;
  // A payload without "aps" leaves the message empty, and the alert is still shown.
  if (auto aps = platform::dictionaryForKey(payload, "aps")) message = platform::stringForKey(*aps, "alert").value_or("");
  auto alert = KDMAlertView::initWithTitle(title, message, {}, "取消", "好的");
  alert->showWithCompletion([](ThemedAlertView&, int buttonIndex) {
    // Index 0 ends the process, so the alert cannot be dismissed to go on using the app. Any other
    // index opens the install link and leaves the process running.
    if (buttonIndex == 0) {
      platform::environment().exitProcess(0);
    } else {
      platform::environment().openURL(VersionService::installLink());
    }
  });
}

}  // namespace

APNsShare& APNsShare::shareAPNsInstance() { return AppContext::current().shared<APNsShare>(); }

void APNsShare::startWithAppkey(const std::string& appKey, const nlohmann::json& launchOptions) {
  auto& client = platform::pushClient();
  client.start(appKey, launchOptions);
  // User notification settings exist only from iOS 8.0 on; earlier systems take the plain type
  // mask, which has no room for action buttons.
  if (platform::environment().systemVersionAtLeast("8.0")) {
    client.registerForRemoteNotifications(interactiveSettings());
  } else {
    client.registerForRemoteNotificationTypes(kBadgeSoundAlert);
  }
  client.setLogEnabled(false);
}

void APNsShare::addObserverNotificationAboutLoginAndLogOut() {
  auto& center = platform::NotificationCenter::defaultCenter();
  // The wrapper lives as long as the app context, which outlives its observers.
  login_ = center.addObserver(kLoginSuccessNotification, nullptr, [this](const platform::Notification&) { appLogin(); });
  logout_ = center.addObserver(kLogoutNotification, nullptr, [this](const platform::Notification&) { appLogout(); });
}

void APNsShare::removeObserverNotificationAboutLoginAndLogOut() {
  // Overwriting the handle with an empty subscription is what ends the observing.
  login_ = {};
  logout_ = {};
}

void APNsShare::applicationDidReceiveRemoteNotification(const nlohmann::json& payload) {
  // Returning here also skips the click report in goToDetailAPNs, so a payload that arrives while
  // the app is in use is not counted as opened.
  if (Application::sharedApplication().applicationState() == ApplicationState::Active) return;
  goToDetailAPNs(payload);
}

void APNsShare::registerDeviceToken(const std::optional<std::vector<std::uint8_t>>& token) {
  if (!token) return;
  auto& defaults = platform::UserDefaults::standard();
  const auto stored = defaults.dataForKey(kDeviceTokenDefaultsKey);
  // With nothing stored, as on a first run, the token counts as changed.
  if (!stored || *stored != *token) {
    defaults.setData(*token, kDeviceTokenDefaultsKey);
    defaults.synchronize();
    // This has to come before the tags are added below; run later, it would wipe "all" and "login"
    // again.
    removeAllTag();
  }
  platform::pushClient().registerDeviceToken(*token);
  addTagWithTag(kPushTagAll);
  // Repeats the sign-in step, since the user may have signed in before the token arrived and the
  // alias should go with the token just registered.
  appLogin();
}

void APNsShare::appLogin() {
  std::optional<std::string> userId;
  if (auto user = UserManager::sharedInstance().currentUser()) userId = user->userId;
  addTagWithTag(kPushTagLogin);
  // Without a user id both the client's alias and aliasName_ stay as they were.
  if (userId) {
    aliasName_ = userId;
    addAlias(userId, kPushAliasType);
  }
}

void APNsShare::appLogout() {
  removeTagWithTag(kPushTagLogin);
  // The alias must be removed before aliasName_ is reset below. aliasName_ lives in memory only,
  // so if no alias was set in this run the client is handed an empty optional.
  removeAlias(aliasName_, kPushAliasType);
  platform::pushClient().setApplicationIconBadgeNumber(0);
  aliasName_.reset();
}

void APNsShare::goToDetailAPNs(const nlohmann::json& payload) {
  platform::pushClient().reportNotificationOpened(payload);
  switch (platform::integerForKey(payload, "type")) {
    case 8: {
      auto list = std::make_shared<ChooseCarViewController>();
      list->setTabType(1);
      presentOverTop(list);
      break;
    }
    case 2: {
      auto web = std::make_shared<KDMWebViewController>();
      web->parseParams(platform::Json{{kKDMWebViewParamsTitleKey, kPushActivityTitle}});
      // A missing "activityurl" still presents the page, with its title and no address opened.
      if (auto url = platform::stringForKey(payload, "activityurl")) web->openURL(*url);
      presentOverTop(web);
      break;
    }
    case 1:
      showForcedUpdateAlert(payload);
      break;
    default:
      presentOverTop(std::make_shared<CouponListViewController>());
      break;
  }
}

void APNsShare::addTagWithTag(const std::string& tag) { platform::pushClient().addTag(tag); }
void APNsShare::removeTagWithTag(const std::string& tag) { platform::pushClient().removeTag(tag); }
void APNsShare::removeAllTag() { platform::pushClient().removeAllTags(); }
void APNsShare::addAlias(const std::optional<std::string>& alias, const std::string& type) {
  platform::pushClient().addAlias(alias, type);
}
void APNsShare::removeAlias(const std::optional<std::string>& alias, const std::string& type) {
  platform::pushClient().removeAlias(alias, type);
}
void APNsShare::unregisterForRemoteNotifications() { removeTagWithTag(kPushTagLogin); }

}  // namespace app
