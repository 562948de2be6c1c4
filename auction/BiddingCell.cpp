/*
 * Builds and lays out the bidding row and passes the page's values on to its parts. Prices and
 * fees go to the inherited fees_ view, the seconds to a label and, through a separate call, to the
 * ring, and the car's state to the price bar. A tap comes back through bidButtonClicked to the
 * page's callback. The row keeps no copy of the price: currentShowPrice reads it from the label.
 * Layout places the button first, since the words and the tip are measured from it.
 */
#include "auction/BiddingCell.h"

#include <cmath>

#include "auction/FeeTexts.h"
#include "cardetail/CarPageLook.h"
#include "platform/foundation/WeakBind.h"
#include "platform/ui/Window.h"

namespace app {

namespace {


// The space the layout leaves on each side of the bid button: what the screen has beyond the
// 170-point words and the 120-point button, halved.
double sideSpace() { return (platform::screenBounds().size.width - 170 - BidButtonView::kSize) * 0.5; }

}  // namespace

BiddingCell::BiddingCell() : AuctionStateCell(kLayoutName), FeeLabelOutlets("当前价") {
  statusImageView()->setImage(platform::Image::named("bg_orange_label"));
  statusLabel()->setText("竞价中");
  secondCaptionLabel_ = addLabel(13, platform::Color::rgb(120, 120, 120));
  secondCaptionLabel_->setText("剩余");
  secondLabel_ = addLabel(20, carpage::orange(), true);
  secondLabel_->setTextAlignment(platform::TextAlignment::Center);
  // A long round's four digits shrink to the box rather than end in an ellipsis.
  secondLabel_->setAdjustsFontSizeToFitWidth(true);
  secondLabel_->setMinimumScaleFactor(0.5);
  secondUnitLabel_ = addLabel(13, platform::Color::rgb(120, 120, 120));
  secondUnitLabel_->setText("秒");
  contentView()->addSubview(fees_);
  // This label belongs to fees_, so the styling changes the price inside that view.
  currentPriceLabel()->setFont(platform::Font::boldSystem(16));
  currentPriceLabel()->setTextColor(carpage::orange());

  priceProgressView_ = PriceProgressView::load();
  contentView()->addSubview(priceProgressView_);
  bidButtonView_ = platform::makeView<BidButtonView>();
  // The handler holds a plain pointer to this cell, so it must not be called after the cell is
  // gone.
  bidButtonView_->bidButton()->addTarget(this, platform::ControlEventTouchUpInside,
                                         [this](platform::Control&) { bidButtonClicked(); });
  contentView()->addSubview(bidButtonView_);

  tipLabel_ = addLabel(13, platform::Color::white(), true);
  tipLabel_->setText("出价成功");
  tipLabel_->setTextAlignment(platform::TextAlignment::Center);
  tipLabel_->setBackgroundColor(platform::Color::rgb(99, 180, 25));
  tipLabel_->layer().setCornerRadius(4);
  tipLabel_->setHidden(true);

  // On a 375-point screen the side space is 42.5, so the distance starts at 38.5. layoutSubviews
  // reads the constant, so a changed value shows at the next layout.
  wordLabelConstraint_ = std::make_shared<platform::LayoutConstraint>("wordLabelConstraint", sideSpace() - 4);
}

void BiddingCell::updateBiddingCellWithCurrentPrice(const std::string& currentPrice, const std::string& buyerTotalFee,
                                                    const std::string& buyerTradeFee, const std::string& buyerAgentFee,
                                                    const std::string& promotionFee) {
  currentPriceLabel()->setText(currentPrice);
  fees_->showFees(buyerTradeFee, buyerAgentFee, buyerTotalFee, promotionFee, true);
}

void BiddingCell::updateLeftTimeWith(const std::string& seconds) { secondLabel_->setText(seconds); }

void BiddingCell::updateCircleWithLeftTime(const std::string& seconds) {
  const long long n = FeeTexts::integerValue(seconds);
  // 7 seconds left give 0.3 used, 10 give 0 and 0 gives 1. The cast keeps the division from
  // truncating 3 / 10 to 0. 3.0 is just a value above 2, which runWithProgress takes as full and
  // stopped.
  bidButtonView_->runWithProgress(n < 0 || n > 10 ? 3.0 : static_cast<double>(10 - n) / 10);
}

void BiddingCell::updateBidButtonImageWithIsHigh(bool isHigh) {
  auto button = bidButtonView_->bidButton();
  // Only the normal and pressed images change; the disabled one set by BidButtonView stays, so a
  // button waiting after a tap keeps its gray image.
  button->setBackgroundImage(platform::Image::named(isHigh ? "bg_bid_ishigh" : "bg_bid_button"),
                             platform::ControlState::Normal);
  button->setBackgroundImage(platform::Image::named(isHigh ? "bg_bid_ishigh_pressed" : "bg_bid_button_pressed"),
                             platform::ControlState::Highlighted);
}

void BiddingCell::configCarAnimationWithIsOut(bool isOut, bool isOverResPrice, bool isOverTenderHighPrice,
                                              const std::string& startPrice, const std::string& currentPrice,
                                              double barConstant, double carConstant, bool isAnimation,
                                              bool isChangeOverResPrice) {
  priceProgressView_->configViewwithIsOut(isOut, isOverResPrice, isOverTenderHighPrice, startPrice, currentPrice,
                                          barConstant, carConstant, isAnimation, isChangeOverResPrice);
}

void BiddingCell::showBidSuccessTip() {
  tipLabel_->setHidden(false);
  // Once faded, the tip is hidden and its alpha put back to 1; without that the next tip would be
  // unhidden but still transparent.
  View::animate(kTipFade, [&] { tipLabel_->setAlpha(0); }, platform::weakBind(this, [](BiddingCell& self, bool) {
                  self.tipLabel_->setHidden(true);
                  self.tipLabel_->setAlpha(1);
                }));
}

// The label's text is the value itself, so any decoration added to the label would end up in the
// price returned here.
std::string BiddingCell::currentShowPrice() const { return currentPriceLabel()->text(); }

void BiddingCell::cancelTimerAndRemoveObserver() {
  priceProgressView_->cancelTimer();
  // The ring stops where it stands; a later updateCircleWithLeftTime sets it again.
  bidButtonView_->cancleTimer();
}

void BiddingCell::bidButtonClicked() {
  // Disabled before the callback, so a callback that enables the button again at once is not
  // overruled. With no callback set, the button still ends up disabled.
  bidButtonView_->bidButton()->setEnabled(false);
  if (bidButtonClickedCallBack_) bidButtonClickedCallBack_();
}

void BiddingCell::layoutSubviews() {
  AuctionStateCell::layoutSubviews();
  const platform::Rect b = contentView()->bounds();
  // "H:|-15-[priceProgressView]-15-|", "V:|-35-[priceProgressView(==51)]".
  priceProgressView_->setFrame(platform::placed(platform::pinnedBetween(b.width(), 15, 15),
                                                platform::pinnedToStart(35, PriceProgressView::kHeight)));
  // "H:[bidButtonView(==120)]-rightDistance-|", "V:[bidButtonView(==120)]-25-|".
  const double rightDistance = std::trunc(sideSpace());
  // The distance is cut to whole points: 42.5 on a 375-point screen becomes 42.
  bidButtonView_->setFrame(platform::placed(platform::pinnedToEnd(b.width(), BidButtonView::kSize, rightDistance),
                                            platform::pinnedToEnd(b.height(), BidButtonView::kSize, 25)));
  // Read after the button is placed; taken earlier, it would give the previous layout's position.
  const platform::Rect button = bidButtonView_->frame();
  // The words end the constraint's distance before the button.
  const double wordsRight = button.minX() - std::max(0.0, wordLabelConstraint_->constant());
  // A negative constant counts as 0, so the words end at the button's left edge at the latest.
  fees_->setFrame({kMargin, 96, wordsRight - kMargin, FeeBreakdownView::kHeight});
  // Caption, number and unit are set from the right margin: the caption ends where the number
  // starts, and 2 points separate number and unit.
  secondCaptionLabel_->setFrame({b.width() - kMargin - 78, 8, 28, 24});
  secondLabel_->setFrame({b.width() - kMargin - 50, 8, 34, 24});
  secondUnitLabel_->setFrame({b.width() - kMargin - 14, 8, 14, 24});
  // For the 120-point button the tip is 80 wide, centred, and ends 4 points above it.
  tipLabel_->setFrame({button.minX() + 20, button.minY() - 24, button.width() - 40, 20});
}

}  // namespace app
