#include "discovery/HomeViewController.h"

#include "core/RootNavigation.h"
#include "platform/foundation/NotificationCenter.h"

namespace app {

void HomeViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle("首页");
  std::weak_ptr<platform::ViewController> weak = weak_from_this();
  pageTypeChanged_ = platform::NotificationCenter::defaultCenter().addObserver(
      kMainPageTypeChangedNotification, nullptr, [weak](const platform::Notification&) {
        if (auto self = weak.lock()) self->setNeedsStatusBarAppearanceUpdate();
      });
}

bool HomeViewController::prefersStatusBarHidden() const {
  return currentMainPageType() != kMainPageTypeHome;
}

}  // namespace app
