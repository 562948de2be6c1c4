// The base of end-to-end tests: the demo marketplace in-process on an ephemeral loopback port, a
// real ThreadedScheduler whose main queue runs on the test's thread (only inside runMainUntil and
// runMainFor), the real HTTP client, and, as in AppTestBase, a fresh app context and a data folder
// of the case's own. The app's engines, update check and channel point at the marketplace. Every
// wait has a bound. See AppTestBase.h for the other layers.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "demo/Server.h"
#include "platform/dispatch/ThreadedScheduler.h"
#include "tests/support/AppTestEnvironment.h"

namespace app::test {

class LiveServerTestBase : public ::testing::Test {
 protected:
  LiveServerTestBase();
  // Fails the case when the marketplace could not listen.
  void SetUp() override;
  void TearDown() override {}

  // Runs the main queue until `done` holds or `timeout` seconds pass; false when time ran out.
  // The timeout is what the wait takes on an idle machine; the bound given the scheduler is
  // kLoadFactor times that, so a machine four times overloaded still meets it (a wait ends as soon
  // as its condition holds: the bound costs time only when the case fails).
  bool runMainUntil(const std::function<bool()>& done, double timeout = 10);
  static constexpr double kLoadFactor = 6;
  // Runs the main queue for `seconds` (to show that nothing more arrives).
  void runMainFor(double seconds);

  demo::Server& server() { return *server_; }
  std::string url(const std::string& path) const { return server_->baseUrl() + path; }
  // "127.0.0.1:PORT" of the marketplace.
  std::string authority() const;
  const std::filesystem::path& dataFolder() const { return environment_.dataFolder(); }

  // In the order made; destroyed backwards: the marketplace first, the clock last.
  std::shared_ptr<platform::ThreadedScheduler> scheduler_;

 private:
  AppTestEnvironment environment_;

 protected:
  std::unique_ptr<demo::Server> server_;
};

}  // namespace app::test
