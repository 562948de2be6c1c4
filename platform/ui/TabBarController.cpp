/*
 * Keeps a list of child controllers and shows the selected one's view under a tab bar drawn over
 * its lower edge. setViewControllers and setSelectedIndex change the list or the index, then
 * layoutSelected brings the view tree into line with them; the container's layout callback runs it
 * too. While the tabs are on screen, both setters put that step between the begin and end of the
 * pages' appearance transitions.
 */
#include "platform/ui/TabBarController.h"

#include <algorithm>

#include "platform/ui/ContainerView.h"
#include "platform/foundation/WeakBind.h"

namespace platform {

TabBarController::TabBarController() = default;

std::shared_ptr<TabBar> TabBarController::tabBar() {
  if (!tabBar_) {
    tabBar_ = makeView<TabBar>();
    const Rect s = screenBounds();
    tabBar_->setFrame(Rect::make(0, s.height() - kTabBarHeight, s.width(), kTabBarHeight));
    tabBar_->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleTopMargin);
  }
  return tabBar_;
}

void TabBarController::loadView() {
  auto container = makeView<ContainerView>(screenBounds());
  setView(container);
  container->addSubview(tabBar());
  container->setOnLayout(weakBind(this, [](TabBarController& self) { self.layoutSelected(); }));
  layoutSelected();
}

std::shared_ptr<ViewController> TabBarController::selectedViewController() const {
  return selected_ < tabs_.size() ? tabs_[selected_] : nullptr;
}

std::vector<std::shared_ptr<ViewController>> TabBarController::childrenForAppearanceForwarding() {
  if (auto s = selectedViewController()) return {s};
  return {};
}

void TabBarController::layoutSelected() {
  // Asks for the view without loading it, so tabs may be set beforehand; loadView calls this again
  // once the container is in place.
  auto v = viewIfLoaded();
  if (!v) return;
  auto selected = selectedViewController();
  for (auto& tab : tabs_) {
    auto tv = tab->viewIfLoaded();
    if (tab != selected && tv && tv->superview() == v) tv->removeFromSuperview();
  }
  if (!selected) return;
  auto sv = selected->view();
  // Read before the insertion, so tabViewInstalled runs when the view goes in and not on each
  // later layout pass.
  const bool installed = sv->superview() != v;
  if (installed) v->insertSubviewBelow(sv, *tabBar());
  sv->setFrame(v->bounds());
  if (installed) tabViewInstalled(*selected);
}

void TabBarController::setViewControllers(std::vector<std::shared_ptr<ViewController>> vcs) {
  // Holds the controller through the child callbacks below, one of which may drop its last outside
  // owner.
  auto keep = weak_from_this().lock();
  std::vector<std::shared_ptr<ViewController>> clean;
  for (auto& vc : vcs) {
    // Null, this controller itself and repeats are dropped: [A, null, A, B] becomes [A, B].
    if (vc && vc.get() != this && std::find(clean.begin(), clean.end(), vc) == clean.end()) clean.push_back(vc);
  }
  auto oldSelected = selectedViewController();
  const bool onScreen = appearanceState() == AppearanceState::Appeared;
  for (auto& vc : tabs_) {
    if (std::find(clean.begin(), clean.end(), vc) != clean.end()) continue;
    vc->willMoveToParentViewController(nullptr);
    if (auto v = vc->viewIfLoaded(); v && v->superview() == viewIfLoaded()) {
      // The outgoing selected page keeps its view for now, so that its disappearance begins before
      // the view is taken out below.
      if (vc != oldSelected) v->removeFromSuperview();
    }
    vc->removeFromParentViewController();
  }
  std::vector<std::shared_ptr<ViewController>> added;
  for (auto& vc : clean) {
    if (std::find(tabs_.begin(), tabs_.end(), vc) == tabs_.end()) {
      addChildViewController(vc);
      added.push_back(vc);
    }
  }
  tabs_ = std::move(clean);
  // The index is kept, not the page: with index 1, going from [A, B] to [C, D, E] shows D, while
  // going to [C] falls back to 0.
  if (selected_ >= tabs_.size()) selected_ = 0;
  auto newSelected = selectedViewController();
  const bool swap = oldSelected != newSelected;
  if (swap && onScreen) {
    if (oldSelected) oldSelected->beginAppearanceTransition(false, false);
    if (newSelected) newSelected->beginAppearanceTransition(true, false);
  }
  if (swap && oldSelected) {
    if (auto v = oldSelected->viewIfLoaded(); v && viewIfLoaded() && v->superview() == viewIfLoaded()) v->removeFromSuperview();
  }
  layoutSelected();
  if (swap && onScreen) {
    if (oldSelected) oldSelected->endAppearanceTransition();
    if (newSelected) newSelected->endAppearanceTransition();
  }
  for (auto& vc : added) vc->didMoveToParentViewController(this);
}

void TabBarController::setSelectedIndex(std::size_t index) {
  if (index >= tabs_.size() || index == selected_) return;
  auto keep = weak_from_this().lock();
  auto oldSelected = selectedViewController();
  auto newSelected = tabs_[index];
  const bool onScreen = appearanceState() == AppearanceState::Appeared;
  if (onScreen) {
    if (oldSelected) oldSelected->beginAppearanceTransition(false, false);
    newSelected->beginAppearanceTransition(true, false);
  }
  // Changed between begin and end, so layoutSelected swaps the views inside the transition.
  selected_ = index;
  layoutSelected();
  if (onScreen) {
    if (oldSelected) oldSelected->endAppearanceTransition();
    newSelected->endAppearanceTransition();
  }
}

void TabBarController::setSelectedViewController(const std::shared_ptr<ViewController>& vc) {
  auto it = std::find(tabs_.begin(), tabs_.end(), vc);
  if (it != tabs_.end()) setSelectedIndex(static_cast<std::size_t>(it - tabs_.begin()));
}

}  // namespace platform
