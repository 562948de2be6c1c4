// The two kinds of price row of the result page.
#include <cstdio>

#include "core/util/Palette.h"
#include "platform/foundation/Text.h"
#include "platform/ui/Window.h"
#include "ui/ImageViewCache.h"
#include "valuation/CarValuationResultCell.h"
#include "valuation/CarValuationWaitingCell.h"

namespace app {

using platform::Color;
using platform::Rect;

namespace {

const platform::EdgeInsets kSideInsets{0, 12, 0, 12};

// The three price columns share this look. The position and the width of 60 are provisional:
// layoutSubviews places each label, and only the height of 80 stays.
std::shared_ptr<platform::Label> priceLabel() {
  auto label = platform::makeView<platform::Label>(Rect::make(0, 0, 60, 80));
  label->setFont(platform::Font::system(15));
  label->setTextColor(palette::orange());
  label->setTextAlignment(platform::TextAlignment::Center);
  return label;
}

}  // namespace

CarValuationResultCell::CarValuationResultCell()
    : platform::TableViewCell(platform::TableViewCellStyle::Default, kCarValuationResultCellIdentifier) {
  logoImageView = platform::makeView<platform::ImageView>(Rect::make(12, 12, 56, 40));
  // The name is centred under the logo: the logo's middle is at 12 + 28 = 40, and the label's at 4
  // + 36 = 40. Keep the two in step if either frame changes.
  netNameLable = platform::makeView<platform::Label>(Rect::make(4, 54, 72, 20));
  netNameLable->setFont(platform::Font::system(12));
  netNameLable->setTextAlignment(platform::TextAlignment::Center);
  retailPriceLable = priceLabel();
  middlePriceLable = priceLabel();
  buyPriceLable = priceLabel();
  extendImageView = platform::makeView<platform::ImageView>(Rect::make(0, 33, 8, 14));
  extendImageView->setImage(platform::Image::named("common_arrow_right"));
  for (const auto& v : std::initializer_list<std::shared_ptr<platform::View>>{
           logoImageView, netNameLable, retailPriceLable, middlePriceLable, buyPriceLable, extendImageView}) {
    contentView()->addSubview(v);
  }
  setSelectionStyle(platform::TableViewCellSelectionStyle::None);
  auto selected = platform::makeView<platform::View>(Rect::make(0, 0, 0, 0));
  selected->setBackgroundColor(palette::selectedRowGrey());
  setSelectedBackgroundView(selected);
  setSeparatorInset(kSideInsets);
  setLayoutMargins(kSideInsets);
}

void CarValuationResultCell::layoutSubviews() {
  platform::TableViewCell::layoutSubviews();
  const double width = contentView()->bounds().width();
  // The logo and name take 80 on the left and the arrow 20 on the right; the prices share the rest
  // equally. A width of 320 gives columns of about 73.3, starting at 80, 153.3 and 226.7 and
  // ending at 300, with the arrow at 302.
  const double column = (width - 80 - 20) / 3;
  retailPriceLable->setFrame(Rect::make(80, 0, column, 80));
  middlePriceLable->setFrame(Rect::make(80 + column, 0, column, 80));
  buyPriceLable->setFrame(Rect::make(80 + 2 * column, 0, column, 80));
  extendImageView->setFrame(Rect::make(width - 18, 33, 8, 14));
}

// A missing price and one that reads as zero both show as "-", so a zero never appears as a
// number. Others get two decimals and are padded to five characters: "12.5" becomes "12.50", and
// "8.5" becomes " 8.50" with a leading space. The buffer holds even the largest float, which needs
// 39 digits before the point.
std::string CarValuationResultCell::priceText(const std::optional<std::string>& price) {
  const float value = price ? platform::floatValue(*price) : 0.0f;
  if (value == 0.0f) return "-";
  char text[64];
  std::snprintf(text, sizeof text, "%5.2f", static_cast<double>(value));
  return text;
}

bool CarValuationResultCell::opensPage(const std::shared_ptr<CarValuationPriceModel>& model) {
  return model && model->displayurl && model->displayurl->rfind("http", 0) == 0;
}

void CarValuationResultCell::fillCellDataWithModel(const std::shared_ptr<CarValuationPriceModel>& model) {
  // A null model changes nothing, so the cell goes on showing what it held before.
  if (!model) return;
  netNameLable->setText(model->name.value_or(""));
  netNameLable->setTextColor(Color::rgb(132, 132, 132));
  retailPriceLable->setText(priceText(model->b2c));
  middlePriceLable->setText(priceText(model->b2b));
  buyPriceLable->setText(priceText(model->c2b));
  setImageViewFromCachesWithImageUrl(logoImageView, model->logo, platform::Image::named("valuation_wating"));
  // The arrow is set both ways on each fill, so a cell used for a row with a page loses it when
  // its next row has none.
  extendImageView->setHidden(!opensPage(model));
  setSeparatorInset(kSideInsets);
  setLayoutMargins(kSideInsets);
}

CarValuationWaitingCell::CarValuationWaitingCell()
    : platform::TableViewCell(platform::TableViewCellStyle::Default, kCarValuationWaitingCellIdentifier) {
  setSelectionStyle(platform::TableViewCellSelectionStyle::None);
  setSeparatorInset(kSideInsets);
  setLayoutMargins(kSideInsets);
  waitingImage = platform::makeView<platform::ImageView>(Rect::make(12, 12, 56, 56));
  waitingImage->setImage(platform::Image::named("valuation_wating"));
  waitingDotImage = platform::makeView<platform::ImageView>(Rect::make(0, 30, 38, 20));
  waitingDotImage->setAnimationImages({platform::Image::named("waitingPrice_1"), platform::Image::named("waitingPrice_2"),
                                       platform::Image::named("waitingPrice_3")});
  waitingDotImage->setAnimationDuration(1);
  waitingDotImage->startAnimating();
  // The offset comes from the screen's width and is computed once, when the cell is made. For a
  // screen of 320 it is 192 * 2 / 3 - 38 = 90; layoutSubviews adds 80, so the dots run from 170 to
  // 208, their right edge two thirds of the way along the 192.
  trailLeftContraint = ((platform::screenBounds().width() - 128) * 2 / 3) - 38;
  contentView()->addSubview(waitingImage);
  contentView()->addSubview(waitingDotImage);
}

// The animation is stopped before its images are taken away, so the view never animates over an
// empty list.
CarValuationWaitingCell::~CarValuationWaitingCell() {
  waitingDotImage->stopAnimating();
  waitingDotImage->setAnimationImages({});
}

void CarValuationWaitingCell::layoutSubviews() {
  platform::TableViewCell::layoutSubviews();
  waitingDotImage->setFrame(Rect::make(80 + trailLeftContraint, 30, 38, 20));
}

}  // namespace app
