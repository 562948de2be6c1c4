// Tabs: one page on screen at a time. Switching tabs (while on screen) sends will/did disappear
// to the old tab's page and will/did appear to the new one (a navigation controller passes them
// to its top page).
#pragma once

#include <memory>
#include <vector>

#include "platform/ui/ViewController.h"

namespace platform {

inline constexpr double kTabBarHeight = 49;

class TabBar : public View {
 public:
  std::string className() const override { return "TabBar"; }
};

class TabBarController : public ViewController {
 public:
  TabBarController();
  std::string className() const override { return "TabBarController"; }

  // Replaces the tabs; the selection moves to 0 (or stays, when still in range).
  void setViewControllers(std::vector<std::shared_ptr<ViewController>> vcs);
  const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return tabs_; }
  std::size_t selectedIndex() const { return selected_; }
  // An index out of range changes nothing.
  void setSelectedIndex(std::size_t index);
  std::shared_ptr<ViewController> selectedViewController() const;
  void setSelectedViewController(const std::shared_ptr<ViewController>& vc);
  std::shared_ptr<TabBar> tabBar();

  void loadView() override;

 protected:
  std::vector<std::shared_ptr<ViewController>> childrenForAppearanceForwarding() override;
  // A tab's view has just been put in the tabs' view (the first time the tab shows, and each time
  // it shows again); its view is loaded by then. A tab's view loads no earlier.
  virtual void tabViewInstalled(ViewController& tab) { (void)tab; }

 private:
  void layoutSelected();
  std::vector<std::shared_ptr<ViewController>> tabs_;
  std::size_t selected_ = 0;
  std::shared_ptr<TabBar> tabBar_;
};

}  // namespace platform
