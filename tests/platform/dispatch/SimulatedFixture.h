#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "platform/dispatch/Dispatch.h"
#include "platform/dispatch/SimulatedScheduler.h"

namespace platform::test {

// A fresh virtual clock per test, installed as the process-wide scheduler.
class SimulatedTest : public ::testing::Test {
 protected:
  void SetUp() override { previous_ = setScheduler(sim_); }
  void TearDown() override { setScheduler(previous_); }

  std::shared_ptr<SimulatedScheduler> sim_ = SimulatedScheduler::make();

 private:
  std::shared_ptr<Scheduler> previous_;
};

}  // namespace platform::test
