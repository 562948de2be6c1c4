// The page base for the app shell's tests: a 375 x 667 screen at scale 2 (or the screen given),
// installed version "2.1", and a process exit that is only recorded, under the names the shell
// tests use.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Environment.h"
#include "platform/net/ScriptedHttpClient.h"
#include "tests/support/PageTestBase.h"

namespace app::test {

class ShellTest : public PageTestBase {
 protected:
  explicit ShellTest(platform::ScreenMetrics screen = {375, 667, 2}) : PageTestBase(shellOptions(screen)) {
    auto& env = platform::environment();
    env.setInfoValue("CFBundleShortVersionString", "2.1");
    env.setExitHandler([this](int status) { exits_.push_back(status); });
  }
  // The shell's own timers are not run on past the case.
  void TearDown() override { runUntilIdle(); }

  void run() { runUntilIdle(); }

  static AppTestOptions shellOptions(platform::ScreenMetrics screen) {
    auto options = defaultAppTestOptions();
    options.screen = screen;
    return options;
  }

  const std::shared_ptr<platform::SimulatedScheduler> scheduler_ = schedulerPtr();
  platform::ScriptedHttpClient* const client_ = &http();
  const std::shared_ptr<platform::Window> window_ = windowPtr();
  platform::TestDriver* const driver_ = &driver();
  std::vector<int> exits_;
  const std::filesystem::path folder_ = dataFolder();
};

}  // namespace app::test
