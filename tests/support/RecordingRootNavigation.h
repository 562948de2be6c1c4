// A root navigator for page tests: it records sign-in requests and presentations, and reports a
// page type a test sets (setType also posts the change, as the app shell does).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/RootNavigation.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ViewController.h"

namespace app::test {

class RecordingRootNavigation : public RootNavigation {
 public:
  void showLogin() override { ++logins; }
  void showLoginWithNotice(const std::string&) override { ++logins; }
  void showHome() override {}
  std::int64_t currentPageType() const override { return type; }
  void pushViewController(const std::shared_ptr<platform::ViewController>&) override {}
  void presentViewController(const std::shared_ptr<platform::ViewController>& page) override { presented.push_back(page); }
  std::shared_ptr<platform::ViewController> topViewController() const override { return nullptr; }
  void setType(std::int64_t t) {
    type = t;
    platform::NotificationCenter::defaultCenter().post(kMainPageTypeChangedNotification);
  }

  std::int64_t type = kMainPageTypeHome;
  int logins = 0;
  std::vector<std::shared_ptr<platform::ViewController>> presented;
};

}  // namespace app::test
