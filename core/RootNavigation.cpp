/*
 * Keeps one process-wide pointer to the installed navigator and forwards page switches to it.
 * While none is installed, the switches do nothing and the page type falls back to the splash.
 */
#include "core/RootNavigation.h"

#include "core/PageClassRegistry.h"
#include "core/PushLikePresentation.h"
#include "platform/foundation/Log.h"
#include "platform/ui/NavigationController.h"

namespace app {

namespace {
// Returns a reference so that the setter and the getter share one static pointer, which starts as
// null.
RootNavigation*& installedNavigation() {
  static RootNavigation* navigation = nullptr;
  return navigation;
}
}  // namespace

void setRootNavigation(RootNavigation* navigation) { installedNavigation() = navigation; }

RootNavigation* rootNavigation() { return installedNavigation(); }

std::int64_t currentMainPageType() {
  auto* n = rootNavigation();
  return n ? n->currentPageType() : kMainPageTypeSplash;
}

void showLoginViewController() {
  if (auto* n = rootNavigation()) n->showLogin();
}

void showLoginViewController(const std::string& notice) {
  if (auto* n = rootNavigation()) n->showLoginWithNotice(notice);
}

void showBaseTabBarViewContrller() {
  if (auto* n = rootNavigation()) n->showHome();
}

void showApplyAuctionAuthorityViewController(platform::ViewController& page) {
  // Made by class name through the registry, so this code needs no header of the page; an unknown
  // name ends here with a warning.
  auto apply = makePageOfClass("ApplyAuctionAuthorityViewController");
  if (!apply) {
    platform::logWarning("the auction-authority application page is not available");
    return;
  }
  if (auto nav = page.navigationController()) {
    nav->pushViewController(apply, true);
  } else {
    presentAsPushAndPopAnimation(page, apply);
  }
}

}  // namespace app
