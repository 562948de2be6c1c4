/*
 * Drives the welcome cover through a shell fixture, moving time on with advance: how its pages are
 * laid out, how the background trails the scroll, and how the start button takes it away. The
 * cover is reached through the class-wide showWelcome and showingWelcome, so it can outlast the
 * test that showed it and the fixture has to clear it. The fixture also counts dismiss
 * notifications, which separates the moment the end is announced from the later moment the view
 * leaves the window.
 */
#include <gtest/gtest.h>

#include "app/WelcomeView.h"
#include "platform/foundation/NotificationCenter.h"
#include "tests/core/ShellFixture.h"

namespace app::test {
namespace {

using platform::Rect;

class WelcomeViewTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    ends_ = platform::NotificationCenter::defaultCenter().addObserver(kWelcomeViewDismissNotification, nullptr,
                                                                      [this](const auto&) { ++endCount_; });
  }
  void TearDown() override {
    // The cover is held class-wide: end it so that no test leaves one for the next.
    if (auto cover = WelcomeViewController::showingWelcome()) cover->dismissWelcome();
    // Dismissing only starts the slide, and showingWelcome goes on returning the cover until the
    // duration has passed, so the check below needs this wait.
    advance(WelcomeViewController::kDismissDuration);
    EXPECT_EQ(WelcomeViewController::showingWelcome(), nullptr);
    ShellTest::TearDown();
  }

  platform::Subscription ends_;
  int endCount_ = 0;
};

TEST_F(WelcomeViewTest, OneCoverWithTwoPagesSideBySide) {
  const auto before = window_->subviewCount();
  WelcomeViewController::showWelcome();
  // Called again while a cover is up, it must not stack another: the window gains one subview, not
  // two.
  WelcomeViewController::showWelcome();
  auto cover = WelcomeViewController::showingWelcome();
  ASSERT_NE(cover, nullptr);
  int covers = 0;
  for (const auto& v : window_->subviews()) covers += v == cover->viewIfLoaded() ? 1 : 0;
  EXPECT_EQ(covers, 1);
  EXPECT_EQ(window_->subviewCount(), before + 1);

  auto scroll = cover->scrollView();
  ASSERT_NE(scroll, nullptr);
  ASSERT_NE(cover->page1(), nullptr);
  ASSERT_NE(cover->page2(), nullptr);
  EXPECT_EQ(cover->page1()->superview(), scroll);
  EXPECT_EQ(cover->page2()->superview(), scroll);
  EXPECT_EQ(cover->page1()->frame(), Rect::make(0, 0, 375, 667));
  EXPECT_EQ(cover->page2()->frame(), Rect::make(375, 0, 375, 667));
  EXPECT_EQ(scroll->contentSize(), (platform::Size{750, 667}));
  EXPECT_FALSE(scroll->delaysContentTouches());
  auto button = cover->page2()->startButton();
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->backgroundImageForState(platform::ControlState::Highlighted)->name(), "guide_button_pressed");
  EXPECT_EQ(button->backgroundImageForState(platform::ControlState::Normal)->capInsets(),
            (platform::EdgeInsets{3, 3, 3, 3}));
}

TEST_F(WelcomeViewTest, BackgroundFollowsAtHalfSpeedWithinHalfAPage) {
  WelcomeViewController::showWelcome();
  auto cover = WelcomeViewController::showingWelcome();
  ASSERT_NE(cover, nullptr);
  auto scroll = cover->scrollView();
  struct Case {
    double offset;
    double left;
  };
  // The left edge is minus half the offset, held between -187.5 and 0: 100 gives -50, 600 would
  // give -300 but stops at -187.5, and -40 would give 20 but stops at 0.
  for (const Case c : {Case{100, -50}, Case{375, -187.5}, Case{600, -187.5}, Case{-40, 0}, Case{0, 0}}) {
    SCOPED_TRACE(c.offset);
    scroll->setContentOffset({c.offset, 0});
    EXPECT_EQ(cover->backgroundLeftConstraint(), c.left);
    EXPECT_EQ(cover->backgroundView()->frame().origin.x, c.left);
  }
}

TEST_F(WelcomeViewTest, StartButtonSlidesTheCoverOffAndAnnouncesItsEndOnce) {
  WelcomeViewController::showWelcome();
  auto cover = WelcomeViewController::showingWelcome();
  ASSERT_NE(cover, nullptr);
  // The button sits on the second page, which starts at x 375, so that page is scrolled into view
  // before the tap.
  cover->scrollView()->setContentOffset({375, 0});
  auto button = cover->page2()->startButton();
  ASSERT_TRUE(driver_->tap(*button));

  // Announced as the slide begins; a second tap meanwhile changes nothing.
  EXPECT_EQ(endCount_, 1);
  cover->page2()->clickStartButton();
  EXPECT_EQ(endCount_, 1);
  auto view = cover->viewIfLoaded();
  // Alpha and frame already hold the slide's end values; only the removal from the window waits
  // for the duration.
  EXPECT_EQ(view->alpha(), 0);
  EXPECT_EQ(view->frame(), Rect::make(-375, 0, 375, 667));

  advance(WelcomeViewController::kDismissDuration - 0.01);
  EXPECT_EQ(WelcomeViewController::showingWelcome(), cover);
  EXPECT_EQ(view->superview(), window_);
  advance(0.02);
  EXPECT_EQ(WelcomeViewController::showingWelcome(), nullptr);
  EXPECT_EQ(view->superview(), nullptr);

  // Released once ended: a new cover can be shown.
  std::weak_ptr<WelcomeViewController> gone = cover;
  // The test still holds the view here, so expiry also shows that the view does not own its
  // controller.
  cover.reset();
  EXPECT_TRUE(gone.expired());
  WelcomeViewController::showWelcome();
  EXPECT_NE(WelcomeViewController::showingWelcome(), nullptr);
}

}  // namespace
}  // namespace app::test
