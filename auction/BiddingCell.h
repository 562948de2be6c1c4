// The car page's state row while the car is being bid on: the current price with its fees and
// payable total, the seconds left, the price bar and the round bid button with its countdown ring.
// The page sets every value (when it builds the row, on each price push, every second, after a
// bid); the row hands the bid tap back through a callback and disables the button until the page
// enables it again. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "auction/AuctionStateCell.h"
#include "auction/BidButtonView.h"
#include "auction/FeeLabelOutlets.h"
#include "auction/PriceProgressView.h"
#include "platform/ui/LayoutConstraint.h"

namespace app {

class BiddingCell : public AuctionStateCell, public FeeLabelOutlets {
 public:
  static constexpr char kLayoutName[] = "BiddingCell";
  static constexpr double kTipFade = 0.7;

  BiddingCell();
  std::string className() const override { return kLayoutName; }

  // Price and total in ten-thousand-yuan units, the three fees in whole yuan. The total less the
  // promotion reads "0.00" rather than below zero.
  void updateBiddingCellWithCurrentPrice(const std::string& currentPrice, const std::string& buyerTotalFee,
                                         const std::string& buyerTradeFee, const std::string& buyerAgentFee,
                                         const std::string& promotionFee);
  void updateLeftTimeWith(const std::string& seconds);
  // Seconds left 0 to 10 run the ring from that point; anything else shows the full ring, stopped.
  void updateCircleWithLeftTime(const std::string& seconds);
  void updateBidButtonImageWithIsHigh(bool isHigh);
  void configCarAnimationWithIsOut(bool isOut, bool isOverResPrice, bool isOverTenderHighPrice,
                                   const std::string& startPrice, const std::string& currentPrice, double barConstant,
                                   double carConstant, bool isAnimation, bool isChangeOverResPrice);
  // Shows the accepted-bid tip and fades it out.
  void showBidSuccessTip();
  // The price now shown, which a bid is made on.
  std::string currentShowPrice() const;
  // Stops the bar's ripples and the ring; the page calls it when it gives the live page up.
  void cancelTimerAndRemoveObserver();
  void setBidButtonClickedCallBack(std::function<void()> callback) { bidButtonClickedCallBack_ = std::move(callback); }
  // The bid button's tap: disabled first, then the page is told.
  void bidButtonClicked();

  std::shared_ptr<BidButtonView> bidButtonView() const { return bidButtonView_; }
  std::shared_ptr<PriceProgressView> priceProgressView() const { return priceProgressView_; }
  std::shared_ptr<platform::Label> currentPriceLabel() const { return fees_->priceLabel(); }
  std::shared_ptr<platform::Label> secondLabel() const { return secondLabel_; }
  std::shared_ptr<platform::Label> tipLabel() const { return tipLabel_; }
  std::shared_ptr<platform::LayoutConstraint> wordLabelConstraint() const { return wordLabelConstraint_; }

  void layoutSubviews() override;

 private:
  std::shared_ptr<BidButtonView> bidButtonView_;
  std::shared_ptr<PriceProgressView> priceProgressView_;
  std::shared_ptr<platform::Label> secondCaptionLabel_;
  std::shared_ptr<platform::Label> secondLabel_;
  std::shared_ptr<platform::Label> secondUnitLabel_;
  std::shared_ptr<platform::Label> tipLabel_;
  std::shared_ptr<platform::LayoutConstraint> wordLabelConstraint_;
  std::function<void()> bidButtonClickedCallBack_;
};

}  // namespace app
