// The car page's state row once tenders are closed and live bidding has not started, for a dealer
// who has not tendered: the status and when bidding starts. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "auction/AuctionStateCell.h"

namespace app {

class WaitBidCellUnTender : public AuctionStateCell {
 public:
  static constexpr char kLayoutName[] = "WaitBidCellUnTender";
  WaitBidCellUnTender() : WaitBidCellUnTender(kLayoutName) {}
  std::string className() const override { return identifierName_; }

  // The badge, the status word and the clock; the time and the line turn orange while tendering
  // is open ("投标中") and amber otherwise.
  void setStatusImageWithName(const std::string& imageName, const std::string& title, const std::string& clockImageName);
  // "今日<time>开始竞价拍卖！", or "明日..." when not today.
  void setStartTimeWithIsToday(bool isToday, const std::string& time);

  std::shared_ptr<platform::ImageView> clockImageView() const { return clockImageView_; }
  std::shared_ptr<platform::Label> timeLabel() const { return timeLabel_; }
  std::shared_ptr<platform::Label> myTenderPriceLabel() const { return myTenderPriceLabel_; }
  std::shared_ptr<platform::Label> isHighLabel() const { return isHighLabel_; }
  std::shared_ptr<platform::View> lineView() const { return lineView_; }

  void layoutSubviews() override;

 protected:
  explicit WaitBidCellUnTender(const std::string& identifier);

 private:
  std::string identifierName_;
  std::shared_ptr<platform::ImageView> clockImageView_;
  std::shared_ptr<platform::Label> timeLabel_;
  std::shared_ptr<platform::View> lineView_;
  std::shared_ptr<platform::Label> myTenderPriceLabel_;
  std::shared_ptr<platform::Label> isHighLabel_;
};

}  // namespace app
