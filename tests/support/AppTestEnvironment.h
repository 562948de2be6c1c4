// What most app tests install around each case, and take away again afterwards: a virtual clock
// as the process scheduler, optionally scripted HTTP replies, standard user defaults in a
// temporary folder of the case's own, and a screen. Tests would otherwise see each other's
// timers, replies, stored values and screen, so every piece put in is put back at the end.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/dispatch/SimulatedScheduler.h"
#include "platform/foundation/Environment.h"
#include "platform/net/ScriptedHttpClient.h"

namespace testsupport {

struct AppTestOptions {
  // Installs a ScriptedHttpClient as the process HTTP client.
  bool scriptedHttp = false;
  // When set, the standard user defaults live in "<temp>/<prefix>-<pid>-<test name>", a folder
  // emptied before the case and removed after it, so a case never reads what another one stored.
  std::string dataFolderPrefix;
  // The screen the case lays out on. Giving one also resets the environment at the end.
  std::optional<platform::ScreenMetrics> screen;
  // Puts the environment back to its defaults at the end, with everything the case set in it.
  bool resetEnvironment = false;
};

// Installs in the order scheduler, HTTP client, data folder and user defaults, screen; the
// destructor resets the environment, then restores the HTTP client, the scheduler and the user
// defaults, and removes the folder. Create it in SetUp (after anything the clock must not see)
// and destroy it at the end of TearDown, once the fixture's own objects are gone.
class AppTestEnvironment {
 public:
  explicit AppTestEnvironment(const AppTestOptions& options = {});
  ~AppTestEnvironment();
  AppTestEnvironment(const AppTestEnvironment&) = delete;
  AppTestEnvironment& operator=(const AppTestEnvironment&) = delete;

  const std::shared_ptr<platform::SimulatedScheduler>& scheduler() const { return scheduler_; }
  // Null unless scriptedHttp was asked for.
  const std::shared_ptr<platform::ScriptedHttpClient>& http() const { return http_; }
  // Empty unless a dataFolderPrefix was given.
  const std::filesystem::path& dataFolder() const { return folder_; }

 private:
  std::shared_ptr<platform::SimulatedScheduler> scheduler_;
  std::shared_ptr<platform::Scheduler> previousScheduler_;
  std::shared_ptr<platform::ScriptedHttpClient> http_;
  std::shared_ptr<platform::HttpClient> previousHttp_;
  std::filesystem::path folder_;
  bool resetEnvironment_ = false;
};

}  // namespace testsupport
