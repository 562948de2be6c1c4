// The more page of the home tab bar.
#pragma once

#include <memory>
#include <string>

#include "core/BaseViewController.h"

namespace app {

class MoreViewController : public BaseViewController {
 public:
  std::string className() const override { return "MoreViewController"; }
  void viewDidLoad() override;
  // Wraps `page` in a new navigation stack and presents it sliding in like a push.
  void customPushController(const std::shared_ptr<platform::ViewController>& page);
  // The change-password page.
  void changePwd();
  // The feedback page.
  void pushFeedBack();
};

}  // namespace app
