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
#include "core/net/KDMNetworkEngines.h"
#include "platform/foundation/Environment.h"
#include "platform/services/ServiceStandIns.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Window.h"
#include "tests/support/PageTestBase.h"
#include "ui/TaviProgressHUD.h"

namespace app::test {

class ValuationTest : public PageTestBase {
 protected:
  explicit ValuationTest(double screenHeight = 568)
      : PageTestBase({.scriptedHttp = true,
                      .dataFolderPrefix = "kdm-valuation",
                      .screen = platform::ScreenMetrics{320, screenHeight, 2}}),
        root_(rootPage()),
        driver_(&driver()),
        services_(&services()) {}

  void SetUp() override {
    PageTestBase::SetUp();
    auto user = std::make_shared<KDMUser>();
    user->userId = "10086";
    user->vendorId = "2001";
    user->sessionId = "session-1";
    UserManager::sharedInstance().setUser(user);
    engine_ = std::make_shared<KDMNetworkAPIEngine>("api.test");
    KDMNetworkEngines::setEngineForRole(KDMNetworkEngines::Role::Net, engine_);
  }

  void TearDown() override {
    PageTestBase::TearDown();
    nav_.reset();
  }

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

  std::shared_ptr<platform::ViewController> top() const { return nav_ ? nav_->topViewController() : nullptr; }

  std::shared_ptr<platform::ViewController> root_;
  platform::TestDriver* driver_;
  platform::ServiceStandIns* services_;
  std::shared_ptr<KDMNetworkAPIEngine> engine_;
  std::shared_ptr<platform::NavigationController> nav_;
};

}  // namespace app::test
