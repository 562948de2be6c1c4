// When the defaults reach the disk: only on a change, once per turn of the main queue when
// coalesced, at once on synchronize(), and never at the cost of what a synchronize returned for,
// even when the process is killed in the middle of a save.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/dispatch/SimulatedScheduler.h"
#include "platform/foundation/UserDefaults.h"

namespace app::test {
namespace {

namespace fs = std::filesystem;
using platform::UserDefaults;

class UserDefaultsSavingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "defaults-saving-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    file_ = dir_ / "user_defaults.json";
    previous_ = platform::setScheduler(scheduler_);
  }
  void TearDown() override {
    platform::setScheduler(previous_);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // Each save renames a new file over the old one: a new inode is a new write.
  ino_t inode() const {
    struct stat st {};
    return ::stat(file_.c_str(), &st) == 0 ? st.st_ino : 0;
  }

  fs::path dir_, file_;
  std::shared_ptr<platform::SimulatedScheduler> scheduler_ = platform::SimulatedScheduler::make();
  std::shared_ptr<platform::Scheduler> previous_;
};

TEST_F(UserDefaultsSavingTest, SettingWhatIsAlreadyThereWritesNothing) {
  UserDefaults d(file_);
  ASSERT_TRUE(d.setString("v", "text"));
  ASSERT_TRUE(d.setInteger(3, "n"));
  ASSERT_TRUE(d.setData({1, 2}, "bytes"));
  const ino_t written = inode();
  ASSERT_NE(written, 0u);
  EXPECT_TRUE(d.setString("v", "text"));
  EXPECT_TRUE(d.setInteger(3, "n"));
  EXPECT_TRUE(d.setData({1, 2}, "bytes"));
  EXPECT_TRUE(d.removeObjectForKey("absent"));
  EXPECT_TRUE(d.setString(std::nullopt, "absent"));
  EXPECT_TRUE(d.synchronize());
  EXPECT_EQ(inode(), written);
  // A change of type is a change.
  EXPECT_TRUE(d.setString("3", "n"));
  EXPECT_NE(inode(), written);
}

TEST_F(UserDefaultsSavingTest, CoalescedChangesOfOneTurnAreOneWriteAtItsEnd) {
  UserDefaults d(file_);
  d.setWritesCoalesced(true);
  for (int i = 0; i < 8; ++i) {
    EXPECT_TRUE(d.setInteger(i, "k" + std::to_string(i)));
  }
  EXPECT_FALSE(fs::exists(file_));  // nothing yet: the turn is not over
  scheduler_->runUntilIdle();
  const ino_t written = inode();
  ASSERT_NE(written, 0u);
  EXPECT_EQ(UserDefaults(file_).integerForKey("k7"), 7);

  // Nothing changed: the next turn writes nothing.
  d.setInteger(7, "k7");
  scheduler_->runUntilIdle();
  EXPECT_EQ(inode(), written);

  // synchronize writes at once what is pending, and nothing when nothing is.
  d.setString("now", "pending");
  EXPECT_EQ(inode(), written);
  EXPECT_TRUE(d.synchronize());
  const ino_t synced = inode();
  EXPECT_NE(synced, written);
  EXPECT_EQ(UserDefaults(file_).stringForKey("pending"), "now");
  scheduler_->runUntilIdle();
  EXPECT_TRUE(d.synchronize());
  EXPECT_EQ(inode(), synced);
}

TEST_F(UserDefaultsSavingTest, PendingChangesAreSavedAtTheEndAndAfterASchedulerChange) {
  {
    UserDefaults d(file_);
    d.setWritesCoalesced(true);
    d.setString("a", "first");
    // The queue the flush waited on is gone (a new scheduler): the next change posts again.
    auto other = platform::SimulatedScheduler::make();
    platform::setScheduler(other);
    d.setString("b", "second");
    other->runUntilIdle();
    EXPECT_EQ(UserDefaults(file_).stringForKey("second"), "b");
    d.setString("c", "third");
  }  // the destructor stands for the exit path
  UserDefaults again(file_);
  EXPECT_EQ(again.stringForKey("first"), "a");
  EXPECT_EQ(again.stringForKey("third"), "c");
}

// A child saves in a loop and reports each synchronize that returned true; it is killed at a
// random moment, most often in the middle of a save. Whatever it reported is in the file, the
// file reads as defaults, and the next load leaves no temporary file in the folder.
TEST_F(UserDefaultsSavingTest, KilledInTheMiddleOfSavesLosesNothingSynchronized) {
  std::srand(static_cast<unsigned>(::getpid()));
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(pipeFds[0]);
      UserDefaults d(file_);
      d.setWritesCoalesced(true);
      for (long i = d.integerForKey("counter") + 1;; ++i) {
        d.setInteger(i, "counter");
        d.setString(std::string(4096, static_cast<char>('a' + i % 26)), "bulk");
        d.setData(platform::Data(512, static_cast<std::uint8_t>(i)), "archive");
        if (i % 2 == 0 && d.synchronize()) {
          if (::write(pipeFds[1], &i, sizeof i) != sizeof i) ::_exit(1);
        }
      }
    }
    ::close(pipeFds[1]);
    const int wanted = 3 + std::rand() % 20;
    long reported = 0;
    for (int n = 0; n < wanted; ++n) {
      long value = 0;
      ASSERT_EQ(::read(pipeFds[0], &value, sizeof value), static_cast<ssize_t>(sizeof value));
      reported = value;
    }
    ::usleep(static_cast<useconds_t>(std::rand() % 2000));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(pipeFds[0]);
    ASSERT_TRUE(WIFSIGNALED(status));

    UserDefaults after(file_);
    EXPECT_GE(after.integerForKey("counter"), reported);
    EXPECT_EQ(after.stringForKey("bulk")->size(), 4096u);
    EXPECT_EQ(after.dataForKey("archive")->size(), 512u);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"user_defaults.json"});  // no temporary, nothing set aside
    struct stat st {};
    ASSERT_EQ(::stat(file_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
  }
}

}  // namespace
}  // namespace app::test
