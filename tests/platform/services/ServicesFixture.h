#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "platform/dispatch/Dispatch.h"
#include "platform/dispatch/SimulatedScheduler.h"
#include "platform/services/ServiceStandIns.h"

namespace platform::test {

// Fresh stand-ins and a virtual clock per test.
class ServicesTest : public ::testing::Test {
 protected:
  void SetUp() override { previous_ = setScheduler(sim_); }
  void TearDown() override { setScheduler(previous_); }

  std::shared_ptr<SimulatedScheduler> sim_ = SimulatedScheduler::make();
  ServiceStandIns services_;

 private:
  std::shared_ptr<Scheduler> previous_;
};

}  // namespace platform::test
