// What a page puts over the whole window (a wheel and its backdrop, the one-time photo guide)
// leaves with the page however the page leaves (the guide only hides under a page that covers its
// own, to come back), and back (Escape) closes it before the page; while
// an alert shows, back and home do nothing. Driven through the console's own commands on the
// signed-in app.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "account/NewRegisterViewController.h"
#include "app/MainNavigator.h"
#include "cardetail/ShowPicGuideViewController.h"
#include "core/BaseViewController.h"
#include "core/PushLikePresentation.h"
#include "discovery/LocationManager.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/shell/Shell.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TestDriver.h"
#include "tests/app/OverHomeShellTest.h"
#include "tests/app/TitledPage.h"
#include "ui/KDMAlertView.h"
#include "valuation/CarValuationController.h"

namespace app::test {
namespace {

using PagePtr = std::shared_ptr<platform::ViewController>;
using ViewPtr = std::shared_ptr<platform::View>;

class OverTheWindowTest : public OverHomeShellTest {
 public:
  // The ways of leaving in the cases' tables drive the app through these.
  using AppTestBase::advance;
  // Runs a console command as if typed, then lets the app settle.
  void perform(const std::string& line) {
    shell_->perform(line);
    advance(1);
  }

 protected:
  // Opens `page` over home as home opens its pages (in a stack of its own, sliding in).
  void openOverHome(const PagePtr& page) {
    presentAsPushAndPopAnimation(*home_, platform::NavigationController::make(page));
    advance(1);
    ASSERT_EQ(driver_->visiblePage(), page);
  }

  // Whether a tap in the middle of the screen reaches a page (nothing added over the window takes it).
  bool tapReachesAPage() {
    const auto bounds = window_->bounds();
    auto hit = window_->hitTest({bounds.midX(), bounds.midY()});
    while (hit && hit->superview() && hit->superview() != window_) hit = hit->superview();
    return hit && window_->isPageView(*hit);
  }

  // What a page put over the window, to look for after the page left.
  struct Layer {
    const char* name;
    // Opens the page over home and puts its layer up; the views of the layer.
    std::function<std::vector<ViewPtr>(OverTheWindowTest&)> show;
  };
  static std::vector<Layer> layers() {
    return {
        {"valuation month wheel",
         [](OverTheWindowTest& t) -> std::vector<ViewPtr> {
           auto form = std::make_shared<CarValuationController>();
           t.openOverHome(form);
           // The row 上牌时间 opens the month wheel.
           EXPECT_TRUE(form->mainTableView()->tapRowAtIndexPath({0, 2}));
           t.advance(1);
           EXPECT_TRUE(form->pickerViewContentView()->window()) << "the wheel shows";
           return {form->grayContentView(), form->pickerViewContentView()};
         }},
        {"photo guide",
         [](OverTheWindowTest& t) -> std::vector<ViewPtr> {
           auto car = std::make_shared<TitledPage>("车辆详情");
           t.openOverHome(car);
           ShowPicGuideViewController::showPicGuide(*car);
           t.advance(0.1);
           auto guide = ShowPicGuideViewController::current();
           EXPECT_TRUE(guide && guide->view()->window()) << "the guide shows";
           return {guide ? guide->view() : nullptr};
         }},
        {"sign-up city panel",
         [](OverTheWindowTest& t) -> std::vector<ViewPtr> {
           auto signUp = std::make_shared<NewRegisterViewController>();
           t.openOverHome(signUp);
           signUp->clickSelectCityButton();
           t.advance(1);
           EXPECT_TRUE(signUp->cityContentView()->window()) << "the panel shows";
           return {signUp->cityContentView()};
         }},
    };
  }

};

TEST_F(OverTheWindowTest, WhatAPageAddsToTheWindowLeavesWithThePageHoweverItLeaves) {
  struct Leave {
    const char* name;
    std::function<void(OverTheWindowTest&)> leave;
  };
  const Leave ways[] = {
      {"back twice (the layer first, then the page)",
       [](OverTheWindowTest& t) {
         t.perform("back");
         t.perform("back");
       }},
      {"home", [](OverTheWindowTest& t) { t.perform("home"); }},
      {"a page opened from outside over it",
       [](OverTheWindowTest& t) {
         MainNavigator::sharedInstance().presentViewController(
             platform::NavigationController::make(std::make_shared<TitledPage>("车辆详情")));
         t.advance(1);
       }},
      {"the session expired (the login page replaces every page)",
       [](OverTheWindowTest& t) {
         MainNavigator::sharedInstance().showLogin();
         t.advance(1);
       }},
  };
  for (const auto& layer : layers()) {
    for (const auto& way : ways) {
      SCOPED_TRACE(std::string(layer.name) + ", left by " + way.name);
      MainNavigator::sharedInstance().showHome();
      advance(1);
      home_ = driver_->visiblePage();
      ASSERT_TRUE(home_);
      const auto views = layer.show(*this);
      way.leave(*this);
      // Gone from the window, or (the guide, which comes back with its page) hidden while covered.
      for (const auto& v : views) {
        ASSERT_TRUE(v);
        EXPECT_FALSE(platform::TestDriver::isVisible(*v)) << "still over the window";
      }
      EXPECT_TRUE(tapReachesAPage()) << "something over the window takes the tap";
      EXPECT_FALSE(ShowPicGuideViewController::current()) << "the guide is still held";
    }
  }
}

TEST_F(OverTheWindowTest, BackClosesWhatThePagePutOverTheWindowBeforeThePage) {
  for (const auto& layer : layers()) {
    SCOPED_TRACE(layer.name);
    const auto views = layer.show(*this);
    const auto page = driver_->visiblePage();
    perform("back");
    EXPECT_EQ(driver_->visiblePage(), page) << "the page went back under its layer";
    for (const auto& v : views) {
      ASSERT_TRUE(v);
      EXPECT_FALSE(v->window()) << "back left the layer up";
    }
    EXPECT_TRUE(tapReachesAPage());
    perform("back");
    EXPECT_EQ(driver_->visiblePage(), home_) << "the second back closes the page";
  }
  // Back on the guide is its 我知道了: it is not shown again.
  EXPECT_TRUE(platform::UserDefaults::standard().boolForKey(kHaveShownPicGuideKey));
}

TEST_F(OverTheWindowTest, WhileAnAlertShowsBackAndHomeDoNothing) {
  struct Alert {
    const char* name;
    // Shows the alert; its button that closes it, to tap afterwards.
    std::function<std::string()> show;
  };
  const Alert alerts[] = {
      {"the app's alert",
       [] {
         KDMAlertView::initWithTitle("", "当前您的网络状况不稳定\n请刷新重试", {}, "返回列表", "刷新重试")
             ->showWithCompletion([](ThemedAlertView&, int) {});
         return std::string("刷新重试");
       }},
      {"the platform's alert",
       [] {
         std::make_shared<platform::AlertView>("提示", "确定要退出吗", std::weak_ptr<platform::AlertViewDelegate>(),
                                               std::string("取消"), std::vector<std::string>{"确定"})
             ->show();
         return std::string("取消");
       }},
  };
  const char* commands[] = {"back", "home"};
  for (const auto& alert : alerts) {
    for (const char* command : commands) {
      SCOPED_TRACE(std::string(alert.name) + ", " + command);
      auto page = std::make_shared<TitledPage>("车辆详情");
      openOverHome(page);
      const std::string button = alert.show();
      advance(0.5);
      out_.str("");
      perform(command);
      EXPECT_EQ(driver_->visiblePage(), page) << "the page went back under the alert";
      EXPECT_TRUE(driver_->findByText(button)) << "the alert went";
      EXPECT_NE(out_.str().find("an alert is showing"), std::string::npos) << out_.str();
      ASSERT_TRUE(driver_->tapText(button));
      advance(0.5);
      perform(command);
      EXPECT_EQ(driver_->visiblePage(), home_) << "once answered, " << command << " goes back";
    }
  }
}

}  // namespace
}  // namespace app::test
