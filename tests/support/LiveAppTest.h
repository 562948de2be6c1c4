// Fixture for end-to-end tests of the whole app against the in-process demo marketplace: a
// data folder of the case's own, the app's engines sent to the test's server, the app delegate's
// launch on the real scheduler, and a person's taps on the login page. A test adds the endpoints
// it needs after SetUp and resets its own subsystem's shared state in resetSubsystems().
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "account/APNsShare.h"
#include "app/AppDelegate.h"
#include "app/MainNavigator.h"
#include "app/SplashViewController.h"
#include "core/Application.h"
#include "core/VersionService.h"
#include "core/net/ServerAuthority.h"
#include "core/session/UserManager.h"
#include "core/store/KeyValueStoreManager.h"
#include "demo/CoreEndpoints.h"
#include "discovery/LocationManager.h"
#include "money/LoginGetCoupon.h"
#include "platform/foundation/Environment.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Control.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/TextInput.h"
#include "tests/support/LiveServerTest.h"
#include "ui/TaviProgressHUD.h"

namespace testsupport {

class LiveAppTest : public LiveServerTest {
 protected:
  void SetUp() override {
    LiveServerTest::SetUp();
    folder_ = std::filesystem::temp_directory_path() /
              ("kdm-e2e-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() + "-" +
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
    // The shared managers live on from test to test; they must read this test's empty folder.
    app::UserManager::resetSharedInstance();
    app::KDMKeyValueStoreManager::resetSharedInstance();
    app::setServerAuthorityOverride(authority());
  }

  void TearDown() override {
    runMainFor(0.6);  // let the HUD's and the splash's timers end while the pages still exist
    app::Application::sharedApplication().reset();
    delegate_.reset();
    driver_.reset();
    resetSubsystems();
    app::MainNavigator::resetSharedInstance();
    app::VersionService::resetSharedInstance();
    app::LocationManager::resetSharedInstance();
    app::APNsShare::resetForTesting();
    app::LoginGetCoupon::resetForTesting();
    app::TaviProgressHUD::resetForTesting();
    app::setServerAuthorityOverride("");
    platform::environment().reset();
    platform::UserDefaults::reset();
    app::UserManager::resetSharedInstance();
    app::KDMKeyValueStoreManager::resetSharedInstance();
    LiveServerTest::TearDown();
    std::filesystem::remove_all(folder_);
  }

  // The shared state of the subsystem under test, reset once the pages are gone.
  virtual void resetSubsystems() {}

  // "127.0.0.1:PORT" of the test's server.
  std::string authority() const {
    const std::string base = server_->baseUrl();
    const auto start = base.find("://");
    std::string rest = base.substr(start == std::string::npos ? 0 : start + 3);
    if (auto slash = rest.find('/'); slash != std::string::npos) rest.resize(slash);
    return rest;
  }

  // As the process entry does: the delegate launches on the main queue, then the app turns active.
  void launch() {
    delegate_ = std::make_shared<app::AppDelegate>();
    app::Application::sharedApplication().setDelegate(delegate_);
    driver_ = std::make_unique<platform::TestDriver>(delegate_->window());
    scheduler_->mainQueue()->async([delegate = delegate_] {
      delegate->didFinishLaunchingWithOptions(nlohmann::json::object());
      app::Application::sharedApplication().becomeActive();
    });
  }

  bool waitOutSplash() {
    return runMainUntil(
        [] {
          return !app::SplashViewController::showingSplash() &&
                 app::MainNavigator::sharedInstance().currentPageType() == app::kMainPageTypeLogin;
        },
        app::SplashViewController::kShowDuration + app::SplashViewController::kFadeDuration + 5);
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

  // Launches, signs the demo dealer in and waits until home shows with nothing over it.
  void launchAndSignIn() {
    launch();
    ASSERT_TRUE(waitOutSplash());
    ASSERT_NO_FATAL_FAILURE(signIn(demo::kDemoDealerLogin, demo::kDemoDealerPassword));
    ASSERT_TRUE(runMainUntil(
        [] { return app::MainNavigator::sharedInstance().currentPageType() == app::kMainPageTypeHome; }, 10));
    ASSERT_TRUE(runMainUntil([this] { return driver_->overlays().empty(); }, 5));
  }

  std::shared_ptr<app::AppDelegate> delegate_;
  std::unique_ptr<platform::TestDriver> driver_;
  std::filesystem::path folder_;
};

}  // namespace testsupport
