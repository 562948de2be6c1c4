// The app base with a 320 x 568 screen, so animation ends and tap timeouts run on virtual time.
#pragma once

#include <memory>

#include "platform/dispatch/SimulatedScheduler.h"
#include "tests/support/AppTestBase.h"

namespace app::test {

class UiTest : public AppTestBase {
 protected:
  void settle() { runUntilIdle(); }

  const std::shared_ptr<platform::SimulatedScheduler> sched_ = schedulerPtr();
};

}  // namespace app::test
