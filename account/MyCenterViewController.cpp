#include "account/MyCenterViewController.h"

#include "core/PushLikePresentation.h"
#include "money/DepositViewController.h"
#include "platform/ui/Control.h"
#include "platform/ui/NavigationController.h"

namespace app {

void MyCenterViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle("个人中心");
  auto deposit = platform::Button::make();
  deposit->setFrame({15, 20, view()->bounds().size.width - 30, 44});
  deposit->setTitle("保证金", platform::ControlState::Normal);
  deposit->setTitleColor(platform::Color::rgb(51, 51, 51), platform::ControlState::Normal);
  deposit->setBackgroundColor(platform::Color::white());
  std::weak_ptr<MyCenterViewController> weak = std::static_pointer_cast<MyCenterViewController>(shared_from_this());
  deposit->addTarget(this, platform::ControlEventTouchUpInside, [weak](platform::Control&) {
    if (auto page = weak.lock()) page->clickDepositButton();
  });
  view()->addSubview(deposit);
}

void MyCenterViewController::customPushController(const std::shared_ptr<platform::ViewController>& page) {
  presentAsPushAndPopAnimation(*this, platform::NavigationController::make(page));
}

void MyCenterViewController::clickDepositButton() { customPushController(std::make_shared<DepositViewController>()); }

}  // namespace app
