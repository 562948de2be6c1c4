// Every kind of alert can be answered on the smallest screen, however long its texts: its buttons
// stay on the screen, drawn and reachable, and the texts scroll in what the screen leaves them.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/AlertView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TestDriver.h"
#include "tests/support/PageTestBase.h"
#include "ui/KDMAlertView.h"
#include "ui/ThemedAlertView.h"

namespace app::test {
namespace {

using platform::Rect;
using platform::View;

std::string repeated(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// Edges may touch: a rectangle equal to `outer` is within it.
bool within(Rect r, Rect outer) {
  return r.minX() >= outer.minX() && r.minY() >= outer.minY() && r.maxX() <= outer.maxX() && r.maxY() <= outer.maxY();
}

// Whether all of `v` is drawn: no ancestor that clips cuts any of it off.
bool drawnWhole(const View& v) {
  // Both rectangles are converted to the same outermost coordinates, so they compare at whatever
  // depth the views are nested.
  const Rect frame = v.convertRectToView(v.bounds(), nullptr);
  for (auto up = v.superview(); up; up = up->superview()) {
    // An ancestor that does not clip is passed over, since what spills out of it is still drawn.
    if (up->clipsToBounds() && !within(frame, up->convertRectToView(up->bounds(), nullptr))) return false;
  }
  return true;
}

// Both overloads write to one list, and the completion blocks below write to it too, so the test
// reads each kind's answer in the same place.
struct Answers : platform::AlertViewDelegate, platform::ActionSheetDelegate {
  std::vector<int> indexes;
  void clickedButtonAtIndex(platform::AlertView&, int i) override { indexes.push_back(i); }
  void clickedButtonAtIndex(platform::ActionSheet&, int i) override { indexes.push_back(i); }
};

class AlertsOnASmallScreenTest : public PageTestBase {
 protected:
  AlertsOnASmallScreenTest() : PageTestBase(smallScreen()) {}
  // Static because it is called for the base's constructor argument, before this object's own part
  // exists.
  static AppTestOptions smallScreen() {
    auto options = defaultAppTestOptions();
    options.screen = platform::ScreenMetrics{320, 480, 2};
    return options;
  }
  void SetUp() override {
    PageTestBase::SetUp();
    // Without a root page the window holds nothing but what an alert adds, so the test can end
    // each round by expecting no subviews at all.
    window().setRootViewController(nullptr);
  }
};

// Each round shows one alert with one pair of texts, checks every button and the scrolling, then
// answers with one button. The four kinds with a message have 2 + 2 + 4 + 2 = 10 buttons and run
// with both texts, the sheet's 4 buttons run with one: 24 rounds.
TEST_F(AlertsOnASmallScreenTest, EveryButtonOfEveryAlertKindIsOnTheScreenAndAnswersWhateverTheTexts) {
  struct Kind {
    const char* name;
    bool hasMessage;
    // The button titles by index.
    std::vector<std::string> buttons;
    // Shows the alert with the texts; each answer's index goes to `answers`.
    std::function<void(const std::string& title, const std::string& message, const std::shared_ptr<Answers>& answers)> show;
  };
  // The order of the titles is the numbering the test expects. Alerts count from the cancel
  // button; the action sheet starts with the destructive button and ends with cancel, so there
  // "删除" is 0 and "取消" is 3.
  const Kind kinds[] = {
      {"the app's alert (as the push alert shows it)", true, {"取消", "好的"},
       [](const std::string& title, const std::string& message, const std::shared_ptr<Answers>& answers) {
         KDMAlertView::initWithTitle(title, message, {}, "取消", "好的")
             ->showWithCompletion([answers](ThemedAlertView&, int i) { answers->indexes.push_back(i); });
       }},
      {"the app's alert with texts of one size", true, {"取消", "确定"},
       [](const std::string& title, const std::string& message, const std::shared_ptr<Answers>& answers) {
         KDMAlertView::initAlertViewSameWordsSize(15, title, message, {}, "取消", "确定")
             ->showWithCompletion([answers](ThemedAlertView&, int i) { answers->indexes.push_back(i); });
       }},
      {"the themed alert with stacked buttons", true, {"取消", "拨打", "复制", "稍后"},
       [](const std::string& title, const std::string& message, const std::shared_ptr<Answers>& answers) {
         ThemedAlertView::initWithTitle(title, message, {}, "取消", {"拨打", "复制", "稍后"})
             ->showWithCompletion([answers](ThemedAlertView&, int i) { answers->indexes.push_back(i); });
       }},
      {"the platform's alert", true, {"否", "是"},
       [](const std::string& title, const std::string& message, const std::shared_ptr<Answers>& answers) {
         // The delegate is passed as a weak pointer; the `answers` held by the round keeps it
         // alive until the tap.
         platform::makeView<platform::AlertView>(title, message, std::weak_ptr<platform::AlertViewDelegate>(answers), "否",
                                                 std::vector<std::string>{"是"})
             ->show();
       }},
      {"the action sheet", false, {"删除", "拍照", "从相册选择", "取消"},
       [](const std::string& title, const std::string&, const std::shared_ptr<Answers>& answers) {
         platform::makeView<platform::ActionSheet>(title, std::weak_ptr<platform::ActionSheetDelegate>(answers), "取消", "删除",
                                                   std::vector<std::string>{"拍照", "从相册选择"})
             ->showInView(nullptr);
       }},
  };
  struct Texts {
    const char* name;
    std::string title, message;
  };
  // 600 characters cannot fit on a screen of 320 x 480, so the text has to scroll.
  const std::string longText = repeated("长", 600);
  const Texts texts[] = {{"a long message", "提示", longText}, {"a long title", longText, "请确认"}};

  const Rect screen = window().bounds();
  for (const auto& kind : kinds) {
    for (const auto& text : texts) {
      // The sheet ignores the message, so a long one would leave nothing to scroll. Wrapping the
      // literal in a string compares the contents, not the pointers.
      if (!kind.hasMessage && text.name == std::string("a long message")) continue;
      // An answer closes the alert, so each button needs an alert of its own.
      for (int index = 0; index < static_cast<int>(kind.buttons.size()); ++index) {
        SCOPED_TRACE(std::string(kind.name) + ", " + text.name + ", button " + kind.buttons[index]);
        auto answers = std::make_shared<Answers>();
        kind.show(text.title, text.message, answers);
        runUntilIdle();
        // Every button is checked in each round, not just the one tapped at the end.
        for (const auto& title : kind.buttons) {
          auto button = driver().findByText(title);
          ASSERT_TRUE(button) << title << " is not shown";
          const Rect frame = button->convertRectToView(button->bounds(), nullptr);
          EXPECT_TRUE(within(frame, screen)) << title << " lies off the screen";
          EXPECT_TRUE(drawnWhole(*button)) << title << " is cut off where it is drawn";
        }
        // The long text is in a view that scrolls within the screen, and a finger scrolls it.
        std::shared_ptr<platform::ScrollView> scroller;
        // Only a view whose content is taller than itself counts; a scroll view around a short
        // text is passed over.
        for (auto& s : driver().findAll<platform::ScrollView>()) {
          if (s->contentSize().height > s->bounds().height()) scroller = s;
        }
        ASSERT_TRUE(scroller) << "the long text does not scroll";
        const Rect area = scroller->convertRectToView(scroller->bounds(), nullptr);
        EXPECT_TRUE(within(area, screen)) << "the text's area lies off the screen";
        // The finger starts 5 points above the area's bottom and ends 5 below its top, with a step
        // between so that it arrives as a drag. Moving up must raise the content offset above 0.
        window().touchDown({area.midX(), area.maxY() - 5});
        window().touchMove({area.midX(), area.maxY() - 40});
        window().touchMove({area.midX(), area.minY() + 5});
        window().touchUp({area.midX(), area.minY() + 5});
        runUntilIdle();
        EXPECT_GT(scroller->contentOffset().y, 0) << "a drag does not scroll the text";

        // The tap comes after the drag, so the button must still be reachable once the text has
        // scrolled.
        ASSERT_TRUE(driver().tapText(kind.buttons[index]));
        runUntilIdle();
        // Comparing the whole list also catches a second answer to the same tap.
        EXPECT_EQ(answers->indexes, std::vector<int>{index}) << "the tap did not answer";
        EXPECT_FALSE(driver().findByText(kind.buttons[index])) << "the alert stays after its answer";
        EXPECT_TRUE(window().subviews().empty());
      }
    }
  }
}

}  // namespace
}  // namespace app::test
