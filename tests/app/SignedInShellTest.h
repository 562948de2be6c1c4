// The app shell's tests that start with a dealer already signed in: a stored session and the app
// delegate's wiring in place before the case runs.
#pragma once

#include <memory>

#include "app/AppDelegate.h"
#include "core/session/UserManager.h"
#include "tests/core/ShellFixture.h"

namespace app::test {

class SignedInShellTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    auto user = std::make_shared<KDMUser>();
    user->sessionId = "S-1";
    user->vendorId = "2001";
    UserManager::sharedInstance().setUser(user);
    delegate_ = std::make_shared<AppDelegate>(window_);
  }
  std::shared_ptr<AppDelegate> delegate_;
};

}  // namespace app::test
