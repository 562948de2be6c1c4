// The base of end-to-end tests of the whole app: LiveServerTestBase (the demo marketplace, real
// threads, a data folder of the case's own) with the app set up as the program sets it up
// (AppSetup: the web page fetcher, the plug-ins, a fresh app context and the app delegate, on the
// case's scheduler and folder), its launch as the process entry does it, and a person's taps on
// the login page. A test adds the endpoints it needs in its
// SetUp; everything it made is put back with the context when it ends.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "app/AppDelegate.h"
#include "app/AppSetup.h"
#include "app/MainNavigator.h"
#include "app/SplashViewController.h"
#include "core/Application.h"
#include "core/net/ServerAuthority.h"
#include "demo/CoreEndpoints.h"
#include "discovery/GuessLikePopManager.h"
#include "discovery/LocationSelectViewController.h"
#include "platform/foundation/Environment.h"
#include "platform/ui/Control.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/TextInput.h"
#include "tests/support/LiveServerTestBase.h"

namespace app::test {

class LiveAppTest : public LiveServerTestBase {
 protected:
  void SetUp() override {
    LiveServerTestBase::SetUp();
    app_.emplace(AppSetup::Options{.scheduler = scheduler_, .dataFolder = dataFolder(), .screen = platform::ScreenMetrics{375, 667, 2}});
    // The set-up's app context is a new one: the app's hosts point at the case's marketplace in it.
    setServerAuthorityOverride(authority());
    auto& env = platform::environment();
    // The release the test server's update description announces, so no update form covers the
    // pages unless a test asks the server for a newer release.
    env.setInfoValue("CFBundleShortVersionString", "3.0.1");
    // Nor does the day's recommendation pop-up, which comes when the demo answers, unless a test
    // switches it on.
    GuessLikePopManager::sharedInstance().setIsGuessLikeEnabled(false);
  }

  void TearDown() override {
    runMainFor(0.6);  // let the HUD's and the splash's timers end while the pages still exist
    delegate_.reset();
    driver_.reset();
    app_.reset();
    LiveServerTestBase::TearDown();
  }

  // As the process entry does: the delegate launches on the main queue, then the app turns active.
  void launch() {
    delegate_ = app_->delegate();
    driver_ = std::make_unique<platform::TestDriver>(delegate_->window());
    app_->launch();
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

  // Launches, signs the dealer in (the demo dealer unless named) and waits until home shows with
  // nothing over it.
  void launchAndSignIn(const std::string& name = demo::kDemoDealerLogin,
                       const std::string& password = demo::kDemoDealerPassword) {
    launch();
    ASSERT_TRUE(waitOutSplash());
    ASSERT_NO_FATAL_FAILURE(signIn(name, password));
    ASSERT_TRUE(runMainUntil([] { return MainNavigator::sharedInstance().currentPageType() == kMainPageTypeHome; }, 10));
    closeCityChooser();
    ASSERT_TRUE(runMainUntil([this] { return driver_->overlays().empty(); }, 5));
  }

  // Home opens the city chooser while no centre city is selected; the dealer closes it, which
  // selects every centre city.
  void closeCityChooser() {
    if (auto chooser = LocationSelectViewController::showing()) chooser->clickDismissButton();
  }

  // The page on top once it is a `Page`, after its push has ended; null when none shows in time.
  template <class Page>
  std::shared_ptr<Page> waitForTop(double seconds = 5) {
    std::shared_ptr<Page> page;
    runMainUntil(
        [&] {
          page = std::dynamic_pointer_cast<Page>(driver_->visiblePage());
          return page != nullptr;
        },
        seconds);
    runMainFor(0.6);  // the push ends
    return page;
  }

  std::optional<AppSetup> app_;
  std::shared_ptr<AppDelegate> delegate_;
  std::unique_ptr<platform::TestDriver> driver_;
};

}  // namespace app::test
