/*
 * Checks that settings outlive a restart, that failed saves are reported, and that cache size,
 * avatar files and timers behave at their edges. A restart is played by launch(), which throws
 * away the app's singletons and the loaded defaults and builds new ones on the same folder, so
 * stored values read afterwards came from the file. Work handed to queues waits until the test
 * moves the simulated scheduler, which makes the order of calls and checks part of the test.
 */
#include "core/SettingManager.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <optional>

#include "core/util/Function.h"
#include "core/util/PlatformExtensions.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/dispatch/SimulatedScheduler.h"
#include "platform/foundation/Environment.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/support/AppTestBase.h"
#include "tests/support/UserDefaultsTestApi.h"

namespace app::test {
namespace {

namespace fs = std::filesystem;

class SettingsTest : public AppTestBase {
 protected:
  // An installed switch is shared by the whole process, so one left by another test is taken out
  // first.
  SettingsTest() { setGuessLikeSwitch(nullptr); }
  // A new process on the same data folder: new singletons that read the stored values again.
  SettingManager& launch() {
    // The old singletons go before the defaults they were using, and the new ones are made last so
    // that they load from the file.
    process_.reset();
    platform::UserDefaults::reset();
    process_.emplace();
    return SettingManager::sharedInstance();
  }
  static platform::UserDefaults& defaults() { return platform::UserDefaults::standard(); }

  const fs::path dir_ = dataFolder();
  const std::shared_ptr<platform::SimulatedScheduler> scheduler_ = schedulerPtr();

 private:
  std::optional<ScopedAppContext> process_;
};

TEST_F(SettingsTest, FirstLaunchWritesTheDefaultsForTheVersion) {
  struct Case {
    std::optional<std::string> version;
    bool redDot;
  };
  // The first part of the version must be read as a number: compared as text, "10" would come
  // before "2.9" and lose its red dot. A version that does not begin with a number gets none.
  for (const Case& c : {Case{"3.0.1", true}, Case{"2.9", false}, Case{"10", true}, Case{"x.1", false},
                        Case{"", false}}) {
    SCOPED_TRACE(c.version.value_or("<none>"));
    fs::remove_all(platform::UserDefaults::defaultFile());
    platform::environment().reset();
    platform::environment().setDataDirectory(dir_);
    if (c.version) platform::environment().setInfoValue("CFBundleShortVersionString", *c.version);
    auto& settings = launch();
    EXPECT_TRUE(defaults().hasKey("sound_status") && defaults().boolForKey("sound_status"));
    // An absent key reads as false too, so hasKey is what proves that the default was written.
    EXPECT_TRUE(defaults().hasKey("shake_status") && !defaults().boolForKey("shake_status"));
    EXPECT_EQ(settings.isShowFeedbackRedDot(), c.redDot);
    EXPECT_EQ(settings.memorySize(), "0.00MB");
  }
}

TEST_F(SettingsTest, StoredValuesSurviveLaterLaunches) {
  platform::environment().setInfoValue("CFBundleShortVersionString", "3.0");
  auto& settings = launch();
  settings.setIsAbleSound(false);
  settings.setIsAbleShake(true);
  settings.setIsShowFeedbackRedDot(false);
  settings.setMemorySize("12.34MB");

  auto& again = launch();
  EXPECT_FALSE(again.isAbleSound());
  EXPECT_TRUE(again.isAbleShake());
  EXPECT_FALSE(again.isShowFeedbackRedDot());
  EXPECT_EQ(again.memorySize(), "12.34MB");
}

// A full or read-only data folder: a switch the file cannot take stays as the file has it, both
// for what the app acts on now and for the next launch.
TEST_F(SettingsTest, ASwitchTheDeviceCannotSaveKeepsItsSavedValue) {
  struct Case {
    const char* name;
    bool (SettingManager::*get)() const;
    bool (SettingManager::*set)(bool);
  };
  const Case cases[] = {{"sound", &SettingManager::isAbleSound, &SettingManager::setIsAbleSound},
                        {"vibration", &SettingManager::isAbleShake, &SettingManager::setIsAbleShake}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto& settings = launch();
    const bool saved = (settings.*c.get)();
    UserDefaultsTestApi::setFailWrites(defaults(), true);
    EXPECT_FALSE((settings.*c.set)(!saved)) << "the setter says it was not saved";
    EXPECT_EQ((settings.*c.get)(), saved);
    // Runs anything still queued while writes fail, so a late save cannot slip through once they
    // work again.
    scheduler_->runUntilIdle();
    UserDefaultsTestApi::setFailWrites(defaults(), false);
    EXPECT_EQ((launch().*c.get)(), saved);

    // The same switch with writes working, since a setter that refused everything would pass the
    // checks above.
    auto& working = launch();
    EXPECT_TRUE((working.*c.set)(!saved));
    EXPECT_EQ((working.*c.get)(), !saved);
    EXPECT_EQ((launch().*c.get)(), !saved);
  }
}

TEST_F(SettingsTest, EverySetOfTheRedDotNotifiesWithTheNewValue) {
  auto& settings = launch();
  std::vector<bool> seen;
  auto subscription = settings.observeIsShowFeedbackRedDot([&](const bool& v) { seen.push_back(v); });
  settings.setIsShowFeedbackRedDot(true);
  // The repeated true is reported too: three sets give three calls, whether or not the value
  // changed.
  settings.setIsShowFeedbackRedDot(true);
  settings.setIsShowFeedbackRedDot(false);
  EXPECT_EQ(seen, (std::vector<bool>{true, true, false}));
  EXPECT_FALSE(settings.isShowFeedbackRedDot());
}

TEST_F(SettingsTest, GuessLikeSwitchIsOnUntilSetAndForwardsToAnInstalledManager) {
  auto& settings = launch();
  EXPECT_TRUE(settings.isAbleGuessLikeShow());
  settings.setIsAbleGuessLikeShow(false);
  EXPECT_FALSE(launch().isAbleGuessLikeShow());

  struct Recorder : GuessLikeSwitch {
    bool value = true;
    bool isGuessLikeEnabled() const override { return value; }
    void setIsGuessLikeEnabled(bool enabled) override { value = enabled; }
  };
  auto recorder = std::make_shared<Recorder>();
  setGuessLikeSwitch(recorder);
  // The stored value is false by now and the recorder's is true, so this answer can only come from
  // the recorder.
  EXPECT_TRUE(settings.isAbleGuessLikeShow());
  settings.setIsAbleGuessLikeShow(false);
  EXPECT_FALSE(recorder->value);
  setGuessLikeSwitch(nullptr);
}

TEST_F(SettingsTest, CacheSizeIsMeasuredStoredAndCleanedOffTheMainQueue) {
  auto& settings = launch();
  settings.setMemorySize("9.99MB");
  EXPECT_EQ(settings.getAppMemorySize(), std::nullopt);  // no caches folder
  EXPECT_EQ(settings.memorySize(), "9.99MB");

  const fs::path caches = platform::environment().cachesDirectory();
  std::ofstream(caches / "a.bin", std::ios::binary) << std::string(1048576, 'x');
  std::ofstream(caches / "b.bin", std::ios::binary) << std::string(524288, 'x');
  // 1048576 + 524288 = 1572864 bytes, which is 1.5 times 1048576. Measuring also replaces the
  // stored 9.99MB.
  EXPECT_EQ(settings.getAppMemorySize(), "1.50MB");
  EXPECT_EQ(settings.memorySize(), "1.50MB");
  EXPECT_EQ(SettingManager::getFileSizePath((caches / "a.bin").string()), 1048576);

  // The blocks run off the main queue, hence the atomic counters.
  std::atomic<int> successes = 0, failures = 0;
  // Starts as true so that the false expected later can only have been set by the success block.
  bool onMain = true;
  auto clean = [&] {
    SettingManager::cleanMemeryWithSuccessBlock(
        [&] {
          onMain = platform::isMainThread();
          ++successes;
        },
        [&] { ++failures; });
  };
  clean();
  EXPECT_EQ(successes, 0);  // nothing runs on the caller's turn
  scheduler_->runUntilIdle();
  EXPECT_EQ(successes, 1);
  EXPECT_FALSE(onMain);
  EXPECT_EQ(settings.getAppMemorySize(), "0.00MB");

  clean();  // an empty folder
  scheduler_->runUntilIdle();
  EXPECT_EQ(successes, 2);
  EXPECT_EQ(failures, 0);
}

TEST_F(SettingsTest, AvatarIsWrittenWholeAndReadPerUser) {
  platform::LogCapture log;
  EXPECT_EQ(SettingManager::getUserImageWithUserId("1001"), std::nullopt);
  const platform::Data picture = {0xff, 0xd8, 0x00, 0x01, 0xff, 0xd9};
  ASSERT_TRUE(SettingManager::writeImageToLibrary(picture, "1001"));
  EXPECT_EQ(SettingManager::getUserImageWithUserId("1001"), picture);
  EXPECT_TRUE(fs::exists(platform::environment().documentsDirectory() / "1001"));
  EXPECT_EQ(SettingManager::getUserImageWithUserId("1002"), std::nullopt);

  // An id that would name something other than a file in the documents folder is refused.
  for (std::optional<std::string> id : {std::optional<std::string>(), std::optional<std::string>(""),
                                        std::optional<std::string>(".."), std::optional<std::string>("../x")}) {
    // A missing or empty id names no file, ".." is the folder's parent and "../x" a file beside
    // the folder, so none is a picture's place.
    EXPECT_FALSE(SettingManager::writeImageToLibrary(picture, id));
    EXPECT_EQ(SettingManager::getUserImageWithUserId(id), std::nullopt);
  }
  // A failed write answers false and keeps what was there.
  fs::create_directories(platform::environment().documentsDirectory() / "1003" / "x");
  // The folder 1003 is not empty, so no file can take its place. The absent 1003.tmp shows that a
  // failed write leaves no half-made file behind.
  EXPECT_FALSE(SettingManager::writeImageToLibrary(picture, "1003"));
  EXPECT_TRUE(fs::is_directory(platform::environment().documentsDirectory() / "1003" / "x"));
  EXPECT_FALSE(fs::exists(platform::environment().documentsDirectory() / "1003.tmp"));
}

TEST_F(SettingsTest, TimerPauseAndResumeMoveTheFireDateOfValidTimersOnly) {
  int fired = 0;
  auto timer = platform::Timer::scheduled(2, true, [&](platform::Timer&) { ++fired; });
  pauseTimer(*timer);
  scheduler_->advance(10);
  EXPECT_EQ(fired, 0);
  resumeTimerAfterTimeInterval(*timer, 3);
  EXPECT_DOUBLE_EQ(timer->fireDate(), platform::now() + 3);
  scheduler_->advance(3);
  EXPECT_EQ(fired, 1);
  // The fire date becomes the present, so the timer fires without the clock moving, and only once
  // although it repeats every 2 seconds.
  resumeTimer(*timer);
  scheduler_->runUntilIdle();
  EXPECT_EQ(fired, 2);
  timer->invalidate();
  // An invalidated timer must stay dead; resuming it does not revive it.
  resumeTimer(*timer);
  EXPECT_FALSE(timer->isValid());
}

}  // namespace
}  // namespace app::test
