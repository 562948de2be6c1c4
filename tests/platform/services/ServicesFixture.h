#pragma once

#include <memory>

#include "platform/dispatch/SimulatedScheduler.h"
#include "platform/services/ServiceStandIns.h"
#include "tests/support/PageTestBase.h"

namespace app::test {

// Fresh stand-ins and a virtual clock per test, under the names the services' tests use.
class ServicesTest : public PageTestBase {
 protected:
  const std::shared_ptr<platform::SimulatedScheduler> sim_ = schedulerPtr();
  platform::ServiceStandIns& services_ = services();
};

}  // namespace app::test
