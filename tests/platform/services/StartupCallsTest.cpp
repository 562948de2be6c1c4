#include <string>
#include <vector>

#include "platform/services/PushClient.h"
#include "tests/platform/services/ServicesFixture.h"

namespace app::test {
using namespace ::platform;
namespace {

using nlohmann::json;
using Startup = ServicesTest;

// What a launch asks of the outside services, through the process-wide accessors only.
void launchLikeTheApp(const json& launchOptions) {
  // The order of the calls in this function is what the first test compares. Adding or moving one
  // means changing the expected list there, and perhaps the range it cuts out for analytics.
  performanceAgent().setOptionValue(3);
  performanceAgent().start("0123456789abcdef0123456789abcdef");
  messagingShareSdk().registerApp("wx0123456789abcdef");
  usageAnalytics().start("0123456789abcdef01234567", 1, "Web");
  usageAnalytics().setAppVersion("3.0.1");
  usageAnalytics().setCrashReportEnabled(true);
  mapManager().start("MapKey0123456789abcdefgh");
  pushClient().start("b0e8a3c6f29d1e7406ac5b83", launchOptions);
  UserNotificationSettings settings;
  // The three flags are combined into one number, which the log shows as "types":7.
  settings.types = NotificationTypeBadge | NotificationTypeSound | NotificationTypeAlert;
  settings.categories.push_back(
      {"category1",
       {{"action1_identifier", "查看", NotificationActivationMode::Foreground, false, false},
        {"action2_identifier", "稍后", NotificationActivationMode::Background, true, true}}});
  pushClient().registerForRemoteNotifications(settings);
  pushClient().setLogEnabled(false);
}

TEST_F(Startup, EveryServiceCallIsLoggedInTheOrderMadeAcrossServices) {
  launchLikeTheApp(json{{"remote", {{"type", 8}}}});

  // JSON objects are logged with their keys in alphabetical order, whatever order they were filled
  // in. The adjacent literals for registerForRemoteNotifications join into a single entry. The
  // analytics calls are entries 3, 4 and 5, hence the range from begin() + 3 to begin() + 6 below.
  const std::vector<std::string> expected = {
      R"(performance.setOptionValue(3))",
      R"(performance.start("0123456789abcdef0123456789abcdef"))",
      R"(share.registerApp("wx0123456789abcdef"))",
      R"(analytics.start("0123456789abcdef01234567", 1, "Web"))",
      R"(analytics.setAppVersion("3.0.1"))",
      R"(analytics.setCrashReportEnabled(true))",
      R"(map.start("MapKey0123456789abcdefgh"))",
      R"(push.start("b0e8a3c6f29d1e7406ac5b83", {"remote":{"type":8}}))",
      R"(push.registerForRemoteNotifications({"categories":[{"actions":[)"
      R"({"activationMode":"foreground","authenticationRequired":false,"destructive":false,)"
      R"("identifier":"action1_identifier","title":"查看"},)"
      R"({"activationMode":"background","authenticationRequired":true,"destructive":true,)"
      R"("identifier":"action2_identifier","title":"稍后"}],"identifier":"category1"}],"types":7}))",
      R"(push.setLogEnabled(false))",
  };
  EXPECT_EQ(serviceCallLog().texts(), expected);
  // Each stand-in keeps its own share of the log.
  EXPECT_EQ(services_.analytics->callTexts(),
            std::vector<std::string>(expected.begin() + 3, expected.begin() + 6));
  // The two calls are setOptionValue and start.
  EXPECT_EQ(services_.performanceAgent->calls().size(), 2u);
}

TEST_F(Startup, PushAliasWithoutValueAndTokenBytesAreLoggedFaithfully) {
  // Logged as two lowercase hex digits per byte with leading zeros kept, giving "001fa0ff". The
  // zero byte in front must not cut the token short.
  pushClient().registerDeviceToken({0x00, 0x1f, 0xa0, 0xff});
  pushClient().addTag("all");
  pushClient().addAlias(std::string("1001"), "VIZEZEVIVOD");
  // The missing alias is logged as null. This is the fourth call, the one compared as calls()[3]
  // at the end.
  pushClient().removeAlias(std::nullopt, "VIZEZEVIVOD");
  pushClient().removeAllTags();
  pushClient().reportNotificationOpened(json{{"type", "2"}, {"activityurl", "http://a/b"}});

  EXPECT_EQ(services_.pushClient->callTexts(),
            (std::vector<std::string>{
                R"(push.registerDeviceToken("001fa0ff"))",
                R"(push.addTag("all"))",
                R"(push.addAlias("1001", "VIZEZEVIVOD"))",
                R"(push.removeAlias(null, "VIZEZEVIVOD"))",
                R"(push.removeAllTags())",
                R"(push.reportNotificationOpened({"activityurl":"http://a/b","type":"2"}))",
            }));
  // A missing alias is not the same call as an empty one.
  EXPECT_NE(services_.pushClient->calls()[3],
            (ServiceCall{"push", "removeAlias", json::array({"", "VIZEZEVIVOD"})}));
}

TEST_F(Startup, MapManagerStartsOnlyWhenScriptedTo) {
  EXPECT_FALSE(mapManager().start("key"));
  services_.mapManager->setStartResult(true);
  EXPECT_TRUE(mapManager().start("key"));
  // The refused start is logged as well as the accepted one.
  EXPECT_EQ(services_.mapManager->calls().size(), 2u);
}

TEST_F(Startup, TextNotValidUtf8IsLoggedWithoutThrowing) {
  // The length 6 covers "Page" and two bytes that cannot occur in UTF-8. By default nlohmann::json
  // throws when it writes out such text, so the rendering has to handle it in another way.
  usageAnalytics().beginLogPageView(std::string("Page\xff\xfe", 6));
  std::vector<std::string> texts;
  EXPECT_NO_THROW(texts = services_.analytics->callTexts());
  ASSERT_EQ(texts.size(), 1u);
  // rfind from position 0 is a starts-with test. It leaves open how the two bad bytes are shown.
  EXPECT_EQ(texts[0].rfind("analytics.beginLogPageView(\"Page", 0), 0u);
}

// A client left running opens push after push: what the stand-ins keep of them stays the same
// size, the most recent calls in order, in the process-wide log and in the stand-in's own.
TEST_F(Startup, ALongRunKeepsOnlyTheMostRecentCalls) {
  // Well past the limit, so old calls must be dropped. If the limit were 100, 307 calls would be
  // made and the kept ones would carry "n" from 207 to 306.
  const std::size_t made = 3 * CallLog::kKeptCalls + 7;
  for (std::size_t i = 0; i < made; ++i) {
    pushClient().reportNotificationOpened(json{{"type", "2"}, {"activityurl", "http://a/b"}, {"n", i}});
  }
  // Both logs are read after the loop and put through the same checks, as each has to keep to the
  // limit.
  const struct {
    const char* name;
    std::vector<ServiceCall> calls;
  } logs[] = {{"process-wide", serviceCallLog().calls()}, {"the push stand-in's", services_.pushClient->calls()}};
  for (const auto& log : logs) {
    SCOPED_TRACE(log.name);
    ASSERT_EQ(log.calls.size(), CallLog::kKeptCalls);
    for (std::size_t i = 0; i < log.calls.size(); ++i) {
      // arguments is the list of the call's arguments; its first element is the payload, whose "n"
      // gives the call's number.
      ASSERT_EQ(log.calls[i].arguments[0]["n"], made - CallLog::kKeptCalls + i) << "call " << i;
    }
  }
}

TEST(ServiceStandInsLifetime, RestoresTheServicesThatWereInstalledBefore) {
  auto outer = std::make_shared<RecordingSoundPlayer>();
  // setSoundPlayer returns the player it replaces. It is kept so that the last line can put it
  // back for the tests that follow.
  auto previous = setSoundPlayer(outer);
  {
    // Installs its own sound player over `outer` for as long as this block lasts.
    ServiceStandIns inner;
    soundPlayer().play("beep.mp3");
    EXPECT_EQ(inner.sound->callTexts(), std::vector<std::string>{R"(sound.play("beep.mp3"))"});
  }
  soundPlayer().play("beep.mp3");
  // One call, not two: the first beep went to the inner player, and only the one after the block
  // reached `outer`.
  EXPECT_EQ(outer->calls().size(), 1u);
  setSoundPlayer(previous);
}

}  // namespace
}  // namespace app::test
