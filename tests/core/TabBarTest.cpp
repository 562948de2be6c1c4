/*
 * Checks the home screen's tab controller with its drawn bar, and what pages get from their base:
 * appearance reports and the place of their content under the navigation bar. Tab pages are made
 * by class name, so their makers are registered before the tabs are configured, and a tab then
 * holds its page in a navigation controller. A tap on the drawn bar changes both the controller's
 * selected index and the bar's look, and the tests check that the two agree.
 */
#include <gtest/gtest.h>

#include "core/BaseTabBarController.h"
#include "core/BaseViewController.h"
#include "core/NavigationBarStyle.h"
#include "tests/core/PagesFixture.h"

namespace app {
namespace {

using platform::Color;
using platform::NavigationController;

// With ownReports the page switches off the base's reports for itself once the base has loaded.
class NamedPage : public BaseViewController {
 public:
  explicit NamedPage(std::string name, bool ownReports = false) : name_(std::move(name)), ownReports_(ownReports) {}
  std::string className() const override { return name_; }
  void viewDidLoad() override {
    BaseViewController::viewDidLoad();
    if (ownReports_) setIsBasicPageStaticsEnabled(false);
  }

 private:
  std::string name_;
  bool ownReports_;
};

class TabBarTest : public testing::PagesTest {
 protected:
  std::shared_ptr<BaseTabBarController> showHome() {
    for (const char* name : {"HomeViewController", "MyCenterViewController", "MoreViewController"}) {
      // The capture copies a pointer to a string literal, which lives as long as the program, so
      // the maker may be called after the loop has ended.
      registerPageClass(name, [name] { return std::make_shared<NamedPage>(name); });
    }
    auto tabs = std::make_shared<BaseTabBarController>();
    tabs->view();
    tabs->configTabBarWithViewControllerArray({"HomeViewController", "MyCenterViewController", "MoreViewController"});
    window_->setRootViewController(tabs);
    return tabs;
  }
  std::vector<std::string> analyticsCalls() const { return services_->analytics->callTexts(); }
};

// Checks the unselected cells too, so a tab that stays lit after another is chosen fails.
void expectTabLook(const CustomTabBar& bar, int selected) {
  const char* icons[] = {"tabbar_icon_home", "tabbar_icon_person", "tabbar_icon_more"};
  for (int i = 0; i < CustomTabBar::kTabCount; ++i) {
    SCOPED_TRACE(i);
    const bool on = i == selected;
    EXPECT_EQ(bar.imageView(i)->image()->name(), std::string(icons[i]) + (on ? "_pressed" : ""));
    EXPECT_EQ(bar.label(i)->textColor(), on ? Color::rgb(255, 132, 0) : Color::rgb(102, 102, 102));
    EXPECT_EQ(bar.item(i)->isSelected(), on);  // what the console marks
  }
}

TEST_F(TabBarTest, HomeStartsOnTheFirstTabUnderTheDrawnBar) {
  auto tabs = showHome();
  auto bar = tabs->customTabbar();
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(tabs->tabBar()->isHidden());
  // The last subview is drawn on top, so the pages' views cannot cover the bar.
  EXPECT_EQ(tabs->view()->subviews().back(), bar);
  EXPECT_EQ(bar->frame(), platform::Rect::make(0, 568 - 62, 320, 62));
  ASSERT_EQ(tabs->viewControllers().size(), 3u);
  auto nav = std::dynamic_pointer_cast<NavigationController>(tabs->viewControllers()[1]);
  ASSERT_NE(nav, nullptr);
  EXPECT_EQ(nav->topViewController()->className(), "MyCenterViewController");
  EXPECT_EQ(tabs->selectedIndex(), 0u);
  EXPECT_EQ(bar->selectedIndex(), 0);
  expectTabLook(*bar, 0);
  EXPECT_TRUE(bar->personBadgeView()->isHidden());
  EXPECT_TRUE(bar->moreBadgeView()->isHidden());
}

TEST_F(TabBarTest, TappingACellSelectsItsTabAndKeepsTheTabsStack) {
  auto tabs = showHome();
  auto bar = tabs->customTabbar();
  ASSERT_TRUE(driver_->tap(*bar->moreItem()));
  EXPECT_EQ(tabs->selectedIndex(), 2u);
  expectTabLook(*bar, 2);
  EXPECT_EQ(tabs->view()->subviews().back(), bar);

  auto more = std::dynamic_pointer_cast<NavigationController>(tabs->viewControllers()[2]);
  more->pushViewController(std::make_shared<NamedPage>("Pushed"), false);
  ASSERT_TRUE(driver_->tap(*bar->homeItem()));
  ASSERT_TRUE(driver_->tap(*bar->moreItem()));
  // The second tap hits the tab that is already selected; the pushed page must survive it, so the
  // stack is not popped to its root.
  ASSERT_TRUE(driver_->tap(*bar->moreItem()));
  EXPECT_EQ(tabs->selectedIndex(), 2u);
  EXPECT_EQ(more->viewControllers().size(), 2u);
}

TEST_F(TabBarTest, BadgesShowOnlyOnThePersonAndMoreTabs) {
  auto tabs = showHome();
  auto bar = tabs->customTabbar();
  bar->setHasNewBadge(true, 1);
  EXPECT_FALSE(bar->personBadgeView()->isHidden());
  EXPECT_TRUE(bar->moreBadgeView()->isHidden());
  bar->setHasNewBadge(true, 2);
  bar->setHasNewBadge(false, 1);
  EXPECT_TRUE(bar->personBadgeView()->isHidden());
  EXPECT_FALSE(bar->moreBadgeView()->isHidden());
  // Tabs without a badge and numbers outside the bar change nothing. The true comes last, so an
  // index mistaken for the person tab would leave its badge showing.
  for (int index : {0, 3, -1}) {
    bar->setHasNewBadge(false, index);
    bar->setHasNewBadge(true, index);
  }
  EXPECT_TRUE(bar->personBadgeView()->isHidden());
  EXPECT_FALSE(bar->moreBadgeView()->isHidden());
}

TEST_F(TabBarTest, PageReportsEachAppearanceUnderItsClassName) {
  auto login = std::make_shared<NamedPage>("LoginViewController");
  auto own = std::make_shared<NamedPage>("AuctionViewController", true);
  auto nav = NavigationController::make(login);
  window_->setRootViewController(nav);
  nav->pushViewController(own, false);
  nav->popViewControllerAnimated(false);
  // Replacing the root makes the login page disappear, which gives the last report. The page with
  // its own reports leaves no line between the two visits.
  window_->setRootViewController(root_);
  EXPECT_EQ(analyticsCalls(), (std::vector<std::string>{
                                  R"(analytics.beginLogPageView("LoginViewController"))",
                                  R"(analytics.endLogPageView("LoginViewController"))",
                                  R"(analytics.beginLogPageView("LoginViewController"))",
                                  R"(analytics.endLogPageView("LoginViewController"))",
                              }));
}

TEST_F(TabBarTest, BasePageContentStartsBelowAnOpaqueBar) {
  auto page = std::make_shared<NamedPage>("Plain");
  auto nav = NavigationController::make(page);
  window_->setRootViewController(nav);
  nav->view()->layoutIfNeeded();
  EXPECT_FALSE(nav->navigationBar()->isTranslucent());
  EXPECT_EQ(page->view()->frame().y(), 64);
  // A translucent bar lets the page start at 0 instead of 64; the layout pass that follows is
  // needed before the frame is read.
  extendViewBehindNavBar(*page, true);
  nav->view()->layoutIfNeeded();
  EXPECT_TRUE(nav->navigationBar()->isTranslucent());
  EXPECT_EQ(page->view()->frame().y(), 0);
}

}  // namespace
}  // namespace app
