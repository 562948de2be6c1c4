#include "core/BaseTabBarController.h"

#include "core/PageClassRegistry.h"
#include "core/NavigationBarStyle.h"
#include "platform/foundation/Log.h"
#include "platform/ui/NavigationController.h"

namespace app {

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

void BaseTabBarController::viewDidLoad() {
  TabBarController::viewDidLoad();
  tabBar()->setHidden(true);
  customTabbar_ = CustomTabBar::loadFromLayout();
  if (!customTabbar_) return;
  std::weak_ptr<platform::ViewController> weak = weak_from_this();
  customTabbar_->setSelectedIndexChangedTo([weak](int index) {
    auto self = std::static_pointer_cast<BaseTabBarController>(weak.lock());
    if (self && index >= 0) self->setSelectedIndex(static_cast<std::size_t>(index));
  });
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
