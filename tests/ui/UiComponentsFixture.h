// A fresh simulated clock, a 320 x 568 screen and one visible window per test, and the shared
// overlay put back to its start before and after.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/dispatch/SimulatedScheduler.h"
#include "platform/foundation/Environment.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Window.h"
#include "tests/support/AppTestEnvironment.h"
#include "ui/TaviProgressHUD.h"

namespace app::testing {

class UiComponentsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testEnvironment_.emplace(testsupport::AppTestOptions{.screen = platform::ScreenMetrics{320, 568, 2}});
    sched_ = testEnvironment_->scheduler();
    TaviProgressHUD::resetForTesting();
    window_ = platform::Window::make();
    window_->makeKeyAndVisible();
  }
  void TearDown() override {
    TaviProgressHUD::resetForTesting();
    sched_->runUntilIdle();
    window_.reset();
    testEnvironment_.reset();
  }
  void advance(platform::Seconds s) { sched_->advance(s); }
  void tap(platform::Point p) {
    window_->touchDown(p);
    window_->touchUp(p);
  }

  std::shared_ptr<platform::SimulatedScheduler> sched_;
  std::shared_ptr<platform::Window> window_;

 private:
  std::optional<testsupport::AppTestEnvironment> testEnvironment_;
};

// Records the names (and status texts) of the notifications it listens to, in order.
class NotificationLog {
 public:
  explicit NotificationLog(std::vector<std::string> names) {
    for (auto& name : names) {
      subs_.push_back(platform::NotificationCenter::defaultCenter().addObserver(
          name, nullptr, [this](const platform::Notification& n) {
            std::string entry = n.name;
            if (n.userInfo.is_object()) entry += ":" + n.userInfo.value(TaviProgressHUDStatusUserInfoKey, "");
            entries.push_back(entry);
          }));
    }
  }
  std::vector<std::string> entries;

 private:
  std::vector<platform::Subscription> subs_;
};

}  // namespace app::testing
