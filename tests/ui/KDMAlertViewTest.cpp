/*
 * Checks the app's alerts from building to answer: button order and frames, margins, colours, and
 * who hears the tap. Most tests build an alert, show it in the fixture's window, tap through a
 * test driver and read the index that came back. The last one covers the alert that is a page of
 * its own, which has to be presented from a root page and closed by its callback.
 */
#include "ui/KDMAlertView.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/ui/TestDriver.h"
#include "tests/ui/UiComponentsFixture.h"

namespace app::test {
namespace {

using platform::Color;
using platform::ControlState;
using platform::Rect;

class KDMAlertViewTest : public UiComponentsTest {
 protected:
  platform::TestDriver driver() { return platform::TestDriver(window_); }
};

TEST_F(KDMAlertViewTest, ButtonsAreNumberedFromTheCancelButton) {
  struct Case {
    std::string cancel, confirm;
    std::vector<std::string> titles;  // by index
    std::vector<Rect> frames;         // panel coordinates, below a one-line message
    std::string tap;
    int index;
  };
  // Title and message are one 17-point line each (21 points) inside the default margins, which the
  // app keeps when both are given: title 20 + 21 + 4, message 4 + 21 + 20.
  const double y = 90;
  // The panel is 260 wide, so two buttons get 130 each. A cancel button is half a point wider,
  // 130.5 or 260.5 when alone, and so overlaps its neighbour by that much. With no cancel title
  // the confirm button moves up to index 0. The message ends at 45 + 45 = 90, where the buttons
  // start.
  const std::vector<Case> cases = {
      {"取消", "确定", {"取消", "确定"}, {Rect::make(0, y, 130.5, 48), Rect::make(130, y, 130, 48)}, "确定", 1},
      {"取消", "确定", {"取消", "确定"}, {Rect::make(0, y, 130.5, 48), Rect::make(130, y, 130, 48)}, "取消", 0},
      {"重新登录", "", {"重新登录"}, {Rect::make(0, y, 260.5, 48)}, "重新登录", 0},
      {"", "确定", {"确定"}, {Rect::make(0, y, 260, 48)}, "确定", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cancel + "/" + c.confirm + " tap " + c.tap);
    auto alert = KDMAlertView::initWithTitle("标题", "内容", {}, c.cancel, c.confirm);
    ASSERT_EQ(alert->numberOfButtons(), static_cast<int>(c.titles.size()));
    std::vector<int> answers;
    alert->showWithCompletion([&](ThemedAlertView& a, int index) {
      // The completion gets the very alert that was shown.
      EXPECT_EQ(&a, alert.get());
      answers.push_back(index);
    });
    for (std::size_t i = 0; i < c.titles.size(); ++i) {
      auto b = alert->buttonAtIndex(static_cast<int>(i));
      EXPECT_EQ(b->currentTitle(), c.titles[i]);
      EXPECT_EQ(b->frame(), c.frames[i]);
      EXPECT_EQ(b->currentTitleColor(), Color::rgb(54, 54, 54));
    }
    // One past the last index gives null rather than a button.
    EXPECT_EQ(alert->buttonAtIndex(static_cast<int>(c.titles.size())), nullptr);
    EXPECT_EQ(alert->bounds().width(), 260);

    EXPECT_TRUE(driver().tapAt({5, 5}));  // beside the panel: taken, ignored
    EXPECT_TRUE(alert->isVisible());
    EXPECT_TRUE(driver().tapText(c.tap));
    EXPECT_THAT(answers, ::testing::ElementsAre(c.index));
    EXPECT_FALSE(alert->isVisible());
    EXPECT_EQ(window_->subviewCount(), 0u);
    alert->dismissWithClickedButtonIndex(0);  // already closed: no second answer
    EXPECT_EQ(answers.size(), 1u);
  }
}

TEST_F(KDMAlertViewTest, AnAlertStillShowingGoesWithItsWindow) {
  // The session-expired alert is often still up when the app's window goes (sign-out, exit).
  std::weak_ptr<ThemedAlertView> weak;
  {
    auto alert = KDMAlertView::initWithTitle("", "您的账号已在其他设备登录", {}, "重新登录", "");
    alert->showWithCompletion([](ThemedAlertView&, int) {});
    ASSERT_TRUE(alert->isVisible());
    weak = alert;
  }
  // `alert` has gone out of scope, so this reference can only be held by the window.
  ASSERT_FALSE(weak.expired());  // the window holds it while it shows
  window_->subviews().front()->removeFromSuperview();
  // If the completion or anything else still held the alert, it would outlive its removal.
  EXPECT_TRUE(weak.expired());
}

// With one text missing, the other gets wider margins: its first two insets become 35, and a lone
// message also gets 12 more at the bottom and right. With both texts given, the theme's defaults
// stay.
TEST_F(KDMAlertViewTest, MarginsFollowWhichTextsAreGiven) {
  struct Case {
    std::string title, message;
    platform::EdgeInsets titleMargins, messageMargins;
  };
  // Expected values derive from the default theme, so a change to its margins does not break the
  // cases.
  const auto d = AlertTheme::defaultTheme();
  const std::vector<Case> cases = {
      {"提示", "", {35, 35, d.titleMargins.bottom, d.titleMargins.right}, d.messageMargins},
      {"", "您的账号已在其他设备登录",
       d.titleMargins,
       {35, 35, d.messageMargins.bottom + 12, d.messageMargins.right + 12}},
      {"提示", "您的账号已在其他设备登录", d.titleMargins, d.messageMargins},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title + "|" + c.message);
    auto alert = KDMAlertView::initWithTitle(c.title, c.message, {}, "取消", "确定");
    EXPECT_EQ(alert->alertTheme().titleMargins, c.titleMargins);
    EXPECT_EQ(alert->alertTheme().messageMargins, c.messageMargins);
    EXPECT_EQ(alert->backgroundColor(), Color::white());
    EXPECT_EQ(alert->messageLabel()->textColor(), Color::rgb(93, 93, 93));
    EXPECT_EQ(alert->messageLabel()->textAlignment(), platform::TextAlignment::Left);
    EXPECT_EQ(alert->layer().cornerRadius(), 3);
  }
}

TEST_F(KDMAlertViewTest, TheDelegateHearsTheAnswerAndAnAlertWithoutButtonsNeverShows) {
  struct Delegate : ThemedAlertViewDelegate {
    void clickedButtonAtIndex(ThemedAlertView&, int index) override { indexes.push_back(index); }
    std::vector<int> indexes;
  };
  auto delegate = std::make_shared<Delegate>();
  // The list of other titles is empty, which leaves the cancel button alone, with index 0.
  auto notice = KDMAlertView::initWithTitle("", "该价格已被出过", delegate, "确定", std::vector<std::string>{});
  notice->show();
  EXPECT_TRUE(driver().tapText("确定"));
  EXPECT_THAT(delegate->indexes, ::testing::ElementsAre(0));

  // Without a button nobody could close the alert, so show() must add nothing to the window.
  auto empty = KDMAlertView::initWithTitle("", "", {}, "", "");
  empty->show();
  EXPECT_FALSE(empty->isVisible());
  EXPECT_EQ(window_->subviewCount(), 0u);
}

TEST_F(KDMAlertViewTest, ExceptionalAlertRunsOnlyTheCallbacksSet) {
  auto root = std::make_shared<platform::ViewController>();
  window_->setRootViewController(root);
  platform::AttributedString message("小费将从保证金中扣除 50 元");
  message.addAttributes({Color::rgb(255, 132, 0), platform::Font::system(20), {}}, {10, 2});
  auto page = KDMExceptionalAlertView::initWithMessage(message, "取消", "确定");
  page->setModalTransitionStyle(platform::ModalTransitionStyle::CrossDissolve);
  page->setModalPresentationStyle(platform::ModalPresentationStyle::OverCurrentContext);
  // Presented with animation, hence the second of clock time before the page is checked.
  root->presentViewController(page, true);
  advance(1);
  ASSERT_EQ(root->presentedViewController(), page);
  EXPECT_EQ(page->messageLabel()->attributedText()->string(), message.string());
  // Index 10 is the first character of the coloured range.
  EXPECT_EQ(page->messageLabel()->attributedText()->attributesAt(10).color, Color::rgb(255, 132, 0));
  EXPECT_EQ(page->mAlertView()->layer().cornerRadius(), 2);
  auto highlighted = page->conformButton()->backgroundImageForState(ControlState::Highlighted);
  ASSERT_TRUE(highlighted);
  EXPECT_EQ(highlighted->fillColor(), Color::rgb(242, 242, 242));
  // The highlight has to fill the button, so its picture is compared with the button's laid-out
  // size.
  EXPECT_EQ(highlighted->size(), page->conformButton()->bounds().size);

  EXPECT_TRUE(driver().tapText("取消"));  // no callback: the page stays
  advance(1);
  EXPECT_EQ(root->presentedViewController(), page);

  int confirmed = 0;
  // The root holds the page it presents and the page holds this callback; a strong pointer to the
  // root would close a cycle.
  std::weak_ptr<platform::ViewController> weakRoot = root;
  page->setConformButtonClicked([&confirmed, weakRoot] {
    if (auto r = weakRoot.lock()) r->dismissViewControllerAnimated(true);
    ++confirmed;
  });
  EXPECT_TRUE(driver().tapText("确定"));
  advance(1);
  // The page does not close itself, as the cancel tap showed; the callback did it, and ran once.
  EXPECT_EQ(confirmed, 1);
  EXPECT_EQ(root->presentedViewController(), nullptr);
}

}  // namespace
}  // namespace app::test
