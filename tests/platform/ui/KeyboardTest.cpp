// The drawn keyboard: it lies above the page and takes every touch on it, and its keys type into
// the text input being edited (letters, shift, the numbers plane, space, delete and return).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "UiFixture.h"
#include "platform/ui/Control.h"
#include "platform/ui/Gesture.h"
#include "platform/ui/KeyboardLayout.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/Window.h"

namespace app::test {
using namespace ::platform;
namespace {

struct ReturnCounter : TextFieldDelegate {
  int returns = 0;
  bool textFieldShouldReturn(TextField&) override {
    ++returns;
    return true;
  }
};

// A form: a field and a text view at the top, and under where the keyboard comes up a button
// (like a query button at the foot of a form) on a page that also watches for taps.
class KeyboardTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    window_ = Window::make();
    page_ = makeView<View>(window_->bounds());
    window_->addSubview(page_);
    window_->makeKeyAndVisible();
    auto tap = std::make_shared<TapGestureRecognizer>();
    tap->setCancelsTouchesInView(false);
    tap->addTarget(this, [this](GestureRecognizer& g) {
      if (g.state() == GestureState::Ended) log_.push_back("page tapped");
    });
    page_->addGestureRecognizer(tap);
    field_ = makeView<TextField>(Rect::make(10, 80, 300, 30));
    field_->setDelegate(returns_);
    page_->addSubview(field_);
    textView_ = makeView<TextView>(Rect::make(10, 120, 300, 60));
    page_->addSubview(textView_);
    button_ = makeView<Control>(Rect::make(0, window_->bounds().height() - 200, window_->bounds().width(), 200));
    button_->addTarget(this, ControlEventTouchDown, [this](Control&) { log_.push_back("button touched"); });
    page_->addSubview(button_);
  }

  // A finger down and up at `p`.
  void tapAt(Point p) {
    window_->touchDown(p);
    window_->touchUp(p);
    settle();
  }

  // Taps the keyboard's key that shows `label` as it stands now; false when none does.
  bool tapKey(const std::string& label) {
    const KeyboardLayout layout = window_->keyboardLayout();
    for (const auto& key : layout.keys()) {
      if (key.label != label) continue;
      tapAt({key.frame.midX(), key.frame.midY()});
      return true;
    }
    return false;
  }

  std::shared_ptr<Window> window_;
  std::shared_ptr<View> page_;
  std::shared_ptr<TextField> field_;
  std::shared_ptr<TextView> textView_;
  std::shared_ptr<Control> button_;
  std::shared_ptr<ReturnCounter> returns_ = std::make_shared<ReturnCounter>();
  std::vector<std::string> log_;
};

TEST_F(KeyboardTest, KeysTypeIntoTheInputBeingEdited) {
  const std::string shift = "\u21e7", del = "\u232b";
  struct Case {
    const char* name;
    bool textView;
    std::vector<std::string> keys;
    std::string text;
    int returns;
  };
  const std::vector<Case> cases = {
      {"letters", false, {"q", "d", "e"}, "qde", 0},
      {"shift holds for one letter", false, {shift, "Q", "d"}, "Qd", 0},
      {"shift pressed twice is off", false, {shift, shift, "q"}, "q", 0},
      {"digits on the numbers plane, then letters again", false, {"123", "1", "0", "ABC", "a"}, "10a", 0},
      {"marks on the numbers plane", false, {"123", "@", "."}, "@.", 0},
      {"space", false, {"a", "space", "b"}, "a b", 0},
      {"delete takes the last character", false, {"q", "d", del}, "q", 0},
      {"delete on an empty field", false, {del, "a"}, "a", 0},
      {"return is the field's return key", false, {"k", "return"}, "k", 1},
      {"return in a text view starts a line", true, {"a", "return", "b", del, del}, "a", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    field_->setText("");
    textView_->setText("");
    returns_->returns = 0;
    log_.clear();
    if (c.textView) {
      ASSERT_TRUE(textView_->becomeFirstResponder());
    } else {
      ASSERT_TRUE(field_->becomeFirstResponder());
    }
    ASSERT_GT(window_->visibleKeyboardHeight(), 0);
    for (const auto& k : c.keys) ASSERT_TRUE(tapKey(k)) << "no key " << k;
    EXPECT_EQ(c.textView ? textView_->text() : field_->text(), c.text);
    EXPECT_EQ(returns_->returns, c.returns);
    EXPECT_EQ(log_, std::vector<std::string>{}) << "a key's touch reached the page beneath";
    window_->makeFirstResponder(nullptr);
    window_->hideKeyboard();
  }
}

TEST_F(KeyboardTest, TheKeyboardTakesEveryTouchOnItAndGivesThePageBackWhenItGoes) {
  ASSERT_TRUE(field_->becomeFirstResponder());
  const Rect keyboard = window_->keyboardFrame();
  ASSERT_EQ(keyboard.height(), window_->visibleKeyboardHeight());
  ASSERT_TRUE(keyboard.intersects(button_->frame()));
  // Keys, the gaps between them and the keyboard's edges alike.
  for (double y = keyboard.minY(); y < keyboard.maxY(); y += 3) {
    for (double x = keyboard.minX(); x < keyboard.maxX(); x += 3) {
      tapAt({x, y});
      ASSERT_EQ(log_, std::vector<std::string>{}) << "touch at " << x << "," << y << " reached the page";
      ASSERT_TRUE(field_->isFirstResponder()) << "touch at " << x << "," << y;
      if (field_->text().size() > 20) field_->setText("");
    }
  }
  // A finger that slides off a key onto the page presses nothing and never reaches the page.
  field_->setText("");
  const KeyboardLayout::Key q = window_->keyboardLayout().keys().front();
  window_->touchDown({q.frame.midX(), q.frame.midY()});
  EXPECT_EQ(window_->heldKeyboardKey(), std::optional<std::size_t>(0));
  window_->touchMove({q.frame.midX(), keyboard.minY() - 40});
  window_->touchUp({q.frame.midX(), keyboard.minY() - 40});
  settle();
  EXPECT_EQ(field_->text(), "");
  EXPECT_EQ(window_->heldKeyboardKey(), std::nullopt);
  EXPECT_EQ(log_, std::vector<std::string>{});

  // Once editing ends the keyboard is gone and the button under it takes taps again.
  ASSERT_TRUE(field_->resignFirstResponder());
  EXPECT_TRUE(window_->keyboardFrame().isEmpty());
  tapAt({keyboard.midX(), keyboard.midY()});
  EXPECT_EQ(log_, (std::vector<std::string>{"button touched", "page tapped"}));
}

// The keys as the picture shows them are the keys a touch presses: inside the keyboard, apart
// from each other, and each pressed at its own centre, at a phone's width and a narrow one.
TEST(KeyboardLayoutTest, KeysLieApartInsideTheArea) {
  for (const Rect area : {Rect::make(0, 451, 375, 216), Rect::make(0, 264, 320, 216)}) {
    for (const auto plane : {KeyboardLayout::Plane::Letters, KeyboardLayout::Plane::Numbers}) {
      for (const bool shifted : {false, true}) {
        const KeyboardLayout layout(area, plane, shifted);
        const auto& keys = layout.keys();
        // Every plane deletes, switches plane, spaces and returns; letters shift.
        for (const auto kind : {KeyboardLayout::KeyKind::Delete, KeyboardLayout::KeyKind::PlaneSwitch,
                                KeyboardLayout::KeyKind::Space, KeyboardLayout::KeyKind::Return}) {
          EXPECT_EQ(std::count_if(keys.begin(), keys.end(), [&](auto& k) { return k.kind == kind; }), 1);
        }
        EXPECT_EQ(std::any_of(keys.begin(), keys.end(), [](auto& k) { return k.kind == KeyboardLayout::KeyKind::Shift; }),
                  plane == KeyboardLayout::Plane::Letters);
        EXPECT_EQ(std::count_if(keys.begin(), keys.end(), [](auto& k) { return k.kind == KeyboardLayout::KeyKind::Character; }),
                  plane == KeyboardLayout::Plane::Letters ? 26 : 25);
        for (std::size_t i = 0; i < keys.size(); ++i) {
          SCOPED_TRACE(keys[i].label);
          EXPECT_FALSE(keys[i].label.empty());
          EXPECT_GT(keys[i].frame.width(), 10);
          EXPECT_TRUE(area.contains(keys[i].frame.origin));
          EXPECT_LE(keys[i].frame.maxX(), area.maxX());
          EXPECT_LE(keys[i].frame.maxY(), area.maxY());
          EXPECT_EQ(layout.keyIndexAt({keys[i].frame.midX(), keys[i].frame.midY()}), std::optional<std::size_t>(i));
          for (std::size_t j = i + 1; j < keys.size(); ++j) EXPECT_FALSE(keys[i].frame.intersects(keys[j].frame)) << keys[j].label;
        }
      }
    }
  }
  // Nothing to press in an area too small for keys.
  EXPECT_TRUE(KeyboardLayout(Rect::make(0, 0, 40, 20), KeyboardLayout::Plane::Letters, false).keys().empty());
}

}  // namespace
}  // namespace app::test
