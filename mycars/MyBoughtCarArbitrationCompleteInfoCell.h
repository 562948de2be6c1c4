// The order row of a bought car after payment with an amount agreed in arbitration.
#pragma once

#include "mycars/MyBoughtCarArbitrationInfoCell.h"

namespace app {

class MyBoughtCarArbitrationCompleteInfoCell : public MyBoughtCarArbitrationInfoCell {
 public:
  static constexpr char kReuseIdentifier[] = "MyBoughtCarArbitrationCompleteInfoCell";
  MyBoughtCarArbitrationCompleteInfoCell() : MyBoughtCarArbitrationInfoCell(kReuseIdentifier, true, true) {}
  // As the Common Complete row, with the arbitration amount as "-%@".
  void setPayInfoWithPayTotal(const Figure& payTotal, const Figure& totalPrice, const Figure& carPrice,
                              const Figure& tradeServiceFee, const Figure& serviceDeliveryFee,
                              const Figure& voucherFee, const Figure& lotteryFee,
                              const Figure& arbitrationBargainAmount);

  const std::shared_ptr<platform::Label>& voucherFeeLabel() const { return voucherFeeLabel_; }
  const std::shared_ptr<platform::Label>& lotteryFeeLabel() const { return lotteryFeeLabel_; }
  const std::shared_ptr<platform::Label>& actualPayPriceLabel() const { return actualPayPriceLabel_; }
};

}  // namespace app
