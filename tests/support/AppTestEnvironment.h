// The engine under the test bases (AppTestBase, PageTestBase): what a case installs around itself
// and takes away again afterwards: a virtual clock as the process scheduler, a fresh app context
// (every sharedInstance starts new), optionally scripted HTTP replies, a data folder of the
// case's own holding the standard user defaults and the app's home, and a screen. Tests would
// otherwise see each other's timers, singletons, replies, stored values and screen, so every piece
// put in is put back at the end. Test fixtures derive from AppTestBase; use this object directly
// only where a fixture cannot (a benchmark, a helper that makes several in one case).
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "core/util/ScopedAppContext.h"
#include "platform/dispatch/SimulatedScheduler.h"
#include "platform/foundation/Environment.h"
#include "platform/net/ScriptedHttpClient.h"

namespace app::test {

struct AppTestOptions {
  // The scheduler to install; a new SimulatedScheduler when empty.
  std::shared_ptr<platform::Scheduler> scheduler;
  // Installs a ScriptedHttpClient as the process HTTP client.
  bool scriptedHttp = false;
  // When set, the standard user defaults and the app's home (the environment's data directory)
  // live in "<temp>/<prefix>-<pid>-<test name>", a folder emptied before the case and removed
  // after it, so a case never reads what another one stored.
  std::string dataFolderPrefix;
  // The screen the case lays out on. Giving one also resets the environment at the end.
  std::optional<platform::ScreenMetrics> screen;
  // Puts the environment back to its defaults at the end, with everything the case set in it.
  bool resetEnvironment = false;
};

// Installs in the order scheduler, HTTP client, data folder and user defaults, screen, app
// context; the destructor ends the context (the singletons go while the case's clock, replies and
// defaults are still in place), resets the environment, then restores the HTTP client, the
// scheduler and the user defaults, and removes the folder. Create it in SetUp (after anything the clock must not see)
// and destroy it at the end of TearDown, once the fixture's own objects are gone.
class AppTestEnvironment {
 public:
  explicit AppTestEnvironment(const AppTestOptions& options = {});
  ~AppTestEnvironment();
  AppTestEnvironment(const AppTestEnvironment&) = delete;
  AppTestEnvironment& operator=(const AppTestEnvironment&) = delete;

  // Null when the options named a scheduler of their own.
  const std::shared_ptr<platform::SimulatedScheduler>& scheduler() const { return scheduler_; }
  // Null unless scriptedHttp was asked for.
  const std::shared_ptr<platform::ScriptedHttpClient>& http() const { return http_; }
  // Empty unless a dataFolderPrefix was given.
  const std::filesystem::path& dataFolder() const { return folder_; }

 private:
  std::shared_ptr<platform::SimulatedScheduler> scheduler_;
  std::shared_ptr<platform::Scheduler> installed_;
  std::shared_ptr<platform::Scheduler> previousScheduler_;
  std::shared_ptr<platform::ScriptedHttpClient> http_;
  std::shared_ptr<platform::HttpClient> previousHttp_;
  std::filesystem::path folder_;
  bool resetEnvironment_ = false;
  // Last: made once the rest is in place, gone before any of it is taken away.
  std::optional<app::ScopedAppContext> context_;
};

}  // namespace app::test
