// The test bases, one on top of the other, like a task environment:
//
//   AppTestBase        a virtual clock, a fresh app context (every sharedInstance new), scripted
//                      HTTP replies, a data folder of the case's own (user defaults, the app's
//                      home), a screen. For models, requests, services: anything without a window.
//   PageTestBase       + a key window with a plain root page, a test driver, fresh stand-ins for
//                      the outside services. For pages and views.
//   LiveServerTestBase the demo marketplace in-process and real threads, for end-to-end tests.
//
// Use:
//
//   class CarListTest : public app::test::PageTestBase {};
//   TEST_F(CarListTest, ShowsTheCarsOfTheReply) {
//     reply("CarList.ashx", R"({"result":0,"cars":[]})");
//     auto page = std::make_shared<CarListViewController>();
//     present(page);            // on the root page, laid out
//     runUntilIdle();           // or advance(seconds): a task that throws fails the test here
//     EXPECT_TRUE(driver().findByText("..."));
//   }
//
// Everything a case sets up is put back when it ends; to simulate a restart of the app inside one
// case, open an app::ScopedAppContext (a new set of singletons reading the same stored data). A
// fixture with a different screen or without scripted HTTP passes its options to the constructor:
// `CarListTest() : PageTestBase({.screen = platform::ScreenMetrics{375, 667, 2}}) {}`.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/dispatch/SimulatedScheduler.h"
#include "platform/net/ScriptedHttpClient.h"
#include "tests/support/AppTestEnvironment.h"

namespace app::test {

// What AppTestBase installs unless a fixture asks otherwise.
AppTestOptions defaultAppTestOptions();

class AppTestBase : public ::testing::Test {
 protected:
  explicit AppTestBase(const AppTestOptions& options = defaultAppTestOptions());
  // Runs what is still due, so a task that throws at the end of a case fails it.
  void TearDown() override;

  platform::SimulatedScheduler& scheduler() { return *environment_.scheduler(); }
  const std::shared_ptr<platform::SimulatedScheduler>& schedulerPtr() { return environment_.scheduler(); }
  void runUntilIdle() { scheduler().runUntilIdle(); }
  void advance(double seconds) { scheduler().advance(seconds); }

  // The scripted HTTP client (scriptedHttp option, on by default).
  platform::ScriptedHttpClient& http() { return *environment_.http(); }
  // Answers every request whose address contains `urlPart` with `body`.
  void reply(const std::string& urlPart, std::string body, int status = 200);

  const std::filesystem::path& dataFolder() const { return environment_.dataFolder(); }

 private:
  AppTestEnvironment environment_;
};

}  // namespace app::test
