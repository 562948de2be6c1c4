#include "discovery/HomeViewController.h"

#include "core/PushLikePresentation.h"
#include "core/RootNavigation.h"
#include "discovery/ChooseCarViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/WeakBind.h"
#include "platform/ui/Control.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

namespace app {

void HomeViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle("首页");
  std::weak_ptr<platform::ViewController> weak = weak_from_this();
  pageTypeChanged_ = platform::NotificationCenter::defaultCenter().addObserver(
      kMainPageTypeChangedNotification, nullptr, [weak](const platform::Notification&) {
        if (auto self = weak.lock()) self->setNeedsStatusBarAppearanceUpdate();
      });
  auto chooseCar = platform::Button::make();
  chooseCar->setTitle("选车", platform::ControlState::Normal);
  chooseCar->setTitleColor(platform::Color::white(), platform::ControlState::Normal);
  chooseCar->setBackgroundColor(platform::Color::rgb(255, 132, 0));
  chooseCar->layer().setCornerRadius(6);
  chooseCar->setFrame({20, 120, platform::screenBounds().size.width - 40, 48});
  chooseCar->addTarget(this, platform::ControlEventTouchUpInside,
                       platform::weakBind(this, [](HomeViewController& self, platform::Control&) {
                         self.clickChooseCarButton();
                       }));
  view()->addSubview(chooseCar);
}

bool HomeViewController::prefersStatusBarHidden() const {
  return currentMainPageType() != kMainPageTypeHome;
}

void HomeViewController::clickChooseCarButton() {
  presentAsPushAndPopAnimation(*this, platform::NavigationController::make(std::make_shared<ChooseCarViewController>()));
}

}  // namespace app
