/*
 * Checks how alerts and action sheets number their buttons, report a choice to their delegate and
 * leave the screen. The fixture supplies a key window and a recording delegate; a test then
 * answers the alert or sheet by a tap sent through the window or by a direct call on it. The
 * delegate turns callbacks into strings, so one vector comparison pins both which calls came and
 * in what order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/AlertView.h"
#include "platform/ui/TestDriver.h"
#include "tests/platform/ui/UiFixture.h"

namespace app::test {
using namespace ::platform;
namespace {

// Overriding the AlertView versions of the will and did calls would hide the ActionSheet overloads
// of the same names, so the using-declarations bring those back. They keep their inherited
// behaviour and log nothing for a sheet.
struct AlertLog : AlertViewDelegate, ActionSheetDelegate {
  using ActionSheetDelegate::didDismissWithButtonIndex;
  using ActionSheetDelegate::willDismissWithButtonIndex;
  std::vector<std::string> log;
  void clickedButtonAtIndex(AlertView&, int i) override { log.push_back("clicked " + std::to_string(i)); }
  void willDismissWithButtonIndex(AlertView&, int i) override { log.push_back("will " + std::to_string(i)); }
  void didDismissWithButtonIndex(AlertView& a, int i) override {
    // Since the suffix appears only while the alert still counts as visible, an expected plain
    // "did 1" also proves that it was gone by the time of this call.
    log.push_back("did " + std::to_string(i) + (a.isVisible() ? " visible" : ""));
  }
  void clickedButtonAtIndex(ActionSheet&, int i) override { log.push_back("sheet clicked " + std::to_string(i)); }
};

class AlertViewTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    window = Window::make();
    window->makeKeyAndVisible();
  }
  std::shared_ptr<AlertLog> delegate = std::make_shared<AlertLog>();
  std::shared_ptr<Window> window;
};

TEST_F(AlertViewTest, ButtonsAreNumberedCancelFirstForAlertsAndLastForSheets) {
  auto linkAlert = makeView<AlertView>("", "是否打开此链接\nhttp://a", delegate, "否", std::vector<std::string>{"是"});
  EXPECT_EQ(linkAlert->cancelButtonIndex(), 0);
  EXPECT_EQ(linkAlert->firstOtherButtonIndex(), 1);
  EXPECT_EQ(linkAlert->buttonTitleAtIndex(1), "是");
  // Two buttons take indexes 0 and 1; an index past them gives an empty title.
  EXPECT_EQ(linkAlert->buttonTitleAtIndex(2), "");

  auto noCancel = makeView<AlertView>("t", "m", delegate, std::nullopt, std::vector<std::string>{"好的"});
  EXPECT_EQ(noCancel->cancelButtonIndex(), -1);
  EXPECT_EQ(noCancel->firstOtherButtonIndex(), 0);
  EXPECT_EQ(noCancel->addButtonWithTitle("再说"), 1);

  auto sheet = makeView<ActionSheet>("", delegate, "取消", std::nullopt, std::vector<std::string>{"相册", "相机"});
  EXPECT_EQ(sheet->buttonTitleAtIndex(0), "相册");
  EXPECT_EQ(sheet->buttonTitleAtIndex(1), "相机");
  EXPECT_EQ(sheet->cancelButtonIndex(), 2);
  // The destructive button comes first, then the others, then cancel: 删除 is 0, 编辑 is 1, 取消 is 2.
  auto destructive = makeView<ActionSheet>("", delegate, "取消", "删除", std::vector<std::string>{"编辑"});
  EXPECT_EQ(destructive->destructiveButtonIndex(), 0);
  EXPECT_EQ(destructive->cancelButtonIndex(), 2);
}

TEST_F(AlertViewTest, ATapTellsTheDelegateAndDismisses) {
  auto alert = makeView<AlertView>("", "是否打开此链接", delegate, "否", std::vector<std::string>{"是"});
  alert->setTag(1000);
  alert->show();
  EXPECT_TRUE(alert->isVisible());
  EXPECT_EQ(ButtonSheet::topVisible<AlertView>(), alert);
  TestDriver driver(window);
  ASSERT_TRUE(driver.tapText("是"));
  EXPECT_EQ(delegate->log, (std::vector<std::string>{"clicked 1", "will 1", "did 1"}));
  EXPECT_FALSE(alert->isVisible());
  // The test's own pointer keeps the alert alive after it leaves the window, so its state can
  // still be asked.
  EXPECT_EQ(alert->superview(), nullptr);
  EXPECT_EQ(ButtonSheet::topVisible<AlertView>(), nullptr);
  EXPECT_FALSE(alert->tapButtonAtIndex(0));  // gone: no more calls
  EXPECT_EQ(delegate->log.size(), 3u);
}

TEST_F(AlertViewTest, APageBeneathAShownAlertTakesNoTaps) {
  auto pageButton = makeView<Button>(Rect::make(10, 80, 100, 40));
  pageButton->setTitle("下一步", ControlState::Normal);
  window->addSubview(pageButton);
  int taps = 0;
  pageButton->addTarget(this, ControlEventTouchUpInside, [&](Control&) { ++taps; });

  auto alert = makeView<AlertView>("", "确定退出？", delegate, "取消", std::vector<std::string>{"确定"});
  alert->show();
  TestDriver driver(window);
  EXPECT_FALSE(driver.tap(*pageButton));
  EXPECT_EQ(taps, 0);
  EXPECT_TRUE(delegate->log.empty());  // a tap beside the alert answers nothing either

  ASSERT_TRUE(driver.tapText("取消"));
  // Answering the alert uncovers the page, so the very tap refused above now reaches the button.
  EXPECT_TRUE(driver.tap(*pageButton));
  EXPECT_EQ(taps, 1);
}

TEST_F(AlertViewTest, DismissalFromCodeDoesNotClickAButton) {
  auto alert = makeView<AlertView>("", "m", delegate, "否", std::vector<std::string>{"是"});
  alert->show();
  alert->dismissWithClickedButtonIndex(0, true);
  alert->dismissWithClickedButtonIndex(0, true);  // already gone: nothing
  EXPECT_EQ(delegate->log, (std::vector<std::string>{"will 0", "did 0"}));
  EXPECT_TRUE(ButtonSheet::visibleSheets().empty());
}

TEST_F(AlertViewTest, ActionSheetShowsInTheViewsWindow) {
  auto page = makeView<View>(Rect::make(0, 0, 320, 568));
  window->addSubview(page);
  auto sheet = makeView<ActionSheet>("", delegate, "取消", std::nullopt, std::vector<std::string>{"相册", "相机"});
  sheet->showInView(page);
  // The sheet is handed the page but attaches to the page's window.
  EXPECT_EQ(sheet->superview(), window);
  ASSERT_TRUE(sheet->tapButtonAtIndex(1));
  // Index 1 is 相机; will and did are missing because the log overrides them for alerts only.
  EXPECT_EQ(delegate->log, (std::vector<std::string>{"sheet clicked 1"}));
}

}  // namespace
}  // namespace app::test
