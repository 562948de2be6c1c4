#include "account/MoreViewController.h"

#include "core/PageClassRegistry.h"
#include "core/PushLikePresentation.h"
#include "platform/ui/NavigationController.h"

namespace app {

void MoreViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle("更多");
}

void MoreViewController::customPushController(const std::shared_ptr<platform::ViewController>& page) {
  if (!page) return;
  auto navigation = platform::NavigationController::make(page);
  if (auto own = navigationController()) {
    presentAsPushAndPopAnimation(*own, navigation);
  } else {
    presentAsPushAndPopAnimation(*this, navigation);
  }
}

void MoreViewController::changePwd() { customPushController(makePageOfClass("ChangePwdController")); }

void MoreViewController::pushFeedBack() { customPushController(makePageOfClass("AdivceFeedBackViewController")); }

}  // namespace app
