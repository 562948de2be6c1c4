/*
 * Checks the key-value store that keeps its values in memory and saves them to a JSON file. Most
 * tests write through one object and read through a second one on the same path, because only a
 * fresh load shows what reached the disk. They cover value kinds and conversions, corrupt files,
 * file permissions, failed saves, full or read-only storage, threads and the shared instance. Some
 * change the process-wide environment or shared defaults and must put them back for the tests that
 * follow.
 */
#include "platform/foundation/UserDefaults.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/foundation/Environment.h"
#include "platform/foundation/Log.h"
#include "tests/support/UserDefaultsTestApi.h"

namespace app::test {
using namespace ::platform;
namespace {

namespace fs = std::filesystem;

// Each test works in its own temporary folder.
class UserDefaultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "defaults-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    // The Preferences folder does not exist yet, so the first save has to create it.
    file_ = dir_ / "Preferences" / "user_defaults.json";
  }
  void TearDown() override {
    std::error_code ec;
    // The read-only test leaves this folder without the write right, which would stop the removal
    // below. Where the folder was never made, the error is simply ignored.
    fs::permissions(dir_ / "Preferences", fs::perms::owner_all, ec);
    fs::remove_all(dir_, ec);
  }

  static std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void writeFile(const std::string& text) {
    // Tests call this before any save has made the folder, and an ofstream does not create one.
    fs::create_directories(file_.parent_path());
    std::ofstream(file_, std::ios::binary) << text;
  }

  fs::path dir_;
  fs::path file_;
};

TEST_F(UserDefaultsTest, EveryKindOfValueSurvivesARestart) {
  // These bytes include a zero and are not valid UTF-8, so they would not survive being kept as
  // plain JSON text.
  const Data token = {0x00, 0xff, 0x10, 0x80, 0x7f};
  const nlohmann::json cities = {{"ids", {"1", "2"}}, {"name", "上海"}};
  {
    UserDefaults d(file_);
    EXPECT_TRUE(d.setString("陈先生", "kUserDefaultsKeyLastLoginUserName"));
    EXPECT_TRUE(d.setBool(true, "sound_status"));
    EXPECT_TRUE(d.setBool(false, "shake_status"));
    EXPECT_TRUE(d.setInteger(-42, "count"));
    EXPECT_TRUE(d.setDouble(1466073000.25, "kUserDefaultsGuessLikePopTimeKey"));
    EXPECT_TRUE(d.setData(token, "deviceToken"));
    EXPECT_TRUE(d.setObject(cities, "cities"));
    EXPECT_TRUE(d.setString("gone", "removed"));
    EXPECT_TRUE(d.removeObjectForKey("removed"));
  }
  // The first object is gone by now, so everything below comes from the file.
  UserDefaults d(file_);
  EXPECT_EQ(d.stringForKey("kUserDefaultsKeyLastLoginUserName"), "陈先生");
  EXPECT_TRUE(d.boolForKey("sound_status"));
  EXPECT_FALSE(d.boolForKey("shake_status"));
  // boolForKey gives false for a stored false and for a missing key alike; only hasKey tells them
  // apart.
  EXPECT_TRUE(d.hasKey("shake_status"));
  EXPECT_EQ(d.integerForKey("count"), -42);
  EXPECT_DOUBLE_EQ(d.doubleForKey("kUserDefaultsGuessLikePopTimeKey"), 1466073000.25);
  EXPECT_EQ(d.dataForKey("deviceToken"), token);
  EXPECT_EQ(d.objectForKey("cities"), cities);
  EXPECT_FALSE(d.hasKey("removed"));
}

TEST_F(UserDefaultsTest, MissingKeysGiveDefaultsAndNoneRemoves) {
  UserDefaults d(file_);
  EXPECT_EQ(d.stringForKey("x"), std::nullopt);
  EXPECT_FALSE(d.boolForKey("x"));
  EXPECT_EQ(d.integerForKey("x"), 0);
  EXPECT_EQ(d.dataForKey("x"), std::nullopt);
  EXPECT_EQ(d.objectForKey("x"), std::nullopt);

  d.setString("v", "a");
  // Setting no value is a removal: an empty optional for a text, and a JSON null for an object
  // below.
  d.setString(std::nullopt, "a");
  d.setObject({1, 2}, "b");
  d.setObject(nullptr, "b");
  EXPECT_FALSE(d.hasKey("a"));
  EXPECT_FALSE(d.hasKey("b"));
  // A key holds one kind at a time: bytes replace a text and the text reader sees none.
  d.setString("text", "c");
  d.setData({1}, "c");
  EXPECT_EQ(d.stringForKey("c"), std::nullopt);
  EXPECT_EQ(d.dataForKey("c"), Data{1});
}

TEST_F(UserDefaultsTest, ReadersConvertLikeThePlatform) {
  struct Case {
    nlohmann::json stored;
    std::optional<std::string> text;
    bool flag;
    std::int64_t integer;
  };
  // Text goes through the same kind of reading as boolValue and integerValue: " 12abc" keeps its
  // space as text, is true because of the 1, and gives 12 as an integer. Numbers lose their
  // fraction as integers, so 12.5 gives 12, and 2.0 prints as "2". An array has no scalar form and
  // reads like a missing key.
  const Case cases[] = {
      {"YES", "YES", true, 0},        {"no", "no", false, 0},
      {" 12abc", " 12abc", true, 12}, {"-007", "-007", true, -7},
      {"0", "0", false, 0},           {12.5, "12.5", true, 12},
      {3, "3", true, 3},              {2.0, "2", true, 2},
      {true, "1", true, 1},           {false, "0", false, 0},
      {nlohmann::json::array(), std::nullopt, false, 0},
  };
  UserDefaults d(file_);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored.dump());
    // The same key is used throughout, so each value also replaces one that may be of another
    // type.
    d.setObject(c.stored, "k");
    EXPECT_EQ(d.stringForKey("k"), c.text);
    EXPECT_EQ(d.boolForKey("k"), c.flag);
    EXPECT_EQ(d.integerForKey("k"), c.integer);
  }
}

TEST_F(UserDefaultsTest, CorruptFileIsSetAsideAndTheAppStartsEmpty) {
  // The last two are valid JSON with a sound "values" part. One bad entry under "data" is enough
  // to have the whole file set aside.
  const std::string contents[] = {
      "not json {",
      "",
      "[1, 2]",
      R"({"values": 3})",
      R"({"values": {}, "data": {"k": "***"}})",
      R"({"values": {}, "data": {"k": 5}})",
  };
  for (const auto& bad : contents) {
    SCOPED_TRACE(bad);
    writeFile(bad);
    LogCapture log;
    UserDefaults d(file_);
    EXPECT_FALSE(d.hasKey("k"));
    EXPECT_TRUE(log.contains("set aside"));
    auto aside = file_;
    aside += ".corrupt";
    // The copy holds the bad file byte for byte. From the second round on, a copy from the round
    // before is already there and has to be replaced.
    EXPECT_EQ(readFile(aside), bad);
    // The file is moved, not copied, so the path is free for the next save.
    EXPECT_FALSE(fs::exists(file_));
    // The next write starts a sound file.
    EXPECT_TRUE(d.setBool(true, "k"));
    EXPECT_TRUE(UserDefaults(file_).boolForKey("k"));
    fs::remove(file_);
  }
}

TEST_F(UserDefaultsTest, FileIsOwnerOnlyEvenWhenItWasNot) {
  // An empty object counts as a sound file without values. If it were set aside, the count of one
  // entry at the end would fail.
  writeFile("{}");
  fs::permissions(file_, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                             fs::perms::others_read);
  UserDefaults d(file_);
  ASSERT_TRUE(d.setString("secret", "password"));
  struct stat st {};
  ASSERT_EQ(::stat(file_.c_str(), &st), 0);
  // The first save narrows the mode from 0644 to 0600, so nobody but the owner can read what is
  // stored.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // No temporary file is left next to it.
  EXPECT_EQ(std::distance(fs::directory_iterator(file_.parent_path()), fs::directory_iterator()),
            1);
}

TEST_F(UserDefaultsTest, FailedWriteKeepsValuesInMemoryAndSaysSo) {
  UserDefaults d(file_);
  ASSERT_TRUE(d.setString("old", "k"));

  // From here each attempt to save fails, while the setters still change the values in memory.
  UserDefaultsTestApi::setFailWrites(d, true);
  LogCapture log;
  EXPECT_FALSE(d.setString("hunter2", "password"));
  for (int i = 0; i < 9; ++i) EXPECT_FALSE(d.setInteger(i, "count"));
  EXPECT_FALSE(d.synchronize());
  EXPECT_EQ(d.stringForKey("password"), "hunter2");
  // Every change tried again, but a run of failures is one line.
  ASSERT_EQ(log.lines().size(), 1u);
  // The line tells of the failure but must not carry a stored value, since a password would then
  // end up in the log.
  EXPECT_NE(log.lines()[0].find("cannot save"), std::string::npos);
  for (const auto& line : log.lines()) EXPECT_EQ(line.find("hunter2"), std::string::npos);
  // The file still holds the last state that was written whole.
  EXPECT_FALSE(UserDefaults(file_).hasKey("password"));

  UserDefaultsTestApi::setFailWrites(d, false);
  // The unsaved changes are still pending, so synchronize writes them without another setter call.
  EXPECT_TRUE(d.synchronize());
  EXPECT_EQ(UserDefaults(file_).stringForKey("password"), "hunter2");
  // A failure after a save that worked is a new run, told again.
  UserDefaultsTestApi::setFailWrites(d, true);
  EXPECT_FALSE(d.setString("k2", "k"));
  // One line for the first run of failures and one for this run; the save in between ended the
  // first.
  EXPECT_EQ(log.lines().size(), 2u);
  UserDefaultsTestApi::setFailWrites(d, false);
}

TEST_F(UserDefaultsTest, ReadOnlyFolderFailsTheWriteWithoutLosingValues) {
  UserDefaults d(file_);
  ASSERT_TRUE(d.setString("old", "k"));
  // The folder can still be searched and the file read, but no new file can be created beside it.
  fs::permissions(file_.parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
  if (::access(file_.parent_path().c_str(), W_OK) == 0) {
    GTEST_SKIP() << "running with rights that ignore folder permissions";
  }
  LogCapture log;
  EXPECT_FALSE(d.setString("new", "k"));
  EXPECT_EQ(d.stringForKey("k"), "new");
  EXPECT_TRUE(log.contains("cannot save"));
  // The file's own mode would still allow writing, so the old value shows that this failure does
  // not lead to a save in place.
  EXPECT_EQ(UserDefaults(file_).stringForKey("k"), "old");
}

// A full disk has no room for the copy a save writes first. A save no longer than the file goes
// over it in place; a longer one fails, yet the keys removed since still leave the file (a
// sign-out takes the password off the disk); nothing is left beside it. Where nothing can change,
// nothing does.
TEST_F(UserDefaultsTest, AFullDiskTakesWhatFitsInPlaceAndAlwaysARemoval) {
  using Storage = Environment::Storage;
  // The storage setting belongs to the whole process, so it is put back by a destructor, which
  // also runs when an ASSERT leaves the test early. It is declared before d and so is destroyed
  // after it.
  struct Restore {
    ~Restore() { environment().setStorage(Storage::Normal); }
  } restore;
  UserDefaults d(file_);
  ASSERT_TRUE(d.setString("hunter2", "password"));
  ASSERT_TRUE(d.setString("dealer01", "name"));
  const auto onlyTheFile = [&] {
    EXPECT_EQ(std::distance(fs::directory_iterator(file_.parent_path()), fs::directory_iterator()), 1);
  };

  environment().setStorage(Storage::Full);
  // The 2048 characters make the new contents longer than the file, so they cannot go over it in
  // place.
  EXPECT_FALSE(d.setString(std::string(2048, 'x'), "waiting"));
  EXPECT_FALSE(UserDefaults(file_).hasKey("waiting"));
  // The result speaks for all pending changes, not for this key. The removal does reach the file,
  // but "waiting" is still unsaved, so the call returns false.
  EXPECT_FALSE(d.removeObjectForKey("password"));  // the file still has no room for "waiting"
  // isSaved asks whether the disk agrees with memory for one key, so a removed key counts as saved
  // once it has left the file.
  EXPECT_TRUE(d.isSaved("password"));
  EXPECT_FALSE(d.isSaved("waiting"));
  // Searches the raw bytes, because a shorter save in place could leave the old text behind the
  // new end where a reader of keys might not notice.
  EXPECT_EQ(readFile(file_).find("hunter2"), std::string::npos);
  UserDefaults reread(file_);
  EXPECT_FALSE(reread.hasKey("password"));
  EXPECT_EQ(reread.stringForKey("name"), "dealer01");
  EXPECT_FALSE(reread.hasKey("waiting"));
  onlyTheFile();

  EXPECT_TRUE(d.removeObjectForKey("waiting"));  // now what is to be saved fits
  // The new name is as long as the old one, so the contents still fit over the file.
  EXPECT_TRUE(d.setString("dealer02", "name"));
  EXPECT_TRUE(d.synchronize());
  EXPECT_EQ(UserDefaults(file_).stringForKey("name"), "dealer02");
  onlyTheFile();

  environment().setStorage(Storage::ReadOnly);
  // Unlike on a full disk, not even a removal can be written, so the name stays in the file and
  // isSaved is false for it.
  EXPECT_FALSE(d.removeObjectForKey("name"));
  EXPECT_FALSE(d.isSaved("name"));
  EXPECT_EQ(UserDefaults(file_).stringForKey("name"), "dealer02");
  onlyTheFile();
}

TEST_F(UserDefaultsTest, SettersFromManyThreadsAllLand) {
  UserDefaults d(file_);
  constexpr int kThreads = 6;
  constexpr int kKeys = 40;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // The thread number is captured by value because the loop goes on changing t while the threads
    // run.
    threads.emplace_back([&d, t] {
      for (int k = 0; k < kKeys; ++k) {
        std::string key = "t" + std::to_string(t) + "k" + std::to_string(k);
        // Each thread has its own keys, so no write may replace another. The value names its
        // writer: thread 3, key 7 stores 3007.
        d.setInteger(t * 1000 + k, key);
        (void)d.integerForKey(key);
      }
    });
  }
  for (auto& th : threads) th.join();
  // All 240 keys must be in the file, so a save built from a stale copy of the values would show
  // up as a 0.
  UserDefaults reread(file_);
  for (int t = 0; t < kThreads; ++t) {
    for (int k = 0; k < kKeys; ++k) {
      EXPECT_EQ(reread.integerForKey("t" + std::to_string(t) + "k" + std::to_string(k)),
                t * 1000 + k);
    }
  }
}

TEST_F(UserDefaultsTest, StandardDefaultsLiveUnderTheDataFolderAndResetRereads) {
  // The folder must be set before the reset, so that the shared instance takes its path from it.
  environment().setDataDirectory(dir_);
  UserDefaults::reset();
  auto& standard = UserDefaults::standard();
  EXPECT_EQ(standard.file(), dir_ / "Library" / "Preferences" / "user_defaults.json");
  standard.setString("before", "k");
  // With nothing left pending, the reset further down has no old value to write over "after".
  ASSERT_TRUE(standard.synchronize());

  // Another launch wrote the file meanwhile; a reset reads what is on disk.
  UserDefaults(standard.file()).setString("after", "k");
  // Values are read from the file at load and then served from memory, so a change made by another
  // object is not seen until a reset.
  EXPECT_EQ(standard.stringForKey("k"), "before");
  UserDefaults::reset();
  // The instance is asked for again after the reset instead of being used through the earlier
  // reference.
  EXPECT_EQ(UserDefaults::standard().stringForKey("k"), "after");

  environment().reset();
  // Leaves the shared defaults on a path inside this test's folder, not on the one that the
  // restored environment would give.
  UserDefaults::reset(dir_ / "elsewhere.json");
}

}  // namespace
}  // namespace app::test
