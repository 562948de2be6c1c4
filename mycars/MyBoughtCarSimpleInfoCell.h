// The older order row before payment (registered, never shown).
#pragma once

#include "mycars/MyBoughtCarOlderInfoCells.h"

namespace app {

// Both setters take a row of arguments of the one type Figure, so two swapped figures still
// compile and simply show in the wrong place. Check a call against the parameter names, not just
// their number.
class MyBoughtCarSimpleInfoCell : public MyBoughtCarOlderInfoCell {
 public:
  static constexpr char kReuseIdentifier[] = "MyBoughtCarSimpleInfoCell";
  MyBoughtCarSimpleInfoCell();

  // Figures are optional, so a caller passes on what the server left out without making up a
  // value.
  void setDealFailBeforePayInfoWithTotalPrice(const Figure& totalPrice, const Figure& carPrice,
                                              const Figure& tradeServiceFee, const Figure& serviceDeliveryFee,
                                              const Figure& arbitrationBargainAmount, const Figure& dealTime);
  // carPrice is the fifth argument here but the second in the setter above, so an argument list
  // can't be copied from one to the other.
  void setWaitForPayInfoWithTotalPrice(const Figure& totalPrice, const Figure& promotionFee, const Figure& productType,
                                       const Figure& carSourceType, const Figure& carPrice,
                                       const Figure& isTradeServiceFee, const Figure& tradeServiceFee,
                                       const Figure& serviceDeliveryFee, const Figure& arbitrationBargainAmount,
                                       const Figure& dealTime);

  const std::shared_ptr<platform::Label>& totalPriceLabel() const { return totalPriceLabel_; }
  const std::shared_ptr<platform::Label>& detailLabel() const { return detailLabel_; }

 private:
  std::shared_ptr<platform::Label> totalPriceLabel_;
  std::shared_ptr<platform::Label> detailLabel_;
};

}  // namespace app
