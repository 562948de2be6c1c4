/*
 * Checks the rows shown before bidding starts: the one where a tender price is typed or stepped,
 * and the ones that wait for the start. The tender row reports to the page through callbacks,
 * which the fixture writes into one ordered list, so tests can compare both what was told and in
 * which order. Holding a step button is played on the test clock, with ticks coming from a timer
 * the row owns. Both kinds of row are given the same price and fee texts to show where they agree
 * and where they differ.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "auction/NoPrivilegeCell.h"
#include "auction/TenderCell.h"
#include "auction/WaitBidCell.h"
#include "auction/WaitBidCellUnTender.h"
#include "platform/dispatch/RunLoop.h"
#include "tests/auction/cells/CellsFixture.h"

namespace app::test {
namespace {

using platform::Color;
using platform::ControlState;

// Collects the tender row's callbacks in `heard`, one entry per call. The list keeps growing
// through a test, so tests clear it before a step whose exact calls they compare.
class TenderCellTest : public CellsTest {
 protected:
  // A tender row on the window whose callbacks write what they hear into `heard`.
  std::shared_ptr<TenderCell> tenderRow() {
    auto cell = show(platform::makeView<TenderCell>());
    cell->setSubButtonBeginPress([this] { heard.push_back("sub begin"); });
    cell->setSubButtonFinishPress([this] { heard.push_back("sub finish"); });
    cell->setSubPricePerSecondBlock([this] { heard.push_back("sub tick"); });
    cell->setAddButtonBeginPress([this] { heard.push_back("add begin"); });
    cell->setAddButtonFinishPress([this] { heard.push_back("add finish"); });
    cell->setAddPricePerSecondBlock([this] { heard.push_back("add tick"); });
    cell->setDidPriceChanged([this](const std::string& text) { heard.push_back("typed " + text); });
    cell->setDidBeginEdit([this] { heard.push_back("begin edit"); });
    cell->setConfirmButtonClickedBlock([this] { heard.push_back("confirm"); });
    return cell;
  }
  long count(const std::string& what) const { return std::count(heard.begin(), heard.end(), what); }

  std::vector<std::string> heard;
};

// Nothing has been set on the row yet, so this is the look it has by itself. No timer may exist
// before a step button is pressed.
TEST_F(TenderCellTest, LoadsWithTheTenderBadgeAFramedPriceAndTheOrangeConfirmButton) {
  auto cell = tenderRow();
  EXPECT_EQ(cell->statusLabel()->text(), "投标中");
  EXPECT_EQ(cell->statusImageView()->image()->name(), "bg_orange_label");
  EXPECT_EQ(cell->clockImageView()->image()->name(), "bg_orange_clock");
  EXPECT_EQ(cell->priceBgView()->layer().borderColor(), Color::rgb(217, 217, 217));
  EXPECT_EQ(cell->priceBgView()->layer().borderWidth(), 0.5);
  for (auto [state, name] : {std::pair{ControlState::Normal, "conformButtonOrange"},
                             std::pair{ControlState::Highlighted, "conformButtonOrange_pressed"}}) {
    auto image = cell->confirmButton()->backgroundImageForState(state);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->name(), name);
    EXPECT_EQ(image->capInsets(), (platform::EdgeInsets{4, 4, 4, 4}));
  }
  EXPECT_FALSE(cell->mTimer());
}

// Whole new texts after a typed change: three digits and two decimals at most, ASCII digits only.
TEST_F(TenderCellTest, TypedPricesPassOnlyAsThreeDigitsAndTwoDecimals) {
  // The rule is applied to the text as it would be after the change. "12" plus "." is accepted
  // because "12." is on the way to "12.3", but "." alone has no digit in front. "123" plus "4"
  // would make four digits, and "12.34" plus "5" three decimals. Digits of other scripts, such as
  // the full-width １, are refused too.
  struct Case {
    std::string before, typed;
    bool accepted;
  } cases[] = {
      {"12", "3", true},       {"123", "4", false},     {"12.34", "5", false}, {"", ".", false},
      {"", "5", true},         {"12", ".", true},       {"12.", "3", true},    {"1", "a", false},
      {"1", "１", false},      {"1", "٣", false},       {"", "0", true},       {"1", " ", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.before + " + " + c.typed);
    auto cell = tenderRow();
    cell->priceField()->setText(c.before);
    ASSERT_TRUE(cell->priceField()->becomeFirstResponder());
    // Drops the "begin edit" that taking the focus has just added, so that only the typed change
    // remains to compare.
    heard.clear();
    EXPECT_EQ(cell->priceField()->insertText(c.typed), c.accepted);
    if (c.accepted) {
      EXPECT_EQ(cell->priceField()->text(), c.before + c.typed);
      EXPECT_EQ(heard, std::vector<std::string>{"typed " + c.before + c.typed});
      EXPECT_EQ(hudText(), "");
    } else {
      EXPECT_EQ(cell->priceField()->text(), c.before) << "a refused change keeps the old text";
      EXPECT_TRUE(heard.empty());
      EXPECT_EQ(hudText(), TenderCell::kBadPriceMessage);
    }
    TaviProgressHUD::sharedView()->hide();  // the last case's message goes before its time
    // Lets the overlay finish hiding. A message left over from a refused case could otherwise be
    // read by an accepted one, which expects no text.
    advance(1);
    cell->removeFromSuperview();
  }
}

TEST_F(TenderCellTest, DeletingEverythingIsAcceptedAndTold) {
  auto cell = tenderRow();
  cell->priceField()->setText("5");
  ASSERT_TRUE(cell->priceField()->becomeFirstResponder());
  // The text set by code just before is not reported; only the start of editing is.
  EXPECT_EQ(heard, std::vector<std::string>{"begin edit"});
  EXPECT_TRUE(cell->priceField()->deleteBackward());
  // The callback gets an empty text, so the entry is just "typed " with its trailing space. An
  // empty field has to pass the price rule, or the last digit could never be deleted.
  EXPECT_EQ(heard.back(), "typed ");
  EXPECT_TRUE(cell->priceField()->pressReturn());
  EXPECT_FALSE(cell->priceField()->isFirstResponder()) << "return hides the keyboard";
}

// Holding a step button on the virtual clock: a tick every 0.1 s while held, the finish press on
// release; one timer for both buttons.
TEST_F(TenderCellTest, HeldButtonsRepeatOnOneSharedTimer) {
  auto cell = tenderRow();
  // Sends the control events straight to a button rather than through touches, which lets the test
  // hold both buttons at once.
  auto press = [](const std::shared_ptr<platform::Button>& b, unsigned event) { b->sendActionsForControlEvents(event); };

  press(cell->addButton(), platform::ControlEventTouchDown);
  // The press itself is told as a begin, not a tick; the first tick comes 0.1 s later. Hence ten
  // ticks after one second.
  EXPECT_EQ(heard, std::vector<std::string>{"add begin"});
  ASSERT_TRUE(cell->mTimer());
  EXPECT_EQ(cell->mTimer()->modes(), platform::TimerModes::Common) << "it fires while the finger tracks";
  advance(1.0);
  EXPECT_EQ(count("add tick"), 10);

  // − pressed while + is held: no second timer; releasing − stops the shared one.
  auto timer = cell->mTimer();
  press(cell->subButton(), platform::ControlEventTouchDown);
  EXPECT_EQ(cell->mTimer(), timer);
  // The second button still reports its press, though it starts no timer of its own.
  EXPECT_EQ(count("sub begin"), 1);
  // Two more intervals bring the add ticks from 10 to 12.
  advance(0.2);
  EXPECT_EQ(count("add tick"), 12) << "the timer keeps stepping the way it began";
  EXPECT_EQ(count("sub tick"), 0);
  press(cell->subButton(), platform::ControlEventTouchUpInside);
  EXPECT_FALSE(cell->mTimer());
  // The row has let go of its timer by now, so the pointer kept by the test is used to see that it
  // was really stopped and not just forgotten.
  EXPECT_FALSE(timer->isValid());
  EXPECT_EQ(heard.back(), "sub finish");
  advance(1.0);
  EXPECT_EQ(count("add tick"), 12) << "+ is still held but no longer repeats";
  // A release outside the button is also told as a finish, even though the timer was already gone.
  press(cell->addButton(), platform::ControlEventTouchUpOutside);
  EXPECT_EQ(heard.back(), "add finish");

  // A quick tap: no tick, one finish.
  heard.clear();
  press(cell->subButton(), platform::ControlEventTouchDown);
  // Half an interval, so the release comes before the first tick is due.
  advance(0.05);
  press(cell->subButton(), platform::ControlEventTouchUpInside);
  EXPECT_EQ(heard, (std::vector<std::string>{"sub begin", "sub finish"}));

  // A drag out of the button stops the repeat without a finish; so does the page's scroll.
  for (auto stop : {std::function<void()>([&] { press(cell->subButton(), platform::ControlEventTouchDragExit); }),
                    std::function<void()>([&] { cell->cancleTimer(); })}) {
    heard.clear();
    press(cell->subButton(), platform::ControlEventTouchDown);
    // Ticks fall at 0.1, 0.2 and 0.3, which gives the three expected below. The half second after
    // the stop would add five more if the timer were still running.
    advance(0.35);
    stop();
    advance(0.5);
    EXPECT_EQ(heard, (std::vector<std::string>{"sub begin", "sub tick", "sub tick", "sub tick"}));
    EXPECT_FALSE(cell->mTimer());
  }
}

TEST_F(TenderCellTest, AGoneRowLeavesNoTimerRunning) {
  // The row is not put on the window, as the window would keep it alive. It goes at the closing
  // brace while its button is still held, and must take its timer with it; the count is compared
  // with the one from before, so other timers don't matter.
  const std::size_t before = platform::mainRunLoop().validTimerCount();
  {
    auto cell = platform::makeView<TenderCell>();
    cell->addButtonTouchDown();
    EXPECT_EQ(platform::mainRunLoop().validTimerCount(), before + 1);
  }
  EXPECT_EQ(platform::mainRunLoop().validTimerCount(), before);
  // Runs the clock past several intervals, when a leftover timer would have fired into the
  // destroyed row.
  advance(1);
}

// No callback is set, so each step passes if it does nothing harmful. The press is held for 0.3 s
// to reach the tick callback as well, and the two buttons end with the two different kinds of
// release.
TEST_F(TenderCellTest, UnsetCallbacksAreSkipped) {
  auto cell = show(platform::makeView<TenderCell>());
  cell->addButtonTouchDown();
  advance(0.3);
  cell->addButtonTouchUpInSide();
  cell->subButtonTouchDown();
  cell->subButtonTouchUpOutSide();
  cell->confirmButtonClicked();
  cell->priceField()->becomeFirstResponder();
  // The price rule decides by itself whether the text is accepted; the missing callback does not
  // refuse it.
  EXPECT_TRUE(cell->priceField()->insertText("9"));
  EXPECT_FALSE(cell->mTimer());
}

TEST_F(TenderCellTest, ConfirmTellsThePageAndLeavesTheKeyboard) {
  auto cell = tenderRow();
  cell->priceField()->becomeFirstResponder();
  ASSERT_TRUE(driver().tap(*cell->confirmButton()));
  EXPECT_EQ(heard.back(), "confirm");
  // The row leaves the focus in the field on confirm, so hiding the keyboard is up to the page.
  EXPECT_TRUE(cell->priceField()->isFirstResponder());
}

TEST_F(TenderCellTest, ATouchOnTheRowOutsideItsControlsHidesTheKeyboard) {
  auto cell = tenderRow();
  cell->priceField()->becomeFirstResponder();
  // The point is given in the row's own coordinates and converted for the driver. The row is 270
  // high, so 260 lies ten points above its lower edge.
  ASSERT_TRUE(driver().tapAt(cell->convertPointToView({300, 260}, nullptr)));
  EXPECT_FALSE(cell->priceField()->isFirstResponder());
}

// The fee lines of the tender row and of the waiting row, from the same texts.
TEST_F(TenderCellTest, FeesShowInTenThousandsWithFullWidthSigns) {
  // Unlike the result rows, these are given the total and show it unchanged, even "x" or "1.155".
  // The last label is that total less the promotion: 10.95 - 0.20 = 10.75, or 3.50 - 5.00 = -1.50
  // with no floor at zero; a total that is not a number counts as zero there. Halves round up:
  // 1550 is 0.155 and shows as 0.16, and 50 is 0.005 and shows as 0.01.
  struct Case {
    std::string name, price, trade, service, total, promotion;
    std::string tenderPrice, tradeText, serviceText, totalText, promotionText, discountText;
  } cases[] = {
      {"plain", "10.5", "3000", "1500", "10.95", "2000", "10.50", "＋0.30", "＋0.15", "10.95", "－0.20", "10.75"},
      {"decimals dropped", "8", "1500.8", "99.9", "8.02", "0", "8.00", "＋0.15", "＋0.01", "8.02", "－0.00", "8.02"},
      {"not numbers", "8", "abc", "", "x", "?", "8.00", "＋0.00", "＋0.00", "x", "－0.00", "0.00"},
      {"discount over the total", "3.5", "0", "0", "3.50", "50000", "3.50", "＋0.00", "＋0.00", "3.50", "－5.00", "-1.50"},
      {"no binary rounding", "1", "1550", "0", "1.155", "50", "1.00", "＋0.16", "＋0.00", "1.155", "－0.01", "1.15"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto tender = platform::makeView<TenderCell>();
    tender->setTenderPrice(c.price, c.trade, c.service, c.total, c.promotion);
    EXPECT_EQ(tender->priceField()->text(), c.price) << "the tender row shows the text as given";
    EXPECT_EQ(tender->tenderPriceLabel()->text(), c.price);
    auto waiting = platform::makeView<WaitBidCell>();
    waiting->setTenderPrice(c.price, c.trade, c.service, c.total, c.promotion);
    EXPECT_EQ(waiting->tenderPriceLabel()->text(), c.tenderPrice);
    // Both rows' labels are listed in the same order, so one set of index checks serves both; a
    // change to one list must be made in the other.
    for (const auto& [row, labels] :
         {std::pair{"tender", std::vector{tender->tradeFeeLabel(), tender->serviceFeeLabel(), tender->heshouPriceLabel(),
                                          tender->promotionFeeLabel(), tender->discountPriceLabel()}},
          std::pair{"waiting", std::vector{waiting->tradeFeeLabel(), waiting->serviceFeeLabel(),
                                           waiting->heshouPriceLabel(), waiting->promotionFeeLabel(),
                                           waiting->discountPriceLabel()}}}) {
      SCOPED_TRACE(row);
      EXPECT_EQ(labels[0]->text(), c.tradeText);
      EXPECT_EQ(labels[1]->text(), c.serviceText);
      EXPECT_EQ(labels[2]->text(), c.totalText);
      EXPECT_EQ(labels[3]->text(), c.promotionText);
      EXPECT_EQ(labels[4]->text(), c.discountText);
    }
  }
}

TEST_F(TenderCellTest, FeesBeingAskedForShowDotsUnderTheNewPrice) {
  auto cell = platform::makeView<TenderCell>();
  // Real figures go in first, so the dots below must have replaced them. A trade fee of "..."
  // alone switches all five labels to dots, although the service fee and total passed with it are
  // numbers.
  cell->setTenderPrice("10.00", "3000", "1500", "10.45", "0");
  cell->setTenderPrice("10.01", "...", "1500", "10.45", "0");
  EXPECT_EQ(cell->priceField()->text(), "10.01");
  EXPECT_EQ(cell->tenderPriceLabel()->text(), "10.01");
  for (auto& label : {cell->tradeFeeLabel(), cell->serviceFeeLabel(), cell->heshouPriceLabel(),
                      cell->promotionFeeLabel(), cell->discountPriceLabel()}) {
    EXPECT_EQ(label->text(), "...");
  }
  // The waiting row has no such state: "..." is a fee that is not a number.
  auto waiting = platform::makeView<WaitBidCell>();
  waiting->setTenderPrice("10", "...", "1500", "10.45", "0");
  EXPECT_EQ(waiting->tradeFeeLabel()->text(), "＋0.00");
}

TEST_F(TenderCellTest, TimeLeftReadsHoursAndMinutes) {
  // Whole hours and the minutes left over, with seconds dropped: 7265 is 2 hours and 65 seconds,
  // so 1 minute. Minutes are not padded, hours run on past a day (90061.9 gives 25), and text that
  // is not a number reads as zero.
  const std::pair<std::string, std::string> cases[] = {
      {"3599", "0小时59分"}, {"59", "0小时0分"}, {"7265", "2小时1分"}, {"abc", "0小时0分"}, {"90061.9", "25小时1分"}};
  auto cell = platform::makeView<TenderCell>();
  for (const auto& [seconds, shown] : cases) {
    cell->updateLeftTimeWithSecond(seconds);
    EXPECT_EQ(cell->timeLabel()->text(), shown) << seconds;
  }
}

class WaitBidCellTest : public CellsTest {};

TEST_F(WaitBidCellTest, TheStatusColoursTheTimeAndTheLine) {
  const Color orange = Color::rgb(255, 132, 0), amber = Color::rgb(255, 181, 27);
  struct Case {
    std::string image, title, clock;
    // The colour expected for both the time text and the line. The third title is the first one
    // with a space at its end; with the yellow badge and clock it comes out amber, not orange.
    Color tone;
  } cases[] = {{"bg_orange_label", "投标中", "bg_orange_clock", orange},
               {"bg_yellow_label", "等待竞价", "bg_yellow_clock", amber},
               {"bg_yellow_label", "投标中 ", "bg_yellow_clock", amber}};
  // `WaitBidCell` is held as a `WaitBidCellUnTender`, so both rows are checked through the same
  // setter.
  std::vector<std::shared_ptr<WaitBidCellUnTender>> rows = {platform::makeView<WaitBidCell>(),
                                                            platform::makeView<WaitBidCellUnTender>()};
  for (const auto& row : rows) {
    for (const auto& c : cases) {
      SCOPED_TRACE(row->className() + " " + c.title);
      row->setStatusImageWithName(c.image, c.title, c.clock);
      EXPECT_EQ(row->statusImageView()->image()->name(), c.image);
      EXPECT_EQ(row->statusLabel()->text(), c.title);
      EXPECT_EQ(row->clockImageView()->image()->name(), c.clock);
      EXPECT_EQ(row->timeLabel()->textColor(), c.tone);
      EXPECT_EQ(row->lineView()->backgroundColor(), c.tone);
    }
  }
}

TEST_F(WaitBidCellTest, StartTimeAndTenderStatus) {
  auto row = platform::makeView<WaitBidCell>();
  row->setStartTimeWithIsToday(true, "14:00");
  EXPECT_EQ(row->timeLabel()->text(), "今日14:00开始竞价拍卖！");
  row->setStartTimeWithIsToday(false, "09:30");
  EXPECT_EQ(row->timeLabel()->text(), "明日09:30开始竞价拍卖！");
  // The label stays hidden until a tender price is shown. After that the flag changes its words
  // and not whether it is visible.
  EXPECT_TRUE(row->isHighLabel()->isHidden());
  row->showPriceStatusWithMyTenderPrice("12.3", true);
  EXPECT_EQ(row->myTenderPriceLabel()->text(), "您的投标金额：12.30万元");
  EXPECT_FALSE(row->isHighLabel()->isHidden());
  EXPECT_EQ(row->isHighLabel()->text(), "（您是投标最高价）");
  // A price that is not a number is shown as 0.00 rather than refused.
  row->showPriceStatusWithMyTenderPrice("junk", false);
  EXPECT_EQ(row->myTenderPriceLabel()->text(), "您的投标金额：0.00万元");
  EXPECT_EQ(row->isHighLabel()->text(), "（您不是投标最高价）");
}

TEST_F(WaitBidCellTest, PicturesOfTheTenderAndWaitingRows) {
  auto tender = show(platform::makeView<TenderCell>());
  tender->setTenderPrice("12.35", "3000", "1500", "12.80", "2000");
  tender->updateLeftTimeWithSecond("7265");
  EXPECT_TRUE(picture(*tender, "tender"));
  // The dots state needs no other figures, so the remaining texts can be empty.
  tender->setTenderPrice("12.36", "...", "", "", "");
  EXPECT_TRUE(picture(*tender, "tender-asking-fees"));
  // Rows are shown at the same place on the window, so each is removed before the next one comes.
  tender->removeFromSuperview();

  auto waiting = show(platform::makeView<WaitBidCell>());
  waiting->setStatusImageWithName("bg_yellow_label", "等待竞价", "bg_yellow_clock");
  waiting->setStartTimeWithIsToday(true, "14:00");
  waiting->showPriceStatusWithMyTenderPrice("12.35", true);
  waiting->setTenderPrice("12.35", "3000", "1500", "12.80", "2000");
  EXPECT_TRUE(picture(*waiting, "wait-bid"));
  waiting->removeFromSuperview();

  auto untendered = show(platform::makeView<WaitBidCellUnTender>());
  untendered->setStatusImageWithName("bg_yellow_label", "等待竞价", "bg_yellow_clock");
  untendered->setStartTimeWithIsToday(false, "10:00");
  EXPECT_TRUE(picture(*untendered, "wait-bid-untendered"));
  untendered->removeFromSuperview();

  auto none = show(platform::makeView<NoPrivilegeCell>());
  EXPECT_TRUE(picture(*none, "no-privilege"));
  // The same row serves for the missing network with other words. `picture` only lays out what is
  // marked as needing it, so the row is marked first to have the new text placed.
  none->textLabel()->setText("网络不可用");
  none->setNeedsLayout();
  EXPECT_TRUE(picture(*none, "no-network"));
}

}  // namespace
}  // namespace app::test
