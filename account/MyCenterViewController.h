// The personal-centre page of the home tab bar.
#pragma once

#include <memory>
#include <string>

#include "core/BaseViewController.h"

namespace app {

class MyCenterViewController : public BaseViewController {
 public:
  std::string className() const override { return "MyCenterViewController"; }
  void viewDidLoad() override;
  // Shows `page` as the root of a new navigation stack, sliding in like a push.
  void customPushController(const std::shared_ptr<platform::ViewController>& page);
  // The deposit button: a new deposit page.
  void clickDepositButton();
};

}  // namespace app
