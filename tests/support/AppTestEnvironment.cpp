#include "tests/support/AppTestEnvironment.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include "platform/foundation/UserDefaults.h"
#include "platform/ui/TestDriver.h"

namespace app::test {

AppTestEnvironment::AppTestEnvironment(const AppTestOptions& options)
    : resetEnvironment_(options.resetEnvironment || options.screen.has_value()) {
  installed_ = options.scheduler;
  if (!installed_) installed_ = scheduler_ = platform::SimulatedScheduler::make();
  previousScheduler_ = platform::setScheduler(installed_);
  if (options.scriptedHttp) {
    http_ = std::make_shared<platform::ScriptedHttpClient>();
    previousHttp_ = platform::setHttpClient(http_);
  }
  if (!options.dataFolderPrefix.empty()) {
    // The process id keeps parallel runs of the same binary apart; the test name keeps cases apart.
    folder_ = std::filesystem::temp_directory_path() /
              (options.dataFolderPrefix + "-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder_);
    platform::UserDefaults::reset(folder_ / "defaults.json");
    platform::environment().setDataDirectory(folder_);
    resetEnvironment_ = true;
  }
  if (options.screen) platform::environment().setScreen(*options.screen);
  context_.emplace();
  // A test's finger aims at a view once the page it is on has come.
  platform::TestDriver::setWaitsForComingPages(true);
}

AppTestEnvironment::~AppTestEnvironment() {
  platform::TestDriver::setWaitsForComingPages(false);
  context_.reset();
  if (resetEnvironment_) platform::environment().reset();
  if (http_) platform::setHttpClient(previousHttp_);
  platform::setScheduler(previousScheduler_);
  if (!folder_.empty()) {
    platform::UserDefaults::reset();
    std::error_code ignored;  // a folder that is already gone is fine; a destructor must not throw
    std::filesystem::remove_all(folder_, ignored);
  }
}

}  // namespace app::test
