// The app shell's tests that start with a dealer already signed in: the app set up as the program
// sets it up (AppSetup: on the case's clock, data folder, screen and window, with the HTTP client a
// fixture on top names) and a stored session, before the case runs.
#pragma once

#include <memory>
#include <optional>

#include "app/AppDelegate.h"
#include "app/AppSetup.h"
#include "app/MainNavigator.h"
#include "core/PageClassRegistry.h"
#include "core/PushLikePresentation.h"
#include "core/session/UserManager.h"
#include "discovery/LocationManager.h"
#include "platform/shell/Shell.h"
#include "tests/core/ShellFixture.h"

namespace app::test {

class SignedInShellTest : public ShellTest {
 protected:
  using ShellTest::ShellTest;
  void SetUp() override {
    ShellTest::SetUp();
    app_.emplace(AppSetup::Options{.scheduler = scheduler_, .dataFolder = folder_, .http = programHttp_, .window = window_});
    delegate_ = app_->delegate();
    auto user = std::make_shared<KDMUser>();
    user->sessionId = "S-1";
    user->vendorId = "2001";
    UserManager::sharedInstance().setUser(user);
  }
  // Home in the window, a city already chosen (so no city chooser comes over it), after its first
  // second.
  void showHomeWithACityChosen() {
    LocationManager::saveSelectedCityNames({"北京"});
    MainNavigator::sharedInstance().setWindow(window_);
    MainNavigator::sharedInstance().showHome();
    advance(1);
  }
  // Gives a console what the program gives it: pages made by class name, the app's slide-in
  // presentation for a page `open` shows over a tab bar, pushes and the app's commands.
  void lendPagesAsTheProgramDoes(platform::Shell& shell) { app_->lendTo(shell); }

  // What a fixture on top gives the set-up, before this SetUp: the HTTP client (none: the case's
  // scripted one).
  std::shared_ptr<platform::HttpClient> programHttp_;
  // Goes after the fixtures on top, before the case's window and clock.
  std::optional<AppSetup> app_;
  std::shared_ptr<AppDelegate> delegate_;
};

}  // namespace app::test
