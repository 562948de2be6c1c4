/*
 * Exercises the replaceable view of the device that other code asks for its system version,
 * screen, clock, random numbers, folders, opened links and process exit. Most tests follow one
 * pattern: read a default, install an override, check that it takes effect, and in some cases
 * reset and look for the default again. Each fixture test owns its Environment, so overrides do
 * not pass between tests.
 */
#include "platform/foundation/Environment.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <set>

namespace app::test {
using namespace ::platform;
namespace {

namespace fs = std::filesystem;

class EnvironmentTest : public ::testing::Test {
 protected:
  void TearDown() override { env.reset(); }
  Environment env;
};

TEST(VersionTest, ComparesNumberByNumber) {
  struct Case {
    const char* a;
    const char* b;
    int sign;
  };
  // Missing parts and parts without digits count as 0, so "8" equals "8.0" and so does "8.x".
  // Parts compare as numbers, not as text: 10 is above 9, and 3.0.10 is above 3.0.1.
  const Case cases[] = {
      {"8.3", "8.0", 1}, {"8.0", "8", 0},     {"9.3", "10.0", -1}, {"7.1.2", "7.1", 1},
      {"", "0", 0},      {"8.x", "8.0", 0},   {"10", "9.9.9", 1},  {"3.0.1", "3.0.10", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    int r = compareVersions(c.a, c.b);
    // The size of the result is not fixed, just its sign, so it is reduced to -1, 0 or 1 before
    // comparing.
    EXPECT_EQ((r > 0) - (r < 0), c.sign);
  }
}

TEST_F(EnvironmentTest, DeviceDefaultsAndOverrides) {
  EXPECT_EQ(env.systemVersion(), "9.3");
  EXPECT_TRUE(env.systemVersionAtLeast("8.0"));
  env.setSystemVersion("7.1");
  EXPECT_FALSE(env.systemVersionAtLeast("8.0"));

  EXPECT_EQ(env.screen().width, 375);
  EXPECT_EQ(env.screen().height, 667);
  EXPECT_EQ(env.screen().scale, 2);
  env.setScreen({414, 736, 3});
  EXPECT_EQ(env.screen().height, 736);

  for (const char* key : {"CFBundleShortVersionString", "CFBundleVersion", "CFBundleIdentifier",
                          "CFBundleDisplayName", "CFBundleName"}) {
    EXPECT_TRUE(env.infoValue(key)) << key;
  }
  EXPECT_EQ(env.infoValue("NoSuchKey"), std::nullopt);
  env.setInfoValue("CFBundleShortVersionString", "2.9");
  EXPECT_EQ(env.infoValue("CFBundleShortVersionString"), "2.9");

  env.reset();
  EXPECT_EQ(env.systemVersion(), "9.3");
  EXPECT_EQ(env.screen().height, 667);
  // The test does not name the default version; it checks that the override is gone.
  EXPECT_NE(env.infoValue("CFBundleShortVersionString"), "2.9");
}

TEST_F(EnvironmentTest, ClockCanStandStillOrFollowAProvider) {
  env.setNow(1466073005.5);
  EXPECT_EQ(env.now(), 1466073005.5);
  double t = 100;
  // The provider runs once per call of now(), which the two readings 101 and 102 show. It holds t
  // by reference, so t must live as long as the provider is in use.
  env.setNowProvider([&t] { return t += 1; });
  EXPECT_EQ(env.now(), 101);
  EXPECT_EQ(env.now(), 102);
  env.useRealClock();
  // 1.5e9 seconds falls in July 2017, far above the scripted values, so a provider left in place
  // would be noticed.
  EXPECT_GT(env.now(), 1.5e9);
}

TEST_F(EnvironmentTest, RandomScriptRepeatsInOrder) {
  env.setRandomScript({7, 0xffffffffu, 42});
  std::vector<std::uint32_t> drawn;
  for (int i = 0; i < 5; ++i) drawn.push_back(env.random32());
  EXPECT_EQ(drawn, (std::vector<std::uint32_t>{7, 0xffffffffu, 42, 7, 0xffffffffu}));

  env.reset();
  std::set<std::uint32_t> distinct;
  for (int i = 0; i < 20; ++i) distinct.insert(env.random32());
  // Twenty random 32-bit values are almost surely distinct, and the bound leaves room for chance.
  // A script that survived the reset could yield three distinct values at most.
  EXPECT_GT(distinct.size(), 15u);
}

TEST_F(EnvironmentTest, FoldersAreMadeUnderTheDataDirectoryWhenAskedFor) {
  std::string pattern = (fs::temp_directory_path() / "env-XXXXXX").string();
  // mkdtemp overwrites the six X characters in place, so it needs the string's own buffer, and the
  // path may be copied from it only afterwards.
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const fs::path home = pattern;
  env.setDataDirectory(home / "app");
  // Setting the directory creates nothing; the folders appear when their getters are called.
  EXPECT_FALSE(fs::exists(home / "app"));

  EXPECT_EQ(env.documentsDirectory(), home / "app" / "Documents");
  EXPECT_EQ(env.cachesDirectory(), home / "app" / "Library" / "Caches");
  EXPECT_EQ(env.libraryDirectory(), home / "app" / "Library");
  EXPECT_EQ(env.tmpDirectory(), home / "app" / "tmp");
  for (const char* sub : {"Documents", "Library/Caches", "tmp"}) {
    EXPECT_TRUE(fs::is_directory(home / "app" / sub)) << sub;
  }
  fs::remove_all(home);
}

TEST_F(EnvironmentTest, OpenURLRecordsAndAnswersWhetherTheURLParses) {
  struct Case {
    const char* url;
    bool opens;
  };
  // The refused links each break a different rule: a raw space, a host that is not ASCII, no
  // scheme, a scheme starting with a digit, nothing after the colon, a broken percent escape, and
  // no text.
  const Case cases[] = {
      {"tel://4000-123-456", true},
      {"itms-services://?action=download-manifest&url=https://h/a.plist", true},
      {"https://example.com/a%20b?x=1#top", true},
      {"tel://400 123", false},
      {"https://例子.cn", false},
      {"no-scheme", false},
      {"1http://x", false},
      {"http:", false},
      {"http://x/%zz", false},
      {"", false},
  };
  std::vector<std::string> urls;
  for (const auto& c : cases) {
    EXPECT_EQ(env.openURL(c.url), c.opens) << c.url;
    urls.push_back(c.url);
  }
  // Links that were refused are recorded too, in call order, the empty one included.
  EXPECT_EQ(env.openedURLs(), urls);

  // A scripted answer never claims success the script did not give.
  env.setOpenURLHandler([](const std::string&) { return false; });
  // This link would parse, so the false can come only from the handler.
  EXPECT_FALSE(env.openURL("tel://10086"));
}

// A client left running opens a link at every alert push: the environment remembers only the
// most recent ones, in order.
TEST_F(EnvironmentTest, OpenedURLsKeepOnlyTheMostRecent) {
  // More than twice the limit, so that old entries must be dropped repeatedly. The oldest one kept
  // is then number kKeptOpenedURLs + 5.
  const std::size_t opened = 2 * Environment::kKeptOpenedURLs + 5;
  for (std::size_t i = 0; i < opened; ++i) env.openURL("http://h/a?n=" + std::to_string(i));
  const auto urls = env.openedURLs();
  ASSERT_EQ(urls.size(), Environment::kKeptOpenedURLs);
  for (std::size_t i = 0; i < urls.size(); ++i) {
    ASSERT_EQ(urls[i], "http://h/a?n=" + std::to_string(opened - Environment::kKeptOpenedURLs + i)) << "url " << i;
  }
}

TEST_F(EnvironmentTest, ExitGoesToTheInstalledHandler) {
  std::vector<int> statuses;
  env.setExitHandler([&](int status) { statuses.push_back(status); });
  // With a handler installed the call returns, and the test can go on to look at the status.
  env.exitProcess(0);
  EXPECT_EQ(statuses, std::vector<int>{0});
}

TEST(EnvironmentDeathTest, DefaultExitEndsTheProcessWithItsStatus) {
  // The threadsafe style runs the test program anew for the child process instead of continuing
  // from a bare fork, which matters once other threads exist.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(Environment().exitProcess(3), ::testing::ExitedWithCode(3), "");
}

}  // namespace
}  // namespace app::test
