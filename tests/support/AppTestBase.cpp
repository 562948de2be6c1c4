/*
 * Builds the default case options, hands them to the environment member, and drains scheduled work
 * at teardown.
 */
#include "tests/support/AppTestBase.h"

#include <utility>

namespace app::test {

AppTestOptions defaultAppTestOptions() {
  return AppTestOptions{.scriptedHttp = true, .dataFolderPrefix = "kdm-test", .screen = platform::ScreenMetrics{320, 568, 2}};
}

AppTestBase::AppTestBase(const AppTestOptions& options) : environment_(options) {}

// Fixture members outlive this call, so late tasks still run with the case's environment
// installed.
void AppTestBase::TearDown() { runUntilIdle(); }

void AppTestBase::reply(const std::string& urlPart, std::string body, int status) {
  http().replyTo(urlPart, platform::ScriptedReply::withBody(std::move(body), status));
}

}  // namespace app::test
