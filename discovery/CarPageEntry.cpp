#include "discovery/CarPageEntry.h"

#include "core/BackButtonHandling.h"
#include "core/BaseViewController.h"
#include "core/NavigationBarStyle.h"
#include "discovery/ChooseCarViewController.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

namespace app {

namespace {

// Stands in for the live car page: shows which car was opened and hands its publish id back to the
// list when it goes, as the live page does.
class CarPageStandIn : public BaseViewController {
 public:
  CarPageStandIn(std::weak_ptr<ChooseCarViewController> list, std::string publishId)
      : list_(std::move(list)), publishId_(std::move(publishId)) {}
  std::string className() const override { return "CarPageStandIn"; }

  void viewDidLoad() override {
    BaseViewController::viewDidLoad();
    setTitle("拍品详情");
    attachBackButton(*this);
    extendViewBehindNavBar(*this, false);
    view()->setBackgroundColor(platform::Color::rgb(246, 246, 246));
    auto label = platform::makeView<platform::Label>();
    label->setText("拍品编号 " + publishId_);
    label->setTextAlignment(platform::TextAlignment::Center);
    label->setFrame({0, 40, platform::screenBounds().size.width, 24});
    view()->addSubview(label);
  }

  void viewWillDisappear(bool animated) override {
    BaseViewController::viewWillDisappear(animated);
    if (auto list = list_.lock()) list->setAuctionViewPublishID(publishId_);
  }

 private:
  std::weak_ptr<ChooseCarViewController> list_;
  std::string publishId_;
};

}  // namespace

void pushLiveCarPageFromList(ChooseCarViewController& list, const std::string& publishId) {
  auto nav = list.navigationController();
  if (!nav) return;
  auto self = std::static_pointer_cast<ChooseCarViewController>(list.shared_from_this());
  nav->pushViewController(std::make_shared<CarPageStandIn>(self, publishId), true);
}

}  // namespace app
