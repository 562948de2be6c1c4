// The price and fee lines of the car page's state rows, one caption and one value a line, in
// ten-thousand-yuan units: the price, the buyer's trade fee, the agent fee, the payable total,
// the promotion discount and the total less that discount.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace app {

class FeeBreakdownView : public platform::View {
 public:
  static constexpr double kLineHeight = 22;
  static constexpr double kHeight = 6 * kLineHeight;
  // `priceCaption`: what the first line's price is ("投标价", "当前价", "成交价").
  explicit FeeBreakdownView(const std::string& priceCaption);
  std::string className() const override { return "FeeBreakdownView"; }

  std::shared_ptr<platform::Label> priceLabel() const { return values_[0]; }
  std::shared_ptr<platform::Label> tradeFeeLabel() const { return values_[1]; }
  std::shared_ptr<platform::Label> serviceFeeLabel() const { return values_[2]; }
  std::shared_ptr<platform::Label> heshouPriceLabel() const { return values_[3]; }
  std::shared_ptr<platform::Label> promotionFeeLabel() const { return values_[4]; }
  std::shared_ptr<platform::Label> discountPriceLabel() const { return values_[5]; }

  // The total unchanged and the fees in ten-thousand-yuan units; the discounted total below zero
  // reads "0.00" when `floorDiscountAtZero`, else it shows negative.
  void showFees(const std::string& tradeFee, const std::string& serviceFee, const std::string& heshouPrice,
                const std::string& promotionFee, bool floorDiscountAtZero);
  // "..." in the five lines after the price, while the fees of a new price are asked for.
  void showAskingForFees();

  void layoutSubviews() override;

 private:
  std::shared_ptr<platform::Label> captions_[6];
  std::shared_ptr<platform::Label> values_[6];
  std::shared_ptr<platform::Label> units_[6];
};

}  // namespace app
