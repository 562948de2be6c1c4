#include "core/BaseTabBarController.h"

#include "core/PageClassRegistry.h"
#include "core/NavigationBarStyle.h"
#include "platform/foundation/Log.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/foundation/WeakBind.h"

namespace app {

namespace {

// The outermost list of a page's view, if it has one.
std::shared_ptr<platform::TableView> outermostTable(const std::shared_ptr<platform::View>& v) {
  if (auto table = std::dynamic_pointer_cast<platform::TableView>(v)) return table;
  for (const auto& s : v->subviews()) {
    if (auto table = outermostTable(s)) return table;
  }
  return nullptr;
}

}  // namespace

void BaseTabBarController::configTabBarWithViewControllerArray(const std::vector<std::string>& classNames) {
  std::vector<std::shared_ptr<platform::ViewController>> navs;
  for (const auto& name : classNames) {
    auto page = makePageOfClass(name);
    if (!page) {
      platform::logWarning("no page class registered for a tab: " + name);
      page = std::make_shared<platform::ViewController>();
    }
    auto nav = platform::NavigationController::make(page);
    applyNavigationBarStyle(*nav->navigationBar());
    navs.push_back(nav);
  }
  setViewControllers(std::move(navs));
  setSelectedIndex(0);
  if (customTabbar_) view()->bringSubviewToFront(*customTabbar_);
}

void BaseTabBarController::tabViewInstalled(platform::ViewController& tab) {
  // The drawn bar stands over the bottom of each tab's first page, whose list fills the screen:
  // the list may scroll its last row up above the bar, where a finger reaches it. Set as the tab
  // first shows, not before: a tab's first page loads only when it shows (the personal centre's
  // loading overlay would otherwise stand over the home at launch).
  auto* nav = dynamic_cast<platform::NavigationController*>(&tab);
  if (!nav || nav->viewControllers().empty()) return;
  auto root = nav->viewControllers().front()->viewIfLoaded();
  if (!root) return;
  if (auto table = outermostTable(root)) {
    auto inset = table->contentInset();
    inset.bottom = CustomTabBar::kHeight;
    table->setContentInset(inset);
  }
}

void BaseTabBarController::viewDidLoad() {
  TabBarController::viewDidLoad();
  tabBar()->setHidden(true);
  customTabbar_ = CustomTabBar::loadFromLayout();
  if (!customTabbar_) return;
  customTabbar_->setSelectedIndexChangedTo(platform::weakBind(this, [](BaseTabBarController& self, int index) {
    if (index >= 0) self.setSelectedIndex(static_cast<std::size_t>(index));
  }));
  auto container = view();
  // Pinned to the leading, trailing and bottom edges, 62 points tall.
  const auto b = container->bounds();
  customTabbar_->setFrame(platform::Rect::make(0, b.height() - CustomTabBar::kHeight, b.width(), CustomTabBar::kHeight));
  customTabbar_->setAutoresizingMask(platform::AutoresizingFlexibleWidth | platform::AutoresizingFlexibleTopMargin);
  container->addSubview(customTabbar_);
  container->bringSubviewToFront(*customTabbar_);
  customTabbar_->setSelectedIndex(0);
}

}  // namespace app
