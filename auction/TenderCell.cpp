/*
 * Lets a dealer enter a sealed tender price by typing or by holding − and +, and shows the fees
 * that belong to it. Taps and typed text go out through callbacks, and new prices and fees come
 * back through setTenderPrice or setFeesOfPrice, so nothing here computes a price. Both step
 * buttons share the one timer in mTimer_: a press starts it, and a release, a drag off the button,
 * cancleTimer or the destructor ends it. Typed edits are checked against the price pattern before
 * the field takes them.
 */
#include "auction/TenderCell.h"

#include "auction/FeeTexts.h"

#include <algorithm>
#include "cardetail/CarPageLook.h"
#include "platform/foundation/Regex.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/WeakBind.h"
#include "ui/TaviProgressHUD.h"

namespace app {

namespace {

// One to three digits, a point and up to two decimals; or up to three digits (the empty text
// too). ASCII digits only: other scripts' digits are not a price.
constexpr char kPricePattern[] = R"(^(([0-9]{1,3}\.[0-9]{0,2}))$|^(([0-9]{0,3}))$)";

const platform::Color kFrameGrey = platform::Color::rgb(217, 217, 217);

// Gives − and + the same look. The button comes back without a parent or actions, which the
// constructor adds.
std::shared_ptr<platform::Button> stepButton(const std::string& title) {
  auto button = platform::makeView<platform::Button>();
  button->setTitle(title, platform::ControlState::Normal);
  button->setTitleColor(carpage::orange(), platform::ControlState::Normal);
  button->titleLabel()->setFont(platform::Font::boldSystem(22));
  button->layer().setBorderColor(kFrameGrey);
  button->layer().setBorderWidth(0.5);
  return button;
}

}  // namespace

// The price field's delegate: the cell itself, reached through an object the cell owns (the field
// keeps its delegate weakly, and the cell is not yet shared while it is being made).
class TenderCell::FieldDelegate : public platform::TextFieldDelegate {
 public:
  explicit FieldDelegate(TenderCell& cell) : cell_(cell) {}
  void textFieldDidBeginEditing(platform::TextField&) override { cell_.textFieldDidBeginEditing(); }
  bool shouldChangeCharactersInRange(platform::TextField&, platform::TextRange range,
                                     const std::string& replacement) override {
    return cell_.shouldChangeCharactersInRange(range, replacement);
  }
  bool textFieldShouldReturn(platform::TextField&) override { return cell_.textFieldShouldReturn(); }

 private:
  // A plain reference is enough because the delegate is owned by this same cell. Handing
  // fieldDelegate_ to an owner that outlives the cell would break that.
  TenderCell& cell_;
};

TenderCell::TenderCell() : AuctionStateCell(kLayoutName), FeeLabelOutlets("投标价") {
  clockImageView_ = platform::makeView<platform::ImageView>();
  contentView()->addSubview(clockImageView_);
  timeLabel_ = addLabel(13, carpage::orange());
  timeLabel_->setTextAlignment(platform::TextAlignment::Right);

  priceBgView_ = platform::makeView<platform::View>();
  priceBgView_->layer().setBorderColor(kFrameGrey);
  priceBgView_->layer().setBorderWidth(0.5);
  contentView()->addSubview(priceBgView_);
  priceField_ = platform::makeView<platform::TextField>();
  priceField_->setFont(platform::Font::boldSystem(20));
  priceField_->setTextAlignment(platform::TextAlignment::Center);
  priceField_->setTextColor(carpage::orange());
  priceBgView_->addSubview(priceField_);
  unitLabel_ = platform::makeView<platform::Label>();
  unitLabel_->setText("万");
  unitLabel_->setFont(platform::Font::system(13));
  unitLabel_->setTextColor(platform::Color::rgb(120, 120, 120));
  priceBgView_->addSubview(unitLabel_);
  // The member must hold the delegate: the field's weak hold alone would let it die when the
  // constructor ends, and typing would then go unchecked and unreported.
  fieldDelegate_ = std::make_shared<FieldDelegate>(*this);
  priceField_->setDelegate(fieldDelegate_);

  subButton_ = stepButton("−");
  addButton_ = stepButton("+");
  contentView()->addSubview(subButton_);
  contentView()->addSubview(addButton_);
  confirmButton_ = platform::makeView<platform::Button>();
  confirmButton_->setTitle("确认投标", platform::ControlState::Normal);
  confirmButton_->setTitleColor(platform::Color::white(), platform::ControlState::Normal);
  confirmButton_->titleLabel()->setFont(platform::Font::boldSystem(16));
  confirmButton_->setBackgroundImage(stretchable("conformButtonOrange", 4), platform::ControlState::Normal);
  confirmButton_->setBackgroundImage(stretchable("conformButtonOrange_pressed", 4), platform::ControlState::Highlighted);
  contentView()->addSubview(confirmButton_);

  contentView()->addSubview(fees_);

  // The buttons' actions, as the row's layout wires them. The row owns its buttons, so `this`
  // outlives every action.
  subButton_->addTarget(this, platform::ControlEventTouchDown, [this](platform::Control&) { subButtonTouchDown(); });
  subButton_->addTarget(this, platform::ControlEventTouchUpInside, [this](platform::Control&) { subButtonTouchUpInSide(); });
  subButton_->addTarget(this, platform::ControlEventTouchUpOutside, [this](platform::Control&) { subButtonTouchUpOutSide(); });
  // A finger that slides off stops the repeat at once, but the page hears of a finish only from
  // the two touch-up events. Sliding back on does not restart the repeat, since only touch down
  // starts it.
  subButton_->addTarget(this, platform::ControlEventTouchDragExit, [this](platform::Control&) { subButtonDragExit(); });
  addButton_->addTarget(this, platform::ControlEventTouchDown, [this](platform::Control&) { addButtonTouchDown(); });
  addButton_->addTarget(this, platform::ControlEventTouchUpInside, [this](platform::Control&) { addButtonTouchUpInSide(); });
  addButton_->addTarget(this, platform::ControlEventTouchUpOutside, [this](platform::Control&) { addButtonTouchUpOutSide(); });
  addButton_->addTarget(this, platform::ControlEventTouchDragExit, [this](platform::Control&) { addButtonTouchDragExit(); });
  confirmButton_->addTarget(this, platform::ControlEventTouchUpInside, [this](platform::Control&) { confirmButtonClicked(); });

  setStatusImageWithName("bg_orange_label", "投标中", "bg_orange_clock");
}

// Dropping the pointer is not relied on to end the repeat; stopTimer invalidates the timer first.
TenderCell::~TenderCell() { stopTimer(); }

void TenderCell::setStatusImageWithName(const std::string& imageName, const std::string& title,
                                        const std::string& clockImageName) {
  statusImageView()->setImage(platform::Image::named(imageName));
  statusLabel()->setText(title);
  clockImageView_->setImage(platform::Image::named(clockImageName));
}

void TenderCell::setTenderPrice(const std::string& tenderPrice, const std::string& tradeFee,
                                const std::string& serviceFee, const std::string& heshouPrice,
                                const std::string& promotionFee) {
  // This replaces whatever is in the field, so it suits stepped or reset prices. While the dealer
  // is typing, setFeesOfPrice updates the lines without touching the field.
  priceField_->setText(tenderPrice);
  setFeesOfPrice(tenderPrice, tradeFee, serviceFee, heshouPrice, promotionFee);
}

void TenderCell::setFeesOfPrice(const std::string& tenderPrice, const std::string& tradeFee,
                                const std::string& serviceFee, const std::string& heshouPrice,
                                const std::string& promotionFee) {
  // Set before the tests below so that the price line follows the price in all three cases: empty,
  // fees being asked for, and fees known.
  tenderPriceLabel()->setText(tenderPrice);
  if (tenderPrice.empty()) {
    // No price: no fees and no total either, not even the zeros the fee texts would make.
    for (const auto& line : {tradeFeeLabel(), serviceFeeLabel(), heshouPriceLabel(), promotionFeeLabel(),
                             discountPriceLabel()})
      line->setText("");
    return;
  }
  // Only the trade fee is tested for the "..." mark, and the other three figures are then ignored.
  // The empty price is handled earlier, so it blanks the lines even when the trade fee is "...".
  if (tradeFee == "...") return fees_->showAskingForFees();
  // The tender row leaves a discount larger than the total negative, as the waiting row does.
  fees_->showFees(tradeFee, serviceFee, heshouPrice, promotionFee, false);
}

void TenderCell::updateLeftTimeWithSecond(const std::string& seconds) {
  timeLabel_->setText(FeeTexts::hoursAndMinutes(seconds));
  setNeedsLayout();  // the clock sits just before the text
}

// Can be called at any time, also twice in a row. The reset matters as much as the invalidation:
// beginPress starts a repeat only when mTimer_ is null, so a leftover pointer would leave both
// buttons stepping once per press.
void TenderCell::stopTimer() {
  if (!mTimer_) return;
  mTimer_->invalidate();
  mTimer_.reset();
}

// Ends the repeat without a finish callback. If the finger is still down, lifting it reports the
// finish as usual.
void TenderCell::cancleTimer() { stopTimer(); }

void TenderCell::resignTextField() { priceField_->resignFirstResponder(); }

void TenderCell::beginPress(bool sub) {
  // One timer serves both buttons: a second press while one is held adds none.
  if (!mTimer_) {
    // The direction is captured from the press that starts the timer, so pressing + while − is
    // held leaves the ticks going down. The callback itself is looked up on each tick. The common
    // modes keep the ticks coming while the run loop tracks a scroll, which is why scrolling needs
    // cancleTimer.
    mTimer_ = platform::Timer::scheduled(kStepInterval, true, platform::weakBind(this, [sub](TenderCell& self, platform::Timer&) {
                                           run(sub ? self.subPricePerSecondBlock_ : self.addPricePerSecondBlock_);
                                         }),
                                         platform::TimerModes::Common);
  }
  // Runs at once, ahead of the first tick. Holding for 0.35 seconds therefore gives one begin call
  // and about three ticks, at 0.1, 0.2 and 0.3.
  run(sub ? subButtonBeginPress_ : addButtonBeginPress_);
}

// The timer stops first so that no further tick follows the page's finish handler.
void TenderCell::finishPress(bool sub) {
  stopTimer();
  run(sub ? subButtonFinishPress_ : addButtonFinishPress_);
}

void TenderCell::subButtonTouchDown() { beginPress(true); }
void TenderCell::subButtonTouchUpInSide() { finishPress(true); }
void TenderCell::subButtonTouchUpOutSide() { finishPress(true); }
void TenderCell::subButtonDragExit() { stopTimer(); }
void TenderCell::addButtonTouchDown() { beginPress(false); }
void TenderCell::addButtonTouchUpInSide() { finishPress(false); }
void TenderCell::addButtonTouchUpOutSide() { finishPress(false); }
void TenderCell::addButtonTouchDragExit() { stopTimer(); }

void TenderCell::confirmButtonClicked() { run(confirmButtonClickedBlock_); }

void TenderCell::textFieldDidBeginEditing() { run(didBeginEdit_); }

// Called before the field changes, so it builds the text the edit would leave. Replacing {1, 1} in
// "12.5" with "9" joins "1", "9" and the last two units ".5" into "19.5". Offsets count UTF-16
// units, hence the utf16 helpers instead of byte positions.
bool TenderCell::shouldChangeCharactersInRange(platform::TextRange range, const std::string& replacement) {
  static const auto pattern = platform::Regex::make(kPricePattern);
  const std::string& old = priceField_->text();
  const std::size_t length = platform::utf16Length(old);
  std::optional<std::string> next;
  // Written as a subtraction so that a huge location or length cannot overflow a sum; the first
  // test keeps the subtraction from wrapping. A range outside the text leaves next empty, and the
  // edit is refused.
  if (range.location <= length && range.length <= length - range.location) {
    next = platform::utf16Prefix(old, range.location) + replacement + platform::utf16Suffix(old, length - range.end());
  }
  // Half-typed prices must pass: "12." on the way to "12.5", and "" when the field is cleared.
  // "1234", "12.505" and ".5" are refused. A pattern that failed to compile refuses every edit.
  if (!next || !pattern || !pattern->matches(*next)) {
    TaviProgressHUD::showErrorWithStatus(kBadPriceMessage);
    return false;
  }
  // The field still holds the old text here, so the page must use the argument. The handler should
  // leave the field alone, because the accepted edit is applied to it after this returns.
  if (didPriceChanged_) didPriceChanged_(*next);
  return true;
}

bool TenderCell::textFieldShouldReturn() {
  priceField_->resignFirstResponder();
  return true;
}

void TenderCell::touchesEnded(const platform::Touch& t) {
  endEditing(true);
  AuctionStateCell::touchesEnded(t);
}

void TenderCell::layoutSubviews() {
  AuctionStateCell::layoutSubviews();
  const double w = contentWidth();
  // The text is right-aligned and its frame is cut to the measured width, at most 150, so that the
  // clock can sit directly to its left.
  const double timeWidth = std::min(150.0, timeLabel_->sizeThatFits({150, 24}).width);
  timeLabel_->setFrame({w - kMargin - timeWidth, 12, timeWidth, 24});
  clockImageView_->setFrame({timeLabel_->frame().minX() - 18, 17, 14, 14});
  const double row = 50, height = 40;
  subButton_->setFrame({kMargin, row, 40, height});
  // The price box takes what the fixed parts leave: 45 on each side for a 40 wide step button and
  // its gap of 5, and 100 for the 92 wide confirm button and a gap of 8. With 345 between the
  // margins the box is 155 wide.
  priceBgView_->setFrame({kMargin + 45, row, w - 2 * kMargin - 45 - 45 - 100, height});
  priceField_->setFrame({0, 0, priceBgView_->bounds().width() - 22, height});
  unitLabel_->setFrame({priceBgView_->bounds().width() - 20, 0, 18, height});
  addButton_->setFrame({priceBgView_->frame().maxX() + 5, row, 40, height});
  confirmButton_->setFrame({w - kMargin - 92, row, 92, height});
  fees_->setFrame({kMargin, 104, w - 2 * kMargin, FeeBreakdownView::kHeight});
}

}  // namespace app
