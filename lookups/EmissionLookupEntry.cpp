/*
 * Decides whether the disclaimer comes before the lookup and opens the lookup home in its own
 * navigation stack. Both routes, the direct one and the page that stands in for the disclaimer,
 * meet in presentLookup, which also records the acceptance. The disclaimer's completion holds its
 * page weakly, so nothing opens if that page has gone.
 */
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
    // Button 1 is the confirmation; another value leaves the flag unset, so the disclaimer returns
    // next time.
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

void HomeEmissionTipsAlertController::loadView() {
  auto root = platform::makeView<platform::View>(platform::screenBounds());
  root->setBackgroundColor(platform::Color::clear());
  setView(root);
}

void HomeEmissionTipsAlertController::viewDidAppear(bool animated) {
  platform::ViewController::viewDidAppear(animated);
  // viewDidAppear can run more than once, and a second run would show another disclaimer.
  if (shown_) return;
  shown_ = true;
  // Keeps this page alive while it removes itself below.
  auto self = shared_from_this();
  auto nav = navigationController();
  // The page beneath opens the lookup once the disclaimer is accepted.
  auto showDisclaimer = [](std::weak_ptr<platform::ViewController> under) {
    HomeEmissionTipsAlertView::make()->showWithCompletion([under](int64_t button) {
      auto page = under.lock();
      if (button == 1 && page) EmissionLookupEntry::presentLookup(*page);
    });
  };
  // Pushed case: popping needs a page beneath, and after the pop the top controller is that page.
  if (nav && nav->viewControllers().size() > 1 && nav->topViewController() == self) {
    nav->popViewControllerAnimated(false);
    showDisclaimer(nav->topViewController());
    return;
  }
  // Presented case: the whole stack goes if there is one, and the disclaimer waits until the
  // dismissal has finished.
  auto shown = nav ? std::static_pointer_cast<platform::ViewController>(nav) : self;
  if (auto presenter = shown->presentingViewController()) {
    std::weak_ptr<platform::ViewController> under = presenter;
    presenter->dismissViewControllerAnimated(false, [under, showDisclaimer] { showDisclaimer(under); });
    return;
  }
  // With nothing beneath to return to, this page itself carries the disclaimer.
  showDisclaimer(self);
}

}  // namespace app
