// The home page, first tab of the home tab bar. For now a plain page with its title and the
// select-car entry, which opens the car list; it keeps the status bar hidden until the root
// navigator shows home.
#pragma once

#include "core/BaseViewController.h"
#include "platform/foundation/Observable.h"

namespace app {

class HomeViewController : public BaseViewController {
 public:
  std::string className() const override { return "HomeViewController"; }
  void viewDidLoad() override;
  bool prefersStatusBarHidden() const override;

  // The select-car entry: a new car list in a new navigation stack, with the push-like slide.
  void clickChooseCarButton();

 private:
  platform::Subscription pageTypeChanged_;
};

}  // namespace app
