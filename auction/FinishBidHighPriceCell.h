// States 7 and 8: the dealer's price, its fees and the payable total, the row adding them up.
#pragma once

#include <memory>
#include <string>

#include "auction/FeeLabelOutlets.h"
#include "auction/FinishBidBaseCell.h"

namespace app {

class FinishBidHighPriceCell : public FinishBidBaseCell, public FeeLabelOutlets {
 public:
  // Car price in ten-thousand-yuan units, fees in whole yuan (decimals dropped, 0 for no number).
  // The total is the price plus both fees; the discounted total is not floored at zero.
  void setCarPrice(const std::string& carPrice, const std::string& tradeFee, const std::string& serviceFee,
                   const std::string& promotionFee);
  std::shared_ptr<platform::Label> carPriceLabel() const { return fees_->priceLabel(); }
  void layoutSubviews() override;

 protected:
  explicit FinishBidHighPriceCell(const std::string& identifier);
  // Where the price lines begin.
  virtual double feesTop() const { return 44; }
};

}  // namespace app
