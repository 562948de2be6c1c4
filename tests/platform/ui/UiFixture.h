// A fresh simulated scheduler and screen per test, so animation ends and tap timeouts run on
// virtual time.
#pragma once

#include <gtest/gtest.h>

#include "platform/dispatch/SimulatedScheduler.h"
#include "platform/foundation/Environment.h"

namespace platform::testing {

class UiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sched_ = SimulatedScheduler::make();
    previous_ = setScheduler(sched_);
    environment().setScreen({320, 568, 2});
  }
  void TearDown() override {
    sched_->runUntilIdle();
    environment().reset();
    setScheduler(previous_);
  }
  void advance(Seconds s) { sched_->advance(s); }
  void settle() { sched_->runUntilIdle(); }

  std::shared_ptr<SimulatedScheduler> sched_;
  std::shared_ptr<Scheduler> previous_;
};

}  // namespace platform::testing
