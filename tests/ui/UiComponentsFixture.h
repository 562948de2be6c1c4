// The page base with a 320 x 568 screen, under the names the common components' tests use, and a
// recorder of the overlay's notifications.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/NotificationCenter.h"
#include "tests/support/PageTestBase.h"
#include "ui/TaviProgressHUD.h"

namespace app::test {

class UiComponentsTest : public PageTestBase {
 protected:
  // The components show straight in the window: without the root page, the window's subviews are
  // theirs alone.
  void SetUp() override {
    PageTestBase::SetUp();
    window().setRootViewController(nullptr);
  }
  void TearDown() override { runUntilIdle(); }

  const std::shared_ptr<platform::SimulatedScheduler> sched_ = schedulerPtr();
  const std::shared_ptr<platform::Window> window_ = windowPtr();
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

}  // namespace app::test
