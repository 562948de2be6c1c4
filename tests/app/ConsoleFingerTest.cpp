// The console's handles on the signed-in app at 320 x 480, the smallest screen it runs on: a handle
// is a control a finger reaches, and its tap lands on that control. What stands in front in
// another layer (the city chooser over home) takes the handles of what it covers; a control shown
// in part (home's entries under the tab bar) is tapped where it shows; a label that answers a tap
// (an agreement's link) gets a handle; a button prints what a person sees on it.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/MainNavigator.h"
#include "core/BaseTabBarController.h"
#include "discovery/LocationSelectViewController.h"
#include "platform/ui/TestDriver.h"
#include "tests/app/DemoMarketShellTest.h"

namespace app::test {
namespace {

class ConsoleFingerTest : public DemoMarketShellTest {
 protected:
  ConsoleFingerTest() : DemoMarketShellTest(platform::ScreenMetrics{320, 480, 2}) {}

  void perform(const std::string& line, double seconds = 2) {
    shell_->perform(line);
    advance(seconds);
  }

  // The handle of the line showing `text`, scrolling the page's first list down a screen at a
  // time until it shows.
  std::string scrollToHandle(const std::string& text) {
    for (int i = 0; i < 6; ++i) {
      const std::string screen = shell_->screen();
      if (auto found = handleShowing(screen, text); !found.empty()) return found;
      const std::string list = handleShowing(screen, "] table");
      if (list.empty()) break;
      perform("scroll " + list + " down", 1);
    }
    return {};
  }

  std::string pageShown() const {
    auto page = driver_->visiblePage();
    return page ? page->className() : "(none)";
  }
};

// Home's entries in its last row stand partly under the tab bar at 320 x 480: each handle taps its
// entry where it shows, which opens what the entry opens over home; the tab bar's tabs are not
// touched.
TEST_F(ConsoleFingerTest, AnEntryShownInPartIsTappedWhereItShows) {
  auto tabs = MainNavigator::sharedInstance().mainTabbarController();
  ASSERT_TRUE(tabs);
  struct Case {
    const char* entry;
    const char* shows;  // on the screen after the tap
  };
  const Case cases[] = {{"违章查询", "== 查违章 =="}, {"售后服务", "== 售后服务 =="}, {"排放标准", "免责声明"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry);
    perform("back");
    perform("home");
    std::string screen = shell_->screen();
    const std::string handle = handleShowing(screen, std::string("(") + c.entry);
    ASSERT_FALSE(handle.empty()) << screen;
    perform("tap " + handle);
    EXPECT_EQ(tabs->selectedIndex(), 0u) << "the tap opened another tab";
    screen = shell_->screen();
    EXPECT_NE(screen.find(c.shows), std::string::npos) << screen;
  }
}

// The city chooser stands over home in a layer of its own: home's entries behind it are printed
// out of reach, and only the chooser's own buttons get handles, each city's tick box named by the
// city beside its mark (全国 among them).
TEST_F(ConsoleFingerTest, WhatStandsInFrontInAnotherLayerTakesTheHandles) {
  perform("home");
  ASSERT_FALSE(handleShowing(shell_->screen(), "(违章查询").empty()) << shell_->screen();
  LocationSelectViewController::show();
  advance(1);
  ASSERT_TRUE(LocationSelectViewController::showing());
  const std::string screen = shell_->screen();
  EXPECT_NE(screen.find("(out of reach) (违章查询"), std::string::npos) << screen;
  EXPECT_TRUE(handleShowing(screen, "(违章查询").empty()) << screen;
  for (const char* city : {"(全国)", "(北京) selected", "(上海)"}) {
    EXPECT_FALSE(handleShowing(screen, city).empty()) << city << "\n" << screen;
  }
  EXPECT_EQ(screen.find("] (button)"), std::string::npos) << screen;
  LocationSelectViewController::dismiss();
  advance(1);
}

// An agreement's text answers a tap (it opens the agreement): on the sign-up page, the earlier
// registration page and the auction-authority application it has a handle, and its tap opens a
// page.
TEST_F(ConsoleFingerTest, ALabelThatAnswersATapHasAHandle) {
  struct Case {
    const char* page;
    const char* label;
  };
  const Case cases[] = {{"NewRegisterViewController", "我已阅读并同意《多凡特买家用户使用协议》"},
                        {"RegisterViewController", "我已阅读并同意《多凡特买家用户使用协议》"},
                        {"ApplyAuctionAuthorityViewController", "我已阅读并同意《多凡特买家代理协议》"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    perform("home");
    perform("open " + std::string(c.page), 3);
    ASSERT_EQ(pageShown(), c.page);
    const std::string handle = scrollToHandle(std::string("(") + c.label + ")");
    ASSERT_FALSE(handle.empty()) << shell_->screen();
    perform("tap " + handle);
    EXPECT_NE(pageShown(), c.page) << "the agreement did not open\n" << shell_->screen();
  }
}

// A button prints what a person sees on it: the sign-up page's city button the field it stands
// over, the personal centre's deposit, coupon and U-coin buttons the figures inside them, 选车's
// filter buttons the names lying on them.
TEST_F(ConsoleFingerTest, AButtonPrintsWhatAPersonSeesOnIt) {
  perform("home");
  perform("open NewRegisterViewController", 3);
  std::string screen = shell_->screen();
  EXPECT_FALSE(handleShowing(screen, "(请选择您想购车的城市)").empty()) << screen;
  EXPECT_EQ(screen.find("] (button)"), std::string::npos) << screen;

  perform("home");
  auto tabs = MainNavigator::sharedInstance().mainTabbarController();
  ASSERT_TRUE(driver_->tap(*tabs->customTabbar()->item(1)));
  advance(2);
  screen = shell_->screen();
  for (const char* figure : {"(20000元 可用保证金)", "(45张 代金券)", "(120个 U币)"}) {
    EXPECT_FALSE(handleShowing(screen, figure).empty()) << figure << "\n" << screen;
  }
  EXPECT_EQ(screen.find("] (button)"), std::string::npos) << screen;
  ASSERT_TRUE(driver_->tap(*tabs->customTabbar()->item(0)));
  advance(2);

  // 选车's filters: each button's name lies on it, beside its arrow.
  perform("open ChooseCarViewController", 3);
  screen = shell_->screen();
  for (const char* filter : {"(品牌)", "(筛选)", "(排序)"}) {
    EXPECT_FALSE(handleShowing(screen, filter).empty()) << filter << "\n" << screen;
  }
}

}  // namespace
}  // namespace app::test
