// The order row of a bought car after payment (waiting for pick-up, deal done, or failed paid),
// without an amount agreed in arbitration.
#pragma once

#include "mycars/MyBoughtCarCommonInfoCell.h"

namespace app {

class MyBoughtCarCommonCompleteInfoCell : public MyBoughtCarCommonInfoCell {
 public:
  static constexpr char kReuseIdentifier[] = "MyBoughtCarCommonCompleteInfoCell";
  MyBoughtCarCommonCompleteInfoCell() : MyBoughtCarCommonInfoCell(kReuseIdentifier, false, true) {}
  // As the Simple row, then the voucher and the prize as "-%@" and the paid total as received.
  void setPayInfoWithPayTotal(const Figure& payTotal, const Figure& totalPrice, const Figure& carPrice,
                              const Figure& tradeServiceFee, const Figure& serviceDeliveryFee,
                              const Figure& voucherFee, const Figure& lotteryFee);

  const std::shared_ptr<platform::Label>& voucherFeeLabel() const { return voucherFeeLabel_; }
  const std::shared_ptr<platform::Label>& lotteryFeeLabel() const { return lotteryFeeLabel_; }
  const std::shared_ptr<platform::Label>& actualPayPriceLabel() const { return actualPayPriceLabel_; }
};

}  // namespace app
