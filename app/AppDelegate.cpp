/*
 * Ties the app's subsystems together and runs its launch and system events. The constructor
 * installs the page makers and data sources through which subsystems reach each other;
 * didFinishLaunchingWithOptions() then creates the engines, brings up the window and navigator,
 * subscribes to notifications and starts the outside services. After that, notifications and
 * system events lead to a few actions: asking for coupons, offering the guess-like cars and ending
 * an invalid session. Those actions check the current page themselves, so whatever triggers them
 * need not. Launch participants are told of launch, activation and session expiry after the
 * delegate's own work.
 */
#include "app/AppDelegate.h"

#include <utility>

#include "core/net/KDMNetworkEngines.h"

#include "KdmConfig.h"
#include "account/APNsShare.h"
#include "account/AccountPages.h"
#include "account/AccountRootPages.h"
#include "account/ScanAndSharePages.h"
#include "account/WXShareInstance.h"
#include "app/MainNavigator.h"
#include "app/YouLikeBrandPicker.h"
#include "auction/ChargeRulesPageMaker.h"
#include "auction/channel/GetSockedPortManager.h"
#include "core/VersionService.h"
#include "core/NavigationBarStyle.h"
#include "app/SplashViewController.h"
#include "core/net/NetworkAPIBase.h"
#include "core/net/NetworkResponseBase.h"
#include "core/net/ServerAuthority.h"
#include "core/session/UserManager.h"
#include "core/util/KDMLog.h"
#include "discovery/GuessLikePopManager.h"
#include "discovery/ChooseCarHelper.h"
#include "discovery/LocationManager.h"
#include "money/ChargeRulesAndTranferInstructionController.h"
#include "money/CouponViewController.h"
#include "money/LoginGetCoupon.h"
#include "money/MoneyCells.h"
#include "lookups/LookupFollowedCarPicker.h"
#include "lookups/LookupPages.h"
#include "mycars/CarListPostItem.h"
#include "mycars/CarListPost_BoughtCarItem.h"
#include "mycars/MyCarViewController.h"
#include "mycars/MyCarsPages.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Environment.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/WeakBind.h"
#include "platform/ui/NavigationController.h"
#include "platform/services/Map.h"
#include "platform/services/MessagingShareSdk.h"
#include "platform/services/PerformanceAgent.h"
#include "platform/services/UsageAnalytics.h"
#include "ui/KDMAlertView.h"
#include "ui/TaviProgressHUD.h"
#include "valuation/CarValuationController.h"
#include "valuation/ValuationPages.h"

namespace app {

namespace {

// Followed and bought cars carry the same fields the valuation form reads.
template <class Item>
ValuationListedCar valuationCarFromListItem(const Item& item) {
  // Copies by field name, so any item type with these nine fields fits, and one that lacks a field
  // does not compile.
  ValuationListedCar car;
  car.auctionTitle = item.auctionTitle;
  car.kilometers = item.kilometers;
  car.year = item.year;
  car.licenseMonth = item.licenseMonth;
  car.cityName = item.cityName;
  car.cityId = item.cityId;
  car.carTypeId = item.carTypeId;
  car.carTypeName = item.carTypeName;
  car.province = item.province;
  return car;
}

}  // namespace

std::shared_ptr<AppDelegate> AppDelegate::shared() {
  // Gives null when the application has no delegate or one of another class.
  return std::dynamic_pointer_cast<AppDelegate>(Application::sharedApplication().delegate());
}

// Makes a window of its own when given none. The registrations below must be in place before
// launch calls begin() on the navigator, as pages are then made by class name.
AppDelegate::AppDelegate(std::shared_ptr<platform::Window> window)
    : window_(window ? std::move(window) : platform::Window::make()) {
  // The pages the home tab bar makes by class name.
  registerDiscoveryPages();
  registerAccountPages();
  registerScanAndSharePages();
  // The navigator is looked up when a shower runs, not while the delegate is still being
  // constructed.
  installAccountRootPageShowers({[] { MainNavigator::sharedInstance().showRegisterSuccess(); },
                                 [] { MainNavigator::sharedInstance().showApplyAuctionCompletion(); }});
  registerMoneyPages();
  // Passed as a function, so the city ids are read when the coupon page asks for them and follow a
  // later change of city.
  CouponViewController::setCityIdsSource([] { return ChooseCarHelper::getNowCityIdArr(); });
  registerValuationPages();
  registerMyCarsPages();
  installYouLikeBrandPicker();
  registerLookupPages();
  // The lookups pick a followed car from the my-cars list in its picking mode.
  LookupFollowedCarPicker::setMaker([](bool violation, LookupFollowedCarPicker::Pick pick) {
    // Each pick gets a new list page, so the type and callback set here do not touch a my-cars
    // page already open.
    auto list = std::make_shared<MyCarViewController>();
    list->setType(0);
    list->setIsViloation(violation);
    list->setMyCarInfo([pick = std::move(pick)](const std::shared_ptr<KDMNetworkModelBase>& record) {
      // A record of another class, a bought car for instance, or an empty callback ends the pick
      // without a result.
      auto item = std::dynamic_pointer_cast<CarListPostItem>(record);
      if (!item || !pick) return;
      // These eight values are matched by position, so their order must follow the field order of
      // the type that pick takes.
      pick({item->carPlateArea, item->carPlateNumber, item->engineNumber, item->carRecognizeNumber, item->city,
            item->cityCode, item->carTypeId, item->carTypeName});
    });
    return list;
  });
  // The valuation form values a followed (type 0) or bought (type 2) car picked from the my-cars list.
  CarValuationController::setMyCarsPickerMaker(
      [](int type, std::function<void(const ValuationListedCar&)> pick) -> std::shared_ptr<platform::ViewController> {
        auto list = std::make_shared<MyCarViewController>();
        list->setType(type);
        list->setMyCarInfo([pick = std::move(pick)](const std::shared_ptr<KDMNetworkModelBase>& record) {
          if (!pick) return;
          // The record's own class decides how it is read, not the requested type; a record of
          // neither class is dropped.
          if (auto followed = std::dynamic_pointer_cast<CarListPostItem>(record)) {
            pick(valuationCarFromListItem(*followed));
          } else if (auto bought = std::dynamic_pointer_cast<CarListPost_BoughtCarItem>(record)) {
            pick(valuationCarFromListItem(*bought));
          }
        });
        return list;
      });
  // The car page opens the deposits subsystem's charge-rule page through this maker.
  setChargeRulesPageMaker([](const ChargeRulesPageArguments& arguments) {
    auto page = std::make_shared<ChargeRulesAndTranferInstructionController>();
    page->setTvaid(arguments.tvaid);
    page->setIsProductType(arguments.isProductType);
    page->setIsAgentTransfer(arguments.isAgentTransfer);
    page->setSelfPayFee(arguments.selfPayFee);
    page->setCarSourceType(arguments.carSourceType);
    page->setPublishid(arguments.publishid);
    return page;
  });
  // The file logger sits below the session layer and learns the signed-in user from here.
  KDMLog::setCurrentUserIdSource([]() -> std::optional<std::string> {
    auto user = UserManager::sharedInstance().currentUser();
    // Nobody signed in gives no value, while a signed-in user without an id gives an empty text,
    // so the logger can tell the two apart.
    if (!user) return std::nullopt;
    return user->userId.value_or("");
  });
}

AppDelegate::~AppDelegate() = default;

void AppDelegate::createEngines() { KDMNetworkEngines::createEngines(); }

std::shared_ptr<KDMNetworkAPIEngine> AppDelegate::enginNet() const { return engine(KDMNetworkEngines::Role::Net); }
std::shared_ptr<KDMNetworkAPIEngine> AppDelegate::engineUnionPay() const { return engine(KDMNetworkEngines::Role::UnionPay); }
std::shared_ptr<KDMNetworkAPIEngine> AppDelegate::engineCrm() const { return engine(KDMNetworkEngines::Role::Crm); }
std::shared_ptr<KDMNetworkAPIEngine> AppDelegate::engineImage() const { return engine(KDMNetworkEngines::Role::Image); }
std::shared_ptr<KDMNetworkAPIEngine> AppDelegate::enginePhp() const { return engine(KDMNetworkEngines::Role::Php); }
std::shared_ptr<KDMNetworkAPIEngine> AppDelegate::engineWXBack() const { return engine(KDMNetworkEngines::Role::WXBack); }
std::shared_ptr<KDMNetworkAPIEngine> AppDelegate::engine(KDMNetworkEngines::Role role) {
  return KDMNetworkEngines::engineForRole(role);
}

// The address is kept in GetSockedPortManager alone; the delegate only passes it through, so there
// is no second copy to keep in step.
const std::string& AppDelegate::socketUrl() const { return GetSockedPortManager::sharedInstance().socketUrl(); }

void AppDelegate::setSocketUrl(std::string url) { GetSockedPortManager::sharedInstance().setSocketUrl(std::move(url)); }

void AppDelegate::addLaunchParticipant(std::shared_ptr<LaunchParticipant> participant) {
  // Null is dropped here, which lets eachParticipant() call through the pointers without a check.
  // Participants are called in the order they were added.
  if (participant) participants_.push_back(std::move(participant));
}

void AppDelegate::eachParticipant(const std::function<void(LaunchParticipant&)>& call) {
  const auto participants = participants_;  // a participant may add another while it is called
  // Walks the copy, so a participant added during this round is first called at the next event.
  for (const auto& participant : participants) call(*participant);
}

bool AppDelegate::didFinishLaunchingWithOptions(const nlohmann::json& launchOptions) {
  // The engines and the socket address come first, so that they are in place when the navigator
  // brings up pages and the version check starts.
  createEngines();
  setSocketUrl(hostFor(kdm_config::kSocketUrl));
  configTaviProgressHUD();
  setupNavigationBarStyle();
  window_->makeKeyAndVisible();
  auto& navigator = MainNavigator::sharedInstance();
  // The navigator needs its window before begin(); isHomeInFront() later reads the window back
  // from it.
  navigator.setWindow(window_);
  navigator.begin();
  VersionService::sharedInstance().checkUpdate();

  auto& center = platform::NotificationCenter::defaultCenter();
  // Wraps a method without arguments as a notification handler. The delegate is bound weakly, so a
  // notification sent after it is gone does not reach it.
  auto handler = [this](void (AppDelegate::*method)()) {
    return platform::weakBind(this, [method](AppDelegate& self, const platform::Notification&) { (self.*method)(); });
  };
  // A change of city has two observers: this one asks for coupons, and another below offers the
  // guess-like cars for the new city.
  observers_.push_back(center.addObserver(kCenterCitySelectionChangedNotification, nullptr, handler(&AppDelegate::getCoupon)));
  observers_.push_back(center.addObserver(KDMNetworkSessionInvalidNotification, nullptr,
                                          handler(&AppDelegate::operateSessionInvalid)));
  observers_.push_back(center.addObserver(kLoginSuccessNotification, nullptr, handler(&AppDelegate::getCoupon)));
  observers_.push_back(center.addObserver(kLoginGetCouponInfoFinishedNotification, nullptr,
                                          [](const platform::Notification&) {}));
  observers_.push_back(center.addObserver(kWelcomeViewDismissNotification, nullptr, handler(&AppDelegate::getCoupon)));
  observers_.push_back(center.addObserver(kCenterCitySelectionChangedNotification, nullptr, handler(&AppDelegate::popGuessLike)));
  // Home comes in front again (a page over it closed, its tab chosen again): asked once the
  // pages have settled, and only when home did not stand in front already.
  observers_.push_back(center.addObserver(
      platform::kWindowPagesChangedNotification, nullptr,
      platform::weakBind(this, [](AppDelegate& self, const platform::Notification&) {
        const bool front = isHomeInFront();
        // The exchange stores the new state before the test, so leaving home is remembered too.
        // For the states away, home, home, away, home, only the second and the fifth go on to ask.
        if (std::exchange(self.homeWasInFront_, front) || !front) return;
        // Bound weakly a second time, as the delegate may be gone by the next turn. popGuessLike()
        // then checks again that home is still in front.
        platform::mainQueue().async(platform::weakBind(&self, [](AppDelegate& later) { later.popGuessLike(); }));
      })));
  // Home comes up (after the splash, a sign-in, a cover page): asked on the next turn, once the
  // start-up's passing page types have settled.
  observers_.push_back(center.addObserver(
      kMainPageTypeChangedNotification, nullptr, platform::weakBind(this, [](AppDelegate& self, const platform::Notification&) {
        // The new page type is not looked at here: by the next turn it may have changed again, and
        // popGuessLike() tests the type current at that time.
        platform::mainQueue().async(platform::weakBind(&self, [](AppDelegate& later) { later.popGuessLike(); }));
      })));

  auto& agent = platform::performanceAgent();
  agent.setOptionValue(3);
  agent.start(kdm_config::kPerfAgentId);
  WXShareInstance::sharedInstance().registerWXApp();
  installShareHandlers();
  auto& analytics = platform::usageAnalytics();
  analytics.start(kdm_config::kAnalyticsKey, 1, "Web");
  analytics.setAppVersion(platform::environment().infoValue("CFBundleShortVersionString").value_or(""));
  analytics.setCrashReportEnabled(true);
  platform::mapManager().start(kdm_config::kMapKey);
  auto& push = APNsShare::shareAPNsInstance();
  // Push is started before the launch payload is handed over further down.
  push.startWithAppkey(kdm_config::kPushAppKey, launchOptions);
  push.addObserverNotificationAboutLoginAndLogOut();
  if (launchOptions.is_object()) {
    // An app launched from a notification finds the payload in its launch options; it takes the
    // same path as one delivered later through didReceiveRemoteNotification(). Without the key
    // nothing is handed over.
    if (auto payload = launchOptions.find(kLaunchOptionsRemoteNotificationKey); payload != launchOptions.end()) {
      push.applicationDidReceiveRemoteNotification(*payload);
    }
  }
  // Comes last, so participants find the window, the navigator and the services already started.
  eachParticipant([&](LaunchParticipant& p) { p.applicationDidFinishLaunching(launchOptions); });
  return true;
}

bool AppDelegate::handleOpenURL(const std::string& url) {
  // Passing the share instance as the delegate is what brings the messaging app's answer to its
  // onResponse().
  return platform::messagingShareSdk().handleOpenURL(url, &WXShareInstance::sharedInstance());
}

bool AppDelegate::openURL(const std::string& url, const std::string& sourceApplication) {
  (void)sourceApplication;
  // The calling app's name plays no part; the SDK alone judges the address.
  return handleOpenURL(url);
}

void AppDelegate::applicationDidBecomeActive() {
  // Runs at each activation, so both calls rely on their own checks: coupons need a city and a
  // page other than welcome or splash, the guess-like cars need a city and home in front.
  getCoupon();
  popGuessLike();
  eachParticipant([](LaunchParticipant& p) { p.applicationDidBecomeActive(); });
}

void AppDelegate::didRegisterForRemoteNotificationsWithDeviceToken(const std::vector<std::uint8_t>& token) {
  APNsShare::shareAPNsInstance().registerDeviceToken(token);
}

void AppDelegate::didReceiveRemoteNotification(const nlohmann::json& payload) {
  APNsShare::shareAPNsInstance().applicationDidReceiveRemoteNotification(payload);
}

void AppDelegate::configTaviProgressHUD() { TaviProgressHUD::applyLaunchStyle(); }

void AppDelegate::getCoupon() {
  auto city = LocationManager::selectedCityName();
  // Without a city nothing is asked; choosing one sends the notification that leads back here.
  if (!city || city->empty()) return;
  const auto type = MainNavigator::sharedInstance().currentPageType();
  // Coupons wait while a cover page shows; the notice that the welcome page was dismissed calls
  // this again.
  if (type == kMainPageTypeWelcome || type == kMainPageTypeSplash) return;
  LoginGetCoupon::startGetCouponByLogin();
}

void AppDelegate::operateSessionInvalid() {
  auto& navigator = MainNavigator::sharedInstance();
  const auto type = navigator.currentPageType();
  // Several requests can report the same ended session. Once the login page is current, the later
  // reports stop here, so the logout and the alert are not repeated.
  if (type == kMainPageTypeSplash || type == kMainPageTypeWelcome || type == kMainPageTypeLogin) return;
  // Told here once: what the requests of the ended session fail with is not told by their pages.
  KDMNetworkAPIBase::sessionHasEnded();
  // No completion is given because nothing waits for the logout: the login page is shown straight
  // away.
  UserManager::sharedInstance().logoutCurrentSellerWithCompletion(nullptr);
  navigator.showLogin();
  eachParticipant([](LaunchParticipant& p) { p.sessionDidExpire(); });
  if (auto alert = KDMAlertView::initWithTitle("", "您的账号已在其他设备登录", {}, "重新登录", "")) {
    // The button has nothing left to do but close the alert, since the login page is already up
    // behind it.
    alert->showWithCompletion([](ThemedAlertView&, int) {});
  }
}

void AppDelegate::startLocation() { LocationManager::startUpdateLocation(); }

// Answers in two steps: the navigator must be on its home page type, and the window must show the
// first tab's first page uncovered. It needs no delegate object, so it can also be handed on as a
// plain function.
bool AppDelegate::isHomeInFront() {
  auto& navigator = MainNavigator::sharedInstance();
  if (navigator.currentPageType() != kMainPageTypeHome) return false;
  auto tabs = navigator.mainTabbarController();
  auto window = navigator.window();
  // Before the tab bar, its pages or the window exist, home counts as not in front.
  if (!tabs || !window || tabs->viewControllers().empty()) return false;
  // Home is the first tab's first page; a page pushed on it, presented over it or another tab
  // chosen covers it.
  auto home = tabs->viewControllers().front();
  // A tab may be a navigation stack, and the window has to be asked about its bottom page. With a
  // car page pushed on home, asking about the stack would not tell them apart; asking about home
  // gives false.
  if (auto stack = std::dynamic_pointer_cast<platform::NavigationController>(home); stack && !stack->viewControllers().empty()) {
    home = stack->viewControllers().front();
  }
  return window->isPageInFront(*home);
}

void AppDelegate::popGuessLike() {
  // The launch, page and activation triggers all end here, so this check lets them call at any
  // time. The same function is passed on below to be asked again when the cars arrive.
  if (!isHomeInFront()) return;
  auto city = LocationManager::selectedCityName();
  if (!city || city->empty()) return;
  // The cars may come after the dealer left home: they wait for home then.
  GuessLikePopManager::sharedInstance().popGuessLike(&AppDelegate::isHomeInFront);
}

}  // namespace app
