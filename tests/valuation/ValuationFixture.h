// A virtual clock, scripted HTTP, a 320 x 568 screen, a signed-in dealer, a history store in the
// case's own folder and the main API engine, around one window whose root page presents the page
// under test inside a navigation stack.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "core/session/UserManager.h"
#include "core/store/KeyValueStoreManager.h"
#include "lookups/MainApiEngine.h"
#include "platform/foundation/Environment.h"
#include "platform/services/ServiceStandIns.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Window.h"
#include "tests/support/AppTestEnvironment.h"
#include "ui/TaviProgressHUD.h"

namespace app::testing {

class ValuationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    env_.emplace(testsupport::AppTestOptions{.scriptedHttp = true,
                                             .dataFolderPrefix = "kdm-valuation",
                                             .screen = platform::ScreenMetrics{screenWidth(), screenHeight(), 2}});
    platform::environment().setDataDirectory(env_->dataFolder());
    KDMKeyValueStoreManager::resetSharedInstance();
    UserManager::resetSharedInstance();
    auto user = std::make_shared<KDMUser>();
    user->userId = "10086";
    user->vendorId = "2001";
    user->sessionId = "session-1";
    UserManager::sharedInstance().setUser(user);
    engine_ = std::make_shared<KDMNetworkAPIEngine>("api.test");
    setMainApiEngine(engine_);
    services_ = std::make_unique<platform::ServiceStandIns>();
    window_ = platform::Window::make();
    root_ = std::make_shared<platform::ViewController>();
    window_->setRootViewController(root_);
    window_->makeKeyAndVisible();
    driver_ = std::make_unique<platform::TestDriver>(window_);
  }

  void TearDown() override {
    advance(5);
    nav_.reset();
    driver_.reset();
    root_.reset();
    window_.reset();
    services_.reset();
    TaviProgressHUD::resetForTesting();
    setMainApiEngine(nullptr);
    engine_.reset();
    UserManager::sharedInstance().setUser(nullptr);
    env_.reset();
    UserManager::resetSharedInstance();
    KDMKeyValueStoreManager::resetSharedInstance();
  }

  virtual double screenWidth() const { return 320; }
  virtual double screenHeight() const { return 568; }

  // Presents `page` as the root of a new navigation stack and lets the transition end. A stack
  // shown before is dismissed first: the root presents one stack at a time and ignores a second
  // presentation, which would leave the new page off screen and never loaded.
  template <class Page>
  std::shared_ptr<Page> show(std::shared_ptr<Page> page) {
    if (root_->presentedViewController()) {
      root_->dismissViewControllerAnimated(false);
      advance(1);
    }
    nav_ = platform::NavigationController::make(page);
    root_->presentViewController(nav_, false);
    advance(1);
    auto shown = nav_->viewIfLoaded();
    EXPECT_TRUE(shown && shown->window()) << "the new stack is not on screen";
    return page;
  }

  void advance(platform::Seconds s) { env_->scheduler()->advance(s); }
  platform::ScriptedHttpClient& http() { return *env_->http(); }
  std::shared_ptr<platform::ViewController> top() const { return nav_ ? nav_->topViewController() : nullptr; }

  std::optional<testsupport::AppTestEnvironment> env_;
  std::shared_ptr<KDMNetworkAPIEngine> engine_;
  std::unique_ptr<platform::ServiceStandIns> services_;
  std::shared_ptr<platform::Window> window_;
  std::shared_ptr<platform::ViewController> root_;
  std::shared_ptr<platform::NavigationController> nav_;
  std::unique_ptr<platform::TestDriver> driver_;
};

}  // namespace app::testing
