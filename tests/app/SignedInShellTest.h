// The app shell's tests that start with a dealer already signed in: a stored session and the app
// delegate's wiring in place before the case runs.
#pragma once

#include <memory>

#include "app/AppDelegate.h"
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
    auto user = std::make_shared<KDMUser>();
    user->sessionId = "S-1";
    user->vendorId = "2001";
    UserManager::sharedInstance().setUser(user);
    delegate_ = std::make_shared<AppDelegate>(window_);
  }
  // Home in the window, a city already chosen (so no city chooser comes over it), after its first
  // second.
  void showHomeWithACityChosen() {
    LocationManager::saveSelectedCityNames({"北京"});
    MainNavigator::sharedInstance().setWindow(window_);
    MainNavigator::sharedInstance().showHome();
    advance(1);
  }
  // Gives a console what the program gives it: pages made by class name, and the app's slide-in
  // presentation for a page `open` shows over a tab bar.
  static void lendPagesAsTheProgramDoes(platform::Shell& shell) {
    shell.setPageMaker(makePageOfClass);
    shell.setPagePresenter([](platform::ViewController& over, std::shared_ptr<platform::ViewController> stack) {
      presentAsPushAndPopAnimation(over, stack);
    });
  }
  std::shared_ptr<AppDelegate> delegate_;
};

}  // namespace app::test
