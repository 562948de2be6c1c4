/*
 * Drives a bid row and its price bar through the calls a page makes and checks the texts, images,
 * frames and timers that result. Each test takes a row from the fixture, calls it with the strings
 * a page would pass, moves time on with advance() and reads the subviews back. The ring, the
 * ripples and the crossing frames run on timers of the main run loop, so what a check sees depends
 * on how much time was advanced before it. Where one row or bar serves several cases, a later call
 * has to undo what an earlier one left.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "auction/BiddingCell.h"
#include "platform/ui/Window.h"
#include "tests/auction/cells/CellsFixture.h"

namespace app::test {
namespace {

using platform::ControlState;

// Small readers and a row factory shared by the tests; biddingRow() makes a new row per call, so
// no state passes between tests or between two calls.
class BiddingCellTest : public CellsTest {
 protected:
  std::shared_ptr<BiddingCell> biddingRow() { return show(platform::makeView<BiddingCell>()); }
  // A view without an image reads as "(none)", so a missing image shows up as a failed comparison
  // instead of a null dereference.
  static std::string imageName(const platform::ImageView& v) { return v.image() ? v.image()->name() : "(none)"; }
  static double screenWidth() { return platform::screenBounds().size.width; }
};

// ---- the ring ----

// Where the dot rides for a used-up fraction: clockwise from twelve o'clock on the 55-point ring.
platform::Point dotAt(double used) {
  // The angle starts at twelve o'clock and y grows downwards, hence sin for x and a subtracted cos
  // for y. Used 0.25 gives a quarter turn and the point (115, 60), three o'clock.
  const double a = used * 2 * M_PI;
  return {60 + 55 * std::sin(a), 60 - 55 * std::cos(a)};
}

// The tolerance is for the rounding of sin and cos; the stroke values themselves are compared as
// doubles elsewhere.
void expectDotAt(const BidButtonView& button, double used) {
  const platform::Point dot = button.greenPointImageView()->center();
  const platform::Point want = dotAt(used);
  EXPECT_NEAR(dot.x, want.x, 1e-6) << "used " << used;
  EXPECT_NEAR(dot.y, want.y, 1e-6) << "used " << used;
}

// From 0 to 10 seconds the used part is 1 - seconds / 10, so "7" gives 0.3, and the ring's timer
// runs. Above ten or below zero the ring stands full without a timer. Text that is no number
// counts as 0: the ring is used up, yet its timer runs.
TEST_F(BiddingCellTest, SecondsLeftSetTheRing) {
  struct Case {
    std::string seconds;
    double strokeStart;
    bool running;
  } cases[] = {
      {"11", 0, false}, {"60", 0, false}, {"-1", 0, false}, {"10", 0, true},
      {"7", 0.3, true}, {"1", 0.9, true}, {"0", 1, true},   {"junk", 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seconds);
    // A new row for each case, because a timer left from the case before would make the running
    // check pass or fail for the wrong reason.
    auto row = biddingRow();
    auto button = row->bidButtonView();
    row->updateCircleWithLeftTime(c.seconds);
    EXPECT_DOUBLE_EQ(button->circleLayer()->strokeStart(), c.strokeStart);
    EXPECT_DOUBLE_EQ(button->circleLayer()->strokeEnd(), 1);
    EXPECT_EQ(bool(button->mTimer()), c.running);
    expectDotAt(*button, c.running ? c.strokeStart : 0);
    row->removeFromSuperview();
  }
}

// Follows one countdown from ten seconds to its end, with a correction by the page on the way, and
// checks that one timer carries all of it.
TEST_F(BiddingCellTest, TheRingRunsDownOnItsOwnAndComesBackFull) {
  auto row = biddingRow();
  auto button = row->bidButtonView();
  row->updateCircleWithLeftTime("10");
  ASSERT_TRUE(button->mTimer());
  EXPECT_EQ(button->mTimer()->modes(), platform::TimerModes::Common);
  // The ring moves in steps of 0.01 per tenth of a second: 25 ticks have fired by 2.5 s and the
  // next is due at 2.6 s. Stopping at 2.55 s keeps the check half a step away from a tick.
  advance(2.55);
  EXPECT_DOUBLE_EQ(button->circleLayer()->strokeStart(), 0.25);
  expectDotAt(*button, 0.25);

  // The page's call at 7 seconds: the ring jumps to 30 % and runs on with the same timer.
  auto timer = button->mTimer();
  row->updateCircleWithLeftTime("7");
  EXPECT_EQ(button->mTimer(), timer);
  EXPECT_DOUBLE_EQ(button->circleLayer()->strokeStart(), 0.3);
  // The kept timer also keeps its rhythm: its ticks from 2.6 s to 9.5 s are 70 steps, which take
  // 0.3 to exactly 1. A restarted timer would shift these moments.
  advance(7.0);
  EXPECT_DOUBLE_EQ(button->circleLayer()->strokeStart(), 1) << "used up exactly when the time runs out";
  expectDotAt(*button, 1);
  // The tick at 9.6 s finds the ring used up, so it draws it full again and drops the timer. The
  // progress is not reset with it, so progress and stroke differ from here on.
  advance(0.1);
  EXPECT_DOUBLE_EQ(button->circleLayer()->strokeStart(), 0) << "the full ring shows again";
  EXPECT_FALSE(button->mTimer());
  EXPECT_DOUBLE_EQ(button->progress(), 1) << "the progress keeps its last value";
  // A further second changes nothing, which shows that no second timer was left to draw the old
  // progress again.
  advance(1);
  EXPECT_DOUBLE_EQ(button->circleLayer()->strokeStart(), 0);
}

// A bid can lengthen the round while the ring runs. Time above ten seconds has to stop the
// countdown as well as redraw it, or the next tick would shrink the full ring.
TEST_F(BiddingCellTest, APushBackAboveTenSecondsStopsTheRingFull) {
  auto row = biddingRow();
  auto button = row->bidButtonView();
  row->updateCircleWithLeftTime("5");
  advance(1.05);
  // Held here because the button lets go of its timer; only through this pointer can the test see
  // that the timer was invalidated and not merely forgotten.
  auto timer = button->mTimer();
  row->updateCircleWithLeftTime("30");
  EXPECT_FALSE(button->mTimer());
  EXPECT_FALSE(timer->isValid());
  EXPECT_DOUBLE_EQ(button->circleLayer()->strokeStart(), 0);
  expectDotAt(*button, 0);
  // Zero from the page still starts the ring (the progress is set before the timer is looked for).
  button->runWithProgress(0);
  EXPECT_TRUE(button->mTimer());
  // This one call stops both the button's ring and the bar's ripples, which run on separate
  // timers.
  row->cancelTimerAndRemoveObserver();
  EXPECT_FALSE(button->mTimer());
  EXPECT_FALSE(row->priceProgressView()->moveRippleTimer());
}

// A timer that outlives its view would go on firing, so the count of valid timers has to fall back
// to where it began once the row is released.
TEST_F(BiddingCellTest, GoneViewsLeaveNoTimerRunning) {
  const std::size_t before = platform::mainRunLoop().validTimerCount();
  {
    // Made directly and not through biddingRow(), so that this pointer alone is meant to keep the
    // row and the end of the block releases it.
    auto row = platform::makeView<BiddingCell>();
    row->updateCircleWithLeftTime("4");
    row->configCarAnimationWithIsOut(false, true, false, "", "", 100, 63, true, true);
    EXPECT_EQ(platform::mainRunLoop().validTimerCount(), before + 3) << "ripples, ring and frames";
  }
  EXPECT_EQ(platform::mainRunLoop().validTimerCount(), before);
  // Gives a timer that had survived the chance to fire on the released views.
  advance(1);
}

// ---- prices, the bid and the tip ----

TEST_F(BiddingCellTest, PricesAndFeesWithTheDiscountFlooredAtZero) {
  // Fees come in ten-thousandths of the price's unit: "1500" shows as 0.15. The discount price is
  // the total less the promotion alone, so 3.50 - 0.30 gives 3.20 with the other fees left out,
  // and 3.50 - 5.00 stops at 0.00. Text that is no number counts as zero, and "3.5e9" is read as a
  // floating value, too large for a 32-bit integer.
  struct Case {
    std::string total, trade, agent, promotion;
    std::string tradeText, agentText, promotionText, discountText;
  } cases[] = {
      {"3.50", "1500", "500", "50000", "＋0.15", "＋0.05", "－5.00", "0.00"},
      {"3.50", "1500.8", "500", "3000", "＋0.15", "＋0.05", "－0.30", "3.20"},
      {"3.50", "x", "", "3.5e9", "＋0.00", "＋0.00", "－350000.00", "0.00"},
      {"oops", "0", "0", "0", "＋0.00", "＋0.00", "－0.00", "0.00"},
  };
  auto row = biddingRow();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.total + " less " + c.promotion);
    row->updateBiddingCellWithCurrentPrice("3.20", c.total, c.trade, c.agent, c.promotion);
    EXPECT_EQ(row->currentPriceLabel()->text(), "3.20");
    EXPECT_EQ(row->currentShowPrice(), "3.20");
    // The total is shown as it came, even "oops"; only the discount calculation reads it as a
    // number.
    EXPECT_EQ(row->heshouPriceLabel()->text(), c.total);
    EXPECT_EQ(row->tradeFeeLabel()->text(), c.tradeText);
    EXPECT_EQ(row->serviceFeeLabel()->text(), c.agentText);
    EXPECT_EQ(row->promotionFeeLabel()->text(), c.promotionText);
    EXPECT_EQ(row->discountPriceLabel()->text(), c.discountText);
  }
  row->updateLeftTimeWith("8");
  EXPECT_EQ(row->secondLabel()->text(), "8");
}

// The marketplace's total may carry four decimals, and the seconds left of a long round four
// digits; the row shows all of a figure, in smaller type when it has to, rather than a figure cut
// off behind an ellipsis.
TEST_F(BiddingCellTest, ALongFigureShrinksToFitInsteadOfBeingCut) {
  // The cases lie on both sides of each label's width: 10.38 fits the total and 10.3825 does not,
  // 59 fits the seconds and 120 does not.
  struct Case {
    std::string text;
    bool seconds;  // else the total
    bool shrinks;
  } cases[] = {{"10.38", false, false}, {"10.3825", false, true}, {"1234.5678", false, true},
               {"8", true, false},      {"59", true, false},      {"120", true, true}, {"3600", true, true}};
  auto row = biddingRow();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    if (c.seconds) {
      row->updateLeftTimeWith(c.text);
    } else {
      row->updateBiddingCellWithCurrentPrice("10.25", c.text, "1025", "300", "0");
    }
    // The scale depends on the width the label has been given, so layout must run before it is
    // read.
    row->layoutIfNeeded();
    auto label = c.seconds ? row->secondLabel() : row->heshouPriceLabel();
    EXPECT_EQ(label->text(), c.text);
    const double scale = label->effectiveFontScale();
    // Strictly greater, since at the minimum scale itself the text might still be too wide and be
    // cut.
    EXPECT_GT(scale, label->minimumScaleFactor()) << "the whole figure fits";
    if (c.shrinks) {
      EXPECT_LT(scale, 1.0);
    } else {
      EXPECT_EQ(scale, 1.0);
    }
  }
}

// The row disables the button itself and does so before calling back, so a quick second tap cannot
// send another bid. Enabling it again is left to the page.
TEST_F(BiddingCellTest, ATapDisablesTheButtonBeforeThePageHearsOfIt) {
  auto row = biddingRow();
  auto button = row->bidButtonView()->bidButton();
  ASSERT_TRUE(driver().tap(*button)) << "no callback yet";
  EXPECT_FALSE(button->isEnabled());
  button->setEnabled(true);  // the page, when the bid answers
  std::vector<bool> enabledWhenTold;
  // Records the button's state at the moment of the call; checking it after the tap would not show
  // which came first.
  row->setBidButtonClickedCallBack([&] { enabledWhenTold.push_back(button->isEnabled()); });
  ASSERT_TRUE(driver().tap(*button));
  EXPECT_EQ(enabledWhenTold, std::vector<bool>{false});
  EXPECT_FALSE(driver().tap(*button) && enabledWhenTold.size() > 1) << "a second tap while the bid runs sends none";
  EXPECT_EQ(enabledWhenTold.size(), 1u);
  EXPECT_EQ(button->backgroundImageForState(ControlState::Disabled)->name(), "bg_bid_button_gray");
}

// Going from highest back to outbid checks that both images are replaced, while the disabled image
// stays gray in either state.
TEST_F(BiddingCellTest, TheButtonImagesFollowWhoIsHighest) {
  auto row = biddingRow();
  auto button = row->bidButtonView()->bidButton();
  for (bool high : {true, false}) {
    row->updateBidButtonImageWithIsHigh(high);
    EXPECT_EQ(button->backgroundImageForState(ControlState::Normal)->name(), high ? "bg_bid_ishigh" : "bg_bid_button");
    EXPECT_EQ(button->backgroundImageForState(ControlState::Highlighted)->name(),
              high ? "bg_bid_ishigh_pressed" : "bg_bid_button_pressed");
    EXPECT_EQ(button->backgroundImageForState(ControlState::Disabled)->name(), "bg_bid_button_gray");
  }
}

// Right after the call the alpha already reads 0, the end value of the running fade. Once the fade
// is over the label is hidden and its alpha is back at 1, without which the next tip would start
// out invisible.
TEST_F(BiddingCellTest, TheTipFadesOutAndIsReadyAgain) {
  auto row = biddingRow();
  EXPECT_TRUE(row->tipLabel()->isHidden());
  row->showBidSuccessTip();
  EXPECT_FALSE(row->tipLabel()->isHidden());
  EXPECT_EQ(row->tipLabel()->alpha(), 0);
  advance(0.71);
  EXPECT_TRUE(row->tipLabel()->isHidden());
  EXPECT_EQ(row->tipLabel()->alpha(), 1);
}

TEST_F(BiddingCellTest, LayoutKeepsTheBarAndButtonWhereTheScreenPutsThem) {
  auto row = biddingRow();
  const double w = screenWidth();
  EXPECT_EQ(row->priceProgressView()->frame(), platform::Rect::make(15, 35, w - 30, 51));
  // The button's margin is cut to whole points, while the word label's constraint keeps the
  // fraction. On a screen 375 wide the margin is 42 instead of 42.5, so the button starts at x
  // 213, and the constraint is 38.5.
  const double right = std::trunc((w - 170 - 120) * 0.5);
  EXPECT_EQ(row->bidButtonView()->frame(), platform::Rect::make(w - right - 120, 270 - 25 - 120, 120, 120));
  EXPECT_DOUBLE_EQ(row->wordLabelConstraint()->constant(), (w - 170 - 120) * 0.5 - 4);
  EXPECT_EQ(row->statusImageView()->image()->name(), "bg_orange_label");
  EXPECT_DOUBLE_EQ(row->priceProgressView()->pinViewLeadingContraint()->constant(), (w - 30) * 0.5 - 4);
}

// ---- the price bar ----

TEST_F(BiddingCellTest, BarMarkersAndWordsByState) {
  // When the car is out, the start label carries the reserve's word and the separate reserve word
  // and pin go. Passing the reserve shows the left mark if the car is out and the right one if
  // not, and it also takes the pin away. The tender mark follows its own flag alone.
  struct Case {
    bool isOut, overRes, overTender;
    std::string startWord;
    bool resWord, pin, leftMark, rightMark, tenderMark;
  } cases[] = {
      {true, false, false, "保留价", false, false, false, false, false},
      {true, true, true, "保留价", false, false, true, false, true},
      {false, false, false, "起拍价", true, true, false, false, false},
      {false, true, false, "起拍价", true, false, false, true, false},
      {false, false, true, "起拍价", true, true, false, false, true},
  };
  // The same bar goes through all the states, so marks shown for one case must be hidden again by
  // the next call.
  auto bar = biddingRow()->priceProgressView();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.isOut) + std::to_string(c.overRes) + std::to_string(c.overTender));
    bar->configViewwithIsOut(c.isOut, c.overRes, c.overTender, "1", "2", 120, 83, false, false);
    EXPECT_EQ(bar->startPriceLabel()->text(), c.startWord);
    EXPECT_EQ(!bar->resPriceLabel()->isHidden(), c.resWord);
    EXPECT_EQ(!bar->pinView()->isHidden(), c.pin);
    EXPECT_EQ(!bar->overResPriceLeftView()->isHidden(), c.leftMark);
    EXPECT_EQ(!bar->overResPriceRightView()->isHidden(), c.rightMark);
    EXPECT_EQ(!bar->overTenderHighPriceView()->isHidden(), c.tenderMark);
    EXPECT_EQ(imageName(*bar->orangeBarView()), c.overRes ? "progress_green" : "progress_orange");
    EXPECT_EQ(imageName(*bar->carImageView()), c.overRes ? "forth_car" : "third_car");
    EXPECT_EQ(bar->orangeBarView()->frame().width(), 120);
    EXPECT_EQ(bar->carImageView()->frame().x(), 83);
  }
}

TEST_F(BiddingCellTest, AFullBarOvershootsByTenPointsAndSettles) {
  auto bar = biddingRow()->priceProgressView();
  // Nine tenths of the bar's width, cut to whole points: 345 points on a 375-point screen give
  // 310. Reaching this width is what sets off the overshoot.
  const double full = PriceProgressView::fullBarConstant();
  EXPECT_EQ(full, std::trunc((screenWidth() - 30) * 0.9));
  bar->configViewwithIsOut(false, false, false, "", "", 100, 63, false, false);
  // Not full: straight there, no bounce.
  bar->configViewwithIsOut(false, false, false, "", "", 150, 113, true, false);
  EXPECT_EQ(bar->orangeBarWidthConstant()->constant(), 150);
  advance(1.1);
  EXPECT_EQ(bar->orangeBarWidthConstant()->constant(), 150);
  // Full: past the mark by 10 at once (the model value), back after the first half second.
  bar->configViewwithIsOut(false, false, false, "", "", full, full - 37, true, false);
  EXPECT_EQ(bar->orangeBarWidthConstant()->constant(), full + 10);
  EXPECT_EQ(bar->carImageLeadingConstant()->constant(), full - 27);
  EXPECT_EQ(bar->orangeBarView()->frame().width(), full + 10);
  advance(0.51);
  EXPECT_EQ(bar->orangeBarWidthConstant()->constant(), full);
  EXPECT_EQ(bar->carImageLeadingConstant()->constant(), full - 37);
  EXPECT_EQ(bar->orangeBarView()->frame().width(), full);
  EXPECT_EQ(imageName(*bar->orangeBarView()), "progress_orange") << "an animated push leaves the images";

  // A lower push ending while a full one overshoots leaves the full bar to settle at full.
  bar->configViewwithIsOut(false, false, false, "", "", 150, 113, true, false);
  // Puts the two pushes 0.3 s apart. At the next check the lower one is 0.6 s old and has ended,
  // while the full one is 0.3 s old and still overshooting.
  advance(0.3);
  bar->configViewwithIsOut(false, false, false, "", "", full, full - 37, true, false);
  advance(0.3);
  EXPECT_EQ(bar->orangeBarWidthConstant()->constant(), full + 10) << "the older push's end left the bar alone";
  advance(1.1);
  EXPECT_EQ(bar->orangeBarWidthConstant()->constant(), full);
  EXPECT_EQ(bar->carImageLeadingConstant()->constant(), full - 37);
}

TEST_F(BiddingCellTest, CrossingTheReserveRunsElevenFramesPerBarFromTheFirst) {
  auto row = biddingRow();
  auto bar = row->priceProgressView();
  auto other = PriceProgressView::load();
  // Moves on by one frame interval at a time and notes the image after each, so a skipped,
  // repeated or late frame shows in the list.
  auto framesOf = [&](PriceProgressView& b, int ticks) {
    std::vector<std::string> seen;
    for (int i = 0; i < ticks; ++i) {
      advance(PriceProgressView::kFrameInterval);
      seen.push_back(imageName(*b.orangeBarView()));
    }
    return seen;
  };
  std::vector<std::string> eleven;
  for (int k = 1; k <= 11; ++k) eleven.push_back("progress" + std::to_string(k));

  bar->configViewwithIsOut(false, true, false, "", "", 150, 113, true, true);
  EXPECT_EQ(imageName(*bar->carImageView()), "third_car");
  // Another bar started midway counts its own frames from the first.
  auto firstFive = framesOf(*bar, 5);
  // Started five frames after the first bar, so it stands at its sixth frame when the first
  // reaches its eleventh. A counter shared by the bars would break both sequences.
  other->configViewwithIsOut(false, true, false, "", "", 150, 113, true, true);
  auto rest = framesOf(*bar, 6);
  firstFive.insert(firstFive.end(), rest.begin(), rest.end());
  EXPECT_EQ(firstFive, eleven);
  EXPECT_FALSE(bar->myTimer());
  EXPECT_EQ(imageName(*bar->carImageView()), "forth_car");
  EXPECT_EQ(imageName(*other->orangeBarView()), "progress6");
  advance(1);
  EXPECT_EQ(imageName(*bar->orangeBarView()), "progress11") << "it stops on the last frame";

  // A second crossing during a run starts over at the first frame with one timer.
  other->configViewwithIsOut(false, true, false, "", "", 150, 113, true, true);
  // Two timers on one bar would move it two frames per interval, and the list would no longer
  // match.
  EXPECT_EQ(framesOf(*other, 11), eleven);
  EXPECT_EQ(other->frameCounter(), 1);
}

// Two ripples, each 350 wide, move together and take turns going round to the back, so their
// distance has to stay exactly one width for no gap to open.
TEST_F(BiddingCellTest, RipplesSlideWithoutAGap) {
  auto bar = biddingRow()->priceProgressView();
  auto r1 = bar->rippleView1(), r2 = bar->rippleView2();
  EXPECT_EQ(r1->frame(), platform::Rect::make(0, 0, 350, 23));
  EXPECT_EQ(r2->frame(), platform::Rect::make(-350, 0, 350, 23));
  EXPECT_TRUE(bar->orangeBarView()->clipsToBounds());
  for (int tick = 1; tick <= 800; ++tick) {
    advance(PriceProgressView::kRippleInterval);
    const double x1 = r1->frame().x(), x2 = r2->frame().x();
    // Asserted and not just expected, so that a broken step ends the loop instead of failing again
    // on the ticks that follow.
    ASSERT_EQ(std::abs(x1 - x2), 350) << "tick " << tick;
    // Side by side they cover [min, min + 700), which must hold the visible part of a filled bar.
    ASSERT_TRUE(std::min(x1, x2) <= 0 && std::min(x1, x2) + 700 >= 349) << "tick " << tick << ": " << x1 << ", " << x2;
  }
  bar->cancelTimer();
  const double x = r1->frame().x();
  advance(1);
  EXPECT_EQ(r1->frame().x(), x);
}

// The pictures build on one another: prices and seconds are set once, and later calls change only
// the button, bar and tip. No time is advanced between the steps, so the ring keeps the 0.4 that
// "6" gave it.
TEST_F(BiddingCellTest, PicturesOfTheBiddingRow) {
  auto row = biddingRow();
  row->updateBiddingCellWithCurrentPrice("12.35", "12.80", "3000", "1500", "2000");
  row->updateLeftTimeWith("6");
  row->updateCircleWithLeftTime("6");
  const double full = PriceProgressView::fullBarConstant();
  row->configCarAnimationWithIsOut(false, false, true, "10", "12.35", full * 0.4, full * 0.4 - 37, false, false);
  EXPECT_TRUE(picture(*row, "bidding-ring-midway"));
  row->updateBidButtonImageWithIsHigh(true);
  row->configCarAnimationWithIsOut(false, true, true, "10", "14", full, full - 37, false, false);
  row->showBidSuccessTip();
  EXPECT_TRUE(picture(*row, "bidding-over-reserve"));
  // Calls the tap's handler directly to get the disabled button into the picture.
  row->bidButtonClicked();
  row->configCarAnimationWithIsOut(true, true, false, "10", "14", full * 0.7, full * 0.7 - 37, false, false);
  EXPECT_TRUE(picture(*row, "bidding-out-disabled"));
}

}  // namespace
}  // namespace app::test
