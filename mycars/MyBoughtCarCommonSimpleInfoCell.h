// The order row of a bought car before payment (waiting for payment, or failed unpaid), without an
// amount agreed in arbitration.
#pragma once

#include "mycars/MyBoughtCarCommonInfoCell.h"

namespace app {

class MyBoughtCarCommonSimpleInfoCell : public MyBoughtCarCommonInfoCell {
 public:
  static constexpr char kReuseIdentifier[] = "MyBoughtCarCommonSimpleInfoCell";
  MyBoughtCarCommonSimpleInfoCell() : MyBoughtCarCommonInfoCell(kReuseIdentifier, false, false) {}
  // Payable total and car price in whole yuan, the two fees as "+%@".
  void setPayInfoWithTotalPrice(const Figure& totalPrice, const Figure& carPrice, const Figure& tradeServiceFee,
                                const Figure& serviceDeliveryFee) {
    setCommonFigures(totalPrice, carPrice, tradeServiceFee, serviceDeliveryFee);
  }
};

}  // namespace app
