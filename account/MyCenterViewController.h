// The personal-centre page of the home tab bar.
#pragma once

#include <string>

#include "core/BaseViewController.h"

namespace app {

class MyCenterViewController : public BaseViewController {
 public:
  std::string className() const override { return "MyCenterViewController"; }
  void viewDidLoad() override;
};

}  // namespace app
