#include "lookups/EmissionLookupEntry.h"

#include "core/PushLikePresentation.h"
#include "core/RootNavigation.h"
#include "core/session/UserManager.h"
#include "lookups/EmissionHomeViewController.h"
#include "lookups/HomeEmissionTipsAlertView.h"
#include "platform/foundation/WeakBind.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

namespace app {

void EmissionLookupEntry::open(platform::ViewController& presenter) {
  if (UserManager::sharedInstance().hasReadEmissionTips()) return presentLookup(presenter);
  std::weak_ptr<platform::ViewController> weak = presenter.shared_from_this();
  HomeEmissionTipsAlertView::make()->showWithCompletion([weak](int64_t button) {
    auto page = weak.lock();
    if (button == 1 && page) presentLookup(*page);
  });
}

void EmissionLookupEntry::presentLookup(platform::ViewController& presenter) {
  auto nav = platform::NavigationController::make(std::make_shared<EmissionHomeViewController>());
  if (auto* root = rootNavigation()) {
    root->presentViewController(nav);
  } else {
    presentAsPushAndPopAnimation(presenter, nav);
  }
  UserManager::sharedInstance().setHasReadEmissionTips(true);
}

HomeEmissionTipsAlertController::HomeEmissionTipsAlertController() {
  setModalPresentationStyle(platform::ModalPresentationStyle::OverCurrentContext);
}

void HomeEmissionTipsAlertController::loadView() {
  auto root = platform::makeView<platform::View>(platform::screenBounds());
  root->setBackgroundColor(platform::Color::clear());
  setView(root);
}

void HomeEmissionTipsAlertController::viewDidAppear(bool animated) {
  platform::ViewController::viewDidAppear(animated);
  if (shown_) return;
  shown_ = true;
  HomeEmissionTipsAlertView::make()->showWithCompletion(
      platform::weakBind(this, [](HomeEmissionTipsAlertController& page, int64_t button) { page.close(button == 1); }));
}

void HomeEmissionTipsAlertController::close(bool openLookup) {
  auto self = shared_from_this();
  auto then = [openLookup](platform::ViewController& beneath) {
    if (openLookup) EmissionLookupEntry::presentLookup(beneath);
  };
  if (auto nav = navigationController(); nav && nav->topViewController() == self && nav->viewControllers().size() > 1) {
    nav->popViewControllerAnimated(false);
    then(*nav);
    return;
  }
  if (auto presenter = presentingViewController()) {
    dismissViewControllerAnimated(false, [presenter, then] { then(*presenter); });
  }
}

}  // namespace app
