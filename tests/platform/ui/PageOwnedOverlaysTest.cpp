// What a page owns over the window (its alerts, its loading overlay) shows only while that page is
// in front: a page that comes over it, however it comes, is whole under a finger; back in front,
// the page's alert is there again and answers. What the app shows over the window stays over
// every page.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/AlertView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/ViewController.h"
#include "tests/platform/ui/UiFixture.h"

namespace app::test {
using namespace ::platform;
namespace {

// A page with one button that counts its taps.
struct ButtonPage : ViewController {
  explicit ButtonPage(std::string title) : caption(std::move(title)) {}
  void viewDidLoad() override {
    button = makeView<Button>(Rect::make(20, 200, 280, 44));
    button->setTitle(caption, ControlState::Normal);
    button->addTarget(this, ControlEventTouchUpInside, [this](Control&) { ++taps; });
    view()->addSubview(button);
    field = makeView<TextField>(Rect::make(20, 120, 280, 30));
    view()->addSubview(field);
  }
  std::string caption;
  std::shared_ptr<Button> button;
  std::shared_ptr<TextField> field;
  int taps = 0;
};

struct Answers : AlertViewDelegate {
  std::vector<int> clicked;
  void clickedButtonAtIndex(AlertView&, int index) override { clicked.push_back(index); }
};

class PageOwnedOverlaysTest : public UiTest {
 public:
  void SetUp() override {
    UiTest::SetUp();
    owner_ = std::make_shared<ButtonPage>("车辆详情");
    list_ = std::make_shared<ButtonPage>("列表");
    stack_ = NavigationController::make(list_);
    other_ = std::make_shared<ButtonPage>("个人中心");
    tabs_ = std::make_shared<TabBarController>();
    tabs_->setViewControllers({stack_, other_});
    window_ = Window::make();
    window_->setRootViewController(tabs_);
    window_->makeKeyAndVisible();
    stack_->pushViewController(owner_, false);
    settle();
    driver_ = std::make_unique<TestDriver>(window_);
  }

  // An alert over the window with the page's two buttons; owned by the car page unless told.
  std::shared_ptr<AlertView> showAlert(bool owned) {
    auto alert = std::make_shared<AlertView>("", "当前您的网络状况不稳定\n请刷新重试", answers_, "返回列表",
                                             std::vector<std::string>{"刷新重试"});
    alert->show();
    if (owned) window_->setOwningPage(alert, owner_);
    return alert;
  }
  // A loading overlay over the whole window that takes every touch.
  std::shared_ptr<View> showOverlay() {
    auto overlay = makeView<View>(window_->bounds());
    window_->addSubview(overlay);
    window_->setOwningPage(overlay, owner_);
    return overlay;
  }

  std::shared_ptr<ButtonPage> owner_, list_, other_;
  std::shared_ptr<NavigationController> stack_;
  std::shared_ptr<TabBarController> tabs_;
  std::shared_ptr<Window> window_;
  std::unique_ptr<TestDriver> driver_;
  std::shared_ptr<Answers> answers_ = std::make_shared<Answers>();
};

// Each way another page comes over the owner: it comes whole, its button answers a finger; back
// in front, the owner's alert shows and its button answers. An alert of the app's stays over the
// new page and takes the tap.
TEST_F(PageOwnedOverlaysTest, APagesAlertShowsOnlyWhileThePageIsInFront) {
  struct Way {
    const char* name;
    std::function<std::shared_ptr<ButtonPage>(PageOwnedOverlaysTest&)> cover;  // the page now in front
    std::function<void(PageOwnedOverlaysTest&)> back;
  };
  const Way ways[] = {
      {"a page presented from outside",
       [](PageOwnedOverlaysTest& t) {
         auto page = std::make_shared<ButtonPage>("专场列表");
         t.tabs_->presentViewController(NavigationController::make(page), true);
         return page;
       },
       [](PageOwnedOverlaysTest& t) { t.tabs_->dismissViewControllerAnimated(true); }},
      {"a page pushed on its stack",
       [](PageOwnedOverlaysTest& t) {
         auto page = std::make_shared<ButtonPage>("保证金");
         t.stack_->pushViewController(page, true);
         return page;
       },
       [](PageOwnedOverlaysTest& t) { t.stack_->popViewControllerAnimated(true); }},
      {"another tab",
       [](PageOwnedOverlaysTest& t) {
         t.tabs_->setSelectedIndex(1);
         return t.other_;
       },
       [](PageOwnedOverlaysTest& t) { t.tabs_->setSelectedIndex(0); }},
  };
  struct Kind {
    const char* name;
    bool owned;
  };
  for (const Kind kind : {Kind{"the page's alert", true}, Kind{"the app's alert", false}}) {
    for (const auto& way : ways) {
      SCOPED_TRACE(std::string(kind.name) + ", " + way.name);
      answers_->clicked.clear();
      auto alert = showAlert(kind.owned);
      ASSERT_FALSE(driver_->tap(*owner_->button)) << "the alert takes the tap on its page";

      auto front = way.cover(*this);
      advance(1);
      ASSERT_TRUE(front->button);
      EXPECT_EQ(driver_->tap(*front->button), kind.owned);
      EXPECT_EQ(front->taps, kind.owned ? 1 : 0);
      EXPECT_EQ(TestDriver::isVisible(*alert), !kind.owned);
      EXPECT_EQ(window_->isModalShowing(), !kind.owned) << "back answers the page in front";
      front->taps = 0;

      way.back(*this);
      advance(1);
      ASSERT_TRUE(TestDriver::isVisible(*alert)) << "back in front, the alert shows again";
      EXPECT_FALSE(driver_->tap(*owner_->button));
      auto refresh = driver_->findByText("刷新重试");
      ASSERT_TRUE(refresh);
      EXPECT_TRUE(driver_->tap(*refresh));
      EXPECT_EQ(answers_->clicked, std::vector<int>{1});
      EXPECT_FALSE(alert->isVisible());
      EXPECT_TRUE(driver_->tap(*owner_->button));
    }
  }
}

// The loading overlay of a page comes and goes with its page the same way, and an alert that the
// page raises while another page stands over it waits, unseen, for its page.
TEST_F(PageOwnedOverlaysTest, ALoadingOverlayAndALateAlertWaitForTheirPage) {
  auto overlay = showOverlay();
  EXPECT_FALSE(driver_->tap(*owner_->button));
  auto pushed = std::make_shared<ButtonPage>("保证金");
  stack_->pushViewController(pushed, true);
  advance(1);
  EXPECT_TRUE(driver_->tap(*pushed->button));
  auto alert = showAlert(true);
  EXPECT_FALSE(TestDriver::isVisible(*alert));
  EXPECT_TRUE(driver_->tap(*pushed->button)) << "an alert for the page beneath";
  EXPECT_EQ(pushed->taps, 2);

  stack_->popViewControllerAnimated(true);
  advance(1);
  EXPECT_TRUE(TestDriver::isVisible(*overlay));
  EXPECT_TRUE(TestDriver::isVisible(*alert));
  auto cancel = driver_->findByText("返回列表");
  ASSERT_TRUE(cancel);
  EXPECT_TRUE(driver_->tap(*cancel));
  EXPECT_EQ(answers_->clicked, std::vector<int>{0});
  EXPECT_FALSE(driver_->tap(*owner_->button)) << "the overlay is still over its page";
  overlay->removeFromSuperview();
  EXPECT_TRUE(driver_->tap(*owner_->button));
}

// A page that has gone takes what it owned with it, unanswered; what the app showed stays.
TEST_F(PageOwnedOverlaysTest, WhatAPageOwnedGoesWithThePage) {
  auto overlay = showOverlay();
  auto alert = showAlert(true);
  stack_->popViewControllerAnimated(true);
  advance(1);
  EXPECT_FALSE(overlay->window());
  EXPECT_FALSE(alert->isVisible());
  EXPECT_TRUE(answers_->clicked.empty());
  EXPECT_TRUE(driver_->tap(*list_->button));
}

// However a page's alert comes to show with its page in front (marked the page's as it shows, or
// given to the page once up), the typing under it ends: the keyboard never stands under an alert.
TEST_F(PageOwnedOverlaysTest, APagesAlertEndsTheTypingUnderIt) {
  struct Way {
    const char* name;
    // Shows an alert of the owner's with the owner in front; the alert.
    std::function<std::shared_ptr<View>(PageOwnedOverlaysTest&)> show;
  };
  const Way ways[] = {
      {"marked the page's as it shows",
       [](PageOwnedOverlaysTest& t) {
         auto alert = makeView<View>(t.window_->bounds());
         t.window_->addSubview(alert);
         t.window_->markPagesAlert(alert, {}, t.owner_);
         return alert;
       }},
      {"the app's alert given to the page once up", [](PageOwnedOverlaysTest& t) -> std::shared_ptr<View> { return t.showAlert(true); }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    ASSERT_TRUE(owner_->field->becomeFirstResponder());
    auto alert = way.show(*this);
    settle();
    EXPECT_TRUE(TestDriver::isVisible(*alert));
    EXPECT_FALSE(owner_->field->isFirstResponder()) << "the field under the alert still edits";
    EXPECT_FALSE(window_->firstResponder());
    if (auto shown = std::dynamic_pointer_cast<AlertView>(alert)) {
      shown->dismissWithClickedButtonIndex(0, false);
    } else {
      alert->removeFromSuperview();
    }
    settle();
  }
}

}  // namespace
}  // namespace app::test
