// The Arbitration pair of the bought-car order rows (an amount agreed in arbitration): one more
// figure, and the buttons placed by their distance from the top of the row.
#pragma once

#include "mycars/MyBoughtCarInfoCell.h"

namespace app {

class MyBoughtCarArbitrationInfoCell : public MyBoughtCarInfoCell {
 public:
  using MyBoughtCarInfoCell::setLotteryAreaContentWithProductType;
  // The lottery button and the tip as the full call sets them; the dispute button and the places
  // stay as they are.
  void setLotteryAreaContentWithProductType(const Figure& productType, const Figure& carSourceType,
                                            const Figure& isTradeServiceFee, unsigned lotteryStatus,
                                            const Figure& lotteryAmount) override;
  // One button at 115 points from the top; both: the lottery button at 90, the dispute button at
  // 140; neither: the places stay.
  void haveLotteryButton(bool lottery, bool dispute);

  const std::shared_ptr<platform::Label>& arbitramentPriceLabel() const { return arbitramentPriceLabel_; }
  double constraintTopOfLotteryButton() const { return lotteryTop_; }
  double constraintTopOfDisputeButton() const { return disputeTop_; }

 protected:
  using MyBoughtCarInfoCell::MyBoughtCarInfoCell;
  void placeButtons(bool lotteryShown, bool dispute) override { haveLotteryButton(lotteryShown, dispute); }
  void layoutButtons(double width) override;

 private:
  double lotteryTop_ = 115;
  double disputeTop_ = 115;
};

}  // namespace app
