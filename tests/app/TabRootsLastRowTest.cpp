// The three tab pages on every screen the app runs on: each list scrolls until its last row stands
// whole above the drawn tab bar, and a finger's tap there reaches that row (not the tab bar, nor a
// row of another tab's page); no tab's page covers another's.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "app/MainNavigator.h"
#include "core/BaseTabBarController.h"
#include "core/CustomTabBar.h"
#include "discovery/LocationManager.h"
#include "discovery/LocationSelectViewController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "ui/TaviProgressHUD.h"
#include "tests/app/SignedInShellTest.h"

namespace app::test {
namespace {

using platform::ScreenMetrics;

class TabRootsLastRowTest : public SignedInShellTest, public ::testing::WithParamInterface<ScreenMetrics> {
 protected:
  TabRootsLastRowTest() : SignedInShellTest(GetParam()) {}
  void SetUp() override {
    SignedInShellTest::SetUp();
    showHomeWithACityChosen();
    if (auto chooser = LocationSelectViewController::showing()) chooser->clickDismissButton();
    advance(1);
    tabs_ = MainNavigator::sharedInstance().mainTabbarController();
    ASSERT_TRUE(tabs_);
  }

  // The outermost list of a tab's first page.
  std::shared_ptr<platform::TableView> rootTable(int tab) {
    auto stack = std::dynamic_pointer_cast<platform::NavigationController>(tabs_->viewControllers().at(tab));
    std::shared_ptr<platform::TableView> found;
    std::function<void(const std::shared_ptr<platform::View>&)> walk = [&](const std::shared_ptr<platform::View>& v) {
      if (found) return;
      if ((found = std::dynamic_pointer_cast<platform::TableView>(v))) return;
      for (const auto& s : v->subviews()) walk(s);
    };
    walk(stack->viewControllers().front()->view());
    return found;
  }

  std::shared_ptr<BaseTabBarController> tabs_;
};

TEST_P(TabRootsLastRowTest, EachTabsLastRowScrollsWholeAboveTheTabBarAndTakesTheTap) {
  auto bar = tabs_->customTabbar();
  ASSERT_TRUE(bar);
  for (int tab = 0; tab < CustomTabBar::kTabCount; ++tab) {
    SCOPED_TRACE("tab " + std::to_string(tab));
    ASSERT_TRUE(driver_->tap(*bar->item(tab)));
    advance(1);
    ASSERT_EQ(tabs_->selectedIndex(), static_cast<std::size_t>(tab));
    auto table = rootTable(tab);
    ASSERT_TRUE(table);
    // As far as the list scrolls.
    window_->layoutIfNeeded();
    table->setContentOffset(table->maximumContentOffset());
    advance(1);
    const int section = table->numberOfSections() - 1;
    ASSERT_GE(section, 0);
    const platform::IndexPath last{section, table->numberOfRowsInSection(section) - 1};
    auto cell = table->cellForRowAtIndexPath(last);
    ASSERT_TRUE(cell) << "the last row is not on the screen";
    const platform::Rect row = cell->convertRectToView(cell->bounds(), nullptr);
    const platform::Rect barRect = bar->convertRectToView(bar->bounds(), nullptr);
    EXPECT_LE(row.maxY(), barRect.minY() + 0.5) << "the last row ends at " << row.maxY();
    auto hit = window_->hitTest({row.midX(), row.midY()});
    EXPECT_TRUE(hit && (hit == cell || hit->isDescendantOfView(*cell)))
        << "a tap on the last row's middle lands on " << (hit ? hit->className() : "nothing");
  }
  // 更多's last row signs out: its tap asks first.
  auto table = rootTable(2);
  const int section = table->numberOfSections() - 1;
  auto signOut = table->cellForRowAtIndexPath({section, table->numberOfRowsInSection(section) - 1});
  ASSERT_TRUE(signOut);
  ASSERT_TRUE(driver_->findByText("退出登录") && driver_->findByText("退出登录")->isDescendantOfView(*signOut));
  const platform::Rect row = signOut->convertRectToView(signOut->bounds(), nullptr);
  tap({row.midX(), row.midY()});
  advance(1);
  EXPECT_EQ(tabs_->selectedIndex(), 2u);
  EXPECT_TRUE(window_->isModalShowing()) << "no sign-out question";
}

// A tab's first page loads when its tab first shows: at launch the home takes the finger, with
// nothing of the other tabs' pages (their loading overlay) over it, and each tab's page, once
// shown, leaves nothing over the next.
TEST_P(TabRootsLastRowTest, AtLaunchAndOnEachTabNothingOfAnotherTabCoversThePageShown) {
  EXPECT_FALSE(TaviProgressHUD::isVisible()) << "an overlay over the home at launch";
  auto bar = tabs_->customTabbar();
  ASSERT_TRUE(bar);
  for (int tab : {1, 2, 0}) {
    SCOPED_TRACE("tab " + std::to_string(tab));
    ASSERT_TRUE(driver_->tap(*bar->item(tab)));
    advance(5);
    ASSERT_EQ(tabs_->selectedIndex(), static_cast<std::size_t>(tab));
  }
  EXPECT_FALSE(TaviProgressHUD::isVisible()) << "an overlay left over the home";
  const auto home = driver_->visiblePage();
  ASSERT_TRUE(driver_->tapText("选车")) << "the home's 选车 does not take the finger";
  advance(1);
  EXPECT_NE(driver_->visiblePage(), home) << "选车 opened no car list";
}

INSTANTIATE_TEST_SUITE_P(Screens, TabRootsLastRowTest,
                         ::testing::Values(ScreenMetrics{320, 480, 2}, ScreenMetrics{320, 568, 2},
                                           ScreenMetrics{375, 667, 2}, ScreenMetrics{414, 736, 3}),
                         [](const auto& info) {
                           return std::to_string(static_cast<int>(info.param.width)) + "x" +
                                  std::to_string(static_cast<int>(info.param.height));
                         });

}  // namespace
}  // namespace app::test
