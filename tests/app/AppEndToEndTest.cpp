// The whole app against the demo marketplace: the real scheduler, the real HTTP client, the app
// delegate's launch sequence, and a person's taps and typing on the login page.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "account/AccountServices.h"
#include "app/AppDelegate.h"
#include "core/Application.h"
#include "core/BaseTabBarController.h"
#include "app/MainNavigator.h"
#include "app/SplashViewController.h"
#include "core/VersionService.h"
#include "core/net/ServerAuthority.h"
#include "core/session/LoginViewController.h"
#include "core/session/UserManager.h"
#include "demo/CoreEndpoints.h"
#include "discovery/LocationManager.h"
#include "money/LoginGetCoupon.h"
#include "platform/foundation/Environment.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/render/Render.h"
#include "platform/services/ServiceStandIns.h"
#include "platform/ui/Control.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/TextInput.h"
#include "tests/support/LiveServerTest.h"
#include "ui/TaviProgressHUD.h"

namespace app {
namespace {

class AppEndToEndTest : public testsupport::LiveServerTest {
 protected:
  void SetUp() override {
    LiveServerTest::SetUp();
    market_ = demo::installCoreEndpoints(server());
    folder_ = std::filesystem::temp_directory_path() /
              ("kdm-e2e-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    auto& env = platform::environment();
    env.setScreen({375, 667, 2});
    // The release the test server's update description announces, so no update form covers the
    // pages unless a test asks the server for a newer release.
    env.setInfoValue("CFBundleShortVersionString", "3.0.1");
    env.setDataDirectory(folder_);
    platform::UserDefaults::reset(folder_ / "defaults.json");
    // The shared user manager lives on from test to test; it must read this test's empty folder.
    UserManager::resetSharedInstance();
    setServerAuthorityOverride(authority());
  }

  void TearDown() override {
    runMainFor(0.6);  // let the HUD's and the splash's timers end while the pages still exist
    Application::sharedApplication().reset();
    delegate_.reset();
    driver_.reset();
    MainNavigator::resetSharedInstance();
    VersionService::resetSharedInstance();
    LocationManager::resetSharedInstance();
    APNsShare::resetForTesting();
    LoginGetCoupon::resetForTesting();
    TaviProgressHUD::resetForTesting();
    setServerAuthorityOverride("");
    platform::environment().reset();
    platform::UserDefaults::reset();
    UserManager::resetSharedInstance();
    LiveServerTest::TearDown();
    std::filesystem::remove_all(folder_);
  }

  std::string authority() const {
    const std::string base = server_->baseUrl();  // "http://127.0.0.1:PORT"
    const auto start = base.find("://");
    std::string rest = base.substr(start == std::string::npos ? 0 : start + 3);
    if (auto slash = rest.find('/'); slash != std::string::npos) rest.resize(slash);
    return rest;
  }

  // As the process entry does: the delegate launches on the main queue, then the app turns active.
  void launch() {
    delegate_ = std::make_shared<AppDelegate>();
    Application::sharedApplication().setDelegate(delegate_);
    driver_ = std::make_unique<platform::TestDriver>(delegate_->window());
    scheduler_->mainQueue()->async([delegate = delegate_] {
      delegate->didFinishLaunchingWithOptions(nlohmann::json::object());
      Application::sharedApplication().becomeActive();
    });
  }

  bool waitOutSplash() {
    return runMainUntil(
        [] {
          return !SplashViewController::showingSplash() &&
                 MainNavigator::sharedInstance().currentPageType() == kMainPageTypeLogin;
        },
        SplashViewController::kShowDuration + SplashViewController::kFadeDuration + 5);
  }

  std::shared_ptr<platform::Button> button(const std::string& title) const {
    for (auto& view : driver_->findAllByText(title)) {
      if (auto b = std::dynamic_pointer_cast<platform::Button>(view)) return b;
    }
    return nullptr;
  }

  // Fills the login page's two fields and taps its login button, as a dealer would.
  void signIn(const std::string& name, const std::string& password) {
    auto fields = driver_->findAll<platform::TextField>();
    ASSERT_EQ(fields.size(), 2u);
    auto nameField = fields[0]->isSecureTextEntry() ? fields[1] : fields[0];
    auto passwordField = fields[0]->isSecureTextEntry() ? fields[0] : fields[1];
    ASSERT_TRUE(passwordField->isSecureTextEntry());
    driver_->clear(*nameField);
    ASSERT_TRUE(driver_->type(*nameField, name));
    ASSERT_TRUE(driver_->type(*passwordField, password));
    auto login = button("登录");
    ASSERT_TRUE(login);
    ASSERT_TRUE(driver_->tap(*login));
  }

  bool homeShowing() const {
    auto tabs = MainNavigator::sharedInstance().mainTabbarController();
    return MainNavigator::sharedInstance().currentPageType() == kMainPageTypeHome && tabs && tabs->isViewLoaded() &&
           platform::TestDriver::isVisible(*tabs->view()) && driver_->findByText("首页");
  }

  std::filesystem::path pictureDir() const {
    // The test runs in its build folder; the pictures stay there for a person to look at.
    return std::filesystem::current_path() / "app-pictures";
  }

  std::shared_ptr<demo::CoreMarket> market_;
  std::shared_ptr<AppDelegate> delegate_;
  std::unique_ptr<platform::TestDriver> driver_;
  std::filesystem::path folder_;
  platform::ServiceStandIns services_;
};

TEST_F(AppEndToEndTest, SignsInThroughTheLoginPageAndLandsOnHome) {
  launch();
  ASSERT_TRUE(waitOutSplash()) << "still on page type " << MainNavigator::sharedInstance().currentPageType();
  ASSERT_TRUE(std::dynamic_pointer_cast<LoginViewController>(MainNavigator::sharedInstance().topViewController()));
  EXPECT_FALSE(MainNavigator::sharedInstance().mainTabbarController());

  signIn(demo::kDemoDealerLogin, demo::kDemoDealerPassword);
  ASSERT_TRUE(runMainUntil([this] { return homeShowing(); }, 10))
      << "page type " << MainNavigator::sharedInstance().currentPageType();
  auto user = UserManager::sharedInstance().currentUser();
  ASSERT_TRUE(user);
  ASSERT_TRUE(user->sessionId);
  EXPECT_FALSE(user->sessionId->empty());
  EXPECT_FALSE(driver_->findByText("请输入用户名"));
}

TEST_F(AppEndToEndTest, AWrongPasswordKeepsTheDealerOnTheLoginPage) {
  launch();
  ASSERT_TRUE(waitOutSplash()) << "page type " << MainNavigator::sharedInstance().currentPageType() << " splash "
                              << (SplashViewController::showingSplash() != nullptr);
  signIn(demo::kDemoDealerLogin, "not-the-password");
  ASSERT_TRUE(runMainUntil([this] { return driver_->findByText(demo::kLoginRefusedText) != nullptr; }, 10));
  EXPECT_EQ(MainNavigator::sharedInstance().currentPageType(), kMainPageTypeLogin);
  EXPECT_FALSE(UserManager::sharedInstance().currentUser());
}

TEST_F(AppEndToEndTest, TheUpdateCheckAsksTheTestsOwnServer) {
  market_->setUpdateForm(demo::UpdateForm::Optional);
  launch();
  ASSERT_TRUE(runMainUntil([this] { return driver_->findByText("发现新版本 3.1.0") != nullptr; }, 10));
  EXPECT_TRUE(VersionService::sharedInstance().isShowingAlert());
  EXPECT_TRUE(button("下次再说"));
  // The prompt lies over the login page; the splash still ends (and must, before the next test).
  EXPECT_TRUE(waitOutSplash());
}

TEST_F(AppEndToEndTest, RendersTheLoginPageAndHome) {
  const auto dir = pictureDir();
  std::filesystem::create_directories(dir);
  const auto loginPng = dir / "login.png";
  const auto homePng = dir / "home.png";
  std::filesystem::remove(loginPng);
  std::filesystem::remove(homePng);

  launch();
  ASSERT_TRUE(waitOutSplash());
  std::string error;
  ASSERT_TRUE(platform::renderWindowToPng(*delegate_->window(), loginPng.string(), 2, &error)) << error;

  signIn(demo::kDemoDealerLogin, demo::kDemoDealerPassword);
  ASSERT_TRUE(runMainUntil([this] { return homeShowing(); }, 10));
  // The "signing in" overlay goes once the reply is handled; the picture is of home alone.
  ASSERT_TRUE(runMainUntil([this] { return driver_->overlays().empty(); }, 5));
  ASSERT_TRUE(platform::renderWindowToPng(*delegate_->window(), homePng.string(), 2, &error)) << error;

  for (const auto& png : {loginPng, homePng}) {
    ASSERT_TRUE(std::filesystem::exists(png)) << png;
    EXPECT_GT(std::filesystem::file_size(png), 2000u) << png;
  }
}

}  // namespace
}  // namespace app
