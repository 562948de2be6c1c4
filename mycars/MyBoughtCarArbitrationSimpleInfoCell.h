// The order row of a bought car before payment with an amount agreed in arbitration.
#pragma once

#include "mycars/MyBoughtCarArbitrationInfoCell.h"

namespace app {

class MyBoughtCarArbitrationSimpleInfoCell : public MyBoughtCarArbitrationInfoCell {
 public:
  static constexpr char kReuseIdentifier[] = "MyBoughtCarArbitrationSimpleInfoCell";
  MyBoughtCarArbitrationSimpleInfoCell() : MyBoughtCarArbitrationInfoCell(kReuseIdentifier, true, false) {}
  // As the Common Simple row, with the arbitration amount as "-%@".
  void setPayInfoWithTotalPrice(const Figure& totalPrice, const Figure& carPrice, const Figure& tradeServiceFee,
                                const Figure& serviceDeliveryFee, const Figure& arbitrationBargainAmount);
};

}  // namespace app
