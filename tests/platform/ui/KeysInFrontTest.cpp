// Keys reach only what is in front: a page presented over a field being edited, or an alert, ends
// its editing, and a field that something covers takes no key (typed text, delete, return, the
// drawn keyboard's keys) even when code makes it first responder again.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "UiFixture.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/KeyboardLayout.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace app::test {
using namespace ::platform;
namespace {

// What comes in front of the field.
enum class Cover { PageOverContext, FullScreenPage, Alert, ClosableView };

struct CoverCase {
  const char* name;
  Cover cover;
};

// A root page with a price field near its top, on a key window.
class KeysInFrontTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    fresh();
  }

  // A new window with the page and its field, for each case of a table.
  void fresh() {
    window_ = Window::make();
    root_ = std::make_shared<ViewController>();
    window_->setRootViewController(root_);
    window_->makeKeyAndVisible();
    field_ = makeView<TextField>(Rect::make(20, 100, 200, 30));
    field_->setText("7.62");
    root_->view()->addSubview(field_);
    settle();
  }

  // A page that covers the whole window, as the tender sheet or a photo browser does.
  std::shared_ptr<ViewController> coveringPage(ModalPresentationStyle style) {
    auto page = std::make_shared<ViewController>();
    page->view()->setBackgroundColor(Color::black(0.4));
    page->setModalPresentationStyle(style);
    return page;
  }

  void put(Cover cover) {
    switch (cover) {
      case Cover::PageOverContext:
      case Cover::FullScreenPage:
        root_->presentViewController(coveringPage(cover == Cover::FullScreenPage ? ModalPresentationStyle::FullScreen
                                                                                 : ModalPresentationStyle::OverCurrentContext),
                                     false);
        break;
      case Cover::Alert:
        makeView<AlertView>("", "您当前可用保证金不足", std::weak_ptr<AlertViewDelegate>{}, "取消", std::vector<std::string>{})
            ->show();
        break;
      case Cover::ClosableView: {
        auto guide = makeView<View>(window_->bounds());
        window_->addSubview(guide);
        window_->setCloseAction(guide, [guide] { guide->removeFromSuperview(); });
        break;
      }
    }
    settle();
  }

  // Every kind of key the field can get: a character, delete, return and a key of the drawn keyboard.
  std::vector<bool> giveKeys() {
    std::vector<bool> taken{field_->insertText("9"), field_->deleteBackward(), field_->pressReturn()};
    if (window_->visibleKeyboardHeight() <= 0) {
      taken.push_back(false);  // no keyboard to press
      return taken;
    }
    const KeyboardLayout keyboard = window_->keyboardLayout();
    for (const auto& key : keyboard.keys()) {
      if (key.label != "q") continue;
      const Point p{key.frame.midX(), key.frame.midY()};
      const std::string before = field_->text();
      window_->touchDown(p);
      window_->touchUp(p);
      taken.push_back(field_->text() != before);
    }
    return taken;
  }

  std::shared_ptr<Window> window_;
  std::shared_ptr<ViewController> root_;
  std::shared_ptr<TextField> field_;
};

TEST_F(KeysInFrontTest, APresentedPageOrAnAlertEndsTheEditingOfTheFieldItCovers) {
  const CoverCase cases[] = {
      {"a page over the current context", Cover::PageOverContext},
      {"a full-screen page", Cover::FullScreenPage},
      {"an alert", Cover::Alert},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    ASSERT_TRUE(field_->becomeFirstResponder());
    ASSERT_GT(window_->visibleKeyboardHeight(), 0);
    put(c.cover);
    EXPECT_FALSE(field_->isEditing());
    EXPECT_FALSE(field_->isFirstResponder());
    EXPECT_EQ(window_->visibleKeyboardHeight(), 0) << "the keyboard goes with the editing";
  }
}

// Editing that began before the cover came, and editing asked for under it (as the console's
// typing asks before its keys).
TEST_F(KeysInFrontTest, AFieldSomethingStandsInFrontOfTakesNoKey) {
  const CoverCase cases[] = {
      {"a page over the current context", Cover::PageOverContext},
      {"an alert", Cover::Alert},
      {"a closable view over the pages", Cover::ClosableView},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    ASSERT_TRUE(field_->becomeFirstResponder());
    put(c.cover);
    EXPECT_TRUE(window_->isCoveredInFront(*field_));
    // The guide leaves the editing as it was; a page or an alert ended it, and it does not begin again.
    EXPECT_EQ(field_->becomeFirstResponder(), c.cover == Cover::ClosableView);
    EXPECT_EQ(giveKeys(), (std::vector<bool>{false, false, false, false}));
    EXPECT_EQ(field_->text(), "7.62");
  }
}

// What does not stand in front: a progress message laid on the window (it takes touches but holds
// no role there), and the page the field itself sits in when it is the one presented.
TEST_F(KeysInFrontTest, KeysReachAFieldBesideOrInsideWhatIsShown) {
  auto message = makeView<Control>(window_->bounds());
  window_->addSubview(message);
  ASSERT_TRUE(field_->becomeFirstResponder());
  EXPECT_FALSE(window_->isCoveredInFront(*field_));
  EXPECT_EQ(giveKeys(), (std::vector<bool>{true, true, true, true}));
  EXPECT_EQ(field_->text(), "7.62q");
  message->removeFromSuperview();

  // A pop-up that leaves part of the field showing: the keys reach it.
  auto popUp = makeView<View>(Rect::make(0, 0, 120, 400));
  window_->addSubview(popUp);
  window_->setCloseAction(popUp, [] {});
  EXPECT_FALSE(window_->isCoveredInFront(*field_));
  EXPECT_TRUE(field_->insertText("5"));
  popUp->removeFromSuperview();

  auto sheet = coveringPage(ModalPresentationStyle::OverCurrentContext);
  auto own = makeView<TextField>(Rect::make(20, 300, 200, 30));
  sheet->view()->addSubview(own);
  root_->presentViewController(sheet, false);
  settle();
  ASSERT_TRUE(own->becomeFirstResponder());
  EXPECT_TRUE(own->insertText("8"));
  EXPECT_EQ(own->text(), "8");

  // Gone again: the field beneath takes keys as before.
  sheet->dismissViewControllerAnimated(false);
  settle();
  ASSERT_TRUE(field_->becomeFirstResponder());
  EXPECT_TRUE(field_->insertText("0"));
  EXPECT_EQ(field_->text(), "7.62q50");
}

}  // namespace
}  // namespace app::test
