// A fresh simulated scheduler and screen per test, so animation ends and tap timeouts run on
// virtual time.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "platform/dispatch/SimulatedScheduler.h"
#include "platform/foundation/Environment.h"
#include "tests/support/AppTestEnvironment.h"

namespace platform::testing {

class UiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testEnvironment_.emplace(testsupport::AppTestOptions{.screen = ScreenMetrics{320, 568, 2}});
    sched_ = testEnvironment_->scheduler();
  }
  void TearDown() override {
    sched_->runUntilIdle();
    testEnvironment_.reset();
  }
  void advance(Seconds s) { sched_->advance(s); }
  void settle() { sched_->runUntilIdle(); }

  std::shared_ptr<SimulatedScheduler> sched_;

 private:
  std::optional<testsupport::AppTestEnvironment> testEnvironment_;
};

}  // namespace platform::testing
