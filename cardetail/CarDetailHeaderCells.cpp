// The three header rows of the car page (live and my-bid, my-bought, my-sold).
#include "cardetail/CarDetailInBiddingCell.h"
#include "cardetail/CarDetailMyBoughtCell.h"
#include "cardetail/CarDetailMySoldCell.h"
#include "cardetail/CarPageLook.h"
#include "core/util/Decimal.h"
#include "platform/foundation/Text.h"

namespace app {

namespace {

// The platform's standard orange, in which the car's level is drawn.
const platform::Color kLevelOrange{1, 0.5, 0, 1};

// The plate goes first although it is the last argument. The level must stay last, because
// levelColoured finds it by counting back from the end. An empty part still leaves its space.
std::string summaryLine(const std::string& year, const std::string& mile, const std::string& color,
                        const std::string& level, const std::string& plate) {
  return plate + " " + year + " " + mile + " " + color + " " + level;
}

// The summary line with the level (its last part) in orange.
platform::AttributedString levelColoured(const std::string& line, const std::string& level) {
  // Both lengths are in UTF-16 units, the unit of the text ranges; a byte count would take a
  // Chinese character as three. In a line of 20 units a level "B+" starts at 18. The line must end
  // with the level, or the wrong part is coloured.
  const std::size_t length = platform::utf16Length(line);
  const std::size_t levelLength = platform::utf16Length(level);
  return carpage::colouredFrom(line, length - levelLength, kLevelOrange);
}

// Fills the caller's two label members through the references and adds them to the content view.
// The labels have no frame yet: layoutHeaderLabels gives them one from each cell's layoutSubviews.
void makeHeaderLabels(platform::View& content, std::shared_ptr<platform::Label>& name,
                      std::shared_ptr<platform::Label>& line) {
  name = carpage::makeLabel(16, platform::Color::rgb(51, 51, 51));
  name->setFont(platform::Font::boldSystem(16));
  line = carpage::makeLabel(13, carpage::plainText());
  content.addSubview(name);
  content.addSubview(line);
}

// Both labels keep 15 points free at either side, so a row 375 wide gives them 345.
void layoutHeaderLabels(platform::Label& name, platform::Label& line, double width) {
  name.setFrame({15, 12, width - 30, 20});
  line.setFrame({15, 38, width - 30, 17});
}

// Both titles are four UTF-16 units long, the full-width colon included. The callers colour from
// index 4 and so leave the title plain; a title of another length would need that index changed
// too.
std::string startLine(bool isOut, const std::string& price) {
  return std::string(isOut ? "保留价：" : "起拍价：") + price + "万";
}

}  // namespace

// ---- live and my-bid ----

CarDetailInBiddingCell::CarDetailInBiddingCell() {
  setSelectionStyle(platform::TableViewCellSelectionStyle::None);
  setBackgroundColor(platform::Color::white());
  makeHeaderLabels(*contentView(), carNameLabel_, yearMileColorLabel_);
  priceTitleLabel_ = carpage::makeLabel(13, carpage::plainText());
  // Beside the badge on a narrow screen the start price and the dealer's tender take smaller type
  // rather than lose the end of a figure.
  priceTitleLabel_->setAdjustsFontSizeToFitWidth(true);
  // The type may shrink from 13 points to 9.1 and no further.
  priceTitleLabel_->setMinimumScaleFactor(0.7);
  promotionBgView_ = platform::makeView<platform::ImageView>();
  promotionFeeLabel_ = carpage::makeLabel(11, platform::Color::white());
  promotionFeeLabel_->setTextAlignment(platform::TextAlignment::Center);
  // The badge stays hidden until setPromotionFeeWithFee has something to show in it.
  promotionBgView_->setHidden(true);
  promotionFeeLabel_->setHidden(true);
  contentView()->addSubview(priceTitleLabel_);
  contentView()->addSubview(promotionBgView_);
  contentView()->addSubview(promotionFeeLabel_);
}

void CarDetailInBiddingCell::layoutSubviews() {
  TableViewCell::layoutSubviews();
  const double width = bounds().size.width;
  layoutHeaderLabels(*carNameLabel_, *yearMileColorLabel_, width);
  // In a row 375 wide the price runs from 15 to 270 and the badge from 280 to 360, which leaves 10
  // points between them. Widening one means narrowing the other.
  priceTitleLabel_->setFrame({15, 62, width - 120, 18});
  promotionBgView_->setFrame({width - 95, 60, 80, 22});
  // The label has the frame of the picture and was added after it, so the centred text is drawn
  // over the badge.
  promotionFeeLabel_->setFrame({width - 95, 60, 80, 22});
}

void CarDetailInBiddingCell::setAuctionNameWithName(const std::string& name) { carNameLabel_->setText(name); }

void CarDetailInBiddingCell::setYearMileColorWithYear(const std::string& year, const std::string& mile,
                                                      const std::string& color, const std::string& carLevel,
                                                      const std::string& plateNum) {
  const std::string line = summaryLine(year, mile, color, carLevel, plateNum);
  // Without a level there is nothing to colour, so the line is set as plain text.
  if (carLevel.empty()) {
    yearMileColorLabel_->setText(line);
  } else {
    yearMileColorLabel_->setAttributedText(levelColoured(line, carLevel));
  }
}

void CarDetailInBiddingCell::setStartLabelWithIsOut(bool isOut, const std::string& startPrice) {
  priceTitleLabel_->setAttributedText(carpage::colouredFrom(startLine(isOut, startPrice), 4, carpage::orange()));
}

void CarDetailInBiddingCell::setstartLabelWithIsOut(bool isOut, const std::string& startPrice,
                                                    const std::string& tenderPrice) {
  const std::string start = startLine(isOut, startPrice);
  // A tender of "0" or "0.00" counts as none, and so does a text that is not a number, since it
  // converts to zero. The words for a dealer without a tender follow below.
  if (!convertStringToDecimal(tenderPrice).isZero()) {
    auto line = carpage::colouredFrom(start, 4, carpage::orange());
    // The tender's own title is four units long as well, so the same index leaves it plain and
    // colours its figure.
    line.append(carpage::colouredFrom("您投标：" + tenderPrice + "万", 4, carpage::orange()));
    priceTitleLabel_->setAttributedText(line);
    return;
  }
  // Only the start price is coloured, not the words after it.
  platform::AttributedString plain(start + " 您未参与投标");
  // The range is a start and a length. A price of "12.5" makes a start text of 9 units, so the
  // range {4, 5} covers "12.5万" and stops before the words that follow.
  const std::size_t startLength = platform::utf16Length(start);
  plain.addAttributes({.color = carpage::orange()}, {4, startLength - 4});
  priceTitleLabel_->setAttributedText(plain);
}

void CarDetailInBiddingCell::setPromotionFeeWithFee(const std::string& fee, bool isLottery) {
  // The lottery badge takes precedence: the fee is not even read. Each path sets both hidden
  // flags, so a cell filled a second time does not keep the state of the first.
  if (isLottery) {
    promotionBgView_->setHidden(false);
    promotionFeeLabel_->setHidden(false);
    promotionBgView_->setImage(platform::Image::named("bg_lottery"));
    promotionFeeLabel_->setText("成交可抽奖");
    return;
  }
  const Decimal amount = convertStringToDecimal(fee);
  // A zero or unreadable fee hides the badge. Its old text and picture stay in place behind the
  // hidden flag until a later call replaces them.
  const bool none = amount.isZero();
  promotionBgView_->setHidden(none);
  promotionFeeLabel_->setHidden(none);
  if (none) return;
  // The amount is printed from the decimal, not from the served text.
  promotionFeeLabel_->setText("可用" + amount.stringValue());
  promotionBgView_->setImage(platform::Image::named("promotionfee"));
}

// ---- my-bought ----

CarDetailMyBoughtCell::CarDetailMyBoughtCell() {
  setSelectionStyle(platform::TableViewCellSelectionStyle::None);
  setBackgroundColor(platform::Color::white());
  makeHeaderLabels(*contentView(), carNameLabel_, yearMileColorLabel_);
  priceTitleLabel_ = carpage::makeLabel(13, carpage::plainText());
  priceTitleLabel_->setText("订单编号：");
  startPriceLabel_ = carpage::makeLabel(13, carpage::plainText());
  functionButton_ = platform::Button::make();
  // The outer 2 points of each edge are kept as they are and only the middle is stretched, so the
  // corners hold their shape at the button's size.
  const platform::EdgeInsets caps{2, 2, 2, 2};
  functionButton_->setBackgroundImage(platform::Image::named("emission_button_green").resizableImage(
                                          caps, platform::ImageResizingMode::Stretch),
                                      platform::ControlState::Normal);
  functionButton_->setBackgroundImage(platform::Image::named("emission_button_deep_green_pressed")
                                          .resizableImage(caps, platform::ImageResizingMode::Stretch),
                                      platform::ControlState::Highlighted);
  // The action captures the plain this pointer, so it may run only while the cell lives.
  functionButton_->addTarget(this, platform::ControlEventTouchUpInside,
                             [this](platform::Control&) { buttonClicked(); });
  // Hidden until setFunctionButtonTitleWith gives it a title.
  functionButton_->setHidden(true);
  contentView()->addSubview(priceTitleLabel_);
  contentView()->addSubview(startPriceLabel_);
  contentView()->addSubview(functionButton_);
}

void CarDetailMyBoughtCell::layoutSubviews() {
  TableViewCell::layoutSubviews();
  const double width = bounds().size.width;
  layoutHeaderLabels(*carNameLabel_, *yearMileColorLabel_, width);
  priceTitleLabel_->setFrame({15, 64, 75, 18});
  // In a row 375 wide the text runs from 90, where its title ends, to 265, and the button from 275
  // to 360.
  startPriceLabel_->setFrame({90, 64, width - 200, 18});
  functionButton_->setFrame({width - 100, 60, 85, 28});
}

void CarDetailMyBoughtCell::setAuctionNameWithName(const std::string& name) { carNameLabel_->setText(name); }

void CarDetailMyBoughtCell::setYearMileColorWithYear(const std::string& year, const std::string& mile,
                                                     const std::string& color, const std::string& carLevel,
                                                     const std::string& plateNum) {
  yearMileColorLabel_->setAttributedText(levelColoured(summaryLine(year, mile, color, carLevel, plateNum), carLevel));
}

// The serial and the price below share one label, so the later call wins. The title beside it
// stays the order number's in both cases.
void CarDetailMyBoughtCell::setOrderSerialWith(const std::string& serial) { startPriceLabel_->setText(serial); }
void CarDetailMyBoughtCell::setStartPriceWithPrice(const std::string& price) { startPriceLabel_->setText(price); }

// Setting a title is also what shows the button; no setter here hides it again.
void CarDetailMyBoughtCell::setFunctionButtonTitleWith(const std::string& title) {
  functionButton_->setHidden(false);
  functionButton_->setTitle(title, platform::ControlState::Normal);
}

void CarDetailMyBoughtCell::buttonClicked() {
  // Without a callback the tap does nothing.
  if (buttonClicked_) buttonClicked_();
}

// ---- my-sold ----

CarDetailMySoldCell::CarDetailMySoldCell() {
  setSelectionStyle(platform::TableViewCellSelectionStyle::None);
  setBackgroundColor(platform::Color::white());
  makeHeaderLabels(*contentView(), carNameLabel_, yearMileColorLabel_);
}

void CarDetailMySoldCell::layoutSubviews() {
  TableViewCell::layoutSubviews();
  layoutHeaderLabels(*carNameLabel_, *yearMileColorLabel_, bounds().size.width);
}

void CarDetailMySoldCell::setAuctionNameWithName(const std::string& name) { carNameLabel_->setText(name); }

void CarDetailMySoldCell::setYearMileColorWithYear(const std::string& year, const std::string& mile,
                                                   const std::string& color, const std::string& carLevel,
                                                   const std::string& plateNum) {
  yearMileColorLabel_->setAttributedText(levelColoured(summaryLine(year, mile, color, carLevel, plateNum), carLevel));
}

}  // namespace app
