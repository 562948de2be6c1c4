#include "platform/ui/TestDriver.h"

#include <gtest/gtest.h>

#include "UiFixture.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TextInput.h"

namespace app::test {
using namespace ::platform;
namespace {

class TestDriverTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    window_ = Window::make();
    driver_ = std::make_unique<TestDriver>(window_);
  }
  std::shared_ptr<Window> window_;
  std::unique_ptr<TestDriver> driver_;
};

TEST_F(TestDriverTest, FindsByTextTagAndTypeAmongVisibleViewsOnly) {
  auto root = std::make_shared<ViewController>();
  window_->setRootViewController(root);
  window_->makeKeyAndVisible();
  auto button = makeView<Button>(Rect::make(10, 10, 100, 40));
  button->setTitle("登录", ControlState::Normal);
  auto label = makeView<Label>(Rect::make(10, 60, 100, 20));
  label->setText("忘记密码");
  label->setTag(1001);
  auto hidden = makeView<Label>();
  hidden->setText("隐藏");
  hidden->setHidden(true);
  for (auto& v : std::vector<std::shared_ptr<View>>{button, label, hidden}) root->view()->addSubview(v);

  EXPECT_EQ(driver_->findByText("登录"), button);  // the button, not its title label
  EXPECT_EQ(driver_->findByText("忘记密码"), label);
  EXPECT_EQ(driver_->findByText("隐藏"), nullptr);
  EXPECT_EQ(driver_->findByTag(1001), label);
  EXPECT_EQ(driver_->findAll<Button>(), std::vector<std::shared_ptr<Button>>{button});
  EXPECT_FALSE(TestDriver::isVisible(*hidden));

  int taps = 0;
  button->addTarget(this, ControlEventTouchUpInside, [&](Control&) { ++taps; });
  EXPECT_TRUE(driver_->tapText("登录"));
  EXPECT_TRUE(driver_->tap(*button->titleLabel()));  // the label's touch goes to its button
  EXPECT_EQ(taps, 2);
}

TEST_F(TestDriverTest, OverlaysStayAboveEveryPageAndTakeTouchesFirst) {
  auto root = std::make_shared<ViewController>();
  window_->setRootViewController(root);
  window_->makeKeyAndVisible();
  auto pageButton = makeView<Button>(Rect::make(0, 0, 320, 568));
  root->view()->addSubview(pageButton);
  auto cover = makeView<View>(Rect::make(0, 0, 320, 568));
  window_->addSubview(cover);
  auto modal = std::make_shared<ViewController>();
  root->presentViewController(modal, false);
  EXPECT_EQ(driver_->overlays(), std::vector<std::shared_ptr<View>>{cover});
  EXPECT_EQ(window_->subviews().back(), cover);
  EXPECT_FALSE(driver_->tap(*modal->view()));  // the cover takes it
  EXPECT_EQ(driver_->presentedPages(), std::vector<std::shared_ptr<ViewController>>{modal});
}

// A control shown in part is tapped where it shows, as a finger would, whatever stands in front of
// the rest of it: a view of its own page, or a bar laid over the window (a tab bar over the bottom
// of a list). Covered whole, the tap lands on what covers it and says so.
TEST_F(TestDriverTest, AControlShownInPartIsTappedWhereItShows) {
  auto root = std::make_shared<ViewController>();
  window_->setRootViewController(root);
  window_->makeKeyAndVisible();
  struct Case {
    const char* name;
    Rect cover;     // what stands in front, in window points
    bool overPage;  // on the window over the pages, else in the page
    bool reached;
  };
  // The button is 20,100 280x60: its middle is 160,130.
  const Case cases[] = {
      {"its middle under a view of the page", Rect::make(0, 110, 320, 40), false, true},
      {"its middle under a bar over the window", Rect::make(0, 120, 320, 200), true, true},
      {"covered whole", Rect::make(0, 90, 320, 80), true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto button = makeView<Button>(Rect::make(20, 100, 280, 60));
    int taps = 0, coverTaps = 0;
    button->addTarget(this, ControlEventTouchUpInside, [&](Control&) { ++taps; });
    root->view()->addSubview(button);
    auto cover = makeView<Button>(c.cover);
    cover->addTarget(this, ControlEventTouchUpInside, [&](Control&) { ++coverTaps; });
    if (c.overPage) {
      window_->addSubview(cover);
    } else {
      root->view()->addSubview(cover);
    }
    EXPECT_EQ(driver_->tap(*button), c.reached);
    EXPECT_EQ(taps, c.reached ? 1 : 0);
    EXPECT_EQ(coverTaps, c.reached ? 0 : 1);
    button->removeFromSuperview();
    cover->removeFromSuperview();
  }
}

// The drawn keyboard lies in front of every view and takes the touches on it (the 320 x 568
// window's keyboard covers from 352 points down): a control shown above it in part is tapped there;
// a control under it whole is not reached, and the touch presses the key under it, as a finger's
// would, typing into the field being edited.
TEST_F(TestDriverTest, TheKeyboardStandsInFrontOfTheControlsItCovers) {
  auto root = std::make_shared<ViewController>();
  window_->setRootViewController(root);
  window_->makeKeyAndVisible();
  auto field = makeView<TextField>(Rect::make(20, 80, 280, 30));
  root->view()->addSubview(field);
  struct Case {
    const char* name;
    double top;  // of a button 44 points high
    bool reached;
  };
  const Case cases[] = {{"above the keyboard", 200, true},
                        {"its middle under the keyboard", 330, true},
                        {"under the keyboard whole", 430, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto button = makeView<Button>(Rect::make(20, c.top, 280, 44));
    int taps = 0;
    button->addTarget(this, ControlEventTouchUpInside, [&](Control&) { ++taps; });
    root->view()->addSubview(button);
    field->setText("");
    ASSERT_TRUE(field->becomeFirstResponder());
    ASSERT_EQ(window_->keyboardFrame().minY(), 352);
    EXPECT_EQ(driver_->tap(*button), c.reached);
    EXPECT_EQ(taps, c.reached ? 1 : 0);
    EXPECT_EQ(field->text().empty(), c.reached) << "a key typed: " << field->text();
    button->removeFromSuperview();
  }
}

TEST_F(TestDriverTest, ShowsTheVisiblePageAndItsNavigationStack) {
  auto home = std::make_shared<ViewController>(), detail = std::make_shared<ViewController>();
  auto mine = std::make_shared<ViewController>();
  auto nav = NavigationController::make(home);
  auto tabs = std::make_shared<TabBarController>();
  tabs->setViewControllers({nav, mine});
  window_->setRootViewController(tabs);
  window_->makeKeyAndVisible();
  nav->pushViewController(detail, true);
  advance(kNavigationTransitionDuration);
  EXPECT_EQ(driver_->visiblePage(), detail);
  EXPECT_EQ(driver_->navigationStack(), (std::vector<std::shared_ptr<ViewController>>{home, detail}));
  ASSERT_TRUE(driver_->tap(*nav->navigationBar()->backButton()));
  advance(kNavigationTransitionDuration);
  EXPECT_EQ(driver_->visiblePage(), home);
  tabs->setSelectedIndex(1);
  EXPECT_EQ(driver_->visiblePage(), mine);
  EXPECT_TRUE(driver_->navigationStack().empty());
}

}  // namespace
}  // namespace app::test
