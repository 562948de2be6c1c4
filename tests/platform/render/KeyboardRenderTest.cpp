// What the window shows while a text input is edited: the keyboard drawn where its keys are
// pressed, its letters in their own shapes, and the caret where typing goes.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "platform/render/Render.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/Window.h"
#include "tests/platform/render/Picture.h"
#include "tests/platform/ui/UiFixture.h"

namespace app::test {
using namespace ::platform;
namespace {

bool ink(const Pixel& p) { return p.a > 128 && p.r + p.g + p.b < 300; }
bool caretBlue(const Pixel& p) { return p.a > 128 && p.b > 200 && p.r < 80 && p.g > 80 && p.g < 170; }

class KeyboardRenderTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    window_ = Window::make();
    window_->setBackgroundColor(Color::white());
    window_->makeKeyAndVisible();
  }
  std::string shot(const std::string& name) {
    const std::string p = (pictureDir() / name).string();
    std::string error;
    EXPECT_TRUE(renderWindowToPng(*window_, p, kScale, &error)) << error;
    return p;
  }
  // The key showing `label` now.
  const KeyboardLayout::Key* key(const KeyboardLayout& layout, const std::string& label) {
    for (const auto& k : layout.keys()) {
      if (k.label == label) return &k;
    }
    ADD_FAILURE() << "no key " << label;
    return nullptr;
  }
  // How many pixel columns of `r` hold ink.
  static int inkedColumns(const Picture& pic, Rect r) {
    int columns = 0;
    for (int x = static_cast<int>(r.minX() * kScale); x < static_cast<int>(r.maxX() * kScale); ++x) {
      for (int y = static_cast<int>(r.minY() * kScale); y < static_cast<int>(r.maxY() * kScale); ++y) {
        if (ink(pic.at(x, y))) {
          ++columns;
          break;
        }
      }
    }
    return columns;
  }

  static constexpr double kScale = 2;
  std::shared_ptr<Window> window_;
};

TEST_F(KeyboardRenderTest, KeysAreDrawnWhereTheyArePressedInTheirOwnShapes) {
  auto field = makeView<TextField>(Rect::make(10, 60, 300, 30));
  window_->addSubview(field);
  ASSERT_TRUE(field->becomeFirstResponder());
  const KeyboardLayout layout = window_->keyboardLayout();
  const Picture pic(shot("keyboard.png"));
  ASSERT_TRUE(pic.ok());
  const Pixel tray{209, 213, 219, 255}, white{255, 255, 255, 255};
  for (const auto& k : layout.keys()) {
    SCOPED_TRACE(k.label);
    // A key's corner is its face; just left of it lies the tray.
    const Pixel face = pic.atPoint({k.frame.minX() + 4, k.frame.minY() + 4}, kScale);
    if (k.kind == KeyboardLayout::KeyKind::Character) {
      EXPECT_TRUE(near(face, white)) << face;
    }
    EXPECT_FALSE(near(face, tray)) << face;
    EXPECT_TRUE(near(pic.atPoint({k.frame.minX() - 2, k.frame.midY()}, kScale), tray));
    EXPECT_GT(pic.count(k.frame, kScale, ink), 0) << "the key shows no label";
  }
  // Narrow letters stay narrow and wide ones wide: "i" and "l" take well under half the room of
  // "m" and "w", as in any one face.
  const Picture* p = &pic;
  auto columns = [&](const char* label) { return inkedColumns(*p, key(layout, label)->frame); };
  for (const char* narrow : {"i", "l", "j"}) {
    for (const char* wide : {"m", "w"}) EXPECT_LT(columns(narrow) * 2, columns(wide)) << narrow << " beside " << wide;
  }
}

TEST_F(KeyboardRenderTest, AHeldKeyAndTheShiftedPlaneShow) {
  auto field = makeView<TextField>(Rect::make(10, 60, 300, 30));
  window_->addSubview(field);
  ASSERT_TRUE(field->becomeFirstResponder());
  const KeyboardLayout::Key shift = *key(window_->keyboardLayout(), "\u21e7");
  const Pixel white{255, 255, 255, 255};
  const Point corner{shift.frame.minX() + 4, shift.frame.minY() + 4};
  EXPECT_FALSE(near(Picture(shot("shift-off.png")).atPoint(corner, kScale), white));
  window_->touchDown({shift.frame.midX(), shift.frame.midY()});
  const Pixel held = Picture(shot("shift-held.png")).atPoint(corner, kScale);
  window_->touchUp({shift.frame.midX(), shift.frame.midY()});
  const Pixel on = Picture(shot("shift-on.png")).atPoint(corner, kScale);
  EXPECT_TRUE(near(on, white)) << on;
  EXPECT_NE(held, on);
  // The letters show in capitals now.
  EXPECT_EQ(window_->keyboardLayout().keys().front().label, "Q");
}

// The caret shows in the input being edited only, after the text as it is aligned.
TEST_F(KeyboardRenderTest, TheInputBeingEditedShowsItsCaret) {
  struct Case {
    const char* name;
    bool textView;
    std::string text;
    TextAlignment alignment;
    double caretFrom, caretTo;  // where along the input the caret lies (points from its left)
  };
  // The field's text of 17-point Latin is 0.55 x 17 = 9.35 points a character.
  const Case cases[] = {
      {"empty field", false, "", TextAlignment::Left, 0, 5},
      {"field with text", false, "abcd", TextAlignment::Left, 36, 42},
      {"centred field", false, "abcd", TextAlignment::Center, 168, 174},
      {"right-aligned field", false, "ab", TextAlignment::Right, 294, 300},
      {"text view", true, "abcd", TextAlignment::Left, 41, 47},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (auto& v : window_->subviews()) v->removeFromSuperview();
    std::shared_ptr<View> input;
    if (c.textView) {
      auto tv = makeView<TextView>(Rect::make(10, 60, 300, 60));
      tv->setText(c.text);
      tv->setTextAlignment(c.alignment);
      input = tv;
    } else {
      auto field = makeView<TextField>(Rect::make(10, 60, 300, 30));
      field->setText(c.text);
      field->setTextAlignment(c.alignment);
      input = field;
    }
    window_->addSubview(input);
    const Rect frame = input->frame();
    {
      const Picture idle(shot("caret-idle.png"));
      EXPECT_EQ(idle.count(frame, kScale, caretBlue), 0);
    }
    ASSERT_TRUE(input->becomeFirstResponder());
    const Picture editing(shot("caret-editing.png"));
    const Rect where = Rect::make(frame.x() + c.caretFrom, frame.y(), c.caretTo - c.caretFrom, frame.height());
    EXPECT_GT(editing.count(where, kScale, caretBlue), 20);
    EXPECT_EQ(editing.count(frame, kScale, caretBlue), editing.count(where, kScale, caretBlue)) << "blue beside the caret";
    ASSERT_TRUE(input->resignFirstResponder());
  }
}

}  // namespace
}  // namespace app::test
