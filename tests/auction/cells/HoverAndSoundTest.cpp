/*
 * Checks a round trip on two small pieces of the auction page: a button that shows the current
 * price, and the sound and vibration played for an event. The button tests read titles, fonts and
 * images back for the normal and pressed states and then tap it. The sound tests write settings,
 * call `begin`, run the loop until idle and compare the service call log, since `begin` itself
 * only queues the work. Later steps move the test clock to see the sound being cut.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "auction/HoverButtonView.h"
#include "auction/PlaySoundAndVibrate.h"
#include "core/SettingManager.h"
#include "tests/auction/cells/CellsFixture.h"

namespace app::test {
namespace {

using platform::ControlState;

class HoverButtonTest : public CellsTest {};

TEST_F(HoverButtonTest, ThePriceLookInThreeSizesAndTheNoPriceLook) {
  auto hover = show(platform::makeView<HoverButtonView>(), HoverButtonView::kHeight);
  auto button = hover->hoverButton();
  EXPECT_EQ(button->titleLabel()->numberOfLines(), 0);
  EXPECT_EQ(button->titleLabel()->textAlignment(), platform::TextAlignment::Center);

  // The title is indexed by character, not byte: "12.35" is 0 to 4, 万 is 5, the line break 6 and
  // 当前价 7 to 9. A price of another length would shift these positions.
  hover->setCurrentPriceWith("12.35");
  for (auto state : {ControlState::Normal, ControlState::Highlighted}) {
    auto title = button->attributedTitleForState(state);
    ASSERT_TRUE(title);
    EXPECT_EQ(title->string(), "12.35万\n当前价");
    EXPECT_EQ(title->attributesAt(0).font->size, 14);
    EXPECT_EQ(title->attributesAt(4).font->size, 14);
    EXPECT_EQ(title->attributesAt(5).font->size, 9) << "万";
    EXPECT_FALSE(title->attributesAt(6).font) << "the line break keeps the default font";
    for (std::size_t i = 7; i < 10; ++i) EXPECT_EQ(title->attributesAt(i).font->size, 8) << "当前价";
  }
  EXPECT_EQ(button->titleColorForState(ControlState::Normal), platform::Color::white());
  EXPECT_EQ(button->backgroundImageForState(ControlState::Normal)->name(), "bg_hover_button");
  EXPECT_EQ(button->backgroundImageForState(ControlState::Highlighted)->name(), "bg_hover_button_pressed");
  EXPECT_TRUE(picture(*hover, "hover-price"));

  // Called after a price was set, so it must also clear the old title. The title becomes an empty
  // string rather than being unset, which is why it can be dereferenced here.
  hover->setNoPrice();
  for (auto state : {ControlState::Normal, ControlState::Highlighted}) {
    EXPECT_EQ(button->attributedTitleForState(state)->string(), "");
  }
  EXPECT_EQ(button->backgroundImageForState(ControlState::Normal)->name(), "bg_hover_button_not_bid");
  EXPECT_EQ(button->backgroundImageForState(ControlState::Highlighted)->name(), "bg_hover_button_not_bid_pressed");
  EXPECT_EQ(button->titleColorForState(ControlState::Normal), platform::Color::white()) << "the colour stays";
  EXPECT_TRUE(picture(*hover, "hover-no-price"));
}

TEST_F(HoverButtonTest, ATapRunsTheCallbackWhenSet) {
  auto hover = show(platform::makeView<HoverButtonView>(), HoverButtonView::kHeight);
  // The first tap comes before a callback exists and must simply do nothing.
  ASSERT_TRUE(driver().tap(*hover->hoverButton()));
  int taps = 0;
  hover->setHoverButtonClickedBlock([&] { ++taps; });
  ASSERT_TRUE(driver().tap(*hover->hoverButton()));
  EXPECT_EQ(taps, 1);
}

class EventSoundTest : public CellsTest {
 protected:
  std::size_t plays() const { return count("sound.play(\"beep.mp3\")"); }
  std::size_t vibrations() const { return count("vibration.vibrate()"); }
  std::size_t count(const std::string& text) const {
    std::size_t n = 0;
    // Compares the whole entry, so a search for "sound.stop(1)" does not count a stop with a
    // longer number.
    for (const auto& t : platform::serviceCallLog().texts()) n += t == text;
    return n;
  }
};

TEST_F(EventSoundTest, FirstRunSettingsPlayTheSoundWithoutVibrating) {
  PlaySoundAndVibrate::begin();
  runUntilIdle();
  EXPECT_EQ(plays(), 1u);
  EXPECT_EQ(vibrations(), 0u);
}

// The expected calls are compared in order: with both settings on, the vibration comes before the
// sound.
TEST_F(EventSoundTest, SoundAndVibrationFollowTheTwoSettings) {
  struct Case {
    bool sound, shake;
    std::vector<std::string> calls;
  } cases[] = {{false, false, {}},
               {false, true, {"vibration.vibrate()"}},
               {true, false, {"sound.play(\"beep.mp3\")"}},
               {true, true, {"vibration.vibrate()", "sound.play(\"beep.mp3\")"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.sound) + std::to_string(c.shake));
    SettingManager::sharedInstance().setIsAbleSound(c.sound);
    SettingManager::sharedInstance().setIsAbleShake(c.shake);
    platform::serviceCallLog().clear();
    PlaySoundAndVibrate::begin();
    EXPECT_TRUE(platform::serviceCallLog().texts().empty()) << "begin returns before anything plays";
    runUntilIdle();
    EXPECT_EQ(platform::serviceCallLog().texts(), c.calls);
    // Goes past the one-second cut, so this case's sound has ended before the next case clears the
    // log and starts its own.
    advance(1.1);
  }
}

// The first sound starts at 0 and the second at 0.4. At 1.05 the first has passed its second while
// the other runs until 1.4, and at 1.45 both are gone.
TEST_F(EventSoundTest, EachSoundIsCutAfterASecondAndQuickOnesOverlap) {
  auto& sound = *services().sound;
  PlaySoundAndVibrate::begin();
  runUntilIdle();
  advance(0.4);
  PlaySoundAndVibrate::begin();
  runUntilIdle();
  EXPECT_EQ(sound.playingCount(), 2u) << "two players at once";
  advance(0.65);
  EXPECT_EQ(sound.playingCount(), 1u) << "the first one released at its second";
  advance(0.4);
  EXPECT_EQ(sound.playingCount(), 0u);
  EXPECT_EQ(count("sound.stop(1)") + count("sound.stop(2)"), 2u);
}

TEST_F(EventSoundTest, NoSoundFileMeansSilenceAndNoError) {
  // `playSound` is called directly here, without going through `begin`, and must cope with a
  // missing file without showing a message on the overlay.
  services().sound->removeFromBundle(PlaySoundAndVibrate::kSoundName);
  PlaySoundAndVibrate::playSound();
  runUntilIdle();
  advance(1.5);
  EXPECT_EQ(services().sound->playingCount(), 0u);
  EXPECT_EQ(hudText(), "");
}

}  // namespace
}  // namespace app::test
