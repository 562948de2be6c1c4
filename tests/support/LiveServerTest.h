// Fixture for tests that talk to a real server: a fresh ThreadedScheduler whose main queue runs on
// the test's thread (only inside runMainUntil/runMainFor), and a demo marketplace on an ephemeral
// loopback port. Every wait has a bound.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "demo/Server.h"
#include "platform/dispatch/ThreadedScheduler.h"

namespace testsupport {

class LiveServerTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Runs the main queue until `done` holds or `timeout` seconds pass; false when time ran out.
  bool runMainUntil(const std::function<bool()>& done, double timeout = 10);
  // Runs the main queue for `seconds` (to show that nothing more arrives).
  void runMainFor(double seconds);

  demo::Server& server() { return *server_; }
  std::string url(const std::string& path) const { return server_->baseUrl() + path; }

  std::shared_ptr<platform::ThreadedScheduler> scheduler_;
  std::unique_ptr<demo::Server> server_;

 private:
  std::shared_ptr<platform::Scheduler> previous_;
};

}  // namespace testsupport
