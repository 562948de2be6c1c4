// Control characters from outside (a user id the server sent) never forge a line or a file name
// in the log folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/util/KDMLog.h"
#include "platform/foundation/Dates.h"
#include "platform/foundation/Environment.h"
#include "tests/support/AppTestBase.h"

namespace app::test {
namespace {

namespace fs = std::filesystem;

// Fixes the clock and the zone before each test, so that the stamp in a written line is known:
// 1462339205.25 is 13:20:05.25 on 2016-05-04 at UTC+8.
class KDMLogControlTest : public AppTestBase {
 protected:
  KDMLogControlTest() {
    platform::environment().setNow(1462339205.25);
    platform::setDeviceTimeZoneOffset(8 * 3600);
  }
  ~KDMLogControlTest() override {
    // A test's source captures a local variable by reference. The log manager is shared, so the
    // source is cleared here before a later test could call it.
    KDMLog::setCurrentUserIdSource({});
    platform::resetDeviceTimeZone();
  }
  static std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // A folder that cannot be opened gives an empty list, so a test can ask before the log folder
  // exists.
  static std::vector<std::string> names(const fs::path& dir) {
    std::vector<std::string> out;
    std::error_code ec;
    for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator(); ++it) {
      out.push_back(it->path().filename().string());
    }
    return out;
  }
};

TEST_F(KDMLogControlTest, FileNamesWithControlCharactersAreRefused) {
  auto& log = KDMLog::logManager();
  for (const char* name : {"a\nb.log", "tab\t.log", "bell\a", "del\x7f.log", "\r"}) {
    EXPECT_FALSE(log.createLogAtFilePath(log.logDirectory(), name)) << name;
  }
  // The plus sign is allowed; this name is also the only entry left after the refusals above.
  EXPECT_TRUE(log.createLogAtFilePath(log.logDirectory(), "u7+20160504.log"));
  EXPECT_EQ(names(log.logDirectory()), std::vector<std::string>{"u7+20160504.log"});
}

TEST_F(KDMLogControlTest, UserIdsWithControlCharactersNeitherNameAFileNorForgeALine) {
  auto& log = KDMLog::logManager();
  std::optional<std::string> userId;
  KDMLog::setCurrentUserIdSource([&userId] { return userId; });
  for (const char* id : {"u7\n|admin| 2016-05-04 00:00:00.00 forged", "u7\r", "u\x1b[2J"}) {
    userId = id;
    log.writeTologWithKey("bid", "ok", false);
    log.start();
  }
  // Queued work is run first, so an empty folder means nothing was written, not that a write is
  // still waiting.
  runUntilIdle();
  EXPECT_TRUE(names(log.logDirectory()).empty());

  // A backslash in an id is accepted but doubled in the line: the three characters a\b are written
  // as a\\b.
  struct Case {
    const char* id;
    const char* line;
  } cases[] = {
      {"u7", "|u7| 2016-05-04 13:20:05.25 bid ok\n"},
      {"a\\b", "|a\\\\b| 2016-05-04 13:20:05.25 bid ok\n"},
  };
  for (const auto& c : cases) {
    userId = c.id;
    log.writeTologWithKey("bid", "ok", false);
    runUntilIdle();
    // The log name follows the current user, so each case reads its own file, holding one line.
    EXPECT_EQ(readFile(log.logDirectory() / log.currentLogName()), c.line) << c.id;
  }
}

}  // namespace
}  // namespace app::test
