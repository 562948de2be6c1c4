// The home tab bar: three tabs (home, personal centre, more), each page at the root of its own
// navigation stack, under the app's drawn 62-point bar, which replaces the platform's hidden one
// and stays in front. Pages opened from the tabs are presented over the whole tab bar with the
// push-like presentation.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/CustomTabBar.h"
#include "platform/ui/TabBarController.h"

namespace app {

class BaseTabBarController : public platform::TabBarController {
 public:
  BaseTabBarController() = default;
  std::string className() const override { return "BaseTabBarController"; }

  std::shared_ptr<CustomTabBar> customTabbar() const { return customTabbar_; }

  // Makes each named page class (a name nobody registered gives an empty page, so the tabs keep
  // their places), wraps each as the root of a navigation controller, shows them as the tabs,
  // selects the first and keeps the drawn bar in front.
  void configTabBarWithViewControllerArray(const std::vector<std::string>& classNames);

  void viewDidLoad() override;

 protected:
  void tabViewInstalled(platform::ViewController& tab) override;

 private:
  std::shared_ptr<CustomTabBar> customTabbar_;
};

}  // namespace app
