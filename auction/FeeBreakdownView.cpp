#include "auction/FeeBreakdownView.h"

#include "auction/FeeTexts.h"
#include "core/util/Palette.h"

#include <algorithm>

namespace app {

namespace {
const platform::Color kCaptionColor = platform::Color::rgb(120, 120, 120);
const platform::Color kValueColor = platform::Color::rgb(51, 51, 51);
const platform::Color kTotalColor = palette::orange();
}  // namespace

FeeBreakdownView::FeeBreakdownView(const std::string& priceCaption) {
  // The first entry is null because that caption comes from priceCaption; the conditional in the
  // loop never turns the null into a string.
  const char* captions[6] = {nullptr, "交易服务费", "代办费", "合计", "促销优惠", "优惠后合计"};
  for (int i = 0; i < 6; ++i) {
    captions_[i] = platform::makeView<platform::Label>();
    captions_[i]->setText(i == 0 ? priceCaption : captions[i]);
    captions_[i]->setFont(platform::Font::system(13));
    captions_[i]->setTextColor(kCaptionColor);
    values_[i] = platform::makeView<platform::Label>();
    values_[i]->setFont(i == 3 || i == 5 ? platform::Font::boldSystem(14) : platform::Font::system(14));
    values_[i]->setTextColor(i == 3 || i == 5 ? kTotalColor : kValueColor);
    values_[i]->setTextAlignment(platform::TextAlignment::Right);
    // A total arrives with as many decimals as the marketplace gives it (10.3825): smaller type
    // rather than a cut-off figure.
    values_[i]->setAdjustsFontSizeToFitWidth(true);
    values_[i]->setMinimumScaleFactor(0.6);
    units_[i] = platform::makeView<platform::Label>();
    units_[i]->setText("万元");
    units_[i]->setFont(platform::Font::system(12));
    units_[i]->setTextColor(kCaptionColor);
    addSubview(captions_[i]);
    addSubview(values_[i]);
    addSubview(units_[i]);
  }
}

void FeeBreakdownView::showFees(const std::string& tradeFee, const std::string& serviceFee,
                                const std::string& heshouPrice, const std::string& promotionFee,
                                bool floorDiscountAtZero) {
  heshouPriceLabel()->setText(heshouPrice);
  tradeFeeLabel()->setText(FeeTexts::plusFee(tradeFee));
  serviceFeeLabel()->setText(FeeTexts::plusFee(serviceFee));
  promotionFeeLabel()->setText(FeeTexts::minusFee(promotionFee));
  // The discounted total is worked out here from the texts: "12.35" less a promotion of "2000"
  // yuan gives "12.15".
  discountPriceLabel()->setText(FeeTexts::discounted(heshouPrice, promotionFee, floorDiscountAtZero));
}

void FeeBreakdownView::showAskingForFees() {
  // Starts at 1 so that the new price stays readable while its fees are awaited.
  for (int i = 1; i < 6; ++i) values_[i]->setText("...");
}

void FeeBreakdownView::layoutSubviews() {
  View::layoutSubviews();
  const double width = bounds().width();
  // The caption gets 90 points, or 42% of a narrow view: 300 wide gives 90, 200 wide gives 84.
  const double captionWidth = std::min(90.0, width * 0.42);
  for (int i = 0; i < 6; ++i) {
    const double y = i * kLineHeight;
    captions_[i]->setFrame({0, y, captionWidth, kLineHeight});
    // The value ends at width - 34 and the unit starts at width - 30, which leaves a gap of 4
    // points.
    values_[i]->setFrame({captionWidth, y, width - captionWidth - 34, kLineHeight});
    units_[i]->setFrame({width - 30, y, 30, kLineHeight});
  }
}

}  // namespace app
