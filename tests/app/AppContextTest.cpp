/*
 * Checks that the app's shared objects belong to the current context, so that one test cannot leak
 * state into the next. A table pairs a change to each shared object with a test for its fresh
 * state; the changes are made in one environment and the fresh states looked for in a second, made
 * after the first has gone. Further cases nest one context in another, to see that the outer
 * objects come back as they were, and use two small types that log their making and destruction to
 * fix the order in which a context drops what it holds.
 */
#include "core/util/AppContext.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Application.h"
#include "auction/channel/GetSockedPortManager.h"
#include "app/MainNavigator.h"
#include "core/PageClassRegistry.h"
#include "core/SettingManager.h"
#include "core/net/KDMNetworkEngines.h"
#include "core/net/ServerAuthority.h"
#include "core/session/UserManager.h"
#include "core/util/KDMLog.h"
#include "core/util/ScopedAppContext.h"
#include "discovery/LocationManager.h"
#include "money/LoginGetCoupon.h"
#include "tests/support/AppTestEnvironment.h"
#include "ui/TaviProgressHUD.h"

namespace app::test {
namespace {

// Each shared object of the app: what a case leaves in it, and how a fresh one looks.
struct Singleton {
  const char* name;
  // Makes a change that isFresh must be able to see; a pair that does not match fails in the first
  // environment.
  std::function<void()> dirty;
  // True only when nothing of the change is left.
  std::function<bool()> isFresh;
};

// The lambdas look up the shared object when they are called and capture nothing, so the same
// table works on whichever context is current. A reference kept here would still point into the
// first environment.
std::vector<Singleton> singletons() {
  using Role = KDMNetworkEngines::Role;
  return {
      {"user", [] { UserManager::sharedInstance().setUser(std::make_shared<KDMUser>()); },
       [] { return UserManager::sharedInstance().currentUser() == nullptr; }},
      {"settings", [] { SettingManager::sharedInstance().setIsAbleSound(false); },
       [] { return SettingManager::sharedInstance().isAbleSound(); }},
      {"engines and server", [] {
         // The override's host serves as a mark: the freshness test searches the Net host and the
         // socket address for it, and also wants the removed Crm engine back.
         setServerAuthorityOverride("10.0.0.9:1");
         GetSockedPortManager::sharedInstance().setSocketUrl("ws://10.0.0.9:1/socket");
         KDMNetworkEngines::setEngineForRole(Role::Crm, nullptr);
       },
       [] {
         return KDMNetworkEngines::hostForRole(Role::Net).find("10.0.0.9") == std::string::npos &&
                GetSockedPortManager::sharedInstance().socketUrl().find("10.0.0.9") == std::string::npos &&
                KDMNetworkEngines::engineForRole(Role::Crm) != nullptr;
       }},
      {"overlay", [] { TaviProgressHUD::showWithStatus("努力加载中...", TaviProgressHUD::MaskType::None); },
       [] { return !TaviProgressHUD::isVisible(); }},
      {"page registry", [] { registerPageClass("LeftOverPage", [] { return nullptr; }); },
       [] { return !hasPageClass("LeftOverPage"); }},
      {"coupon check", [] { LoginGetCoupon::startGetCouponByLogin(); },
       [] { return LoginGetCoupon::startedChecks() == 0; }},
      {"centre cities", [] { LocationManager::sharedInstance().centerCityModel().setSelectedCenterCities({"北京"}); },
       [] { return LocationManager::sharedInstance().centerCityModel().selectedCenterCities().empty(); }},
      {"navigator", [] { MainNavigator::sharedInstance().setCurrentPageType(kMainPageTypeHome); },
       [] { return MainNavigator::sharedInstance().currentPageType() == 0; }},
      {"application", [] { Application::sharedApplication().setApplicationState(ApplicationState::Background); },
       [] { return Application::sharedApplication().applicationState() == ApplicationState::Inactive; }},
      {"logger", [] { KDMLog::setCurrentUserIdSource([] { return std::optional<std::string>("u1"); }); },
       [] { return KDMLog::logManager().currentUserId().empty(); }},
  };
}

AppTestOptions caseOptions() {
  return AppTestOptions{.scriptedHttp = true, .dataFolderPrefix = "kdm-context", .screen = platform::ScreenMetrics{320, 568, 2}};
}

TEST(AppContextSwap, WhatOneTestLeftInTheSingletonsIsGoneInTheNext) {
  const auto all = singletons();
  {
    AppTestEnvironment first(caseOptions());
    for (const auto& s : all) {
      s.dirty();
      // Without this check a change that had no effect would make the second half pass for
      // nothing.
      ASSERT_FALSE(s.isFresh()) << s.name << ": the change did not take";
    }
    // Lets work started by the changes, such as the overlay and the coupon check, run for a second
    // while its environment still exists.
    first.scheduler()->advance(1);
  }
  AppTestEnvironment second(caseOptions());
  for (const auto& s : all) EXPECT_TRUE(s.isFresh()) << s.name << " kept what the last test left";
}

TEST(AppContextSwap, TheContextATestReplacedComesBackUntouched) {
  ScopedAppContext outer;  // stands for the process's own context
  // Kept for its address: the inner environment must give another object, and this very one must
  // be back afterwards.
  auto& outerUser = UserManager::sharedInstance();
  registerPageClass("OuterPage", [] { return nullptr; });
  {
    AppTestEnvironment inner(caseOptions());
    EXPECT_NE(&UserManager::sharedInstance(), &outerUser);
    EXPECT_FALSE(hasPageClass("OuterPage"));
    registerPageClass("InnerPage", [] { return nullptr; });
  }
  EXPECT_EQ(&UserManager::sharedInstance(), &outerUser);
  EXPECT_TRUE(hasPageClass("OuterPage"));
  EXPECT_FALSE(hasPageClass("InnerPage"));
}

// Records the order in which objects of the context are made and destroyed.
struct Trace {
  // A static of the function, not an object of the context, so the destructors can still write to
  // it while the context is being torn down.
  static std::vector<std::string>& log() {
    static std::vector<std::string> entries;
    return entries;
  }
};
struct Low {
  Low() { Trace::log().push_back("make low"); }
  ~Low() { Trace::log().push_back("drop low"); }
};
struct High {
  // A singleton that uses another while it is made, and again while it goes.
  High() : low(AppContext::current().shared<Low>()) { Trace::log().push_back("make high"); }
  // The reference is still good here because Low, the older object, is dropped after High.
  ~High() {
    (void)low;
    Trace::log().push_back("drop high");
  }
  Low& low;
};

TEST(AppContext, MakesEachObjectOnceAndDropsTheNewestFirst) {
  // The log lasts as long as the process, so entries of an earlier run have to go.
  Trace::log().clear();
  {
    ScopedAppContext context;
    auto& high = AppContext::current().shared<High>();
    EXPECT_EQ(&AppContext::current().shared<High>(), &high);
    EXPECT_EQ(&AppContext::current().shared<Low>(), &high.low);
    EXPECT_TRUE(AppContext::current().has<Low>());
  }
  EXPECT_EQ(Trace::log(), (std::vector<std::string>{"make low", "make high", "drop high", "drop low"}));
  // Another context is current again, and High was made only in the one that ended.
  EXPECT_FALSE(AppContext::current().has<High>());
}

}  // namespace
}  // namespace app::test
