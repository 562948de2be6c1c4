/*
 * Shows one of three bought-car lists under a tab bar and swaps them as child controllers. A tap
 * stores the new type, then switchBarButtons compares that type's list with the one on screen and
 * either adds it, when there is none yet, or runs a transition whose completion records the
 * result. The three lists live as long as the page, so switching back finds a list with the rows
 * it had. createTables must come first, since the switch takes its lists from there.
 */
#include "mycars/DeliveryScheduleViewController.h"

#include "core/BackButtonHandling.h"
#include "core/NavigationBarStyle.h"
#include "platform/foundation/WeakBind.h"
#include "platform/ui/Window.h"

namespace app {

namespace {

constexpr double kSwapTabBarHeight = BoughtCarsViewController::kTabBarHeight;
constexpr double kSwapBarsAbove = 64;

}  // namespace

DeliveryScheduleViewController::DeliveryScheduleViewController() = default;

void DeliveryScheduleViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  attachBackButton(*this);
  setTitle("交付进度");
  extendViewBehindNavBar(*this, false);
  isFirstIn_ = true;
  isTransition_ = false;
  createTables();
  barView_ = platform::makeView<KDMBarButtonView>(
      platform::Rect{0, 0, platform::screenBounds().size.width, kSwapTabBarHeight});
  barView_->setTitleArr({"交付中", "交付争议", "交付完成"});
  barView_->setBarButtonClicked(
      platform::weakBind(this, [](DeliveryScheduleViewController& page, long index) { page.barButtonClicked(index); }));
  view()->addSubview(barView_);
  barView_->layoutIfNeeded();
  type_ = 0;
  // Called directly because barButtonClicked(0) would return at once with type_ already 0, and no
  // list would be put on screen.
  switchBarButtons();
}

void DeliveryScheduleViewController::createTables() {
  deliveryingController_ = std::make_shared<BoughtCarsViewController>();
  arbitrationController_ = std::make_shared<BoughtCarsViewController>();
  deliveriedController_ = std::make_shared<BoughtCarsViewController>();
  for (int64_t type = 0; type < 3; ++type) {
    auto list = listOfType(type);
    // Set before anything calls the list's view(), since loading the view starts a request that
    // depends on the type.
    list->setType(type);
    addChildViewController(list);
  }
}

std::shared_ptr<BoughtCarsViewController> DeliveryScheduleViewController::listOfType(int64_t type) const {
  switch (type) {
    case 0: return deliveryingController_;
    case 1: return arbitrationController_;
    case 2: return deliveriedController_;
    default: return nullptr;
  }
}

void DeliveryScheduleViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  const platform::Rect screen = platform::screenBounds();
  // One frame serves all the lists, as only one is shown at a time. On a 320 by 568 screen it
  // starts at y 46 and is 568 - 46 - 64 = 458 high. The list added in viewDidLoad gets its place
  // here too.
  const platform::Rect frame{0, kSwapTabBarHeight, screen.size.width, screen.size.height - kSwapTabBarHeight - kSwapBarsAbove};
  for (const auto& list : {deliveryingController_, arbitrationController_, deliveriedController_}) {
    if (list) list->view()->setFrame(frame);
  }
}

void DeliveryScheduleViewController::barButtonClicked(long index) {
  // The range check keeps type_ at a value that has a list; tapping the current tab changes
  // nothing.
  if (index < 0 || index > 2 || index == type_) return;
  type_ = index;
  switchBarButtons();
}

void DeliveryScheduleViewController::switchBarButtons() {
  if (isTransition_) return;
  auto next = listOfType(type_);
  if (!next || next == currentSelectionController_) return;
  // With no list on screen there is nothing to transition from, so the view is added directly.
  // This happens on first load and after removeCurrentViewController.
  if (!currentSelectionController_) {
    view()->addSubview(next->view());
    next->didMoveToParentViewController(this);
    currentSelectionController_ = next;
    isTransition_ = false;
    return;
  }
  auto old = currentSelectionController_;
  // Both lists are children since createTables. The block holds them strongly but the page weakly,
  // and currentSelectionController_ stays on the old list until the block reports whether the swap
  // finished.
  transitionFromViewController(old, next, 0, 0, {},
                               platform::weakBind(this, [old, next](DeliveryScheduleViewController& page, bool finished) {
                                 if (finished) {
                                   old->view()->removeFromSuperview();
                                   page.currentSelectionController_ = next;
                                 } else {
                                   page.currentSelectionController_ = old;
                                 }
                                 page.isTransition_ = false;
                               }));
}

// The list stays a child and type_ keeps its value, so a later switchBarButtons puts the same list
// back through its first branch.
void DeliveryScheduleViewController::removeCurrentViewController() {
  if (!currentSelectionController_) return;
  currentSelectionController_->view()->removeFromSuperview();
  currentSelectionController_ = nullptr;
}

}  // namespace app
