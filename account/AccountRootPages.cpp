// The registration-success and application-complete pages, and how they are shown.
#include "account/AccountRootPages.h"

#include "account/ApplyAuctionAuthorityCompleteViewController.h"
#include "account/RegisterSuccessViewController.h"
#include "core/BackButtonHandling.h"
#include "core/RootNavigation.h"
#include "core/session/UserManager.h"
#include "core/util/AppContext.h"
#include "platform/foundation/Environment.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/WeakBind.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "ui/TaviProgressHUD.h"

namespace app {

namespace {

// Builds two full-window account pages and shows each through a function that is handed in from
// outside. installAccountRootPageShowers puts both functions into one ShowersSlot kept by the
// current AppContext, and each page's show() looks its own up there, so the install has to come
// before the first show(). Loading a page runs in two steps: loadView builds the views and
// remembers the buttons, then viewDidLoad attaches the taps. The home buttons of both pages go
// through signInAgain, which opens the home or the login page depending on whether a user is
// current after the attempt.
struct ShowersSlot {
  AccountRootPageShowers showers;
};

// The button keeps a margin of 30 on both sides, so a 320 wide screen gives a width of 260. The
// caller picks only the title and the top edge.
std::shared_ptr<platform::Button> orangeButton(const std::string& title, double y) {
  const double width = platform::environment().screen().width;
  auto button = platform::Button::make();
  button->setFrame({{30, y}, {width - 60, 44}});
  button->setTitle(title, platform::ControlState::Normal);
  // The outer 4 units of the picture keep their size when it is stretched, so the button's edges
  // are not distorted by its width.
  const platform::EdgeInsets caps{4, 4, 4, 4};
  button->setBackgroundImage(platform::Image::named("button_orange").resizableImage(caps), platform::ControlState::Normal);
  button->setBackgroundImage(platform::Image::named("button_orange_pressed").resizableImage(caps),
                             platform::ControlState::Highlighted);
  return button;
}

// The detail label ends at 160 (100 + 60), which is why the callers place their first button at
// 190. Longer detail text wraps, but its frame does not grow.
std::shared_ptr<platform::View> pageView(const std::string& headline, const std::string& detail) {
  const auto screen = platform::environment().screen();
  auto view = platform::makeView<platform::View>(platform::Rect{{0, 0}, {screen.width, screen.height}});
  view->setBackgroundColor(platform::Color::white());
  auto title = platform::makeView<platform::Label>(platform::Rect{{20, 60}, {screen.width - 40, 30}});
  title->setText(headline);
  title->setFont(platform::Font::system(20));
  title->setTextAlignment(platform::TextAlignment::Center);
  title->setTextColor(platform::Color::rgb(251, 132, 0));
  auto text = platform::makeView<platform::Label>(platform::Rect{{30, 100}, {screen.width - 60, 60}});
  text->setText(detail);
  text->setNumberOfLines(0);
  text->setFont(platform::Font::system(14));
  text->setTextAlignment(platform::TextAlignment::Center);
  text->setTextColor(platform::Color::rgb(102, 102, 102));
  view->addSubview(title);
  view->addSubview(text);
  return view;
}

// Signs in again with the stored login under `page`'s loading; home on success, else the login
// page with a notice.
void signInAgain(platform::ViewController& page, std::function<void()> after) {
  // The string handed to the completion is ignored: the presence of a current user alone decides
  // between the two outcomes.
  UserManager::sharedInstance().loginWithCurrentUserWithCompletion([after](const std::optional<std::string>&) {
    if (UserManager::sharedInstance().currentUser()) {
      showBaseTabBarViewContrller();
      TaviProgressHUD::dismiss();
    } else {
      showLoginViewController();
      TaviProgressHUD::showInfoWithStatus("登录失败，请输入信息进行登录！");
    }
    // Runs after either outcome, once the root page has been chosen. An empty function is allowed,
    // and calling one untested would throw std::bad_function_call.
    if (after) after();
  });
  TaviProgressHUD::showWithStatus("登录中...", page);
}

}  // namespace

// Replaces both functions together, so a member left empty here also clears one installed earlier.
void installAccountRootPageShowers(AccountRootPageShowers showers) {
  AppContext::current().shared<ShowersSlot>().showers = std::move(showers);
}

const AccountRootPageShowers& accountRootPageShowers() { return AppContext::current().shared<ShowersSlot>().showers; }

// ---- registration success ----

void RegisterSuccessViewController::show() {
  // The local `show` is the installed function and hides this method's name, so the call below
  // does not recurse.
  if (auto& show = accountRootPageShowers().showRegisterSuccess) {
    show();
  } else {
    platform::logWarning("no root navigator shows the registration-success page");
  }
}

// The buttons take 190 to 234 and 250 to 294, leaving 16 between them. viewDidLoad relies on
// goHome_ and apply_ being set here.
void RegisterSuccessViewController::loadView() {
  auto view = pageView("注册成功", "恭喜您成为多凡特车商！申请竞拍权限后即可参与竞拍。");
  auto home = orangeButton("进入拍卖大厅", 190);
  auto apply = orangeButton("申请竞拍权限", 250);
  view->addSubview(home);
  view->addSubview(apply);
  goHome_ = home;
  apply_ = apply;
  setView(view);
}

void RegisterSuccessViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle("注册成功");
  if (auto home = goHomeButton()) {
    // The handler is bound weakly to the page, so a button inside the page's own view does not
    // keep the page alive.
    home->addTarget(home.get(), platform::ControlEventTouchUpInside,
                    platform::weakBind(this, [](RegisterSuccessViewController& page, platform::Control&) {
                      page.clickAuctionHallButton();
                    }));
  }
  if (auto apply = applyButton()) {
    apply->addTarget(apply.get(), platform::ControlEventTouchUpInside,
                     platform::weakBind(this, [](RegisterSuccessViewController& page, platform::Control&) {
                       page.clickApplyAuctionAuthorityButton();
                     }));
  }
}

// Hiding the back button alone would still leave the swipe back, so both are turned off. This
// happens at each appearance, not just once at load.
void RegisterSuccessViewController::viewDidAppear(bool animated) {
  BaseViewController::viewDidAppear(animated);
  navigationItem().setHidesBackButton(true);
  enableInteractivePopGestureRecognizer(*this, false);
}

// The notification goes out after the sign-in attempt has finished, whether it led to the home
// page or to the login page.
void RegisterSuccessViewController::clickAuctionHallButton() {
  signInAgain(*this, [] { platform::NotificationCenter::defaultCenter().post(kResgisterSuccessViewDismissNotification); });
}

void RegisterSuccessViewController::clickApplyAuctionAuthorityButton() { showApplyAuctionAuthorityViewController(*this); }

// ---- application complete ----

void ApplyAuctionAuthorityCompleteViewController::show() {
  if (auto& show = accountRootPageShowers().showApplyAuctionCompletion) {
    show();
  } else {
    platform::logWarning("no root navigator shows the application-complete page");
  }
}

void ApplyAuctionAuthorityCompleteViewController::loadView() {
  auto view = pageView("申请已提交", "您的竞拍权限申请已提交，我们将尽快审核。");
  auto home = orangeButton("返回首页", 190);
  view->addSubview(home);
  home_ = home;
  setView(view);
}

void ApplyAuctionAuthorityCompleteViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle("申请完成");
  navigationItem().setHidesBackButton(true);
  if (auto home = homeButton()) {
    home->addTarget(home.get(), platform::ControlEventTouchUpInside,
                    platform::weakBind(this, [](ApplyAuctionAuthorityCompleteViewController& page, platform::Control&) {
                      page.clickHomeButton();
                    }));
  }
}

// The nullptr becomes an empty std::function, which signInAgain skips.
void ApplyAuctionAuthorityCompleteViewController::clickHomeButton() { signInAgain(*this, nullptr); }

}  // namespace app
