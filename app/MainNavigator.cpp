#include "app/MainNavigator.h"

#include "core/PageClassRegistry.h"
#include "core/SettingManager.h"
#include "app/SplashViewController.h"
#include "login/LoginViewController.h"
#include "core/session/UserManager.h"
#include "discovery/GuessLikePopManager.h"
#include "discovery/LocationManager.h"
#include "discovery/LocationSelectViewController.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "ui/TaviProgressHUD.h"
#include "core/util/AppContext.h"

namespace app {

namespace {
constexpr double kSlideInDuration = 0.3;

// Takes off the screen whatever `root` presents: at once, or, when a presentation is still
// arriving or leaving (the platform dismisses nothing in transition), its views at once and the
// presentation itself when its transition has ended. Without its views in the window the
// dismissal puts nothing back there.
void dismissPresentedBy(const std::shared_ptr<platform::ViewController>& root) {
  auto presented = root->presentedViewController();
  if (!presented) return;
  for (auto page = presented; page; page = page->presentedViewController()) {
    if (auto view = page->viewIfLoaded()) view->removeFromSuperview();
  }
  if (!presented->isBeingPresented() && !presented->isBeingDismissed()) {
    root->dismissViewControllerAnimated(false);
    return;
  }
  presented->whenTransitionEnds([root] { dismissPresentedBy(root); });
}
}  // namespace

MainNavigator& MainNavigator::sharedInstance() { return AppContext::current().shared<MainNavigator>(); }

MainNavigator::MainNavigator() {
  auto& center = platform::NotificationCenter::defaultCenter();
  splash_ = center.addObserver(kSplashViewDismissNotification, nullptr, [this](const platform::Notification&) {
    setCurrentPageType(isShowedWelcome_ ? kMainPageTypeWelcome : storedUserPageType());
  });
  auto toStoredUserPage = [this](const platform::Notification&) { setCurrentPageType(storedUserPageType()); };
  welcome_ = center.addObserver(kWelcomeViewDismissNotification, nullptr, toStoredUserPage);
  registerSuccess_ = center.addObserver(kResgisterSuccessViewDismissNotification, nullptr, toStoredUserPage);
  applyComplete_ = center.addObserver(kApplyAuctionCompleteViewDismissNotification, nullptr, toStoredUserPage);
  feedbackDot_ = SettingManager::sharedInstance().observeIsShowFeedbackRedDot(
      [this](const bool& shown) { setBadge(shown, 2); });
  unreadNotices_ = LocationManager::sharedInstance().centerCityModel().unReadMsgNum().subscribe(
      [this](const std::int64_t& count) { setBadge(count > 0, 1); });
  setRootNavigation(this);
}

MainNavigator::~MainNavigator() { setRootNavigation(nullptr); }

std::shared_ptr<platform::Window> MainNavigator::window() const {
  if (auto w = window_.lock()) return w;
  return platform::Window::keyWindow();
}

std::int64_t MainNavigator::storedUserPageType() const {
  return UserManager::sharedInstance().currentUser() ? kMainPageTypeHome : kMainPageTypeLogin;
}

void MainNavigator::setCurrentPageType(std::int64_t type) {
  if (type == currentPageType_) return;
  currentPageType_ = type;
  platform::NotificationCenter::defaultCenter().post(kMainPageTypeChangedNotification);
}

void MainNavigator::begin() {
  if (UserManager::sharedInstance().currentUser()) {
    showHome();
  } else {
    showLogin();
  }
  SplashViewController::showSplash();
  setCurrentPageType(kMainPageTypeSplash);
}

void MainNavigator::showLogin() { showLoginPage(nullptr); }

void MainNavigator::showLoginWithNotice(const std::string& notice) { showLoginPage(&notice); }

void MainNavigator::showLoginPage(const std::string* notice) {
  auto win = window();
  if (!win) return;
  auto login = std::make_shared<LoginViewController>();
  login->setSuccessHandler([this] { showHome(); });
  if (notice) login->setShowNoticeStr(*notice);
  auto navigation = platform::NavigationController::make(login);
  navigation->setNavigationBarHidden(true, false);
  // A page of the old root may have left its progress overlay up (a load that a session expiry
  // cut short): it would take every tap on the login page.
  TaviProgressHUD::dismiss();
  // So may home's pop-ups over the whole window (the city chooser, the day's recommendations).
  if (LocationSelectViewController::showing()) LocationSelectViewController::dismiss();
  if (auto tips = GuessLikePopManager::sharedInstance().tipsView(); tips && tips->window()) tips->removeFromSuperview();
  replaceRoot(*win, navigation);
  setCurrentPageType(kMainPageTypeLogin);
}

void MainNavigator::showHome() {
  auto win = window();
  if (!win) return;
  auto tabs = std::make_shared<BaseTabBarController>();
  tabs->configTabBarWithViewControllerArray({"HomeViewController", "MyCenterViewController", "MoreViewController"});
  replaceRoot(*win, tabs);
  auto& cities = LocationManager::sharedInstance().centerCityModel();
  cities.requestCenterCities();
  setCurrentPageType(kMainPageTypeHome);
  setBadge(SettingManager::sharedInstance().isShowFeedbackRedDot(), 2);
  // The unread count may have changed while another root was showing.
  setBadge(cities.unReadMsgNum().get() > 0, 1);
}

void MainNavigator::showRegisterSuccess() {
  if (auto page = makePageOfClass("RegisterSuccessViewController")) slideIn(page, kMainPageTypeRegisterSuccess);
}

void MainNavigator::showApplyAuctionCompletion() {
  if (auto page = makePageOfClass("ApplyAuctionAuthorityCompleteViewController")) {
    slideIn(page, kMainPageTypeApplyComplete);
  }
}

void MainNavigator::slideIn(const std::shared_ptr<platform::ViewController>& page, std::int64_t type) {
  auto win = window();
  if (!win) return;
  auto navigation = platform::NavigationController::make(page);
  auto bounds = platform::screenBounds();
  auto view = navigation->view();
  view->setFrame({{bounds.size.width, 0}, bounds.size});
  win->addSubview(view);
  // A root change before the slide ends stops it: the page leaves and never becomes the root.
  endSlideIn();
  auto slide = std::make_shared<SlideIn>(SlideIn{view});
  slide_ = slide;
  std::weak_ptr<platform::Window> weakWindow = win;
  std::weak_ptr<SlideIn> weakSlide = slide;
  platform::View::animate(
      kSlideInDuration, [view, bounds] { view->setFrame({{0, 0}, bounds.size}); },
      [view, navigation, weakWindow, weakSlide](bool) {
        if (!weakSlide.lock()) return;
        view->removeFromSuperview();
        if (auto w = weakWindow.lock()) MainNavigator::sharedInstance().replaceRoot(*w, navigation);
      });
  setCurrentPageType(type);
}

void MainNavigator::endSlideIn() {
  if (!slide_) return;
  if (auto view = slide_->view.lock()) view->removeFromSuperview();
  slide_.reset();
}

void MainNavigator::replaceRoot(platform::Window& win, const std::shared_ptr<platform::ViewController>& root) {
  endSlideIn();
  if (auto old = win.rootViewController(); old && old != root) dismissPresentedBy(old);
  win.setRootViewController(root);
}

// A page that is arriving or leaving cannot take another over it (the platform refuses it, or the
// page beneath is never shown), and nothing of the app can go over a page the system shows (the
// image picker, the card-payment sheet, the camera's scanner): the page waits for every running
// transition to end and every system page to go, and then goes over the page on top at that
// moment. A root change meanwhile (a sign-out, a session expiry) drops it: it was the old root's.
void MainNavigator::whenPagesSettle(std::function<void()> task) {
  auto win = window();
  auto root = win ? win->rootViewController() : nullptr;
  std::weak_ptr<platform::Window> weakWindow = win;
  std::weak_ptr<platform::ViewController> weakRoot = root;
  platform::whenTransitionsEnd(root, [weakWindow, weakRoot, hadRoot = root != nullptr, task = std::move(task)] {
    auto w = weakWindow.lock();
    if (!w) return;
    if (hadRoot && w->rootViewController() != weakRoot.lock()) return;
    if (!w->isSystemPageShowing()) return task();
    // Gone, it may have started a transition of its own (a dismissal): wait again.
    w->whenSystemPagesGone([weakWindow, weakRoot, task] {
      auto again = weakWindow.lock();
      if (!again || again->rootViewController() != weakRoot.lock()) return;
      MainNavigator::sharedInstance().whenPagesSettle(task);
    });
  });
}

void MainNavigator::pushViewController(const std::shared_ptr<platform::ViewController>& page) {
  whenPagesSettle([this, page] {
    auto top = topViewController();
    if (!top) return;
    if (auto navigation = top->navigationController()) navigation->pushViewController(page, true);
  });
}

void MainNavigator::presentViewController(const std::shared_ptr<platform::ViewController>& page) {
  whenPagesSettle([this, page] {
    if (auto top = topViewController()) presentAsPushAndPopAnimation(*top, page);
  });
}

namespace {
// The page presented over `page`. A page inside a tab bar or a stack presents through its outermost
// container, which then holds the presentation; the page on top must still lead to it.
std::shared_ptr<platform::ViewController> presentedOver(platform::ViewController& page) {
  if (auto presented = page.presentedViewController()) return presented;
  for (auto parent = page.parentViewController(); parent; parent = parent->parentViewController()) {
    if (auto presented = parent->presentedViewController()) return presented;
  }
  return nullptr;
}
}  // namespace

std::shared_ptr<platform::ViewController> MainNavigator::topViewController() const {
  auto win = window();
  auto current = win ? win->rootViewController() : nullptr;
  while (current) {
    if (auto navigation = std::dynamic_pointer_cast<platform::NavigationController>(current)) {
      current = navigation->topViewController();
    } else if (auto tabs = std::dynamic_pointer_cast<platform::TabBarController>(current)) {
      current = tabs->selectedViewController();
    } else if (auto presented = presentedOver(*current)) {
      current = presented;
    } else {
      return current;
    }
  }
  return nullptr;
}

std::shared_ptr<BaseTabBarController> MainNavigator::mainTabbarController() const {
  auto win = window();
  return win ? std::dynamic_pointer_cast<BaseTabBarController>(win->rootViewController()) : nullptr;
}

void MainNavigator::setBadge(bool hasNew, int index) {
  auto tabs = mainTabbarController();
  if (!tabs) return;
  if (auto bar = tabs->customTabbar()) bar->setHasNewBadge(hasNew, index);
}

}  // namespace app
