/*
 * Builds the login form, checks its two fields and hands the login to UserManager. loadView lays
 * the form out as one table row, and viewDidLoad then wires the buttons, the delegates and the
 * main page observer to it. The buttons lead to a login, a phone call, or a sign-up or password
 * page in a navigation stack of its own. The sign-up page can pass a name and password back, which
 * run through the same login method. The page must be owned by a shared_ptr, since several methods
 * use shared_from_this.
 */
#include "login/LoginViewController.h"

#include <cmath>

#include "KdmConfig.h"

#include "core/RootNavigation.h"
#include "core/PageClassRegistry.h"
#include "core/PushLikePresentation.h"
#include "core/session/UserManager.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Environment.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/Telephone.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"
#include "ui/KDMAlertView.h"
#include "ui/TaviProgressHUD.h"
#include "platform/foundation/WeakBind.h"

namespace app {

namespace {

// The customer-service line the call button dials.

std::shared_ptr<platform::Button> formButton(const std::string& title, platform::Rect frame, const char* normal,
                                             const char* pressed, platform::EdgeInsets caps) {
  auto button = platform::Button::make();
  button->setFrame(frame);
  button->setTitle(title, platform::ControlState::Normal);
  // The insets fix the borders of the picture, so a small image can stretch to the button's width
  // without deforming its corners.
  button->setBackgroundImage(platform::Image::named(normal).resizableImage(caps), platform::ControlState::Normal);
  button->setBackgroundImage(platform::Image::named(pressed).resizableImage(caps), platform::ControlState::Highlighted);
  return button;
}

std::shared_ptr<platform::Button> textButton(const std::string& title, platform::Rect frame) {
  auto button = platform::Button::make();
  button->setFrame(frame);
  button->setTitle(title, platform::ControlState::Normal);
  button->setTitleColor(platform::Color::rgb(102, 102, 102), platform::ControlState::Normal);
  return button;
}

std::shared_ptr<platform::TextField> formField(const std::string& placeholder, platform::Rect frame) {
  auto field = platform::makeView<platform::TextField>(frame);
  platform::AttributedString text(placeholder, {.color = platform::Color::rgb(183, 183, 183)});
  field->setAttributedPlaceholder(text);
  return field;
}

}  // namespace

// A screen 480 high gets a fixed 60; others get a share rounded down to a whole number, so 568
// gives 92 and 667 gives 109. loadView and the table callbacks both use it, which keeps the form
// and its row in agreement.
double LoginViewController::headerHeight(double screenHeight) {
  if (screenHeight == 480) return 60;
  return std::floor(screenHeight * 0.16341829299926758);
}

void LoginViewController::loadView() {
  const auto screen = platform::environment().screen();
  const platform::Rect full{{0, 0}, {screen.width, screen.height}};
  auto view = platform::makeView<platform::View>(full);
  view->setBackgroundColor(platform::Color::white());
  // The whole form is the one row of a table below an empty header, so a drag anywhere on it can
  // put the keyboard away.
  auto table = platform::makeView<platform::TableView>(full);
  table->setBackgroundColor(platform::Color::white());
  table->setSeparatorStyle(platform::TableViewCellSeparatorStyle::None);
  table->setAutoresizingMask(platform::AutoresizingFlexibleWidth | platform::AutoresizingFlexibleHeight);
  view->addSubview(table);
  // The page keeps this cell and returns it for the table's one row. The controls sit in its
  // content view, so their positions count from below the header.
  cell_ = std::make_shared<platform::TableViewCell>();
  cell_->setSelectionStyle(platform::TableViewCellSelectionStyle::None);
  auto form = cell_->contentView();
  // On a 320 by 568 screen this leaves 568 - 92 = 476 for the form, and the fields are 260 wide.
  const double formHeight = screen.height - headerHeight(screen.height);
  const double width = screen.width - 60;
  auto name = formField("请输入用户名", {{30, 0}, {width, 40}});
  // Narrower than the name field by 40 to make room for the toggle: at width 260 the field ends at
  // x 250 and the toggle covers 254 to 282.
  auto password = formField("请输入密码", {{30, 50}, {width - 40, 40}});
  password->setSecureTextEntry(true);
  auto toggle = platform::Button::make();
  toggle->setFrame({{30 + width - 36, 56}, {28, 28}});
  toggle->setImage(platform::Image::named("login_password_hide"), platform::ControlState::Normal);
  toggle->setImage(platform::Image::named("login_password_show"), platform::ControlState::Selected);
  auto login = formButton("登录", {{30, 110}, {width, 44}}, "conformButtonOrange", "conformButtonOrange_pressed",
                          {5, 5, 5, 5});
  auto reg = formButton("注册", {{30, 164}, {width, 44}}, "emission_button_green",
                        "emission_button_green_pressed", {4, 4, 4, 4});
  auto forget = textButton("忘记密码?", {{30 + width - 100, 214}, {100, 30}});
  // The call button is placed from the bottom of the form: 476 - 30 - 36 puts it at y 410 on a
  // screen 568 high, and 420 - 15 - 36 at y 369 on one 480 high.
  const double bottom = screen.height == 480 ? 15 : 30;
  auto call = formButton("联系客服", {{(screen.width - 160) / 2, formHeight - bottom - 36}, {160, 36}},
                         "button_green_round", "button_green_round_pressed", {0, 24, 0, 24});
  for (auto v : std::initializer_list<std::shared_ptr<platform::View>>{name, password, toggle, login, reg, forget, call}) {
    form->addSubview(v);
  }
  // table_ is a weak pointer, so the table lives through the view tree, which setView hands to the
  // page at the end.
  table_ = table;
  userName_ = name;
  password_ = password;
  toggle_ = toggle;
  login_ = login;
  register_ = reg;
  forget_ = forget;
  customServer_ = call;
  setView(view);
}

int LoginViewController::numberOfRowsInSection(platform::TableView&, int) { return 1; }

std::shared_ptr<platform::TableViewCell> LoginViewController::cellForRowAtIndexPath(platform::TableView&,
                                                                                 platform::IndexPath) {
  // It has to be the same cell after each reload, because its fields hold the text typed so far.
  return cell_;
}

std::shared_ptr<platform::View> LoginViewController::viewForHeaderInSection(platform::TableView&, int) {
  auto header = platform::makeView<platform::View>();
  header->setBackgroundColor(platform::Color::clear());
  return header;
}

double LoginViewController::heightForHeaderInSection(platform::TableView&, int) {
  return headerHeight(platform::environment().screen().height);
}

// The row fills what the header leaves: a view 568 high gives 568 - 92 = 476. The height comes
// from the view and not from the screen, so a change of the view's size calls for a reload.
double LoginViewController::heightForRowAtIndexPath(platform::TableView& table, platform::IndexPath) {
  auto view = viewIfLoaded();
  return (view ? view->bounds().size.height : 0) - heightForHeaderInSection(table, 0);
}

// Both fields are asked, since either may hold the keyboard.
void LoginViewController::scrollViewWillBeginDragging(platform::ScrollView&) {
  if (auto field = userNameTextField()) field->endEditing(true);
  if (auto field = passwordTextField()) field->endEditing(true);
}

void LoginViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle("登录");
  setAutomaticallyAdjustsScrollViewInsets(false);
  // The action is captured by value because the handler outlives this call, and the page is bound
  // weakly so that its own buttons do not keep it alive. A missing button is skipped.
  auto on = [this](const std::shared_ptr<platform::Button>& button, void (LoginViewController::*action)()) {
    if (!button) return;
    button->addTarget(button.get(), platform::ControlEventTouchUpInside,
                      platform::weakBind(this, [action](LoginViewController& page, platform::Control&) { (page.*action)(); }));
  };
  on(loginButton(), &LoginViewController::clickLoginButton);
  on(registerButton(), &LoginViewController::clickRegisterButton);
  on(forgetButton(), &LoginViewController::clickFindPasswordButton);
  on(customServerButton(), &LoginViewController::clickCallButton);
  on(passwordToggleButton(), &LoginViewController::clickPasswordToggleButton);
  auto delegate = std::dynamic_pointer_cast<platform::TextFieldDelegate>(shared_from_this());
  if (auto field = userNameTextField()) {
    field->setDelegate(delegate);
    // Fills in the name of the last login, or leaves the field empty when none is known.
    field->setText(UserManager::sharedInstance().lastLoginUserName().value_or(""));
  }
  if (auto field = passwordTextField()) field->setDelegate(delegate);
  if (auto table = table_.lock()) {
    table->setDataSource(std::dynamic_pointer_cast<platform::TableViewDataSource>(shared_from_this()));
    table->setDelegate(std::dynamic_pointer_cast<platform::TableViewDelegate>(shared_from_this()));
    table->reloadData();
  }
  // A change of the main page calls for a new look at the status bar, because
  // prefersStatusBarHidden shows it just while the login page is the current main page.
  pageTypeChanged_ = platform::NotificationCenter::defaultCenter().addObserver(
      kMainPageTypeChangedNotification, nullptr,
      platform::weakBind(this, [](LoginViewController& page, const platform::Notification&) { page.mainPageChanged(); }));
}

void LoginViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  // The row fills the page below the header: measured again once the page has its final size.
  if (auto table = table_.lock()) table->reloadData();
}

// The notice is copied, so the delayed block does not depend on the page still being there. It is
// shown again on later appearances as long as showNoticeStr_ is set.
void LoginViewController::viewDidAppear(bool animated) {
  BaseViewController::viewDidAppear(animated);
  if (!showNoticeStr_) return;
  const std::string notice = *showNoticeStr_;
  platform::after(kNoticeDelay, platform::mainQueue(), [notice] { TaviProgressHUD::showInfoWithStatus(notice); });
}

bool LoginViewController::prefersStatusBarHidden() const {
  return currentMainPageType() != kMainPageTypeLogin;
}

void LoginViewController::mainPageChanged() { setNeedsStatusBarAppearanceUpdate(); }

// One message is shown at a time, the name's first. Just emptiness is tested, so a name made of
// spaces goes on to the login.
void LoginViewController::clickLoginButton() {
  auto name = userNameTextField();
  auto password = passwordTextField();
  if (!name || !password) return;
  if (name->text().empty()) {
    TaviProgressHUD::showInfoWithStatus("请输入用户名！");
  } else if (password->text().empty()) {
    TaviProgressHUD::showInfoWithStatus("请输入密码！");
  } else {
    startLoginWithUserName(name->text(), password->text());
  }
}

// For a login from this form the loading message belongs to this page.
void LoginViewController::startLoginWithUserName(const std::string& name, const std::string& password) {
  startLoginWithUserName(name, password, *this);
}

// The callback holds the page strongly, so a page closed in the meantime lives until the answer
// and its success handler can still run. shownFor is used before this method returns and is not
// captured, so the reference need not outlive the call.
void LoginViewController::startLoginWithUserName(const std::string& name, const std::string& password,
                                                 platform::ViewController& shownFor) {
  auto page = std::static_pointer_cast<LoginViewController>(shared_from_this());
  UserManager::sharedInstance().loginWithUserName(name, password, [page](const std::optional<std::string>& error) {
    // Success is judged by the presence of a current user, not by the absence of an error text.
    if (UserManager::sharedInstance().currentUser()) {
      if (auto handler = page->successHandler_) handler();
      // Dismissed before the alert below, so the loading message does not stay over it.
      TaviProgressHUD::dismiss();
      // The session works for this run; the dealer learns now, not at the next start, that it
      // was not kept.
      if (!UserManager::sharedInstance().userStored()) {
        if (auto alert = KDMAlertView::initWithTitle("", kSessionNotStoredText, {}, "知道了", "")) {
          alert->showWithCompletion([](ThemedAlertView&, int) {});
        }
      }
    } else {
      TaviProgressHUD::showErrorWithStatus(error.value_or(kLoginRefusedText));
    }
  });
  TaviProgressHUD::showWithStatus("登录中...", shownFor);
}

// The page becomes the root of a new navigation stack and can push further pages there. A null
// page opens nothing.
void LoginViewController::openPage(const std::shared_ptr<platform::ViewController>& page) {
  if (!page) return;
  auto navigation = platform::NavigationController::make(page);
  presentAsPushAndPopAnimation(*this, navigation);
  // Set once the presentation has given the bar the application-wide style, so this stack's own
  // bar style wins over it.
  if (platform::environment().systemVersionAtLeast("8.3")) {
    navigation->navigationBar()->setBarStyle(platform::BarStyle::Default);
  }
}

void LoginViewController::clickRegisterButton() {
  auto page = makePageOfClass("NewRegisterViewController");
  // A page without this interface is still opened, but gets no login block.
  if (auto signUp = std::dynamic_pointer_cast<RegistrationLoginHandoff>(page)) {
    // The sign-up page may outlive this page; it must not keep it. The login runs under the
    // sign-up page, which stays in front until it ends: the loading is that page's.
    std::weak_ptr<platform::ViewController> asking = page;
    signUp->setLoginBlock(platform::weakBind(
        this, [asking](LoginViewController& self, const std::string& name, const std::string& password) {
          // Locked for the whole call, so the reference passed on stays valid. When the sign-up
          // page is gone, the loading message is shown for this page instead.
          auto over = asking.lock();
          self.startLoginWithUserName(name, password, over ? *over : self);
        }));
  }
  openPage(page);
}

void LoginViewController::clickFindPasswordButton() { openPage(makePageOfClass("ForgetPwdController")); }

void LoginViewController::clickCallButton() {
  platform::callTelephone(kdm_config::kCustomerServicePhone);
}

// Selected means the password is readable. loadView starts with the toggle unselected and the
// entry secure; the first tap turns both around, and the next one turns them back.
void LoginViewController::clickPasswordToggleButton() {
  auto toggle = passwordToggleButton();
  if (!toggle) return;
  toggle->setSelected(!toggle->isSelected());
  if (auto password = passwordTextField()) password->setSecureTextEntry(!toggle->isSelected());
}

// Return in the name field moves on to the password; in the password field it puts the keyboard
// away without starting a login.
bool LoginViewController::textFieldShouldReturn(platform::TextField& field) {
  if (&field == userNameTextField().get()) {
    if (auto password = passwordTextField()) password->becomeFirstResponder();
  } else {
    field.resignFirstResponder();
  }
  return true;
}

}  // namespace app
