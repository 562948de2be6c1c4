// The older order row after payment (registered, never shown).
#pragma once

#include "mycars/MyBoughtCarOlderInfoCells.h"

namespace app {

// Shows the figures of a paid order in a few combined labels, with a drawn line setting the totals
// apart. Two setters take the raw figures, one for a deal that failed after payment and one for a
// car awaiting receipt or a finished deal. The private fill takes the fees and the voucher line as
// finished text, so wording that differs between the cases has to be settled before it is called.
class MyBoughtCarCompleteInfoCell : public MyBoughtCarOlderInfoCell {
 public:
  static constexpr char kReuseIdentifier[] = "MyBoughtCarCompleteInfoCell";
  MyBoughtCarCompleteInfoCell();

  // The parameters all share the type Figure, so the compiler does not notice two swapped ones;
  // the paid total comes first, before the total price.
  void setDealFailAfterPayInfoWithPayTotal(const Figure& payTotal, const Figure& totalPrice, const Figure& carPrice,
                                           const Figure& tradeServiceFee, const Figure& serviceDeliveryFee,
                                           const Figure& voucherFee, const Figure& arbitrationBargainAmount,
                                           const Figure& dealTime);
  // Product type, car source type and the trade fee flag sit between the total and the car price
  // here, so the argument lists of the two setters are not interchangeable.
  void setWaitRecieveOrDealSuccessInfoWithPayTotal(const Figure& payTotal, const Figure& totalPrice,
                                                   const Figure& productType, const Figure& carSourceType,
                                                   const Figure& isTradeServiceFee, const Figure& carPrice,
                                                   const Figure& tradeServiceFee, const Figure& serviceDeliveryFee,
                                                   const Figure& voucherFee, const Figure& arbitrationBargainAmount,
                                                   const Figure& dealTime);

  const std::shared_ptr<platform::Label>& payTotalLabel() const { return payTotalLabel_; }
  const std::shared_ptr<platform::Label>& feeLabel() const { return feeLabel_; }
  const std::shared_ptr<platform::Label>& totalPriceLabel() const { return totalPriceLabel_; }
  const std::shared_ptr<platform::Label>& deductionLabel() const { return deductionLabel_; }
  // The grey dashed line between the figures and the totals.
  const std::shared_ptr<platform::ImageView>& lineImageView() const { return lineImageView_; }

 private:
  void drawLineOnImage();
  void fill(const Figure& payTotal, const Figure& totalPrice, const std::string& fees, const std::string& voucherLine,
            const Figure& arbitrationBargainAmount, const Figure& dealTime);

  std::shared_ptr<platform::Label> payTotalLabel_;
  std::shared_ptr<platform::Label> feeLabel_;
  std::shared_ptr<platform::Label> totalPriceLabel_;
  std::shared_ptr<platform::Label> deductionLabel_;
  std::shared_ptr<platform::ImageView> lineImageView_;
};

}  // namespace app
