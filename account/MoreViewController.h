// The more page of the home tab bar.
#pragma once

#include <string>

#include "core/BaseViewController.h"

namespace app {

class MoreViewController : public BaseViewController {
 public:
  std::string className() const override { return "MoreViewController"; }
  void viewDidLoad() override;
};

}  // namespace app
