// A fresh virtual clock, a 320 x 568 screen, fresh service stand-ins and one visible window per
// test, with a plain root page the tests present from.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "core/PageClassRegistry.h"
#include "platform/dispatch/SimulatedScheduler.h"
#include "platform/foundation/Environment.h"
#include "platform/services/ServiceStandIns.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Window.h"
#include "tests/support/AppTestEnvironment.h"

namespace app::testing {

class PagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testEnvironment_.emplace(testsupport::AppTestOptions{.screen = platform::ScreenMetrics{320, 568, 2}});
    sched_ = testEnvironment_->scheduler();
    services_ = std::make_unique<platform::ServiceStandIns>();
    window_ = platform::Window::make();
    root_ = std::make_shared<platform::ViewController>();
    window_->setRootViewController(root_);
    window_->makeKeyAndVisible();
    driver_ = std::make_unique<platform::TestDriver>(window_);
  }
  void TearDown() override {
    sched_->advance(5);
    driver_.reset();
    root_.reset();
    window_.reset();
    services_.reset();
    resetPageClassesForTesting();
    testEnvironment_.reset();
  }
  void advance(platform::Seconds s) { sched_->advance(s); }

  std::shared_ptr<platform::SimulatedScheduler> sched_;
  std::unique_ptr<platform::ServiceStandIns> services_;
  std::shared_ptr<platform::Window> window_;
  std::shared_ptr<platform::ViewController> root_;
  std::unique_ptr<platform::TestDriver> driver_;

 private:
  std::optional<testsupport::AppTestEnvironment> testEnvironment_;
};

}  // namespace app::testing
