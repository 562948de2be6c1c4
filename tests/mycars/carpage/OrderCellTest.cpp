// The bought car's order rows on their own: money shown in whole yuan, the payment tip, where the
// lottery and dispute buttons stand, the lottery states, and a reused row refilled.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "mycars/MyBoughtCarArbitrationCompleteInfoCell.h"
#include "mycars/MyBoughtCarArbitrationSimpleInfoCell.h"
#include "mycars/MyBoughtCarCommonCompleteInfoCell.h"
#include "mycars/MyBoughtCarCommonSimpleInfoCell.h"
#include "platform/foundation/Environment.h"
#include "tests/support/AppTestBase.h"

namespace app::test {
namespace {

using Figure = MyBoughtCarInfoCell::Figure;

class OrderCellTest : public AppTestBase {};

// The figure is multiplied by 10000 and the fraction dropped: "12.345678" is 123456.78 and shows
// 123456, and "9.99999" is 99999.9 and stays 99999 where rounding would give 100000. "0.58" has no
// exact binary form, so a careless product cut down could lose a yuan. Missing, empty and wordy
// text gives "0", "8.5万" is read up to its unit, and a tiny negative shows no minus sign.
TEST_F(OrderCellTest, TenThousandsBecomeWholeYuanCutNotRounded) {
  const struct {
    Figure text;
    const char* yuan;
  } cases[] = {
      {"0.05", "500"},      {"0.58", "5800"},     {"0.012", "120"}, {"12.345678", "123456"},
      {"9.99999", "99999"}, {"", "0"},            {std::nullopt, "0"}, {"abc", "0"},
      {"8.5万", "85000"},   {"-0.00001", "0"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MyBoughtCarInfoCell::wholeYuanFromTenThousands(c.text), c.yuan) << c.text.value_or("(none)");
}

// The tip has up to two parts, seller first, joined by a comma. Product type 4 drops the seller
// part and keeps only the commission part, when the fee flag is 1. For the other type tried, car
// source 2 silences the tip even with commission due. Missing values act like an ordinary order
// without commission, and "1.9" counts as flag 1, so its fraction is ignored.
TEST_F(OrderCellTest, PaymentTipByCentreSourceAndCommission) {
  const struct {
    Figure productType, carSourceType, isTradeServiceFee;
    const char* tip;
  } cases[] = {
      {"4", "0", "1", "提示：佣金从您的保证金中扣除"},
      {"1", "0", "0", "提示：车款支付给卖家"},
      {"1", "0", "1", "提示：车款支付给卖家,佣金从您的保证金中扣除"},
      {"1", "2", "1", ""},
      {"4", "2", "1", "提示：佣金从您的保证金中扣除"},
      {"4", "0", "0", ""},
      {std::nullopt, std::nullopt, std::nullopt, "提示：车款支付给卖家"},
      {"1", "-1", "1.9", "提示：车款支付给卖家,佣金从您的保证金中扣除"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MyBoughtCarInfoCell::paymentTip(c.productType, c.carSourceType, c.isTradeServiceFee), c.tip)
        << c.productType.value_or("-") << "/" << c.carSourceType.value_or("-") << "/" << c.isTradeServiceFee.value_or("-");
}

TEST_F(OrderCellTest, LotteryPicturesFollowTheScreenWidth) {
  EXPECT_EQ(MyBoughtCarInfoCell::lotteryImageNames(320).first, "iphone5_lottery");
  EXPECT_EQ(MyBoughtCarInfoCell::lotteryImageNames(375).second, "iphone6_lottery_pressed");
  EXPECT_EQ(MyBoughtCarInfoCell::lotteryImageNames(414).first, "iphone6p_lottery");
  // The width is set before the cell is built, so the picture found on its button can only come
  // from the 320 set.
  platform::environment().setScreen({320, 568, 2});
  MyBoughtCarCommonSimpleInfoCell cell;
  auto image = cell.lotteryButton()->backgroundImageForState(platform::ControlState::Normal);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->name(), "iphone5_lottery");
}

TEST_F(OrderCellTest, FiguresConvertOnlyThePriceAndThePayableTotal) {
  MyBoughtCarArbitrationCompleteInfoCell cell;
  // "10.35" is the paid total, "10.58" the payable total and "10.2" the car price, the last two in
  // ten thousands. The fees and deductions are already in yuan and only gain a sign. Adding up the
  // rows would give 102000 + 500 + 300 - 200 - 300 = 102300, so a label of 105800 proves the total
  // isn't recomputed.
  cell.setPayInfoWithPayTotal("10.35", "10.58", "10.2", "500", "300", "200", std::nullopt, "300");
  EXPECT_EQ(cell.carPriceLabel()->text(), "102000");
  EXPECT_EQ(cell.totalPriceLabel()->text(), "105800") << "the server's total, nothing subtracted";
  EXPECT_EQ(cell.tradeFeeLabel()->text(), "+500");
  EXPECT_EQ(cell.serviceFeeLabel()->text(), "+300");
  EXPECT_EQ(cell.voucherFeeLabel()->text(), "-200");
  EXPECT_EQ(cell.arbitramentPriceLabel()->text(), "-300");
  EXPECT_EQ(cell.lotteryFeeLabel()->text(), "-0") << "a missing prize shows 0";
  EXPECT_EQ(cell.actualPayPriceLabel()->text(), "10.35") << "the paid total as received";

  MyBoughtCarCommonSimpleInfoCell simple;
  // Both kinds of absence are mixed here: missing and empty text must each end as 0, with the fee
  // rows keeping their plus sign.
  simple.setPayInfoWithTotalPrice(std::nullopt, "", std::nullopt, "");
  EXPECT_EQ(simple.carPriceLabel()->text(), "0");
  EXPECT_EQ(simple.totalPriceLabel()->text(), "0");
  EXPECT_EQ(simple.tradeFeeLabel()->text(), "+0");
  EXPECT_EQ(simple.serviceFeeLabel()->text(), "+0");
}

// What a full lottery-area fill shows, for each family, lottery status and dispute flag. Tips
// here are for product type 1, car source type 0 and commission 0: "提示：车款支付给卖家".
struct LotteryCase {
  bool arbitration;
  // 0 shows no lottery, 1 offers the draw and 2 shows the prize; an unknown value such as 7
  // behaves like 0.
  unsigned status;
  bool dispute;
  bool lotteryShown;
  const char* lotteryTitle;
  const char* tip;
  double lotteryPlace;  // Common: centre offset; Arbitration: distance from the top
  double disputePlace;
};

TEST_F(OrderCellTest, LotteryAreaButtonsPlacesAndTip) {
  const char* kTip = "提示：车款支付给卖家";
  // Two buttons together are stacked, and one alone takes the middle place: 0 in a common row, 115
  // in an arbitration row. The families differ on the tip: a common row gives it up only for the
  // lottery button, an arbitration row for either button.
  const LotteryCase cases[] = {
      {false, 0, false, false, "", kTip, 0, 0},
      {false, 0, true, false, "", kTip, 0, 0},  // beside a lone dispute button the tip still shows
      {false, 1, false, true, "点击抽奖", "", 0, 0},
      {false, 1, true, true, "点击抽奖", "", 20, -40},
      {false, 2, false, true, "中奖100元", "", 0, 0},
      {false, 2, true, true, "中奖100元", "", 20, -40},
      {false, 7, true, false, "", kTip, 0, 0},
      {true, 0, false, false, "", kTip, 115, 115},
      {true, 0, true, false, "", "", 115, 115},
      {true, 1, false, true, "点击抽奖", "", 115, 115},
      {true, 1, true, true, "点击抽奖", "", 90, 140},
      {true, 2, false, true, "中奖100元", "", 115, 115},
      {true, 2, true, true, "中奖100元", "", 90, 140},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.arbitration ? "arbitration" : "common") << " status " << c.status
                                    << " dispute " << c.dispute);
    std::unique_ptr<MyBoughtCarInfoCell> cell;
    if (c.arbitration) cell = std::make_unique<MyBoughtCarArbitrationSimpleInfoCell>();
    else cell = std::make_unique<MyBoughtCarCommonCompleteInfoCell>();
    // The prize "100" reaches the title only in status 2; in status 1 the title asks for the draw
    // whatever the prize is.
    cell->setLotteryAreaContentWithProductType("1", "0", "0", c.status, "100", c.dispute);
    EXPECT_EQ(!cell->lotteryButton()->isHidden(), c.lotteryShown);
    if (c.lotteryShown) {
      EXPECT_TRUE(cell->lotteryButton()->isEnabled());
      EXPECT_EQ(cell->lotteryButton()->titleForState(platform::ControlState::Normal).value_or(""), c.lotteryTitle);
    }
    EXPECT_EQ(!cell->disputeButton()->isHidden(), c.dispute);
    EXPECT_EQ(cell->disputeButton()->isEnabled(), c.dispute);
    EXPECT_EQ(cell->descriptionLabel()->text(), c.tip);
    if (c.arbitration) {
      // This cast is unchecked and holds because the same flag chose the class above; keep the two
      // choices in step.
      auto& arb = static_cast<MyBoughtCarArbitrationInfoCell&>(*cell);
      // Places are compared only for visible buttons, since an arbitration row doesn't move them
      // when both are hidden.
      if (c.lotteryShown) {
        EXPECT_EQ(arb.constraintTopOfLotteryButton(), c.lotteryPlace);
      }
      if (c.dispute) {
        EXPECT_EQ(arb.constraintTopOfDisputeButton(), c.disputePlace);
      }
    } else {
      auto& common = static_cast<MyBoughtCarCommonInfoCell&>(*cell);
      // Common rows are compared even with hidden buttons, because their offsets go back to 0.
      EXPECT_EQ(common.constraint_V_AlignOfLotteryButton(), c.lotteryPlace);
      EXPECT_EQ(common.constraint_V_AlignOfDisputeButton(), c.disputePlace);
    }
  }
}

TEST_F(OrderCellTest, AReusedRowShowsNothingOfTheOrderBefore) {
  MyBoughtCarCommonCompleteInfoCell cell;
  // An order under dispute with the lottery to draw, then a drawn one: usable, stacked, no tip.
  cell.setLotteryAreaContentWithProductType("1", "0", "1", 1, "0", true);
  // Stands for a button left disabled by earlier use; the next fill has to enable it again.
  cell.lotteryButton()->setEnabled(false);
  cell.setLotteryAreaContentWithProductType("1", "0", "1", 2, std::nullopt, true);
  EXPECT_TRUE(cell.lotteryButton()->isEnabled()) << "a drawn lottery reopens its result";
  EXPECT_EQ(cell.lotteryButton()->titleForState(platform::ControlState::Normal).value_or(""), "中奖0元");
  EXPECT_EQ(cell.descriptionLabel()->text(), "");
  // Then an order without lottery or dispute: nothing of the buttons is left, the tip is back.
  cell.setLotteryAreaContentWithProductType("4", "0", "1", 0, std::nullopt, false);
  EXPECT_TRUE(cell.lotteryButton()->isHidden());
  EXPECT_TRUE(cell.disputeButton()->isHidden());
  // The stacked fills above had moved it to -40.
  EXPECT_EQ(cell.constraint_V_AlignOfDisputeButton(), 0);
  EXPECT_EQ(cell.descriptionLabel()->text(), "提示：佣金从您的保证金中扣除");

  // An arbitration row keeps its places when no button shows, and the call without a dispute say
  // leaves the dispute button as it is.
  MyBoughtCarArbitrationCompleteInfoCell arb;
  // Both buttons show, which sets 90 and 140; the next fill hides them and must leave those
  // numbers alone.
  arb.setLotteryAreaContentWithProductType("1", "0", "0", 1, "0", true);
  arb.setLotteryAreaContentWithProductType("1", "0", "0", 0, "0", false);
  EXPECT_EQ(arb.constraintTopOfLotteryButton(), 90);
  EXPECT_EQ(arb.constraintTopOfDisputeButton(), 140);
  // A lone dispute button moves to 115, the starting point for the shorter call below.
  arb.setLotteryAreaContentWithProductType("1", "0", "0", 0, "0", true);
  // Without the last argument only the lottery side and the tip change. Both buttons are now
  // visible, yet the dispute button stays at 115 instead of the 140 that the full call would give.
  arb.setLotteryAreaContentWithProductType("1", "0", "0", 2, std::string("50"));
  EXPECT_FALSE(arb.disputeButton()->isHidden());
  EXPECT_EQ(arb.descriptionLabel()->text(), "");
  EXPECT_EQ(arb.constraintTopOfDisputeButton(), 115) << "places stay";
}

TEST_F(OrderCellTest, StatusAndTapsReachTheBlocks) {
  MyBoughtCarCommonSimpleInfoCell cell;
  // With no deal time, the label keeps its caption and nothing after it.
  cell.setStatusImageWithName("bg_red_label", "交易失败", std::nullopt, platform::Color::rgb(255, 0, 0));
  EXPECT_EQ(cell.statusLabel()->text(), "交易失败");
  EXPECT_EQ(cell.dealTimeLabel()->text(), "成交时间：");
  ASSERT_TRUE(cell.statusImageView()->image());
  EXPECT_EQ(cell.statusImageView()->image()->name(), "bg_red_label");
  cell.clickLotteryButton();  // no block: nothing
  int lottery = 0, dispute = 0;
  cell.setLotteryButtonClicked([&] { ++lottery; });
  cell.setDisputeButtonClicked([&] { ++dispute; });
  // The tap goes through the control's event rather than the click method, so the button's wiring
  // is tested too; a handler attached twice would count 2.
  cell.lotteryButton()->sendActionsForControlEvents(platform::ControlEventTouchUpInside);
  cell.disputeButton()->sendActionsForControlEvents(platform::ControlEventTouchUpInside);
  EXPECT_EQ(lottery, 1);
  EXPECT_EQ(dispute, 1);
}

}  // namespace
}  // namespace app::test
