/*
 * Builds three bought-car lists side by side in a paging scroll view and keeps the tab bar and the
 * page offset in step. Both directions meet in type_: a tap sets it before moving the offset, and
 * a scroll sets it before selecting the tab, so the callback each one causes finds nothing left to
 * change. This is what stops the two from calling each other in a loop, and what makes a tap
 * reload its list while a swipe does not. The lists and the scroll view must exist before the tab
 * bar is first clicked.
 */
#include "mycars/DeliveryScheduleSlideViewController.h"

#include "core/BackButtonHandling.h"
#include "core/NavigationBarStyle.h"
#include "platform/foundation/WeakBind.h"
#include "platform/ui/Window.h"
#include "core/util/Palette.h"

namespace app {

namespace {

// The tab bar, and the status and navigation bars above the lists.
constexpr double kSlideTabBarHeight = BoughtCarsViewController::kTabBarHeight;
constexpr double kSlideBarsAbove = 64;

}  // namespace

DeliveryScheduleSlideViewController::DeliveryScheduleSlideViewController() = default;

void DeliveryScheduleSlideViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  attachBackButton(*this);
  setTitle("交付进度");
  extendViewBehindNavBar(*this, false);
  createTables();
  const platform::Rect screen = platform::screenBounds();
  barView_ = platform::makeView<KDMBarButtonView>(platform::Rect{0, 0, screen.size.width, kSlideTabBarHeight});
  barView_->setTitleArr({"交付中", "交付争议", "交付完成"});
  // The page owns the bar and the bar owns this block, so a strong reference to the page here
  // would keep both alive forever.
  barView_->setBarButtonClicked(platform::weakBind(
      this, [](DeliveryScheduleSlideViewController& page, long index) { page.barButtonClicked(index); }));
  view()->addSubview(barView_);
  // Selecting tab 0 with type_ already 0 marks the first tab without a second load, since
  // barButtonClicked returns when the index equals type_.
  type_ = 0;
  switchBarButtons();
}

void DeliveryScheduleSlideViewController::createTables() {
  const platform::Rect screen = platform::screenBounds();
  const double width = screen.size.width;
  // On a screen 568 high this gives 568 - 46 - 64 = 458. It is worked out once, and layOutLists
  // reuses it later.
  height_ = screen.size.height - kSlideTabBarHeight - kSlideBarsAbove;
  scrollView_ = platform::makeView<platform::ScrollView>(platform::Rect{0, kSlideTabBarHeight, width, height_});
  // Three pages wide and exactly as high as the view, so it scrolls sideways only.
  scrollView_->setContentSize({width * 3, height_});
  scrollView_->setBackgroundColor(palette::pageGrey());
  scrollView_->setPagingEnabled(true);
  scrollView_->setShowsHorizontalScrollIndicator(false);
  scrollView_->setShowsVerticalScrollIndicator(false);
  becomeScrollDelegate();
  view()->addSubview(scrollView_);

  deliveryingController_ = std::make_shared<BoughtCarsViewController>();
  arbitrationController_ = std::make_shared<BoughtCarsViewController>();
  deliveriedController_ = std::make_shared<BoughtCarsViewController>();
  // Placing the views loads the lists: all three ask for their first page at once.
  for (long tab = 0; tab < 3; ++tab) {
    auto list = listOfTab(tab);
    // The type has to be set before view() is first called, because loading the view sends the
    // request and the request depends on the type.
    list->setType(tab);
    list->view()->setFrame({width * static_cast<double>(tab), 0, width, height_});
    scrollView_->addSubview(list->view());
  }
  for (const auto& list : {deliveryingController_, deliveriedController_, arbitrationController_}) {
    addChildViewController(list);
    list->didMoveToParentViewController(this);
  }
}

// The one place that ties a tab index to its list. The index is also the list's type and its page
// in the scroll view, so the order here must match the titles and the frames.
std::shared_ptr<BoughtCarsViewController> DeliveryScheduleSlideViewController::listOfTab(long index) const {
  switch (index) {
    case 0: return deliveryingController_;
    case 1: return arbitrationController_;
    case 2: return deliveriedController_;
    default: return nullptr;
  }
}

// Takes the width from the screen again but keeps height_ from createTables. At a width of 320 the
// lists start at 0, 320 and 640.
void DeliveryScheduleSlideViewController::layOutLists() {
  const double width = platform::screenBounds().size.width;
  for (long tab = 0; tab < 3; ++tab) {
    if (auto list = listOfTab(tab)) list->view()->setFrame({width * static_cast<double>(tab), 0, width, height_});
  }
}

// The pointer shares ownership with the page but points at its delegate part. The page must
// already be held by a shared_ptr, and scrollView_ must exist.
void DeliveryScheduleSlideViewController::becomeScrollDelegate() {
  auto self = std::static_pointer_cast<DeliveryScheduleSlideViewController>(shared_from_this());
  scrollView_->setDelegate(std::shared_ptr<platform::ScrollViewDelegate>(self, this));
}

void DeliveryScheduleSlideViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  if (!scrollView_) return;
  // Undoes the clearing in viewWillDisappear; without it, swipes would no longer move the tab
  // after coming back to the page.
  becomeScrollDelegate();
  layOutLists();
}

void DeliveryScheduleSlideViewController::viewWillDisappear(bool animated) {
  BaseViewController::viewWillDisappear(animated);
  // While the page is away, offset changes must not switch tabs.
  if (scrollView_) scrollView_->setDelegate({});
}

void DeliveryScheduleSlideViewController::switchBarButtons() {
  if (barView_) barView_->clickedButtonAtIndex(static_cast<long>(type_));
}

void DeliveryScheduleSlideViewController::barButtonClicked(long index) {
  auto list = listOfTab(index);
  // An index outside 0 to 2 has no list and is dropped, and so is the tab already selected, which
  // therefore does not reload.
  if (!list || index == type_) return;
  // Set before the offset moves: scrollViewDidScroll then works out the same type and returns.
  type_ = index;
  scrollView_->setContentOffset({platform::screenBounds().size.width * static_cast<double>(index), 0}, false);
  list->refreshDataWithSv();
}

void DeliveryScheduleSlideViewController::scrollViewDidScroll(platform::ScrollView& scrollView) {
  if (&scrollView != scrollView_.get()) return;
  const double x = scrollView.contentOffset().x;
  const double width = platform::screenBounds().size.width;
  int64_t type = type_;
  // Between 0 and one width no branch applies and the tab stays as it was. With a width of 320, an
  // offset of 100 changes nothing, 320 to just under 640 gives 1, and 640 or more gives 2.
  // Overshoot past either end stays on the outer tab.
  if (x <= 0) {
    type = 0;
  } else if (x >= 2 * width) {
    type = 2;
  } else if (x >= width) {
    type = 1;
  }
  if (type == type_) return;
  // The tab follows the page; its block then finds the tab selected already and reloads nothing.
  type_ = type;
  switchBarButtons();
}

void DeliveryScheduleSlideViewController::scrollViewDidEndScrollingAnimation(platform::ScrollView& scrollView) {
  if (&scrollView != scrollView_.get()) return;
  const double x = scrollView.contentOffset().x;
  const double width = platform::screenBounds().size.width;
  for (long tab = 0; tab < 3; ++tab) {
    // An exact match is wanted, so an offset resting between two pages leaves the tab alone.
    if (x == width * static_cast<double>(tab)) {
      type_ = tab;
      switchBarButtons();
      return;
    }
  }
}

}  // namespace app
