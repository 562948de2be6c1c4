// The car page's state row for a dealer who has tendered, while tenders are open and again while
// live bidding is awaited: the tender amount, whether it is the highest tender, its fees and when
// bidding starts. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "auction/FeeLabelOutlets.h"
#include "auction/WaitBidCellUnTender.h"

namespace app {

class WaitBidCell : public WaitBidCellUnTender, public FeeLabelOutlets {
 public:
  static constexpr char kLayoutName[] = "WaitBidCell";
  WaitBidCell();

  // "您的投标金额：<amount>万元" and whether it is the highest tender.
  void showPriceStatusWithMyTenderPrice(const std::string& price, bool isHighTenderPrice);
  // The tender amount with two decimals and its fees (a discount larger than the total reads
  // negative).
  void setTenderPrice(const std::string& tenderPrice, const std::string& tradeFee, const std::string& serviceFee,
                      const std::string& heshouPrice, const std::string& promotionFee);

  std::shared_ptr<platform::Label> tenderPriceLabel() const { return fees_->priceLabel(); }

  void layoutSubviews() override;

 private:
};

}  // namespace app
