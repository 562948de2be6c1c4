// A login reply that says success but lacks the ids a session needs is the login's failure: the
// dealer stays signed out and sees the login's failure text.
#include <gtest/gtest.h>

#include <optional>

#include "core/net/KDMNetworkEngines.h"
#include "core/session/UserManager.h"
#include "platform/dispatch/SimulatedScheduler.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/ScriptedHttpClient.h"
#include "tests/support/AppTestBase.h"

namespace app::test {
namespace {

using platform::Json;
using platform::ScriptedReply;

// Signs in through the shared user manager against scripted replies and counts the login
// announcements. The constructor registers an engine for the Net role first, since a login has to
// find one there.
class LoginWithoutSessionTest : public AppTestBase {
 protected:
  LoginWithoutSessionTest() {
    KDMNetworkEngines::setEngineForRole(KDMNetworkEngines::Role::Net,
                                        std::make_shared<KDMNetworkAPIEngine>("127.0.0.1:8100"));
    subscription_ = platform::NotificationCenter::defaultCenter().addObserver(
        kLoginSuccessNotification, nullptr, [this](const platform::Notification&) { ++announced_; });
  }
  std::optional<std::string> login(const Json& reply) {
    // Every call scripts the same path again, and the test relies on the newest reply being the
    // one served.
    http().replyTo("AuctionBid/Login.ashx?", ScriptedReply::withBody(reply.dump()));
    // Success is reported as no error, so the starting value must be a text; otherwise a
    // completion that never ran would look like a success.
    std::optional<std::string> got = "<not called>";
    UserManager::sharedInstance().loginWithUserName("dealer01", "secret",
                                                    [&](const std::optional<std::string>& error) { got = error; });
    runUntilIdle();
    return got;
  }

  platform::Subscription subscription_;
  int announced_ = 0;
};

TEST_F(LoginWithoutSessionTest, SuccessWithoutAUserIdOrASessionIdIsTheLoginsFailure) {
  const Json full = {{"userId", "1001"}, {"sessionId", "S-1"}, {"userKey", "k3y12345"}, {"userName", "陈先生"}};
  auto without = [&](const char* key) {
    Json data = full;
    data.erase(key);
    return data;
  };
  auto with = [&](const char* key, Json value) {
    Json data = full;
    data[key] = std::move(value);
    return data;
  };
  // The "empty sessionId" case sends its result as the number 0 while the others send the text
  // "0", so both forms of success reach the check for ids.
  struct Case {
    const char* name;
    Json reply;
  } cases[] = {
      {"no userId", {{"result", "0"}, {"data", without("userId")}}},
      {"no sessionId", {{"result", "0"}, {"data", without("sessionId")}}},
      {"empty userId", {{"result", "0"}, {"data", with("userId", "")}}},
      {"empty sessionId", {{"result", 0}, {"data", with("sessionId", "")}}},
      {"null sessionId", {{"result", "0"}, {"data", with("sessionId", nullptr)}}},
      {"no data at all", {{"result", "0"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A complete login comes first so that each case has a user to lose. Starting signed out, the
    // checks below would pass even if the bad reply left the old session in place.
    ASSERT_EQ(login({{"result", "0"}, {"data", full}}), std::nullopt);
    ASSERT_TRUE(UserManager::sharedInstance().currentUser());
    // The complete login was announced too, so the count starts again here.
    announced_ = 0;

    EXPECT_EQ(login(c.reply), std::optional<std::string>(kLoginRefusedText));
    EXPECT_EQ(UserManager::sharedInstance().currentUser(), nullptr);
    // The stored copy has to go as well, or the next start would restore the user.
    EXPECT_FALSE(platform::UserDefaults::standard().hasKey(kUserDefaultsKeyUserInfo));
    EXPECT_EQ(announced_, 0);
  }
}

}  // namespace
}  // namespace app::test
