#pragma once

#include <memory>

#include "platform/dispatch/Dispatch.h"
#include "platform/dispatch/SimulatedScheduler.h"
#include "tests/support/AppTestBase.h"

namespace app::test {

// The app base's virtual clock, installed as the process-wide scheduler, as `sim_`.
class SimulatedTest : public AppTestBase {
 protected:
  const std::shared_ptr<platform::SimulatedScheduler> sim_ = schedulerPtr();
};

}  // namespace app::test
