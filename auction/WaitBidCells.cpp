/*
 * Builds the rows shown while a dealer waits for live bidding, and the row for a dealer without
 * the right to bid. The row for a dealer who has tendered extends the plain waiting row: it fills
 * the price and highest-tender labels its base created and adds the fee lines below them. Whether
 * the highest-tender label is hidden decides how the base lays out that line.
 */
#include "auction/NoPrivilegeCell.h"
#include "auction/WaitBidCell.h"
#include "auction/WaitBidCellUnTender.h"
#include "auction/FeeTexts.h"
#include "cardetail/CarPageLook.h"

#include <algorithm>

namespace app {

namespace {
const platform::Color kAmber = platform::Color::rgb(255, 181, 27);
}  // namespace

// ---- waiting for bidding, no tender ----

WaitBidCellUnTender::WaitBidCellUnTender(const std::string& identifier)
    : AuctionStateCell(identifier), identifierName_(identifier) {
  clockImageView_ = platform::makeView<platform::ImageView>();
  contentView()->addSubview(clockImageView_);
  timeLabel_ = addLabel(15, kAmber, true);
  lineView_ = platform::makeView<platform::View>();
  lineView_->setBackgroundColor(kAmber);
  contentView()->addSubview(lineView_);
  myTenderPriceLabel_ = addLabel(13, platform::Color::rgb(51, 51, 51));
  isHighLabel_ = addLabel(13, carpage::orange());
  isHighLabel_->setHidden(true);
  // The subclass passes its own layout name, so this note appears only on the plain row. The
  // comparison is by content, not by address.
  if (identifier == kLayoutName) myTenderPriceLabel_->setText("您未参与投标，可直接参与竞价");
}

void WaitBidCellUnTender::setStatusImageWithName(const std::string& imageName, const std::string& title,
                                                 const std::string& clockImageName) {
  statusImageView()->setImage(platform::Image::named(imageName));
  statusLabel()->setText(title);
  clockImageView_->setImage(platform::Image::named(clockImageName));
  // Only this exact title gives orange; any other wording falls back to amber.
  const platform::Color tone = title == "投标中" ? carpage::orange() : kAmber;
  timeLabel_->setTextColor(tone);
  lineView_->setBackgroundColor(tone);
}

void WaitBidCellUnTender::setStartTimeWithIsToday(bool isToday, const std::string& time) {
  timeLabel_->setText(std::string(isToday ? "今日" : "明日") + time + "开始竞价拍卖！");
}

void WaitBidCellUnTender::layoutSubviews() {
  AuctionStateCell::layoutSubviews();
  const double w = contentWidth();
  clockImageView_->setFrame({kMargin, 50, 16, 16});
  timeLabel_->setFrame({kMargin + 22, 46, w - 2 * kMargin - 22, 24});
  lineView_->setFrame({kMargin, 78, w - 2 * kMargin, 1});
  // With the second label hidden, the price line takes the full width. Otherwise it is cut to its
  // text so that the second label follows directly.
  const double priceWidth = isHighLabel_->isHidden() ? w - 2 * kMargin
                                                      : myTenderPriceLabel_->sizeThatFits({w, 22}).width;
  myTenderPriceLabel_->setFrame({kMargin, 86, priceWidth, 24});
  // The price text is measured against the full row width, so it can exceed the space between the
  // margins; the floor of 0 keeps the width from going negative. With 345 available, a text of 200
  // leaves 145.
  isHighLabel_->setFrame({kMargin + priceWidth, 86, std::max(0.0, w - 2 * kMargin - priceWidth), 24});
}

// ---- waiting, tendered ----

WaitBidCell::WaitBidCell() : WaitBidCellUnTender(kLayoutName), FeeLabelOutlets("投标价") {
  contentView()->addSubview(fees_);
}

void WaitBidCell::showPriceStatusWithMyTenderPrice(const std::string& price, bool isHighTenderPrice) {
  myTenderPriceLabel()->setText("您的投标金额：" + FeeTexts::price(price) + "万元");
  isHighLabel()->setHidden(false);
  isHighLabel()->setText(isHighTenderPrice ? "（您是投标最高价）" : "（您不是投标最高价）");
  // The new text and the unhidden label both change the widths worked out in layoutSubviews.
  setNeedsLayout();
}

void WaitBidCell::setTenderPrice(const std::string& tenderPrice, const std::string& tradeFee,
                                 const std::string& serviceFee, const std::string& heshouPrice,
                                 const std::string& promotionFee) {
  tenderPriceLabel()->setText(FeeTexts::price(tenderPrice));
  fees_->showFees(tradeFee, serviceFee, heshouPrice, promotionFee, false);
}

void WaitBidCell::layoutSubviews() {
  WaitBidCellUnTender::layoutSubviews();
  // Starts 6 below the price line, which the base layout ends at 110.
  fees_->setFrame({kMargin, 116, contentWidth() - 2 * kMargin, FeeBreakdownView::kHeight});
}

// ---- no right to bid ----

NoPrivilegeCell::NoPrivilegeCell() : TableViewCell(platform::TableViewCellStyle::Default, kLayoutName) {
  setSelectionStyle(platform::TableViewCellSelectionStyle::None);
  setBackgroundColor(platform::Color::white());
  pictureView_ = platform::makeView<platform::ImageView>(platform::Image::named("no_privilege"));
  contentView()->addSubview(pictureView_);
  wordsLabel_ = platform::makeView<platform::Label>();
  wordsLabel_->setText("您暂无该车的竞价权限");
  wordsLabel_->setFont(platform::Font::system(15));
  wordsLabel_->setTextColor(platform::Color::rgb(120, 120, 120));
  wordsLabel_->setTextAlignment(platform::TextAlignment::Center);
  contentView()->addSubview(wordsLabel_);
}

void NoPrivilegeCell::layoutSubviews() {
  TableViewCell::layoutSubviews();
  // Text the page puts in the cell's standard label replaces the picture and words. It is checked
  // on each layout pass, so clearing that text brings them back on the next one.
  const bool pageText = textLabel() && !textLabel()->text().empty();
  pictureView_->setHidden(pageText);
  wordsLabel_->setHidden(pageText);
  const platform::Rect b = contentView()->bounds();
  // Centred across the row and ending 20 below its middle, which leaves 10 before the words.
  pictureView_->setFrame({b.midX() - 40, b.midY() - 60, 80, 80});
  wordsLabel_->setFrame({15, b.midY() + 30, b.width() - 30, 24});
}

}  // namespace app
