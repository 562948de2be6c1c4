// The car page's state row while sealed tenders are open and the dealer has not tendered: the
// tender price (typed, or stepped with − and + which repeat while held), its fees and payable
// total, the time left until tenders close, and the confirm button. The row keeps no auction data:
// the page sets every value and hears every action through the callbacks (an unset one is
// skipped). Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "auction/AuctionStateCell.h"
#include "auction/FeeLabelOutlets.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/ui/Control.h"
#include "platform/ui/TextInput.h"

namespace app {

class TenderCell : public AuctionStateCell, public FeeLabelOutlets {
 public:
  static constexpr char kLayoutName[] = "TenderCell";
  static constexpr double kStepInterval = 0.1;
  static constexpr char kBadPriceMessage[] = "请输入正确数值，价格最多3位整数2位小数。";
  using Callback = std::function<void()>;

  TenderCell();
  ~TenderCell() override;
  std::string className() const override { return kLayoutName; }

  // ---- what the page sets ----
  void setStatusImageWithName(const std::string& imageName, const std::string& title, const std::string& clockImageName);
  // Price, trade fee, agent fee, payable total, promotion discount. A trade fee of "..." shows
  // "..." in every fee line (the page is asking for the fees of a new price).
  void setTenderPrice(const std::string& tenderPrice, const std::string& tradeFee, const std::string& serviceFee,
                      const std::string& heshouPrice, const std::string& promotionFee);
  // The fee lines of `tenderPrice` (its price line included), the field left as the dealer has it.
  // An empty price empties every line: no price has no fees and no total.
  void setFeesOfPrice(const std::string& tenderPrice, const std::string& tradeFee, const std::string& serviceFee,
                      const std::string& heshouPrice, const std::string& promotionFee);
  // Whole seconds until tenders close, shown as hours and minutes.
  void updateLeftTimeWithSecond(const std::string& seconds);
  // Stops the − / + repeat; the page calls it whenever its table scrolls.
  void cancleTimer();
  void resignTextField();

  void setDidBeginEdit(Callback c) { didBeginEdit_ = std::move(c); }
  void setDidPriceChanged(std::function<void(const std::string& text)> c) { didPriceChanged_ = std::move(c); }
  void setConfirmButtonClickedBlock(Callback c) { confirmButtonClickedBlock_ = std::move(c); }
  void setSubButtonBeginPress(Callback c) { subButtonBeginPress_ = std::move(c); }
  void setSubButtonFinishPress(Callback c) { subButtonFinishPress_ = std::move(c); }
  void setSubPricePerSecondBlock(Callback c) { subPricePerSecondBlock_ = std::move(c); }
  void setAddButtonBeginPress(Callback c) { addButtonBeginPress_ = std::move(c); }
  void setAddButtonFinishPress(Callback c) { addButtonFinishPress_ = std::move(c); }
  void setAddPricePerSecondBlock(Callback c) { addPricePerSecondBlock_ = std::move(c); }

  // ---- the buttons' actions ----
  void subButtonTouchDown();
  void subButtonTouchUpInSide();
  void subButtonTouchUpOutSide();
  void subButtonDragExit();
  void addButtonTouchDown();
  void addButtonTouchUpInSide();
  void addButtonTouchUpOutSide();
  void addButtonTouchDragExit();
  void confirmButtonClicked();

  // ---- the price field's delegate ----
  void textFieldDidBeginEditing();
  // Accepts a typed change whose whole new text is a price of at most three digits and two
  // decimals (ASCII digits only), and tells the page; refuses any other with an error overlay.
  bool shouldChangeCharactersInRange(platform::TextRange range, const std::string& replacement);
  bool textFieldShouldReturn();
  // A touch ending on the row outside its controls hides the keyboard.
  void touchesEnded(const platform::Touch& t) override;

  // The one repeat timer of both buttons; none while no button is held.
  const std::shared_ptr<platform::Timer>& mTimer() const { return mTimer_; }
  // The table's scroll test holds a timer of its own here.
  const std::shared_ptr<platform::Timer>& priceStepTimer() const { return mTimer_; }
  void setPriceStepTimer(std::shared_ptr<platform::Timer> timer) { mTimer_ = std::move(timer); }

  std::shared_ptr<platform::ImageView> clockImageView() const { return clockImageView_; }
  std::shared_ptr<platform::View> priceBgView() const { return priceBgView_; }
  std::shared_ptr<platform::TextField> priceField() const { return priceField_; }
  std::shared_ptr<platform::Button> subButton() const { return subButton_; }
  std::shared_ptr<platform::Button> addButton() const { return addButton_; }
  std::shared_ptr<platform::Button> confirmButton() const { return confirmButton_; }
  std::shared_ptr<platform::Label> timeLabel() const { return timeLabel_; }
  std::shared_ptr<platform::Label> tenderPriceLabel() const { return fees_->priceLabel(); }

  void layoutSubviews() override;

 private:
  class FieldDelegate;
  // Touch down on − (`sub`) or +: starts the shared repeat unless one runs, then tells the page.
  void beginPress(bool sub);
  // Touch up, inside or outside: stops the repeat, then tells the page.
  void finishPress(bool sub);
  void stopTimer();
  static void run(const Callback& c) { if (c) c(); }

  std::shared_ptr<platform::ImageView> clockImageView_;
  std::shared_ptr<platform::View> priceBgView_;
  std::shared_ptr<platform::TextField> priceField_;
  std::shared_ptr<platform::Label> unitLabel_;
  std::shared_ptr<platform::Button> subButton_;
  std::shared_ptr<platform::Button> addButton_;
  std::shared_ptr<platform::Button> confirmButton_;
  std::shared_ptr<platform::Label> timeLabel_;
  std::shared_ptr<FieldDelegate> fieldDelegate_;
  std::shared_ptr<platform::Timer> mTimer_;

  Callback didBeginEdit_;
  std::function<void(const std::string&)> didPriceChanged_;
  Callback confirmButtonClickedBlock_;
  Callback subButtonBeginPress_, subButtonFinishPress_, subPricePerSecondBlock_;
  Callback addButtonBeginPress_, addButtonFinishPress_, addPricePerSecondBlock_;
};

}  // namespace app
