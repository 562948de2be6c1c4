// The login page on virtual time with scripted replies: the form's checks before any request, the
// notice shown a moment after the page appears, and the password's show/hide toggle.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/NavigationBarStyle.h"
#include "core/PageClassRegistry.h"
#include "core/PushLikePresentation.h"
#include "core/net/NetworkAPIEngine.h"
#include "login/LoginViewController.h"
#include "core/session/UserManager.h"
#include "platform/services/ServiceStandIns.h"
#include "core/net/KDMNetworkEngines.h"
#include "platform/ui/NavigationController.h"
#include "tests/core/ShellFixture.h"
#include "tests/support/UserDefaultsTestApi.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "ui/KDMAlertView.h"
#include "ui/TaviProgressHUD.h"

namespace app::test {
namespace {

// Holds one login page for the test, on top of the window, driver, client and virtual clock of the
// shell fixture. The page is made in SetUp but not shown, so a test can set its notice or success
// handler first.
class LoginViewControllerTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    engine_ = std::make_shared<KDMNetworkAPIEngine>("127.0.0.1:8100");
    KDMNetworkEngines::setEngineForRole(KDMNetworkEngines::Role::Net, engine_);
    page_ = std::make_shared<LoginViewController>();
  }
  // Five seconds of virtual time pass first, so that short timers run out while the page still
  // exists. The window then lets go of the page before the fixture's own references go. The base
  // comes last, because the clock and the window used here belong to it.
  void TearDown() override {
    advance(5);
    window_->setRootViewController(nullptr);
    page_.reset();
    engine_.reset();
    ShellTest::TearDown();
  }
  // Puts the page in a fresh navigation controller on each call, so calling it again makes the
  // same page appear anew.
  void show() {
    window_->setRootViewController(platform::NavigationController::make(page_));
    run();
  }
  // Clears both fields first, since the page keeps its text from one case to the next. An empty
  // argument leaves its field empty. A failed ASSERT returns from this helper alone, and the
  // calling test goes on.
  void fill(const std::string& name, const std::string& password) {
    ASSERT_TRUE(driver_->clear(*page_->userNameTextField()));
    ASSERT_TRUE(driver_->clear(*page_->passwordTextField()));
    // The braces are needed: GCC's -Wdangling-else stops on a bare ASSERT_ as the body of an if.
    if (!name.empty()) {
      ASSERT_TRUE(driver_->type(*page_->userNameTextField(), name));
    }
    if (!password.empty()) {
      ASSERT_TRUE(driver_->type(*page_->passwordTextField(), password));
    }
  }
  bool showing(const std::string& text) const { return driver_->findByText(text) != nullptr; }
  // Counts the login requests since the client began recording, adding 1 for each matching URL.
  // The number never starts over within a test, so tests compare it with a count taken just before
  // the action.
  std::size_t loginRequests() const {
    std::size_t n = 0;
    for (auto& r : client_->requests()) n += r.absoluteUrl.find("Login.ashx") != std::string::npos;
    return n;
  }

  // As a plain member it is built before SetUp and destroyed after TearDown, and being declared
  // first it also outlives the engine and page pointers.
  platform::ServiceStandIns services_;
  std::shared_ptr<KDMNetworkAPIEngine> engine_;
  std::shared_ptr<LoginViewController> page_;
};

// With both fields empty the user name message is expected, so the name is checked before the
// password. One page serves all the cases, which is why the overlay is hidden and the fields
// refilled each time.
TEST_F(LoginViewControllerTest, LoginButtonChecksTheFieldsBeforeAnyRequest) {
  struct Case {
    const char* name;
    const char* password;
    const char* status;  // the overlay's text, or nullptr when the login is sent
  };
  const Case cases[] = {
      {"", "", "请输入用户名！"},
      {"", "secret", "请输入用户名！"},
      {"dealer", "", "请输入密码！"},
      {"   ", "secret", nullptr},  // spaces are a name, sent as typed
      {"dealer", "secret", nullptr},
  };
  show();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("name '") + c.name + "' password '" + c.password + "'");
    TaviProgressHUD::sharedView()->hide();  // the last case's message goes before its time
    advance(1);
    // Taken anew for each case because earlier logins stay in the count. The fourth case raises it
    // from 0 to 1, so the fifth starts at 1 and expects 2.
    const auto before = loginRequests();
    fill(c.name, c.password);
    ASSERT_TRUE(driver_->tap(*page_->loginButton()));
    run();
    if (c.status) {
      EXPECT_TRUE(showing(c.status));
      EXPECT_EQ(loginRequests(), before);
    } else {
      EXPECT_TRUE(showing("登录中..."));
      EXPECT_EQ(loginRequests(), before + 1);
    }
  }
}

// Runs the same sign-in twice on one page, first with a success handler and then with none, to
// show that the overlay closes either way.
TEST_F(LoginViewControllerTest, SuccessfulLoginRunsTheHandlerThenClosesTheOverlay) {
  reply("Login.ashx", R"({"result":"0","data":{"userId":"1001","userName":"陈先生","sessionId":"S-1","userKey":"k3y12345"}})");
  for (const bool withHandler : {true, false}) {
    SCOPED_TRACE(withHandler ? "with a success handler" : "without a success handler");
    int handled = 0;
    // Has to be recorded inside the handler, because by the time the test looks again the overlay
    // is already closed.
    bool overlayShownInHandler = false;
    if (withHandler) {
      page_->setSuccessHandler([&] {
        ++handled;
        overlayShownInHandler = showing("登录中...");
      });
    } else {
      // The page is reused, so the first pass's handler must be taken off: it refers to locals of
      // an iteration that has ended.
      page_->setSuccessHandler(nullptr);
    }
    show();
    fill("dealer", "secret");
    ASSERT_TRUE(driver_->tap(*page_->loginButton()));
    run();
    advance(1);
    EXPECT_TRUE(UserManager::sharedInstance().currentUser());
    EXPECT_EQ(handled, withHandler ? 1 : 0);
    EXPECT_EQ(overlayShownInHandler, withHandler);  // the handler runs before the overlay closes
    EXPECT_FALSE(showing("登录中..."));
    // The login page stays on top after a success, with or without a handler. It does not close
    // itself.
    EXPECT_EQ(page_->navigationController()->topViewController(), page_);
    EXPECT_FALSE(showing(kSessionNotStoredText));
    // Signs out again, so the second pass cannot find the first pass's user, and the shared
    // manager carries no user into the next test.
    UserManager::sharedInstance().setUser(nullptr);
  }
}

// A full disk: the session works for this run, and the dealer is told once that the device could
// not keep it (the defaults log the failed saves once too).
TEST_F(LoginViewControllerTest, ASignInTheDeviceCannotKeepIsToldOnceAndWorks) {
  reply("Login.ashx", R"({"result":"0","data":{"userId":"1001","userName":"陈先生","sessionId":"S-1","userKey":"k3y12345"}})");
  int handled = 0;
  page_->setSuccessHandler([&] { ++handled; });
  show();
  fill("dealer", "secret");
  // Capturing starts after the form is filled, so the count below covers just the sign-in and what
  // follows it.
  platform::LogCapture log;
  UserDefaultsTestApi::setFailWrites(platform::UserDefaults::standard(), true);
  ASSERT_TRUE(driver_->tap(*page_->loginButton()));
  run();
  advance(1);
  auto user = UserManager::sharedInstance().currentUser();
  ASSERT_TRUE(user);
  EXPECT_EQ(user->sessionId, "S-1");
  EXPECT_EQ(handled, 1);
  EXPECT_FALSE(UserManager::sharedInstance().userStored());
  // Asks for one more save, which fails too. It comes before the log is counted, so the single
  // "cannot save" line also covers this repeated failure.
  EXPECT_FALSE(platform::UserDefaults::standard().synchronize());
  auto alerts = driver_->findAll<KDMAlertView>();
  EXPECT_EQ(alerts.size(), 1u);
  EXPECT_TRUE(showing(kSessionNotStoredText));
  int saveLines = 0;
  for (const auto& line : log.lines()) saveLines += line.find("cannot save") != std::string::npos;
  EXPECT_EQ(saveLines, 1);
  for (auto& alert : alerts) alert->removeFromSuperview();
  // Writes must work again before the user is cleared, since the check below expects the manager
  // to report its state as stored. The defaults are shared, so leaving them failing would also
  // reach later tests.
  UserDefaultsTestApi::setFailWrites(platform::UserDefaults::standard(), false);
  UserManager::sharedInstance().setUser(nullptr);
  EXPECT_TRUE(UserManager::sharedInstance().userStored());
}

// The server's "data" is a string that itself holds JSON, so the message has to be dug out of the
// inner object. Both fields keep their text, so the dealer can correct the password without typing
// the name again.
TEST_F(LoginViewControllerTest, RefusedLoginShowsTheErrorAndKeepsTheFields) {
  // A refusal carries the server's text inside its "data" member.
  reply("Login.ashx", R"({"result":"3","data":"{\"data\":\"用户名或密码错误\"}"})");
  show();
  fill("dealer", "wrong");
  ASSERT_TRUE(driver_->tap(*page_->loginButton()));
  run();
  EXPECT_TRUE(showing("用户名或密码错误"));
  EXPECT_FALSE(UserManager::sharedInstance().currentUser());
  EXPECT_EQ(page_->userNameTextField()->text(), "dealer");
  EXPECT_EQ(page_->passwordTextField()->text(), "wrong");
}

TEST_F(LoginViewControllerTest, NoticeShowsAFifthOfASecondAfterEachAppearance) {
  page_->setShowNoticeStr("您的账号已在其他设备登录");
  window_->setRootViewController(platform::NavigationController::make(page_));
  // The two steps bracket the delay of 0.2 seconds: nothing at 0.15, and the notice at 0.25.
  advance(0.15);
  EXPECT_FALSE(showing("您的账号已在其他设备登录"));
  advance(0.1);
  EXPECT_TRUE(showing("您的账号已在其他设备登录"));

  // Away and back: the notice comes again.
  advance(5);
  window_->setRootViewController(nullptr);
  run();
  // Shows that the first notice is gone, so the check at the end can only be met by a second one.
  // The text is not set again, so the page must keep it between appearances.
  EXPECT_FALSE(showing("您的账号已在其他设备登录"));
  window_->setRootViewController(platform::NavigationController::make(page_));
  advance(0.25);
  EXPECT_TRUE(showing("您的账号已在其他设备登录"));
}

TEST_F(LoginViewControllerTest, WithoutANoticeNothingIsShown) {
  show();
  // One second is well past the notice's delay. The check asks for any overlay at all, so an empty
  // one would fail it too.
  advance(1);
  EXPECT_FALSE(TaviProgressHUD::isVisible());
}

// The button's selected state and the field's secure entry must stay opposite: hidden and
// unselected at first, both flipped by each tap.
TEST_F(LoginViewControllerTest, ToggleShowsAndHidesThePassword) {
  show();
  auto toggle = page_->passwordToggleButton();
  auto password = page_->passwordTextField();
  ASSERT_TRUE(toggle && password);
  EXPECT_TRUE(password->isSecureTextEntry());
  EXPECT_FALSE(toggle->isSelected());

  ASSERT_TRUE(driver_->tap(*toggle));
  EXPECT_TRUE(toggle->isSelected());
  EXPECT_FALSE(password->isSecureTextEntry());

  ASSERT_TRUE(driver_->tap(*toggle));
  EXPECT_FALSE(toggle->isSelected());
  EXPECT_TRUE(password->isSecureTextEntry());
}

TEST_F(LoginViewControllerTest, TheFormIsOneRowBelowTheHeaderAndADragPutsTheKeyboardAway) {
  show();
  auto table = page_->tableView();
  ASSERT_TRUE(table);
  ASSERT_EQ(table->visibleCells().size(), 1u);
  EXPECT_EQ(table->visibleCells()[0], page_->cell());
  // 667-point screen: the form starts 109 points down and fills the rest of the page.
  const platform::Rect row = page_->cell()->frame();
  // The same 109 that headerHeight gives for a 667-point screen. The row's height is checked
  // against the page's own bounds, so the header and the row together fill it exactly.
  EXPECT_EQ(row.origin.y, 109);
  EXPECT_EQ(row.size.height, page_->view()->bounds().size.height - 109);
  EXPECT_EQ(row.size.width, 375);
  EXPECT_EQ(page_->userNameTextField()->superview(), page_->cell()->contentView());

  for (auto field : {page_->userNameTextField(), page_->passwordTextField()}) {
    ASSERT_TRUE(driver_->type(*field, "x"));
    // Makes sure the field really has the keyboard, otherwise the check after the drag would pass
    // without showing anything. Ending the drag lets the next field start a new one.
    ASSERT_TRUE(field->isFirstResponder());
    ASSERT_TRUE(table->beginDragging());
    EXPECT_FALSE(field->isFirstResponder());
    table->endDragging();
    run();
  }
}

// The taller screens fit a share of about 0.1635, cut down: 568 gives 92.9 and so 92, 667 gives
// 109.05 and so 109. By that share 480 would get 78, but the smallest screen has its own value of
// 60. The function is static, so no page or fixture is needed.
TEST(LoginFormHeader, SixtyOnTheSmallestScreenElseAShareOfTheHeightCutToWholePoints) {
  struct Case {
    double screenHeight;
    double header;
  } cases[] = {{480, 60}, {568, 92}, {667, 109}, {736, 120}, {812, 132}};
  for (const auto& c : cases) {
    EXPECT_EQ(LoginViewController::headerHeight(c.screenHeight), c.header) << c.screenHeight;
  }
}

// A stand-in for the sign-up page: it keeps the login action it is given.
class SignUpPage : public platform::ViewController, public RegistrationLoginHandoff {
 public:
  std::string className() const override { return "NewRegisterViewController"; }
  void setLoginBlock(LoginBlock block) override { loginBlock = std::move(block); }
  LoginBlock loginBlock;
};

TEST_F(LoginViewControllerTest, JustRegisteredDealerIsSignedInByTheLoginPage) {
  std::shared_ptr<SignUpPage> signUp;
  // The assignment both returns the new page to whoever opens it and leaves it in the test's
  // hands. A null signUp later means the page was never opened by its class name.
  registerPageClass("NewRegisterViewController", [&signUp] { return signUp = std::make_shared<SignUpPage>(); });
  setupNavigationBarStyle();  // as the launch does
  show();
  ASSERT_TRUE(driver_->tap(*page_->registerButton()));
  advance(0.3);
  ASSERT_TRUE(signUp);
  ASSERT_TRUE(signUp->loginBlock);
  auto shown = signUp->navigationController();
  ASSERT_TRUE(shown);
  // The sign-up page is in a navigation controller that was presented over another page, not
  // pushed on the login page's stack.
  EXPECT_TRUE(shown->presentingViewController());
  EXPECT_TRUE(useKDMPresentAnimation(*signUp));
  // The orange bar of every stack, with this stack's own default bar style.
  EXPECT_EQ(signUp->navigationController()->navigationBar()->barTintColor(), navigationBarTintColor());
  EXPECT_EQ(signUp->navigationController()->navigationBar()->barStyle(), platform::BarStyle::Default);

  // The sign-up page is still on screen; the login and its overlay are the login page's.
  const auto before = loginRequests();
  // The test plays the part of a finished registration by calling the action the login page handed
  // over.
  signUp->loginBlock("new-dealer", "secret");
  run();
  EXPECT_EQ(loginRequests(), before + 1);
  EXPECT_TRUE(showing("登录中..."));

}

// The sign-up page holds the login action, so an action that owned the login page would keep it
// alive for as long as the sign-up page lives.
TEST_F(LoginViewControllerTest, SignUpPageDoesNotKeepTheLoginPageAlive) {
  std::shared_ptr<SignUpPage> signUp;
  registerPageClass("NewRegisterViewController", [&signUp] { return signUp = std::make_shared<SignUpPage>(); });
  // A page of its own, because the fixture holds a reference to page_. It is in no window, so its
  // view is asked for and its button handler called directly, without the driver.
  auto other = std::make_shared<LoginViewController>();
  other->view();
  other->clickRegisterButton();
  ASSERT_TRUE(signUp && signUp->loginBlock);
  std::weak_ptr<LoginViewController> weakPage = other;
  // Drops the test's own reference while signUp still holds the action. If the action owned the
  // page, the weak pointer below would not expire.
  other.reset();
  run();
  EXPECT_TRUE(weakPage.expired());
  const auto before = loginRequests();
  signUp->loginBlock("new-dealer", "secret");  // the page is gone: nothing is sent
  run();
  EXPECT_EQ(loginRequests(), before);
}

}  // namespace
}  // namespace app::test
