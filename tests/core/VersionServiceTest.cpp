/*
 * Covers the update check from comparing version texts to the prompt and what its buttons lead to.
 * The first two tests call the comparison and forced-list functions directly; the rest script an
 * answer, start a check or a query, run the pending work and look for the prompt in the view tree.
 * State carries over through the shared service, the completion flag in the defaults and the
 * client's list of requests. That is why request counts are compared before and after a step.
 */
#include <gtest/gtest.h>

#include "core/Application.h"
#include "core/VersionService.h"
#include "core/VersionUpdateTipsAlertView.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/core/ShellFixture.h"

namespace app::test {
namespace {



TEST(VersionCompare, ServerHigherOnlyAtTheFirstDifferingPart) {
  struct Case {
    const char* server;
    const char* local;
    bool newer;
  } cases[] = {
      {"2.1.0", "2.1", false}, {"2.10", "2.9", true},  {"2.9.9", "3.0", false}, {"2.1.1", "2.1", true},
      {"2.1", "2.1", false},   {"", "2.1", false},     {"3", "2.99.99", true},  {"2.1b", "2.1", false},
      {"2.x", "2.0", false},   {"10.0", "9.9.9", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(VersionService::isServerVersion(c.server, c.local), c.newer) << c.server << " vs " << c.local;
  }
}

// A missing list and an empty one both force the update; once the list has entries, only a version
// named in it is forced.
TEST(VersionCompare, ForcedWhenTheListIsMissingEmptyOrNamesTheVersion) {
  EXPECT_TRUE(VersionService::isForcedUpdate(std::nullopt, "2.1.0"));
  EXPECT_TRUE(VersionService::isForcedUpdate(platform::Json::array(), "2.1.0"));
  EXPECT_TRUE(VersionService::isForcedUpdate(platform::Json{"2.0.0", "2.1.0"}, "2.1.0"));
  EXPECT_FALSE(VersionService::isForcedUpdate(platform::Json{"2.0.0"}, "2.1.0"));
}

class UpdateCheckTest : public ShellTest {
 protected:
  // The forced text goes into the body as it is, so it must be valid JSON such as [] or ["2.2"].
  // Earlier rules are dropped so that this answer is the one in force.
  void serve(const std::string& version, const std::string& forced) {
    client_->clearRules();
    reply("ZoredUveze3/update.json", R"({"version":")" + version + R"(","updateTitle":"新版本","updateInfo":"修复问题",)" +
                                         R"("forcedUpdateVersion":)" + forced + "}");
  }
  std::shared_ptr<VersionUpdateTipsAlertView> prompt() { return driver_->find<VersionUpdateTipsAlertView>(); }
  // Requests are picked by address, so others sent through the same client do not count.
  std::size_t updateRequests() {
    std::size_t n = 0;
    for (auto& r : client_->requests()) n += r.absoluteUrl.find("update.json") != std::string::npos;
    return n;
  }
  bool checkComplete() { return platform::UserDefaults::standard().boolForKey(kUserDefaultsVersionCheckCompleteKey); }
};

// The title of the exit button tells the two kinds apart: one quits the app, the other postpones.
// The list is matched against the offered version, not the installed one: offering 2.2 with
// ["2.2"] forces the update although 2.1 is installed, while ["2.0.0"] leaves it optional.
TEST_F(UpdateCheckTest, PromptKindFollowsTheForcedList) {
  struct Case {
    const char* version;
    const char* forced;
    const char* exitTitle;  // nullptr: no prompt
  } cases[] = {
      {"2.1.1", "[]", "退出软件"},     {"2.2", "[]", "退出软件"},        {"2.2", "[\"2.0.0\"]", "下次再说"},
      {"2.2", "[\"2.2\"]", "退出软件"}, {"2.1", "[\"2.0.0\"]", nullptr}, {"2.0.9", "[]", nullptr},
  };
  for (const auto& c : cases) {
    serve(c.version, c.forced);
    // Each case gets its own service, so an alert noted as showing in one case cannot hold back
    // the next.
    VersionService service;
    service.checkUpdate();
    run();
    auto shown = prompt();
    if (!c.exitTitle) {
      EXPECT_FALSE(shown) << c.version;
      continue;
    }
    ASSERT_TRUE(shown) << c.version;
    EXPECT_EQ(shown->titleLabel()->text(), "新版本");
    EXPECT_EQ(shown->exitButton()->currentTitle(), c.exitTitle) << c.version << " " << c.forced;
    EXPECT_TRUE(service.isShowingAlert());
    // The prompt is taken down by hand, otherwise the next case would find this one.
    shown->removeFromSuperview();
  }
}

TEST_F(UpdateCheckTest, ForcedExitEndsTheProcessThroughTheHook) {
  serve("2.2", "[]");
  VersionService::sharedInstance().checkUpdate();
  run();
  ASSERT_TRUE(prompt());
  driver_->tap(*prompt()->exitButton());
  // The hook records the exit code instead of ending the test process, and it has done so before
  // any time passes.
  EXPECT_EQ(exits_, std::vector<int>{0});
  advance(0.3);
  EXPECT_FALSE(prompt());
}

TEST_F(UpdateCheckTest, ForcedUpdateOpensTheInstallLinkAndComesBackOnForeground) {
  serve("2.2", "[]");
  VersionService::sharedInstance().checkUpdate();
  run();
  driver_->tap(*prompt()->updateButton());
  advance(0.3);
  ASSERT_EQ(platform::environment().openedURLs().size(), 1u);
  EXPECT_EQ(platform::environment().openedURLs()[0], VersionService::installLink());
  // Searching backwards from position 0 can match only at the start, so this is a prefix check.
  EXPECT_EQ(VersionService::installLink().rfind("itms-services://?action=download-manifest&url=https://", 0), 0u);
  EXPECT_FALSE(prompt());
  // Going to the install link does not complete the check, which is why returning to the
  // foreground asks again.
  EXPECT_FALSE(checkComplete());

  Application::sharedApplication().enterForeground();
  run();
  EXPECT_TRUE(prompt());
  EXPECT_TRUE(exits_.empty());
}

TEST_F(UpdateCheckTest, PostponingStopsForegroundChecksUntilTheNextLaunch) {
  serve("2.2", "[\"2.0\"]");
  VersionService::sharedInstance().checkUpdate();
  run();
  driver_->tap(*prompt()->exitButton());
  advance(0.3);
  EXPECT_TRUE(checkComplete());
  EXPECT_TRUE(platform::environment().openedURLs().empty());
  // Counted after postponing, so one more request on the way back to the foreground would show.
  const auto before = updateRequests();

  Application::sharedApplication().enterForeground();
  run();
  EXPECT_EQ(updateRequests(), before);
  EXPECT_FALSE(prompt());

  VersionService::sharedInstance().checkUpdate();  // the next launch
  // Read before the pending work runs: starting a check clears the flag at once, without waiting
  // for the answer.
  EXPECT_FALSE(checkComplete());
  run();
  EXPECT_TRUE(prompt());
}

// A body that is not JSON leaves the check open without a prompt, so the next return to the
// foreground sends exactly one more request.
TEST_F(UpdateCheckTest, FailuresShowNothingAndRetryOnForeground) {
  reply("ZoredUveze3/update.json", "<html>not json</html>");
  VersionService::sharedInstance().checkUpdate();
  run();
  EXPECT_FALSE(prompt());
  EXPECT_FALSE(checkComplete());
  const auto before = updateRequests();
  Application::sharedApplication().enterForeground();
  run();
  EXPECT_EQ(updateRequests(), before + 1);
}

TEST_F(UpdateCheckTest, TwoQuickForegroundReturnsShowOnePrompt) {
  serve("2.2", "[]");
  client_->clearRules();
  client_->replyTo("ZoredUveze3/update.json",
                   platform::ScriptedReply::withBody(R"({"version":"2.2","forcedUpdateVersion":[]})").after(1));
  auto& service = VersionService::sharedInstance();
  // The answer takes a second, so the app returns to the foreground while the first check is still
  // waiting. Advancing by two seconds lets the late answer in, and a single prompt may result.
  service.checkUpdate();
  Application::sharedApplication().enterForeground();
  advance(2);
  EXPECT_EQ(driver_->findAll<VersionUpdateTipsAlertView>().size(), 1u);
}

TEST_F(UpdateCheckTest, VersionQueryReportsNewerReleasesWithTheForcedFlag) {
  reply("ZoredUveze3/update.json",
        R"({"version":"2.2","updateInfo":"说明","size":12,"lastVersion":null,"forcedUpdateVersion":["2.0"]})");
  int failures = 0;
  std::optional<std::pair<bool, platform::Json>> answer;
  VersionService::sharedInstance().ishasNewVersionwhenSuccess(
      [&](bool newer, const platform::Json& info) { answer.emplace(newer, info); }, [&] { ++failures; });
  run();
  ASSERT_TRUE(answer);
  EXPECT_TRUE(answer->first);
  // The query hands out texts: the number 12 becomes "12", and both a null and a missing field
  // become empty. The forced flag is "0" because the list names 2.0 and not the offered 2.2.
  EXPECT_EQ(answer->second["size"], "12");
  EXPECT_EQ(answer->second["lastVersion"], "");
  EXPECT_EQ(answer->second["preVersionInfo"], "");
  EXPECT_EQ(answer->second["isForced"], "0");
  EXPECT_EQ(failures, 0);
}

TEST_F(UpdateCheckTest, VersionQueryStaysSilentOnFailuresAndOmitsTheFlagWhenNotNewer) {
  struct Case {
    platform::ScriptedReply reply;
    bool answers;
  } cases[] = {
      {platform::ScriptedReply::failure(platform::HttpError::Kind::Other), false},
      {platform::ScriptedReply::withBody(""), false},
      {platform::ScriptedReply::withBody("[1,2]"), false},
      {platform::ScriptedReply::withBody(R"({"version":"2.1"})"), true},
  };
  for (auto& c : cases) {
    client_->clearRules();
    client_->replyTo("update.json", c.reply);
    int calls = 0;
    platform::Json info;
    VersionService::sharedInstance().ishasNewVersionwhenSuccess(
        [&](bool newer, const platform::Json& i) {
          ++calls;
          EXPECT_FALSE(newer);
          // Both callbacks raise the same counter, so a count of zero proves that neither ran. A
          // lost connection, an empty body and a JSON array all end that way, while the equal
          // version 2.1 gets one answer.
          info = i;
        },
        [&] { ++calls; });
    run();
    EXPECT_EQ(calls, c.answers ? 1 : 0);
    if (c.answers) {
      EXPECT_FALSE(info.contains("isForced"));
    }
  }
}

}  // namespace
}  // namespace app::test
