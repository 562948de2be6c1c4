// The defaults file as a crash, a bad disk or another program may leave it: what loading gives and
// that the next save never overwrites keys it could not read.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"

namespace app::test {
namespace {

namespace fs = std::filesystem;
using platform::LogCapture;
using platform::UserDefaults;

// Gives each test its own folder and two paths in it: the defaults file, which is not created yet,
// and the name a bad file is moved to.
class UserDefaultsBadFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "defaults-bad-XXXXXX").string();
    // mkdtemp writes the final name over the X characters, so it needs a writable buffer.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    file_ = dir_ / "user_defaults.json";
    aside_ = file_;
    // Appending with += extends the file name itself; the / operator would name an entry below it.
    aside_ += ".corrupt";
  }
  void TearDown() override {
    std::error_code ec;
    // A test may have taken the write right from the folder, and without it the entries could not
    // be deleted. The error code keeps a failure here from throwing.
    fs::permissions(dir_, fs::perms::owner_all, ec);
    fs::remove_all(dir_, ec);
  }
  static std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static void writeFile(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }
  // A sound file holding "old" = "kept".
  std::string soundText() {
    {
      // The inner scope ends this object before the file is read and removed, so it cannot write
      // the file again afterwards.
      UserDefaults d(file_);
      EXPECT_TRUE(d.setString("kept", "old"));
    }
    const auto text = readFile(file_);
    fs::remove(file_);
    return text;
  }

  fs::path dir_, file_, aside_;
};

TEST_F(UserDefaultsBadFileTest, EachBadFileIsSetAsideWholeAndTheNextSaveStartsASoundFile) {
  const std::string sound = soundText();
  std::string random;
  // The bytes are fixed, so each run sees the same input. The step is odd, so 512 bytes go through
  // all 256 values twice, starting 13, 252.
  for (int i = 0; i < 512; ++i) random += static_cast<char>((i * 7919 + 13) % 256);
  // Root reads a file whatever its mode, so for root the case without permissions is an ordinary
  // load.
  const bool root = ::geteuid() == 0;
  struct Case {
    const char* name;
    std::function<void()> make;
    bool keysRead;  // the file is read as it is (nothing set aside)
    const char* log;
  } cases[] = {
      {"random bytes", [&] { writeFile(file_, random); }, false, "not a defaults file"},
      {"truncated", [&] { writeFile(file_, sound.substr(0, sound.size() / 2)); }, false, "not a defaults file"},
      {"empty", [&] { writeFile(file_, ""); }, false, "not a defaults file"},
      {"wrong type", [&] { writeFile(file_, R"({"values":["kept"]})"); }, false, "not a defaults file"},
      {"nested past the limit", [&] { writeFile(file_, std::string(100000, '[') + std::string(100000, ']')); },
       false, "not a defaults file"},
      {"zero permissions",
       [&] {
         writeFile(file_, sound);
         fs::permissions(file_, fs::perms::none);
       },
       root, root ? "" : "cannot be read"},
      {"a directory", [&] { fs::create_directory(file_); }, false, "cannot be read"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.make();
    const bool isDirectory = fs::is_directory(file_);
    const std::string before = isDirectory ? "" : readFile(file_);
    // Loading happens in the constructor, so the capture has to exist before the object does.
    LogCapture log;
    UserDefaults d(file_);
    EXPECT_EQ(d.stringForKey("old"), c.keysRead ? std::optional<std::string>("kept") : std::nullopt);
    if (!c.keysRead) {
      EXPECT_TRUE(log.contains(c.log)) << (log.lines().empty() ? "" : log.lines()[0]);
      EXPECT_TRUE(log.contains("set aside"));
      ASSERT_TRUE(fs::exists(aside_));
      EXPECT_EQ(fs::is_directory(aside_), isDirectory);
      fs::permissions(aside_, fs::perms::owner_all, fs::perm_options::add);
      if (!isDirectory) {
        EXPECT_EQ(readFile(aside_), before);
      }
    }
    // The next save makes a sound file and leaves the set-aside copy alone.
    EXPECT_TRUE(d.setString("v", "new"));
    // A second object reads from the disk while the first is still alive, which shows that
    // setString had saved by the time it returned.
    UserDefaults again(file_);
    EXPECT_EQ(again.stringForKey("new"), "v");
    EXPECT_EQ(again.stringForKey("old"), c.keysRead ? std::optional<std::string>("kept") : std::nullopt);
    if (!c.keysRead && !isDirectory) {
      EXPECT_EQ(readFile(aside_), before);
    }
    std::error_code ec;
    // The next case must start with neither path present. Either one may be a directory, which a
    // plain remove would refuse once it has entries.
    fs::remove_all(aside_, ec);
    fs::remove_all(file_, ec);
  }
}

TEST_F(UserDefaultsBadFileTest, UnreadableFileThatCannotBeMovedIsNeverSavedOver) {
  writeFile(file_, soundText());
  fs::permissions(file_, fs::perms::none);
  // Renaming an entry needs the write right on its folder, so without it the unreadable file
  // cannot be set aside.
  fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
  // Asks the system what is really allowed instead of assuming that the modes took effect.
  // TearDown gives the folder its rights back after a skip too.
  if (::access(file_.c_str(), R_OK) == 0 || ::access(dir_.c_str(), W_OK) == 0) {
    GTEST_SKIP() << "running with rights that ignore file permissions";
  }
  LogCapture log;
  UserDefaults d(file_);
  EXPECT_TRUE(log.contains("cannot be set aside"));
  // With the folder writable again, a new file could be renamed over the old one. The refusals
  // below therefore come from what the object remembers of its load, not from the file system.
  fs::permissions(dir_, fs::perms::owner_all);
  EXPECT_FALSE(d.setString("v", "new"));
  EXPECT_FALSE(d.synchronize());
  EXPECT_TRUE(log.contains("not saving over"));
  // Once readable, the file still gives its old value: neither the failed load nor the refused
  // saves touched it.
  fs::permissions(file_, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(UserDefaults(file_).stringForKey("old"), "kept");
}

TEST_F(UserDefaultsBadFileTest, TemporaryFilesOfAKilledSaveAreRemovedAtLoad) {
  const std::string sound = soundText();
  writeFile(file_, sound);
  // A leftover is recognised by its name: the defaults file name, a dot and exactly six letters or
  // digits.
  const fs::path stale[] = {dir_ / "user_defaults.json.a1B2c3", dir_ / "user_defaults.json.ZZZZZZ"};
  // Each of these misses that form: "corrupt" and "a1B2c3d" have seven characters, "tmp" has
  // three, and other.json is another file's name. Looser matching would delete the set-aside copy
  // or files of others.
  const fs::path others[] = {aside_, dir_ / "user_defaults.json.tmp", dir_ / "other.json.a1B2c3",
                             dir_ / "user_defaults.json.a1B2c3d"};
  for (const auto& p : stale) writeFile(p, R"({"values":{"password":"hunter2"}})");
  for (const auto& p : others) writeFile(p, "x");

  UserDefaults d(file_);
  EXPECT_EQ(d.stringForKey("old"), "kept");
  for (const auto& p : stale) EXPECT_FALSE(fs::exists(p)) << p;
  for (const auto& p : others) EXPECT_TRUE(fs::exists(p)) << p;
}

}  // namespace
}  // namespace app::test
