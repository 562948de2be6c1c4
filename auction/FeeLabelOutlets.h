// The fee lines of a state row that shows a FeeBreakdownView, under the names the page and its
// tests use for them.
#pragma once

#include <memory>

#include "auction/FeeBreakdownView.h"

namespace app {

class FeeLabelOutlets {
 public:
  std::shared_ptr<platform::Label> tradeFeeLabel() const { return fees_->tradeFeeLabel(); }
  std::shared_ptr<platform::Label> serviceFeeLabel() const { return fees_->serviceFeeLabel(); }
  std::shared_ptr<platform::Label> heshouPriceLabel() const { return fees_->heshouPriceLabel(); }
  std::shared_ptr<platform::Label> promotionFeeLabel() const { return fees_->promotionFeeLabel(); }
  std::shared_ptr<platform::Label> discountPriceLabel() const { return fees_->discountPriceLabel(); }

 protected:
  // `priceCaption`: what the first line's price is.
  explicit FeeLabelOutlets(const std::string& priceCaption) : fees_(platform::makeView<FeeBreakdownView>(priceCaption)) {}
  ~FeeLabelOutlets() = default;

  std::shared_ptr<FeeBreakdownView> fees_;
};

}  // namespace app
