// A session expiry the app answered is told once, by the app: a request asked with the session
// that ended tells nothing of its failure (its success and fail callbacks stay silent, its
// session-end callback runs), while its success still arrives. A request asked after the answer,
// or one whose expiry nobody answered, is delivered as any other.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/foundation/NotificationCenter.h"
#include "tests/core/net/RequestFixture.h"

namespace app::test {
namespace {

TEST_F(RequestTest, ARequestTheSessionExpiryEndedHearsOnlyOfTheEnd) {
  struct Reply {
    const char* name;
    const char* body;
    int status;
    const char* delivered;  // the callback that runs when nothing ended the session
    bool toldWhenEnded;     // the page still hears it when the session ended while it ran
  };
  const Reply replies[] = {
      {"a success", R"({"result":"0","data":{"name":"x"}})", 200, "success", true},
      {"a refusal", R"({"result":"-1","message":"x"})", 200, "success", false},
      {"the session-expired reply", R"({"result":"2","message":"session expired"})", 200, "success", false},
      {"a reply that is not JSON", "<html>busy</html>", 200, "fail", false},
      {"a server error", "", 500, "fail", false},
  };
  enum class Answer { None, WhileItRan, ByItsOwnReply, BeforeItStarted };
  struct When {
    const char* name;
    Answer answer;
  };
  const When whens[] = {{"no expiry answered", Answer::None},
                        {"the app answered an expiry while it ran", Answer::WhileItRan},
                        {"the app answered the expiry its reply told", Answer::ByItsOwnReply},
                        {"the app answered an expiry before it was asked", Answer::BeforeItStarted}};
  for (const auto& when : whens) {
    for (const auto& r : replies) {
      SCOPED_TRACE(std::string(r.name) + ", " + when.name);
      client_->clearRules();
      reply("Probe.ashx", r.body, r.status);
      // The app's answer to the expiry notification, as the app delegate gives it.
      platform::Subscription answers;
      if (when.answer == Answer::ByItsOwnReply) {
        answers = platform::NotificationCenter::defaultCenter().addObserver(
            KDMNetworkSessionInvalidNotification, nullptr,
            [](const platform::Notification&) { KDMNetworkAPIBase::sessionHasEnded(); });
      }
      if (when.answer == Answer::BeforeItStarted) KDMNetworkAPIBase::sessionHasEnded();
      Outcome outcome;
      auto api = std::make_shared<KDMProbeAPI>();
      outcome.attach(*api);
      int ends = 0;
      api->setSessionEndBlock([&] { ++ends; });
      api->startInEngine(engine_);
      if (when.answer == Answer::WhileItRan) KDMNetworkAPIBase::sessionHasEnded();
      run();

      const bool sessionEnded = when.answer == Answer::WhileItRan ||
                                (when.answer == Answer::ByItsOwnReply && std::string(r.name) == "the session-expired reply");
      const bool told = !sessionEnded || r.toldWhenEnded;
      EXPECT_EQ(outcome.events, told ? std::vector<std::string>{r.delivered} : std::vector<std::string>{});
      EXPECT_EQ(ends, told ? 0 : 1);
      EXPECT_FALSE(api->isRequesting());
    }
  }
}

}  // namespace
}  // namespace app::test
