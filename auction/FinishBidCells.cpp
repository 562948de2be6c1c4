/*
 * Builds the rows that show how live bidding ended. FinishBidBaseCell puts the next-car button at
 * the bottom and passes its tap to the callback; the other rows add their content above it.
 * FinishBidHighPriceCell adds the price and fee lines and is the base of the waiting and deal
 * rows. Every layoutSubviews runs its parent's first, then places its own labels at offsets from
 * the top, so a row must be tall enough to keep them clear of the button.
 */
#include "auction/FinishBidHighPriceCell.h"
#include "auction/FinishBidIsHighPriceDealCell.h"
#include "auction/FinishBidIsHighPriceUnSoldCell.h"
#include "auction/FinishBidIsHighPriceWaitDealCell.h"
#include "auction/FinishBidNoBidCell.h"
#include "auction/FinishBidNotHighPriceCell.h"

#include "auction/FeeTexts.h"
#include "core/ViewExtensions.h"
#include "core/util/Palette.h"
#include "platform/foundation/Text.h"

namespace app {

namespace {

const platform::Color kText = platform::Color::rgb(51, 51, 51);
const platform::Color kGreyText = platform::Color::rgb(120, 120, 120);

}  // namespace

// ---- the next-car button ----

FinishBidBaseCell::FinishBidBaseCell(const std::string& identifier) : AuctionStateCell(identifier) {
  nextCarButton_ = platform::makeView<platform::Button>();
  nextCarButton_->setBackgroundImage(stretchable("conformButtonOrange", 2), platform::ControlState::Normal);
  nextCarButton_->setBackgroundImage(stretchable("conformButtonOrange_pressed", 2), platform::ControlState::Highlighted);
  // The disabled state gets the normal picture too, so the button keeps its look when it is
  // disabled.
  nextCarButton_->setBackgroundImage(stretchable("conformButtonOrange", 2), platform::ControlState::Disabled);
  nextCarButton_->setTitleColor(platform::Color::white(), platform::ControlState::Normal);
  nextCarButton_->titleLabel()->setFont(platform::Font::boldSystem(16));
  // The handler holds a bare this because the row holds the button; a strong reference back to the
  // row would make a cycle.
  nextCarButton_->addTarget(this, platform::ControlEventTouchUpInside, [this](platform::Control&) { nextButtonClicked(); });
  contentView()->addSubview(nextCarButton_);
}

// Being virtual and also used by checkIsLastAuctionWithNextPublishId, an override receives the
// first title as well as those of the countdown.
void FinishBidBaseCell::setNextCarButtonTitleWith(const std::string& title) {
  nextCarButton_->setTitle(title, platform::ControlState::Normal);
}

void FinishBidBaseCell::checkIsLastAuctionWithNextPublishId(const std::string& nextPublishId, int leftTime) {
  // An id that is empty, "0" or not a number reads as 0 and means there is no next car; leftTime
  // is then ignored. With id "123" and leftTime 8 the title is "8秒后进入下一拍品".
  setNextCarButtonTitleWith(FeeTexts::integerValue(nextPublishId) != 0 ? std::to_string(leftTime) + "秒后进入下一拍品"
                                                                       : "本场拍卖结束");
}

void FinishBidBaseCell::clearStatus() {
  statusImageView()->setImage(std::nullopt);
  statusLabel()->setText("");
}

// Only hides the button: buttonTop() does not change, so the content above keeps its place.
void FinishBidBaseCell::hideNextButton() { nextCarButton_->setHidden(true); }

void FinishBidBaseCell::nextButtonClicked() {
  if (nextButtonCallBack_) nextButtonCallBack_();
}

void FinishBidBaseCell::layoutSubviews() {
  AuctionStateCell::layoutSubviews();
  // Placed from buttonTop(), the same value the other rows measure against, so the button and the
  // space left for it cannot drift apart.
  nextCarButton_->setFrame({kMargin, buttonTop(), contentWidth() - 2 * kMargin, kButtonHeight});
}

// ---- no bid ----

FinishBidNoBidCell::FinishBidNoBidCell() : FinishBidBaseCell(kLayoutName) {
  wordsLabel_ = addLabel(15, kGreyText);
  wordsLabel_->setText("本车竞价已结束，您未出价");
  wordsLabel_->setTextAlignment(platform::TextAlignment::Center);
}

void FinishBidNoBidCell::setStatusImageWithName(const std::string& imageName, const std::string& title) {
  statusImageView()->setImage(platform::Image::named(imageName));
  statusLabel()->setText(title);
}

void FinishBidNoBidCell::layoutSubviews() {
  FinishBidBaseCell::layoutSubviews();
  // Centres the 24-point line between y = 32 and the button: with buttonTop() at 132 it starts at
  // 164 / 2 - 12 = 70, and its middle is 82.
  wordsLabel_->setFrame({kMargin, (buttonTop() + 32) / 2 - 12, contentWidth() - 2 * kMargin, 24});
}

// ---- not the highest ----

FinishBidNotHighPriceCell::FinishBidNotHighPriceCell() : FinishBidBaseCell(kLayoutName) {
  descriptionLabel_ = addLabel(15, kText, true);
  // Zero means no limit on lines, so a long description wraps within its 44-point frame.
  descriptionLabel_->setNumberOfLines(0);
  highPriceLabel_ = addLabel(14, kText);
  myPriceLabel_ = addLabel(14, kText);
}

void FinishBidNotHighPriceCell::setStatusImageNamed(const std::string& imageName, const std::string& statusText,
                                                    const std::string& description) {
  statusImageView()->setImage(platform::Image::named(imageName));
  statusLabel()->setText(statusText);
  descriptionLabel_->setText(description);
}

void FinishBidNotHighPriceCell::clearStatus() {
  // The description is set together with the badge, so it has to go with it; otherwise a reused
  // row would keep the words of the deal before. The two price lines are left as they are.
  FinishBidBaseCell::clearStatus();
  descriptionLabel_->setText("");
}

void FinishBidNotHighPriceCell::setHighPriceDetail(const platform::AttributedString& highPriceDetail,
                                                   const platform::AttributedString& myPriceDetail) {
  highPriceLabel_->setAttributedText(highPriceDetail);
  myPriceLabel_->setAttributedText(myPriceDetail);
}

void FinishBidNotHighPriceCell::layoutSubviews() {
  FinishBidBaseCell::layoutSubviews();
  const double w = contentWidth() - 2 * kMargin;
  descriptionLabel_->setFrame({kMargin, 44, w, 44});
  highPriceLabel_->setFrame({kMargin, 100, w, 24});
  // The last line ends at 130 + 24 = 154, so buttonTop() has to be at least that for the button
  // not to cover it.
  myPriceLabel_->setFrame({kMargin, 130, w, 24});
}

// ---- highest: the price and its fees ----

FinishBidHighPriceCell::FinishBidHighPriceCell(const std::string& identifier)
    : FinishBidBaseCell(identifier), FeeLabelOutlets("成交价") {
  // fees_ already exists here: the FeeLabelOutlets base creates it before this body runs.
  contentView()->addSubview(fees_);
}

void FinishBidHighPriceCell::setCarPrice(const std::string& carPrice, const std::string& tradeFee,
                                         const std::string& serviceFee, const std::string& promotionFee) {
  carPriceLabel()->setText(FeeTexts::price(carPrice));
  // The price is already in ten-thousand yuan while the fees are in yuan, so the fees are
  // converted before adding: "12.35" with fees "1500" and "500" gives 12.35 + 0.15 + 0.05 = 12.55.
  const Decimal total = convertStringToDecimal(carPrice) + FeeTexts::feeInWan(tradeFee) + FeeTexts::feeInWan(serviceFee);
  // The last argument lets a promotion larger than the total show as a negative figure.
  fees_->showFees(tradeFee, serviceFee, total.fixedText(2), promotionFee, false);
}

void FinishBidHighPriceCell::layoutSubviews() {
  FinishBidBaseCell::layoutSubviews();
  // The block is 6 * 22 = 132 points high, so feesTop() + 132 must not pass buttonTop().
  fees_->setFrame({kMargin, feesTop(), contentWidth() - 2 * kMargin, FeeBreakdownView::kHeight});
}

FinishBidIsHighPriceWaitDealCell::FinishBidIsHighPriceWaitDealCell() : FinishBidHighPriceCell(kLayoutName) {
  // Badge and words are set at construction because this row stands for a single outcome.
  statusImageView()->setImage(platform::Image::named("bg_orange_label"));
  statusLabel()->setText("等待成交");
  congratulationLabel_ = addLabel(15, palette::orange(), true);
  congratulationLabel_->setText("恭喜您！您是拍卖最高价！");
}

void FinishBidIsHighPriceWaitDealCell::layoutSubviews() {
  FinishBidHighPriceCell::layoutSubviews();
  // The line fills 40 to 64, so the fees have to start at 64 or lower down.
  congratulationLabel_->setFrame({kMargin, 40, contentWidth() - 2 * kMargin, 24});
}

FinishBidIsHighPriceDealCell::FinishBidIsHighPriceDealCell() : FinishBidHighPriceCell(kLayoutName) {
  statusImageView()->setImage(platform::Image::named("bg_green_label"));
  statusLabel()->setText("成交");
}

// ---- unsold although highest ----

FinishBidIsHighPriceUnSoldCell::FinishBidIsHighPriceUnSoldCell() : FinishBidBaseCell(kLayoutName) {
  descriptionLabel_ = addLabel(15, kText, true);
  descriptionLabel_->setNumberOfLines(0);
  myPriceDetailLabel_ = addLabel(14, kText);
}

void FinishBidIsHighPriceUnSoldCell::setStatusImageWithName(const std::string& imageName, const std::string& title,
                                                            const std::string& description) {
  statusImageView()->setImage(platform::Image::named(imageName));
  statusLabel()->setText(title);
  descriptionLabel_->setText(description);
}

void FinishBidIsHighPriceUnSoldCell::setMyPriceDetailWithPrice(const std::string& price, const std::string& type,
                                                               const std::string& source) {
  // The price is formatted before its length is taken, so the coloured range fits the text as
  // shown: "12.5" becomes "12.50", which is 5 units.
  const std::string p = FeeTexts::price(price);
  const std::string text = "您是拍卖最高价: " + type + p + "万元 (" + source + ")";
  // The range counts UTF-16 units, not the bytes of the string, in which each Chinese character
  // takes three. The 9 is the length of the fixed words before the type, colon and blank included,
  // and must change with them. A type of 2 units and the price "12.35" give a start of 11 and a
  // length of 5.
  const platform::TextRange priceRange{platform::utf16Length(type) + 9, platform::utf16Length(p)};
  myPriceDetailLabel_->setAttributedText(convertStrToAttributedString(text, priceRange, palette::orange(), std::nullopt));
}

void FinishBidIsHighPriceUnSoldCell::layoutSubviews() {
  FinishBidBaseCell::layoutSubviews();
  const double w = contentWidth() - 2 * kMargin;
  descriptionLabel_->setFrame({kMargin, 44, w, 44});
  myPriceDetailLabel_->setFrame({kMargin, 100, w, 24});
}

}  // namespace app
