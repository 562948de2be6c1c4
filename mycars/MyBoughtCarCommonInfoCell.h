// The Common pair of the bought-car order rows (no amount agreed in arbitration): the two buttons
// sit beside the figures, centred on the row, and stack when both show.
#pragma once

#include "mycars/MyBoughtCarInfoCell.h"

namespace app {

class MyBoughtCarCommonInfoCell : public MyBoughtCarInfoCell {
 public:
  using MyBoughtCarInfoCell::setLotteryAreaContentWithProductType;
  // As the full call with the dispute flag NO.
  void setLotteryAreaContentWithProductType(const Figure& productType, const Figure& carSourceType,
                                            const Figure& isTradeServiceFee, unsigned lotteryStatus,
                                            const Figure& lotteryAmount) override;
  // The dispute button shown and usable only with `showDispute`; with both buttons the dispute
  // button moves 40 points up and the lottery button 20 down from the row's middle, else neither.
  void updataDispuateWithIsShowDispute(bool showDispute, bool showLottery);

  double constraint_V_AlignOfLotteryButton() const { return lotteryOffset_; }
  double constraint_V_AlignOfDisputeButton() const { return disputeOffset_; }

 protected:
  using MyBoughtCarInfoCell::MyBoughtCarInfoCell;
  void placeButtons(bool lotteryShown, bool dispute) override { updataDispuateWithIsShowDispute(dispute, lotteryShown); }
  void layoutButtons(double width) override;

 private:
  double lotteryOffset_ = 0;
  double disputeOffset_ = 0;
};

}  // namespace app
