// What the car page's result rows (after live bidding) share: the status badge and the next-car
// button, which counts down to the next car of the sale or says the sale is over; its tap goes
// back to the page. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "auction/AuctionStateCell.h"
#include "platform/ui/Control.h"

namespace app {

class FinishBidBaseCell : public AuctionStateCell {
 public:
  static constexpr double kButtonHeight = 40;

  // The next-car button's title for the normal state; the page calls it every second of its deal
  // countdown.
  virtual void setNextCarButtonTitleWith(const std::string& title);
  // The title once, when the row is built: "<seconds>秒后进入下一拍品" when the next car's publish id
  // is a number other than 0, else "本场拍卖结束".
  void checkIsLastAuctionWithNextPublishId(const std::string& nextPublishId, int leftTime);
  // No badge and no word: a reused row whose deal has no status to show.
  virtual void clearStatus();
  // No next car to go to (a car of the dealer's own bids).
  void hideNextButton();
  void nextButtonClicked();
  void setNextButtonCallBack(std::function<void()> callback) { nextButtonCallBack_ = std::move(callback); }

  std::shared_ptr<platform::Button> nextCarButton() const { return nextCarButton_; }
  void layoutSubviews() override;

 protected:
  explicit FinishBidBaseCell(const std::string& identifier);
  // The top of the button: the row's content lies above it.
  double buttonTop() const { return contentView()->bounds().height() - kMargin - kButtonHeight; }

 private:
  std::shared_ptr<platform::Button> nextCarButton_;
  std::function<void()> nextButtonCallBack_;
};

}  // namespace app
