/*
 * Passes push and messaging-app work on to the platform clients and supplies two pages that can be
 * created by class name. APNsShare is a single object made on first use; it holds the login and
 * logout subscriptions, while the push client itself is fetched afresh for each call. The
 * personal-centre page opens a deposit page in a navigation stack of its own. registerAccountPages
 * has to run before either page is looked up by name.
 */
#include "account/AccountServices.h"

#include "KdmConfig.h"
#include "core/Application.h"
#include "core/PageClassRegistry.h"
#include "core/session/UserManager.h"
#include "core/ViewControllerNav.h"
#include "money/DepositViewController.h"
#include "platform/ui/Control.h"
#include "platform/ui/NavigationController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/PushClient.h"

namespace app {

namespace {
// Holding the instance in a resettable pointer lets resetForTesting drop it, after which
// shareAPNsInstance builds a new one.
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

// Destroys the object together with its two subscriptions. References obtained earlier from
// shareAPNsInstance dangle afterwards.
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
  // The handler captures nothing and reads the current user when the notification arrives, so the
  // alias belongs to whoever is signed in at that moment. Without a user no alias is added.
  login_ = center.addObserver(kLoginSuccessNotification, nullptr, [](const platform::Notification&) {
    auto user = UserManager::sharedInstance().currentUser();
    if (user) platform::pushClient().addAlias(user->userId, "userId");
  });
  logout_ = center.addObserver(kLogoutNotification, nullptr, [](const platform::Notification&) {
    platform::pushClient().removeAllTags();
  });
}

void APNsShare::registerDeviceToken(const std::vector<std::uint8_t>& token) {
  // An empty token is dropped before the client is touched, so the "all" tag is not added either.
  if (token.empty()) return;
  auto& client = platform::pushClient();
  client.registerDeviceToken(token);
  client.addTag("all");
}

void APNsShare::applicationDidReceiveRemoteNotification(const nlohmann::json& payload) {
  if (Application::sharedApplication().applicationState() == ApplicationState::Active) return;
  platform::pushClient().reportNotificationOpened(payload);
}

WXShareInstance& WXShareInstance::sharedInstance() {
  static WXShareInstance instance;
  return instance;
}

void WXShareInstance::registerWXApp() { platform::messagingShareSdk().registerApp(kdm_config::kWxAppId); }

void WXShareInstance::onResponse(const platform::MessagingResponse& response) { (void)response; }

void MyCenterViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle("个人中心");
  auto deposit = platform::Button::make();
  // Margins of 15 on both sides: a view 320 wide gives a button of 290.
  deposit->setFrame({15, 20, view()->bounds().size.width - 30, 44});
  deposit->setTitle("保证金", platform::ControlState::Normal);
  deposit->setTitleColor(platform::Color::rgb(51, 51, 51), platform::ControlState::Normal);
  deposit->setBackgroundColor(platform::Color::white());
  // The page owns its view and the view owns the button, so a strong pointer in the handler would
  // close a cycle and keep the page alive. shared_from_this needs the page to be held by a
  // shared_ptr, as the factories in registerAccountPages do.
  std::weak_ptr<MyCenterViewController> weak = std::static_pointer_cast<MyCenterViewController>(shared_from_this());
  deposit->addTarget(this, platform::ControlEventTouchUpInside, [weak](platform::Control&) {
    if (auto page = weak.lock()) page->clickDepositButton();
  });
  view()->addSubview(deposit);
}

void MyCenterViewController::customPushController(const std::shared_ptr<platform::ViewController>& page) {
  presentAsPushAndPopAnimation(*this, platform::NavigationController::make(page));
}

void MyCenterViewController::clickDepositButton() { customPushController(std::make_shared<DepositViewController>()); }

void MoreViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle("更多");
}

void registerAccountPages() {
  // The factory makes a new page on each call, and the name is the same string that className()
  // returns.
  registerPageClass("MyCenterViewController", [] { return std::make_shared<MyCenterViewController>(); });
  registerPageClass("MoreViewController", [] { return std::make_shared<MoreViewController>(); });
}

}  // namespace app
