// A console test's window: a threaded scheduler, a 320x568 screen and a window whose root is a
// navigation stack over the test's page, undone in the order the views need.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "platform/dispatch/Dispatch.h"
#include "platform/dispatch/ThreadedScheduler.h"
#include "platform/foundation/Environment.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

namespace app::test {

template <class Page>
class ShellWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sched_ = platform::ThreadedScheduler::make(2);
    previous_ = platform::setScheduler(sched_);
    platform::environment().setScreen({320, 568, 2});
    window_ = platform::Window::make();
  }
  void TearDown() override {
    window_.reset();
    page_.reset();
    platform::environment().reset();
    platform::setScheduler(previous_);
  }
  // Shows `page` at the root of the window.
  void show(std::shared_ptr<Page> page) {
    page_ = std::move(page);
    window_->setRootViewController(platform::NavigationController::make(page_));
    window_->makeKeyAndVisible();
  }

  std::shared_ptr<platform::ThreadedScheduler> sched_;
  std::shared_ptr<platform::Scheduler> previous_;
  std::shared_ptr<platform::Window> window_;
  std::shared_ptr<Page> page_;
};

}  // namespace app::test
