// The home page, first tab of the home tab bar. For now a plain page with its title; it keeps the
// status bar hidden until the root navigator shows home.
#pragma once

#include "core/BaseViewController.h"
#include "platform/foundation/Observable.h"

namespace app {

class HomeViewController : public BaseViewController {
 public:
  std::string className() const override { return "HomeViewController"; }
  void viewDidLoad() override;
  bool prefersStatusBarHidden() const override;

 private:
  platform::Subscription pageTypeChanged_;
};

}  // namespace app
