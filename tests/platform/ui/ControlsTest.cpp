/*
 * Exercises buttons, switches, text input, the picker, progress and images, from state lookup and
 * layout to event delivery. Touches enter through a window, directly or by way of the driver, and
 * recorders registered on a control append names to a shared log that is compared in order. Text
 * and picker tests use small delegates that also record calls, and some of those refuse input.
 * Several tests build on state left by their earlier steps, so statements within a test can't be
 * reordered freely.
 */
#include <cmath>
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Control.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/TextInput.h"

namespace app::test {
using namespace ::platform;
namespace {

class ControlsTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    window_ = Window::make();
    window_->makeKeyAndVisible();
    // The driver works on this window, so the window has to exist first.
    driver_ = std::make_unique<TestDriver>(window_);
  }
  void record(Control& c, unsigned events, const std::string& name) {
    // The fixture itself is the target, which lets a test later drop a recorder with
    // removeTarget(this, events).
    c.addTarget(this, events, [this, name](Control&) { log_.push_back(name); });
  }

  std::shared_ptr<Window> window_;
  std::unique_ptr<TestDriver> driver_;
  std::vector<std::string> log_;
};

TEST_F(ControlsTest, ButtonStatesFallBackToNormal) {
  Button b;
  b.setTitle("获取验证码", ControlState::Normal);
  b.setTitle("60秒", ControlState::Disabled);
  b.setTitleColor(Color::rgb(255, 132, 0), ControlState::Selected);
  b.setBackgroundImage(Image::named("btn").resizableImage({2, 2, 2, 2}), ControlState::Highlighted);
  EXPECT_EQ(b.currentTitle(), "获取验证码");
  b.setEnabled(false);
  EXPECT_EQ(b.currentTitle(), "60秒");
  EXPECT_EQ(b.titleLabel()->text(), "60秒");
  b.setEnabled(true);
  // No title was set for Selected, so the title falls back to Normal while the colour has a value
  // of its own.
  b.setSelected(true);
  EXPECT_EQ(b.currentTitleColor(), Color::rgb(255, 132, 0));
  b.setHighlighted(true);  // selected + highlighted has no value of its own: the normal one
  // The fallback goes to Normal, not to Selected. No Normal colour was set, so there is none to
  // report.
  EXPECT_EQ(b.currentTitleColor(), std::nullopt);
  EXPECT_EQ(b.currentTitle(), "获取验证码");
  // Clearing selected leaves highlighted on, and that state alone has the background image.
  b.setSelected(false);
  ASSERT_TRUE(b.currentBackgroundImage());
  EXPECT_EQ(b.currentBackgroundImage()->name(), "btn");
  EXPECT_EQ(b.currentBackgroundImage()->capInsets(), (EdgeInsets{2, 2, 2, 2}));
}

// In the 40x20 button an unregistered icon becomes a 20x20 square, centred at x = (40 - 20) / 2 =
// 10. The registered 10x8 icon keeps its size and sits at x = (40 - 10) / 2 = 15, y = (20 - 8) / 2
// = 6.
TEST_F(ControlsTest, AnIconOfUnregisteredSizeTakesASquareOfTheContent) {
  struct Case {
    const char* what;
    Image image;
    std::string title;
    Rect expected;  // the image view's frame in a 40x20 button
  };
  Image::registerNamedImageSize("controls_test_sized_icon", {10, 8});
  const Case cases[] = {
      {"an app icon alone fills the height, centred", Image::named("back_icon"), "", Rect::make(10, 0, 20, 20)},
      {"a registered size is kept", Image::named("controls_test_sized_icon"), "", Rect::make(15, 6, 10, 8)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto b = makeView<Button>(Rect::make(0, 0, 40, 20));
    b->setImage(c.image, ControlState::Normal);
    if (!c.title.empty()) b->setTitle(c.title, ControlState::Normal);
    b->layoutIfNeeded();
    EXPECT_EQ(b->imageView()->frame(), c.expected);
  }
  // Beside a title the icon is as tall as the content and the title follows it.
  auto titled = makeView<Button>(Rect::make(0, 0, 200, 20));
  titled->setImage(Image::named("pin_icon"), ControlState::Normal);
  titled->setTitle("北京", ControlState::Normal);
  titled->layoutIfNeeded();
  EXPECT_EQ(titled->imageView()->frame().size, (Size{20, 20}));
  // The title starts exactly where the icon ends, with no gap.
  EXPECT_EQ(titled->titleLabel()->frame().x(), titled->imageView()->frame().maxX());
}

TEST_F(ControlsTest, TouchesBecomeControlEvents) {
  auto b = makeView<Button>(Rect::make(10, 10, 100, 40));
  window_->addSubview(b);
  record(*b, ControlEventTouchDown, "down");
  record(*b, ControlEventTouchUpInside, "upInside");
  record(*b, ControlEventTouchUpOutside, "upOutside");
  record(*b, ControlEventTouchDragExit, "dragExit");
  record(*b, ControlEventTouchDragEnter, "dragEnter");
  record(*b, ControlEventTouchCancel, "cancel");
  EXPECT_TRUE(driver_->tap(*b));
  // The button spans x 10 to 110 and y 10 to 50, so (20, 20) is inside and (300, 300) well
  // outside. This press leaves, returns, leaves again and is released outside.
  window_->touchDown({20, 20});
  EXPECT_TRUE(b->isHighlighted());
  window_->touchMove({300, 300});
  EXPECT_FALSE(b->isHighlighted());
  window_->touchMove({20, 20});
  window_->touchMove({300, 300});
  window_->touchUp({300, 300});
  window_->touchDown({20, 20});
  window_->touchCancel();
  // Three presses in a row: a plain tap, the drag that ends outside, and a cancelled touch, which
  // gives neither kind of up event.
  EXPECT_EQ(log_, (std::vector<std::string>{"down", "upInside", "down", "dragExit", "dragEnter", "dragExit",
                                            "upOutside", "down", "cancel"}));
  log_.clear();
  // Removal is by event: the touch-up recorder on the same target stays, so the last tap logs
  // "upInside" without "down".
  b->removeTarget(this, ControlEventTouchDown);
  b->setEnabled(false);
  EXPECT_FALSE(driver_->tap(*b));
  b->setEnabled(true);
  EXPECT_TRUE(driver_->tap(*b));
  EXPECT_EQ(log_, (std::vector<std::string>{"upInside"}));
}

TEST_F(ControlsTest, AnActionThatRemovesItsControlIsSafe) {
  auto b = makeView<Button>(Rect::make(0, 0, 50, 50));
  window_->addSubview(b);
  // The action captures nothing; holding the button's shared pointer here would keep it alive
  // through its own action list.
  b->addTarget(this, ControlEventTouchUpInside, [](Control& c) { c.removeFromSuperview(); });
  std::weak_ptr<Button> weak = b;
  // With the test's reference gone, the action's removeFromSuperview drops the button from the
  // view tree in the middle of its own event. It must last until the dispatch is over and then be
  // freed, which the expired weak pointer shows.
  b.reset();
  EXPECT_TRUE(driver_->tapAt({25, 25}));
  EXPECT_TRUE(weak.expired());
}

TEST_F(ControlsTest, SwitchFlipsOnTapAndOnlyThenSendsValueChanged) {
  auto s = makeView<Switch>();
  window_->addSubview(s);
  record(*s, ControlEventValueChanged, "changed");
  // Setting the switch from code is silent. The tap then turns it from on to off and sends the
  // single event.
  s->setOn(true, true);
  EXPECT_TRUE(log_.empty());
  driver_->tap(*s);
  EXPECT_FALSE(s->isOn());
  EXPECT_EQ(log_, std::vector<std::string>{"changed"});
}

// A delegate that refuses what a page would refuse: more than six characters, begin when locked.
class FieldDelegate : public TextFieldDelegate {
 public:
  std::vector<std::string> calls;
  bool locked = false;
  bool textFieldShouldBeginEditing(TextField&) override { return !locked; }
  void textFieldDidBeginEditing(TextField&) override { calls.push_back("didBegin"); }
  void textFieldDidEndEditing(TextField& f) override { calls.push_back("didEnd:" + f.text()); }
  // Runs before the edit, so the text is still the old one: at size 5 an insertion passes and
  // makes 6, at 6 the next is refused. An empty replacement is a deletion and passes at any
  // length.
  bool shouldChangeCharactersInRange(TextField& f, TextRange r, const std::string& s) override {
    calls.push_back("change@" + std::to_string(r.location) + "+" + std::to_string(r.length));
    return s.empty() || f.text().size() < 6;
  }
  bool textFieldShouldReturn(TextField&) override {
    calls.push_back("return");
    return false;
  }
};

TEST_F(ControlsTest, TypingPassesTheDelegateWithUtf16Ranges) {
  auto field = makeView<TextField>(Rect::make(0, 100, 200, 30));
  window_->addSubview(field);
  auto delegate = std::make_shared<FieldDelegate>();
  field->setDelegate(delegate);
  record(*field, ControlEventEditingChanged, "changed");
  EXPECT_FALSE(field->insertText("x"));  // not editing
  // The driver starts editing by itself. Ranges count UTF-16 units: the emoji goes in at 1 and
  // takes two units, so deleting it asks for 1+2.
  EXPECT_TRUE(driver_->type(*field, "A😀"));
  EXPECT_EQ(delegate->calls, (std::vector<std::string>{"didBegin", "change@0+0", "change@1+0"}));
  EXPECT_TRUE(field->deleteBackward());  // the pair goes whole
  EXPECT_EQ(delegate->calls.back(), "change@1+2");
  EXPECT_EQ(field->text(), "A");
  // B to F are accepted one by one and stay in the field although G makes the whole call return
  // false.
  EXPECT_FALSE(driver_->type(*field, "BCDEFG"));  // the last one is refused
  EXPECT_EQ(field->text(), "ABCDEF");
  // The range would run from 5 to 9 in a text of length 6. It is refused and changes nothing.
  EXPECT_FALSE(field->replaceRange({5, 4}, ""));  // past the end
  // Neither the refused G nor the bad range sends an event: 2 typed, 1 deleted and 5 typed make 8.
  EXPECT_EQ(log_.size(), 8u);                     // A, 😀, delete, B..F
  EXPECT_FALSE(driver_->pressReturn(*field));
  EXPECT_TRUE(window_->endEditing(true));
  EXPECT_EQ(delegate->calls.back(), "didEnd:ABCDEF");
  delegate->locked = true;
  EXPECT_FALSE(field->becomeFirstResponder());
  EXPECT_FALSE(field->isEditing());
}

TEST_F(ControlsTest, OneFirstResponderPerWindowAndKeyboardNotifications) {
  // Declared before the subscriptions, so it outlives them; their callbacks write to it.
  std::vector<std::string> posted;
  std::vector<Subscription> subs;
  for (const char* name : {kKeyboardWillShowNotification, kKeyboardDidShowNotification,
                           kKeyboardWillHideNotification, kKeyboardDidHideNotification}) {
    subs.push_back(NotificationCenter::defaultCenter().addObserver(name, nullptr, [&](const Notification& n) {
      posted.push_back(n.name);
      if (n.name == kKeyboardWillShowNotification) {
        EXPECT_EQ(n.userInfo[kKeyboardFrameEndUserInfoKey]["height"], 216);
        // The keyboard sits at the bottom of a screen 568 high, so its top is at 352.
        EXPECT_EQ(n.userInfo[kKeyboardFrameEndUserInfoKey]["y"], 568 - 216);
        EXPECT_EQ(n.userInfo[kKeyboardAnimationDurationUserInfoKey], 0.25);
      }
    }));
  }
  auto a = makeView<TextField>(Rect::make(0, 0, 100, 30));
  auto b = makeView<TextView>(Rect::make(0, 40, 100, 100));
  window_->addSubview(a);
  window_->addSubview(b);
  EXPECT_TRUE(a->becomeFirstResponder());
  EXPECT_EQ(window_->visibleKeyboardHeight(), 216);
  EXPECT_TRUE(driver_->tap(*b));  // focus moves; the keyboard stays up
  EXPECT_TRUE(b->isFirstResponder());
  EXPECT_FALSE(a->isEditing());
  b->removeFromSuperview();  // leaving the window ends editing
  EXPECT_FALSE(b->isEditing());
  EXPECT_EQ(window_->firstResponder(), nullptr);
  EXPECT_EQ(window_->visibleKeyboardHeight(), 0);
  // One show pair and one hide pair: moving focus from the field to the text view posts nothing in
  // between.
  EXPECT_EQ(posted, (std::vector<std::string>{kKeyboardWillShowNotification, kKeyboardDidShowNotification,
                                              kKeyboardWillHideNotification, kKeyboardDidHideNotification}));
}

// Component 0 has 20 years counting down from 2016, component 1 the months. The month count is a
// plain field so that a test can shrink it under a live picker.
class Years : public PickerViewDataSource, public PickerViewDelegate {
 public:
  int months = 12;
  std::vector<std::pair<int, int>> picks;
  int numberOfComponentsInPickerView(PickerView&) override { return 2; }
  int numberOfRowsInComponent(PickerView&, int c) override { return c == 0 ? 20 : months; }
  std::optional<std::string> titleForRow(PickerView&, int row, int c) override {
    return c == 0 ? std::to_string(2016 - row) + "年" : std::to_string(row + 1) + "月";
  }
  void didSelectRow(PickerView&, int row, int c) override { picks.emplace_back(row, c); }
};

TEST_F(ControlsTest, PickerKeepsTheSelectionWithinItsRows) {
  auto years = std::make_shared<Years>();
  PickerView picker;
  picker.setDataSource(years);
  picker.setDelegate(years);
  EXPECT_EQ(picker.numberOfComponents(), 2);
  // A selection from code is not reported to the delegate; only userSelectRow adds to the picks.
  picker.selectRow(11, 1);
  EXPECT_TRUE(years->picks.empty());
  years->months = 3;
  // The selected row 11 no longer exists among three rows, so the reload moves it to the last one,
  // 2.
  picker.reloadComponent(1);
  EXPECT_EQ(picker.selectedRowInComponent(1), 2);
  EXPECT_EQ(picker.titleForRow(1, 0), "2015年");
  // The data source would answer "6月" for row 5, so the empty title shows that the picker checks
  // the row against its count.
  EXPECT_EQ(picker.titleForRow(5, 1), "");
  // Rows now run from 0 to 2. Row 3 is refused and leaves no pick behind.
  EXPECT_FALSE(picker.userSelectRow(3, 1));
  EXPECT_TRUE(picker.userSelectRow(0, 1));
  EXPECT_EQ(years->picks, (std::vector<std::pair<int, int>>{{0, 1}}));
  EXPECT_EQ(picker.selectedRowInComponent(9), -1);

  ProgressView progress;
  progress.setProgress(1.7, true);
  EXPECT_EQ(progress.progress(), 1);
  // NaN compares false with any bound, so limiting by comparison alone could let it through; it
  // has to end up as 0.
  progress.setProgress(std::nan(""));
  EXPECT_EQ(progress.progress(), 0);
}

TEST_F(ControlsTest, ImagesFromDataReadTheirSizeAndRefuseAnythingElse) {
  // The explicit length matters, because the data contains zero bytes and a plain C string would
  // stop at the first.
  std::string png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x02\x80\0\0\x01\xe0", 24);
  auto img = Image::fromData(png, 2);
  ASSERT_TRUE(img);
  // The scale of 2 divides the pixel size, so 320x240 here means 640x480 pixels.
  EXPECT_EQ(img->size(), (Size{320, 240}));
  std::string jpeg("\xff\xd8\xff\xe0\x00\x04\x00\x00\xff\xc0\x00\x11\x08\x00\x10\x00\x20", 17);
  ASSERT_TRUE(Image::fromData(jpeg));
  EXPECT_EQ(Image::fromData(jpeg)->size(), (Size{32, 16}));
  // Empty input, text and headers cut off before the size is complete must give no image.
  for (const std::string& bad : {std::string(), std::string("<html>"), png.substr(0, 20), jpeg.substr(0, 10),
                                 std::string("\xff\xd8\xff\xe0\x00\x00", 6)}) {
    EXPECT_FALSE(Image::fromData(bad)) << bad.size();
  }
  // Four pixels at four bytes each need 16 bytes, and 15 is one short.
  EXPECT_FALSE(Image::withPixels(2, 2, std::vector<std::uint8_t>(15)));
  EXPECT_EQ(Image::named("line-H").stretchableImage(0, 0).resizingMode(), ImageResizingMode::Stretch);

  ImageView waiting;
  waiting.setAnimationImages({Image::named("waitingPrice_1"), Image::named("waitingPrice_2"), Image::named("waitingPrice_3")});
  waiting.setAnimationDuration(1);
  waiting.startAnimating();
  // Three images in one second get a third each, so 0.34 is just inside the second. Another 0.7
  // makes 1.04, which wraps round to the first.
  advance(0.34);
  EXPECT_EQ(waiting.currentAnimationFrame(), 1u);
  advance(0.7);
  EXPECT_EQ(waiting.currentAnimationFrame(), 0u);
  waiting.stopAnimating();
  // A stopped animation has no current frame, as distinct from being on frame 0.
  EXPECT_EQ(waiting.currentAnimationFrame(), std::nullopt);
}

}  // namespace
}  // namespace app::test
