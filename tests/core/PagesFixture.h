// The page base with a 320 x 568 screen, under the names the page tests use.
#pragma once

#include <memory>

#include "platform/services/ServiceStandIns.h"
#include "platform/ui/NavigationController.h"
#include "tests/support/PageTestBase.h"

namespace app::test {

class PagesTest : public PageTestBase {
 protected:
  const std::shared_ptr<platform::SimulatedScheduler> sched_ = schedulerPtr();
  platform::ServiceStandIns* const services_ = &services();
  const std::shared_ptr<platform::Window> window_ = windowPtr();
  const std::shared_ptr<platform::ViewController> root_ = rootPage();
  platform::TestDriver* const driver_ = &driver();
};

}  // namespace app::test
