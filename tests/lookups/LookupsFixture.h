// A virtual clock, scripted HTTP, a 320 x 568 screen unless told, a signed-in dealer, the history store in the
// case's own folder and the main API engine, around one window whose root page presents the page
// under test inside a navigation stack.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "core/net/KDMNetworkEngines.h"
#include "core/session/UserManager.h"
#include "core/store/KeyValueStoreManager.h"
#include "platform/net/ScriptedHttpClient.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TestDriver.h"
#include "tests/support/PageTestBase.h"
#include "ui/TaviProgressHUD.h"

namespace app::test {

inline constexpr platform::ScreenMetrics kLookupsScreen{320, 568, 2};

class LookupsTest : public PageTestBase {
 protected:
  explicit LookupsTest(platform::ScreenMetrics screen = kLookupsScreen)
      : PageTestBase({.scriptedHttp = true, .dataFolderPrefix = "kdm-lookups", .screen = screen}) {}

  void SetUp() override {
    PageTestBase::SetUp();
    auto user = std::make_shared<KDMUser>();
    user->userId = "10086";
    user->vendorId = "2001";
    user->sessionId = "session-1";
    UserManager::sharedInstance().setUser(user);
    KDMNetworkEngines::setEngineForRole(KDMNetworkEngines::Role::Net, std::make_shared<KDMNetworkAPIEngine>("api.test"));
  }

  void TearDown() override {
    PageTestBase::TearDown();
    nav_.reset();
  }

  template <class Page>
  std::shared_ptr<Page> show(std::shared_ptr<Page> page) {
    if (rootPage()->presentedViewController()) {
      rootPage()->dismissViewControllerAnimated(false);
      advance(1);
    }
    nav_ = platform::NavigationController::make(page);
    rootPage()->presentViewController(nav_, false);
    advance(1);
    return page;
  }

  std::shared_ptr<platform::ViewController> top() const { return nav_ ? nav_->topViewController() : nullptr; }

  // A reply of the main API in its "0" form: the payload under "data".
  static std::string ok(const nlohmann::json& data) { return nlohmann::json{{"result", "0"}, {"data", data}}.dump(); }

  std::string hudText() { return TaviProgressHUD::sharedView()->stringLabel()->text(); }

  std::size_t sent(const std::string& path) {
    std::size_t n = 0;
    for (const auto& r : http().requests()) n += r.absoluteUrl.find(path) != std::string::npos;
    return n;
  }

  // A field of the newest request to the path; "" when none.
  std::string field(const std::string& path, const std::string& name) {
    auto last = http().lastRequest(path);
    if (!last) return {};
    for (const auto& [k, v] : last->request.fields) {
      if (k == name) return v;
    }
    return {};
  }

  nlohmann::json req(const std::string& path) { return nlohmann::json::parse(field(path, "req"), nullptr, false); }

  std::shared_ptr<platform::NavigationController> nav_;
};

}  // namespace app::test
