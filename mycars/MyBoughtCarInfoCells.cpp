// The two pairs of the bought-car order rows: how each places its buttons and fills its figures.
#include "mycars/MyBoughtCarArbitrationCompleteInfoCell.h"
#include "mycars/MyBoughtCarArbitrationSimpleInfoCell.h"
#include "mycars/MyBoughtCarCommonCompleteInfoCell.h"
#include "mycars/MyBoughtCarCommonSimpleInfoCell.h"

namespace app {

// ---- Common pair ----

void MyBoughtCarCommonInfoCell::setLotteryAreaContentWithProductType(const Figure& productType,
                                                                     const Figure& carSourceType,
                                                                     const Figure& isTradeServiceFee,
                                                                     unsigned lotteryStatus,
                                                                     const Figure& lotteryAmount) {
  // Passing false hides the dispute button, also on a reused row; updataDispuateWithIsShowDispute
  // can bring it back afterwards. The qualified name picks the six-argument version of the base.
  MyBoughtCarInfoCell::setLotteryAreaContentWithProductType(productType, carSourceType, isTradeServiceFee,
                                                            lotteryStatus, lotteryAmount, false);
}

void MyBoughtCarCommonInfoCell::updataDispuateWithIsShowDispute(bool isShowDispute, bool isShowLottery) {
  // The dispute flag shows or hides its button, while the lottery flag affects only the places:
  // the lottery button's visibility comes from fillLottery.
  showDispute(isShowDispute);
  // Offsets move the centres from the middle of the row. Stacked, the centres are 60 points apart,
  // which leaves 24 between two buttons 36 high; a button on its own sits in the middle.
  const bool stacked = isShowDispute && isShowLottery;
  disputeOffset_ = stacked ? -40 : 0;
  lotteryOffset_ = stacked ? 20 : 0;
  // The offsets are read only in layoutButtons, so without a new layout pass the buttons would
  // stay where they were.
  setNeedsLayout();
}

void MyBoughtCarCommonInfoCell::layoutButtons(double width) {
  const double x = width - kButtonWidth - 15;
  const double middle = contentView()->bounds().size.height / 2;
  // Half the button's height turns the centre into a top edge: in a content view 270 high with
  // offset 0 the top is 135 - 18 = 117.
  lotteryButton()->setFrame({x, middle + lotteryOffset_ - kButtonHeight / 2, kButtonWidth, kButtonHeight});
  disputeButton()->setFrame({x, middle + disputeOffset_ - kButtonHeight / 2, kButtonWidth, kButtonHeight});
}

void MyBoughtCarCommonCompleteInfoCell::setPayInfoWithPayTotal(const Figure& payTotal, const Figure& totalPrice,
                                                               const Figure& carPrice, const Figure& tradeServiceFee,
                                                               const Figure& serviceDeliveryFee,
                                                               const Figure& voucherFee, const Figure& lotteryFee) {
  setCommonFigures(totalPrice, carPrice, tradeServiceFee, serviceDeliveryFee);
  // Deductions get a minus sign in front of the text as received. The voucher, prize and paid
  // total labels exist only if the base was built with complete set.
  voucherFeeLabel_->setText("-" + shown(voucherFee));
  lotteryFeeLabel_->setText("-" + shown(lotteryFee));
  actualPayPriceLabel_->setText(shown(payTotal));
}

// ---- Arbitration pair ----

void MyBoughtCarArbitrationInfoCell::setLotteryAreaContentWithProductType(const Figure& productType,
                                                                          const Figure& carSourceType,
                                                                          const Figure& isTradeServiceFee,
                                                                          unsigned lotteryStatus,
                                                                          const Figure& lotteryAmount) {
  // The dispute button is left alone and its present state decides about the tip, so showDispute
  // has to come before this call when the state changes. Neither button is placed here.
  fillLottery(productType, carSourceType, isTradeServiceFee, lotteryStatus, lotteryAmount,
              !disputeButton()->isHidden());
}

void MyBoughtCarArbitrationInfoCell::haveLotteryButton(bool lottery, bool dispute) {
  // Two buttons take 90 to 126 and 140 to 176; a single one takes 115 to 151, which has the same
  // middle, 133. In the single case the other top keeps its earlier value, and with both flags
  // false neither changes.
  if (lottery && dispute) {
    lotteryTop_ = 90;
    disputeTop_ = 140;
  } else if (lottery) {
    lotteryTop_ = 115;
  } else if (dispute) {
    disputeTop_ = 115;
  }
  setNeedsLayout();
}

void MyBoughtCarArbitrationInfoCell::layoutButtons(double width) {
  const double x = width - kButtonWidth - 15;
  // The tops are fixed distances from the upper edge and do not follow the row's height.
  lotteryButton()->setFrame({x, lotteryTop_, kButtonWidth, kButtonHeight});
  disputeButton()->setFrame({x, disputeTop_, kButtonWidth, kButtonHeight});
}

void MyBoughtCarArbitrationSimpleInfoCell::setPayInfoWithTotalPrice(const Figure& totalPrice, const Figure& carPrice,
                                                                    const Figure& tradeServiceFee,
                                                                    const Figure& serviceDeliveryFee,
                                                                    const Figure& arbitrationBargainAmount) {
  setCommonFigures(totalPrice, carPrice, tradeServiceFee, serviceDeliveryFee);
  // The agreed amount lowers what is due, hence the minus; this label needs the arbitration flag
  // in the base's constructor.
  arbitramentPriceLabel_->setText("-" + shown(arbitrationBargainAmount));
}

void MyBoughtCarArbitrationCompleteInfoCell::setPayInfoWithPayTotal(
    const Figure& payTotal, const Figure& totalPrice, const Figure& carPrice, const Figure& tradeServiceFee,
    const Figure& serviceDeliveryFee, const Figure& voucherFee, const Figure& lotteryFee,
    const Figure& arbitrationBargainAmount) {
  // Needs both constructor flags, as it writes to all four optional labels. The order of the
  // writes has no effect on the order on screen.
  setCommonFigures(totalPrice, carPrice, tradeServiceFee, serviceDeliveryFee);
  voucherFeeLabel_->setText("-" + shown(voucherFee));
  arbitramentPriceLabel_->setText("-" + shown(arbitrationBargainAmount));
  lotteryFeeLabel_->setText("-" + shown(lotteryFee));
  actualPayPriceLabel_->setText(shown(payTotal));
}

}  // namespace app
