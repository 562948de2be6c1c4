// A state row for choosing whether a car bought at auction stays registered in the local city or
// moves out, with the time left. No page shows it yet: nothing registers or fills it.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "auction/AuctionStateCell.h"
#include "platform/ui/Control.h"

namespace app {

class SelectTransferTypeCell : public AuctionStateCell {
 public:
  static constexpr char kLayoutName[] = "SelectTransferTypeCell";
  using Callback = std::function<void()>;
  SelectTransferTypeCell();
  std::string className() const override { return kLayoutName; }

  void setStatusImageWithName(const std::string& imageName, const std::string& title, const std::string& clockImageName);
  // 3: neither choice; 1: local; anything else: out.
  void setButtonSelectStatusWithMyTransferType(const std::string& transferType);
  // "倒计时 <h>小时<m>分" of whole seconds, the first three characters in black.
  void updateLeftTimeNoInBiddingWithSecond(const std::string& seconds);
  // "倒计时 <seconds>秒", the first three characters in black.
  void updateLeftTimeInBiddingWithSecond(const std::string& seconds);
  // "今日<time>开始竞价拍卖！" in amber, the line too (the flag is not used).
  void updateTimeLabelWaitBidWith(bool isToday, const std::string& time);
  void localButtonClickd();
  void outButtonClicked();
  void confirmButtonClicked();
  void setLocalButtonClickedBlock(Callback c) { localButtonClickedBlock_ = std::move(c); }
  void setOutButtonClickedBlock(Callback c) { outButtonClickedBlock_ = std::move(c); }
  void setConfirmButtonClickedBlock(Callback c) { confirmButtonClickedBlock_ = std::move(c); }

  std::shared_ptr<platform::ImageView> clockImageView() const { return clockImageView_; }
  std::shared_ptr<platform::Button> localButton() const { return localButton_; }
  std::shared_ptr<platform::Button> outButton() const { return outButton_; }
  std::shared_ptr<platform::Button> confirmButton() const { return confirmButton_; }
  std::shared_ptr<platform::Label> timeLabel() const { return timeLabel_; }
  std::shared_ptr<platform::View> lineView() const { return lineView_; }
  void layoutSubviews() override;

 private:
  // "倒计时 ..." with the first three characters in black.
  void showCountdown(const std::string& text);

  std::shared_ptr<platform::ImageView> clockImageView_;
  std::shared_ptr<platform::Button> localButton_;
  std::shared_ptr<platform::Button> outButton_;
  std::shared_ptr<platform::Button> confirmButton_;
  std::shared_ptr<platform::Label> timeLabel_;
  std::shared_ptr<platform::View> lineView_;
  Callback localButtonClickedBlock_, outButtonClickedBlock_, confirmButtonClickedBlock_;
};

}  // namespace app
