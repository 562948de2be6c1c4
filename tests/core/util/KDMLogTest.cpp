/*
 * Takes the shared log manager through one scenario under a fixed clock: no user, a signed-in
 * user, user ids that are paths, and then the upload calls. The steps build on each other, since
 * the file written for u7 must still be the only one when files are counted near the end. Lines
 * are written on a queue, so text is compared after runUntilIdle().
 */
#include "core/util/KDMLog.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/dispatch/SimulatedScheduler.h"
#include "platform/foundation/Dates.h"
#include "platform/foundation/Environment.h"
#include "tests/support/AppTestBase.h"

namespace app::test {
namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Looks at every depth, so a file in an unexpected subfolder is counted too; a missing folder
// gives 0.
std::size_t filesUnder(const fs::path& dir) {
  std::error_code ec;
  std::size_t count = 0;
  for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator(); ++it) {
    if (it->is_regular_file()) ++count;
  }
  return count;
}

class KDMLogTest : public AppTestBase {
 protected:
  ~KDMLogTest() override { platform::resetDeviceTimeZone(); }
};

TEST_F(KDMLogTest, AppendsOwnerOnlyLinesPerUserAndDayOnItsQueueAndNeverLeavesTheLogFolder) {
  const fs::path home = dataFolder();
  auto& env = platform::environment();
  env.setNow(1462339205.25);  // 2016-05-04 13:20:05.25 at UTC+8
  platform::setDeviceTimeZoneOffset(8 * 3600);

  auto& log = KDMLog::logManager();
  EXPECT_EQ(log.queue()->label(), "com.dorvantel.logqueque");

  // Nobody signed in: start makes nothing.
  log.start();
  EXPECT_FALSE(fs::exists(log.logDirectory()));

  std::optional<std::string> userId = "u7";
  KDMLog::setCurrentUserIdSource([&userId] { return userId; });
  const fs::path file = home / "Library/Caches/Log/u7+20160504.log";
  EXPECT_EQ(log.logDirectory() / log.currentLogName(), file);
  log.writeTologWithKey("bid", "ok", true);
  log.writeTologWithKey("bid", "出价", false);
  ASSERT_TRUE(fs::exists(file));  // made at once, written on the queue
  EXPECT_EQ(readFile(file), "");
  runUntilIdle();
  EXPECT_EQ(readFile(file), "|u7| 2016-05-04 13:20:05.25 bid ok\n|u7| 2016-05-04 13:20:05.25 bid 出价\n");
  // Masked to the permission bits, the mode must be exactly 0600.
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

  // A user id that is a path never reaches outside the log folder.
  for (const char* id : {"../../escaped", "a/b", "/tmp/abs"}) {
    userId = id;
    log.writeTologWithKey("k", "v", false);
    log.start();
    runUntilIdle();
  }
  EXPECT_FALSE(log.createLogAtFilePath(log.logDirectory(), ".."));
  // Counting starts at Library, not at the log folder, because "../../escaped" taken from
  // Library/Caches/Log would land directly in Library. The one file is that of u7.
  EXPECT_EQ(filesUnder(home / "Library"), 1u);

  int order = 0, succeeded = 0, failed = 0;
  // Both callbacks run before the call returns, success first: the shared counter hands out 1 and
  // then 2, with no queue run in between.
  log.uploadAllLogDidSuccess([&] { succeeded = ++order; }, [&] { failed = ++order; });
  EXPECT_EQ(succeeded, 1);
  EXPECT_EQ(failed, 2);
  log.uploadLogWithName("x", nullptr, nullptr);  // no callbacks given: nothing to call
}

}  // namespace
}  // namespace app::test
