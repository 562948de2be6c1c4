// The push wrapper: what it asks of the push client as tokens, sign-ins and sign-outs come, and
// which page an opened notification leads to.
#include <gtest/gtest.h>

#include <functional>

#include "account/APNsShare.h"
#include "core/Application.h"
#include "core/KDMWebViewController.h"
#include "core/RootNavigation.h"
#include "core/VersionService.h"
#include "discovery/ChooseCarViewController.h"
#include "money/CouponListViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/account/AccountFixture.h"
#include "ui/ThemedAlertView.h"
#include "core/util/ScopedAppContext.h"
#include "tests/support/RecordingRootNavigation.h"

namespace app::test {
namespace {

// Runs the push wrapper against recorders: the push client logs its calls as text, navigation_
// keeps the pages presented at the root, and exits_ collects exit statuses.
class PushNotificationsTest : public AccountTest {
 protected:
  void SetUp() override {
    AccountTest::SetUp();
    setRootNavigation(&navigation_);
    // Without this handler the update alert's exit would not be recorded in exits_, which the last
    // test compares.
    platform::environment().setExitHandler([this](int status) { exits_.push_back(status); });
  }
  void TearDown() override {
    // The global pointer refers to a member of this fixture, so it is cleared before the fixture
    // is destroyed.
    setRootNavigation(nullptr);
    AccountTest::TearDown();
  }
  // The log only grows during a test, so tests that drive several cases remember its size and look
  // at what came after.
  std::vector<std::string> pushCalls() { return services().pushClient->callTexts(); }
  // The page at the root of the one navigation controller presented, or null.
  std::shared_ptr<platform::ViewController> presentedRoot() const {
    // More than one presented page also gives null, so a notification that opened two pages fails
    // the test.
    if (navigation_.presented.size() != 1) return nullptr;
    auto stack = std::dynamic_pointer_cast<platform::NavigationController>(navigation_.presented.front());
    return stack ? stack->topViewController() : nullptr;
  }

  RecordingRootNavigation navigation_;
  std::vector<int> exits_;
};

// The client gets a token as lower-case hex with two digits a byte, so these bytes become "0a0bc0"
// with the leading zeros kept. The second token differs only in its last byte, which shows that
// the whole token is compared.
const std::vector<std::uint8_t> kTokenA{0x0a, 0x0b, 0xc0};
const std::vector<std::uint8_t> kTokenB{0x0a, 0x0b, 0xc1};

TEST_F(PushNotificationsTest, ThePushClientHearsTokensSignInsAndSignOuts) {
  // The expected calls are the complete log of one run in order, so a missing, extra or swapped
  // call fails the case.
  struct Case {
    const char* name;
    std::function<void(APNsShare&)> drive;
    std::vector<std::string> calls;
  };
  const std::vector<Case> cases{
      {"the first token clears the tags once, then registers with both tags and the alias",
       [](APNsShare& push) { push.registerDeviceToken(kTokenA); },
       {R"(push.removeAllTags())", R"(push.registerDeviceToken("0a0bc0"))", R"(push.addTag("all"))",
        R"(push.addTag("login"))", R"(push.addAlias("10086", "VIZEZEVIVOD"))"}},
      {"the same token again clears nothing",
       [](APNsShare& push) {
         // The second registration repeats the token, both tags and the alias; only removeAllTags
         // is left out, because the stored token already matches.
         push.registerDeviceToken(kTokenA);
         push.registerDeviceToken(kTokenA);
       },
       {R"(push.removeAllTags())", R"(push.registerDeviceToken("0a0bc0"))", R"(push.addTag("all"))",
        R"(push.addTag("login"))", R"(push.addAlias("10086", "VIZEZEVIVOD"))", R"(push.registerDeviceToken("0a0bc0"))",
        R"(push.addTag("all"))", R"(push.addTag("login"))", R"(push.addAlias("10086", "VIZEZEVIVOD"))"}},
      {"a token differing in its last byte clears the tags again",
       [](APNsShare& push) {
         // The new token brings the whole five-call sequence again, starting with removeAllTags.
         push.registerDeviceToken(kTokenA);
         push.registerDeviceToken(kTokenB);
       },
       {R"(push.removeAllTags())", R"(push.registerDeviceToken("0a0bc0"))", R"(push.addTag("all"))",
        R"(push.addTag("login"))", R"(push.addAlias("10086", "VIZEZEVIVOD"))", R"(push.removeAllTags())",
        R"(push.registerDeviceToken("0a0bc1"))", R"(push.addTag("all"))", R"(push.addTag("login"))",
        R"(push.addAlias("10086", "VIZEZEVIVOD"))"}},
      {"no token: nothing", [](APNsShare& push) { push.registerDeviceToken(std::nullopt); }, {}},
      {"a token with nobody signed in adds both tags and no alias",
       [](APNsShare& push) {
         // The "login" tag is still added with nobody signed in; only the alias depends on a user.
         UserManager::sharedInstance().setUser(nullptr);
         push.registerDeviceToken(kTokenA);
       },
       {R"(push.removeAllTags())", R"(push.registerDeviceToken("0a0bc0"))", R"(push.addTag("all"))",
        R"(push.addTag("login"))"}},
      {"a sign-in adds the tag and the alias",
       [](APNsShare& push) {
         // The observers have to be in place before the post, or the wrapper would not hear it. No
         // token is registered here, so the log holds nothing but the sign-in's calls.
         push.addObserverNotificationAboutLoginAndLogOut();
         platform::NotificationCenter::defaultCenter().post(kLoginSuccessNotification);
       },
       {R"(push.addTag("login"))", R"(push.addAlias("10086", "VIZEZEVIVOD"))"}},
      {"a sign-out after a sign-in removes that alias and clears the badge",
       [](APNsShare& push) {
         push.addObserverNotificationAboutLoginAndLogOut();
         platform::NotificationCenter::defaultCenter().post(kLoginSuccessNotification);
         platform::NotificationCenter::defaultCenter().post(kLogoutNotification);
       },
       {R"(push.addTag("login"))", R"(push.addAlias("10086", "VIZEZEVIVOD"))", R"(push.removeTag("login"))",
        R"(push.removeAlias("10086", "VIZEZEVIVOD"))", R"(push.setApplicationIconBadgeNumber(0))"}},
      {"a sign-out without an alias still asks to remove one with no value",
       [](APNsShare& push) {
         // A user is set for this case too, yet the alias removed is null. The value therefore
         // comes from an alias added earlier through the wrapper, not from the current user. The
         // second sign-out repeats all three calls, so nothing is skipped as already done.
         push.addObserverNotificationAboutLoginAndLogOut();
         platform::NotificationCenter::defaultCenter().post(kLogoutNotification);
         platform::NotificationCenter::defaultCenter().post(kLogoutNotification);
       },
       {R"(push.removeTag("login"))", R"(push.removeAlias(null, "VIZEZEVIVOD"))",
        R"(push.setApplicationIconBadgeNumber(0))", R"(push.removeTag("login"))",
        R"(push.removeAlias(null, "VIZEZEVIVOD"))", R"(push.setApplicationIconBadgeNumber(0))"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedAppContext context;  // a fresh wrapper and user manager, the stored token kept
    // The stored token outlives the context. Left in place, the token of one case would count as
    // already known in the next, and the expected removeAllTags would be missing.
    platform::UserDefaults::standard().removeObjectForKey(kDeviceTokenDefaultsKey);
    // Each context has a new user manager, and one case signs the user out, so the user is set
    // again every time.
    auto user = std::make_shared<KDMUser>();
    user->userId = "10086";
    user->sessionId = kAccountSession;
    UserManager::sharedInstance().setUser(user);
    const std::size_t before = pushCalls().size();
    c.drive(APNsShare::shareAPNsInstance());
    const auto all = pushCalls();
    // Only the calls made after the mark are compared, whatever the log held before.
    EXPECT_EQ(std::vector<std::string>(all.begin() + static_cast<long>(before), all.end()), c.calls);
  }
  // The token that went to the client is the one kept, as its bytes, across a restart.
  APNsShare::shareAPNsInstance().registerDeviceToken(kTokenB);
  ScopedAppContext restart;
  EXPECT_EQ(platform::UserDefaults::standard().dataForKey(kDeviceTokenDefaultsKey), std::optional<platform::Data>(kTokenB));
}

TEST_F(PushNotificationsTest, StartRegistersWithTheCategoryFromEightOnAndByMaskBelow) {
  // The two versions lie on either side of eight. The same wrapper is started twice, so the
  // version has to be looked up at each start and not kept from the first.
  platform::environment().setSystemVersion("9.3");
  APNsShare::shareAPNsInstance().startWithAppkey("b0e0fe9b68da7cf533af7062", nlohmann::json::object());
  platform::environment().setSystemVersion("7.1");
  APNsShare::shareAPNsInstance().startWithAppkey("b0e0fe9b68da7cf533af7062", nlohmann::json::object());
  // The whole log is compared, so the order counts too: start, then registration, then logging
  // switched off. The value 7 goes out both ways, as "types" beside the categories on 9.3 and as
  // the lone argument on 7.1.
  EXPECT_EQ(pushCalls(),
            (std::vector<std::string>{
                R"(push.start("b0e8a3c6f29d1e7406ac5b83", {}))",
                R"(push.registerForRemoteNotifications({"categories":[{"actions":[{"activationMode":"foreground","authenticationRequired":false,"destructive":false,"identifier":"action1_identifier","title":"查看"},{"activationMode":"background","authenticationRequired":true,"destructive":true,"identifier":"action2_identifier","title":"稍后"}],"identifier":"category1"}],"types":7}))",
                R"(push.setLogEnabled(false))", R"(push.start("b0e8a3c6f29d1e7406ac5b83", {}))",
                R"(push.registerForRemoteNotificationTypes(7))", R"(push.setLogEnabled(false))"}));
}

TEST_F(PushNotificationsTest, AnOpenedNotificationShowsThePageItsTypeNames) {
  struct Case {
    const char* payload;
    ApplicationState state;
    const char* shownClass;  // "" nothing presented
    bool reported;
  };
  // Type 8 opens the car list whether it is a number or a string, and type 2 opens a web page.
  // Type 3, a missing type, an array and text that is no number all end at the coupon list. While
  // the application is active, even a type 8 payload neither opens nor reports anything.
  const Case cases[] = {
      {R"({"type":8})", ApplicationState::Background, "ChooseCarViewController", true},
      {R"({"type":"8"})", ApplicationState::Inactive, "ChooseCarViewController", true},
      {R"({"type":2,"activityurl":"http://127.0.0.1:8100/m/Banner/1.html"})", ApplicationState::Background,
       "KDMWebViewController", true},
      {R"({"type":2})", ApplicationState::Background, "KDMWebViewController", true},
      {R"({"type":3})", ApplicationState::Background, "CouponListViewController", true},
      {R"({"aps":{"alert":"新消息"}})", ApplicationState::Background, "CouponListViewController", true},
      {R"({"type":[8]})", ApplicationState::Background, "CouponListViewController", true},
      {R"({"type":"八"})", ApplicationState::Background, "CouponListViewController", true},
      {R"({"type":8})", ApplicationState::Active, "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.payload);
    // presentedRoot() wants exactly one page, so the one from the previous case has to go.
    navigation_.presented.clear();
    const std::size_t before = pushCalls().size();
    // The state must be set before delivery, since it decides whether the payload counts as
    // opened; the same type 8 payload opens a page in Background and none in Active.
    Application::sharedApplication().setApplicationState(c.state);
    APNsShare::shareAPNsInstance().applicationDidReceiveRemoteNotification(nlohmann::json::parse(c.payload));
    run();
    const auto calls = pushCalls();
    EXPECT_EQ(calls.size() - before, c.reported ? 1u : 0u);
    if (c.reported) {
      // The expected text is parsed and dumped again because the JSON library sorts object keys.
      // The payload written as type, then activityurl, is reported with activityurl first.
      EXPECT_EQ(calls.back(), "push.reportNotificationOpened(" + nlohmann::json::parse(c.payload).dump() + ")");
    }
    if (std::string(c.shownClass).empty()) {
      EXPECT_TRUE(navigation_.presented.empty());
      continue;
    }
    auto shown = presentedRoot();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->className(), c.shownClass);
    // Each cast matches only its own page class, so a case runs just the checks that fit the page
    // it opened.
    if (auto list = std::dynamic_pointer_cast<ChooseCarViewController>(shown)) {
      EXPECT_EQ(list->tabType(), 1);
    }
    if (auto coupons = std::dynamic_pointer_cast<CouponListViewController>(shown)) {
      EXPECT_EQ(coupons->type(), 0);
    }
    if (auto web = std::dynamic_pointer_cast<KDMWebViewController>(shown)) {
      EXPECT_EQ(web->title(), "活动");
      const auto payload = nlohmann::json::parse(c.payload);
      // A type 2 payload without an activityurl still opens the web page, and its url is then the
      // fallback given here.
      EXPECT_EQ(web->url(), payload.value("activityurl", ""));
    }
  }
}

TEST_F(PushNotificationsTest, TheUpdateAlertEndsTheAppOrOpensTheInstallLink) {
  Application::sharedApplication().setApplicationState(ApplicationState::Background);
  // The alert takes its title from the payload's own "title" and its message from the alert text
  // inside "aps".
  const auto payload = nlohmann::json::parse(R"({"type":1,"title":"版本更新","aps":{"alert":"请安装新版本"}})");
  // "好的" opens the install link and the application keeps running; "取消" ends it with status 0 and
  // opens no link.
  struct Case {
    const char* button;
    std::vector<int> exits;
    bool opensInstallLink;
  } cases[] = {{"好的", {}, true}, {"取消", {0}, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    exits_.clear();
    // Opened addresses pile up over both cases, so the link is counted as a difference, while
    // exits_ is simply emptied.
    const auto opened = platform::environment().openedURLs().size();
    APNsShare::shareAPNsInstance().applicationDidReceiveRemoteNotification(payload);
    run();
    // The update notice comes as an alert, so nothing goes through the root navigation.
    EXPECT_TRUE(navigation_.presented.empty());
    auto alert = driver_->find<ThemedAlertView>();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "版本更新");
    EXPECT_EQ(alert->message(), "请安装新版本");
    ASSERT_TRUE(driver_->tapText(c.button));
    run();
    EXPECT_EQ(exits_, c.exits);
    const auto urls = platform::environment().openedURLs();
    EXPECT_EQ(urls.size() - opened, c.opensInstallLink ? 1u : 0u);
    if (c.opensInstallLink) {
      EXPECT_EQ(urls.back(), VersionService::installLink());
    }
  }
}

}  // namespace
}  // namespace app::test
