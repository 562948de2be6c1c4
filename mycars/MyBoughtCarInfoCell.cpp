/*
 * Builds and fills the order row of a bought car. The constructor makes the labels and the list of
 * caption and value pairs that suits the two flags, the setters write the texts, and
 * layoutSubviews stacks the pairs from that list. The static helpers turn the product type, car
 * source type and commission flag into the payment tip; the older rows use the same two rules for
 * their own wording. Where the buttons stand is left to the subclasses: filling the lottery area
 * ends in placeButtons, and layout ends in layoutButtons.
 */
#include "mycars/MyBoughtCarInfoCell.h"

#include "core/util/Decimal.h"
#include "core/util/Palette.h"
#include "platform/foundation/Text.h"
#include "platform/ui/Window.h"

namespace app {

namespace {

constexpr char kPayeeNote[] = "车款支付给卖家";
constexpr char kCommissionNote[] = "佣金从您的保证金中扣除";

std::shared_ptr<platform::Label> label(double size, platform::Color color,
                                       platform::TextAlignment alignment = platform::TextAlignment::Left) {
  auto made = platform::makeView<platform::Label>();
  made->setFont(platform::Font::system(size));
  made->setTextColor(color);
  made->setTextAlignment(alignment);
  return made;
}

const platform::Color kCaptionColor = platform::Color::rgb(102, 102, 102);
const platform::Color kFigureColor = platform::Color::rgb(51, 51, 51);

// A missing figure becomes an empty text here, while shown turns it into "0".
std::string text(const MyBoughtCarInfoCell::Figure& figure) { return figure.value_or(""); }

}  // namespace

// The flags decide which figures the row has: 4 without either, 5 with arbitration, 7 with
// complete, 8 with both. The labels behind a flag that is off stay null, so a subclass may write
// to them only if it passed that flag.
MyBoughtCarInfoCell::MyBoughtCarInfoCell(std::string className, bool arbitration, bool complete)
    : className_(std::move(className)),
      arbitration_(arbitration),
      statusImageView_(platform::makeView<platform::ImageView>()),
      statusLabel_(label(14, platform::Color::white(), platform::TextAlignment::Center)),
      arbitramentLabel_(label(12, platform::Color::rgb(255, 0, 0), platform::TextAlignment::Center)),
      dealTimeLabel_(label(12, platform::Color::rgb(153, 153, 153), platform::TextAlignment::Right)),
      lineView_(platform::makeView<platform::View>()),
      carPriceLabel_(label(14, kFigureColor, platform::TextAlignment::Right)),
      tradeFeeLabel_(label(14, kFigureColor, platform::TextAlignment::Right)),
      serviceFeeLabel_(label(14, kFigureColor, platform::TextAlignment::Right)),
      totalPriceLabel_(label(15, palette::orange(), platform::TextAlignment::Right)),
      descriptionLabel_(label(12, platform::Color::rgb(153, 153, 153))),
      disputeButton_(platform::Button::make(platform::Button::Type::Custom)),
      lotteryButton_(platform::Button::make(platform::Button::Type::Custom)) {
  setSelectionStyle(platform::TableViewCellSelectionStyle::None);
  arbitramentLabel_->setText("仲裁中");
  arbitramentLabel_->layer().setBorderWidth(0.5);
  arbitramentLabel_->layer().setBorderColor(platform::Color::rgb(255, 0, 0));
  arbitramentLabel_->layer().setCornerRadius(2);
  descriptionLabel_->setNumberOfLines(2);
  // The order of these calls is the order on screen, as layoutSubviews walks figureRows_ from the
  // front.
  auto row = [this](const char* caption, const std::shared_ptr<platform::Label>& value) {
    auto captionLabel = label(14, kCaptionColor);
    captionLabel->setText(caption);
    figureRows_.emplace_back(captionLabel, value);
  };
  row("车款(元)", carPriceLabel_);
  row("交易佣金(元)", tradeFeeLabel_);
  row("交付服务费(元)", serviceFeeLabel_);
  if (arbitration) {
    arbitramentPriceLabel_ = label(14, kFigureColor, platform::TextAlignment::Right);
    row("仲裁议价(元)", arbitramentPriceLabel_);
  }
  if (complete) {
    voucherFeeLabel_ = label(14, kFigureColor, platform::TextAlignment::Right);
    lotteryFeeLabel_ = label(14, kFigureColor, platform::TextAlignment::Right);
    row("促销减免(元)", voucherFeeLabel_);
    row("抽奖奖金(元)", lotteryFeeLabel_);
  }
  // The payable total comes after the deductions, so the column reads as a sum from top to bottom.
  row("应付总计(元)", totalPriceLabel_);
  if (complete) {
    actualPayPriceLabel_ = label(15, palette::orange(), platform::TextAlignment::Right);
    // This caption says 万元 where the others say 元, because the paid total is shown without
    // conversion.
    row("实付总计(万元)", actualPayPriceLabel_);
  }

  disputeButton_->setTitle("争议处理", platform::ControlState::Normal);
  disputeButton_->setTitleColor(platform::Color::white(), platform::ControlState::Normal);
  disputeButton_->titleLabel()->setFont(platform::Font::system(14));
  lotteryButton_->setTitleColor(platform::Color::white(), platform::ControlState::Normal);
  lotteryButton_->titleLabel()->setFont(platform::Font::system(14));
  lotteryButton_->setHidden(true);
  // Starting hidden matters beyond looks: the Arbitration pair reads this state to decide whether
  // the tip may show.
  disputeButton_->setHidden(true);
  // The handler goes through the click method, which looks up the block at the time of the tap, so
  // the block may be set or replaced after construction.
  lotteryButton_->addTarget(this, platform::ControlEventTouchUpInside,
                            [this](platform::Control&) { clickLotteryButton(); });
  disputeButton_->addTarget(this, platform::ControlEventTouchUpInside,
                            [this](platform::Control&) { clickDisputeButton(); });

  for (const auto& view : std::initializer_list<std::shared_ptr<platform::View>>{
           statusImageView_, statusLabel_, arbitramentLabel_, dealTimeLabel_, lineView_, descriptionLabel_})
    contentView()->addSubview(view);
  for (const auto& [caption, value] : figureRows_) {
    contentView()->addSubview(caption);
    contentView()->addSubview(value);
  }
  // Added after the labels so that the buttons lie above them.
  contentView()->addSubview(lotteryButton_);
  contentView()->addSubview(disputeButton_);
  // The lottery button's pictures follow the screen's width.
  const auto [normal, pressed] = lotteryImageNames(platform::screenBounds().size.width);
  // Chosen once, at construction; a later change of the screen's width does not change the
  // pictures.
  lotteryButton_->setBackgroundImage(platform::Image::named(normal), platform::ControlState::Normal);
  lotteryButton_->setBackgroundImage(platform::Image::named(pressed), platform::ControlState::Highlighted);
  // Four points at each edge keep their shape while the middle stretches to the button's size.
  const platform::EdgeInsets caps{4, 4, 4, 4};
  disputeButton_->setBackgroundImage(platform::Image::named("conformButtonOrange").resizableImage(caps),
                                     platform::ControlState::Normal);
  disputeButton_->setBackgroundImage(platform::Image::named("conformButtonOrange_pressed").resizableImage(caps),
                                     platform::ControlState::Highlighted);
}

// The widths are compared exactly, so a width other than 320 or 375, such as 390 or 414, gets the
// iphone6p pictures.
std::pair<std::string, std::string> MyBoughtCarInfoCell::lotteryImageNames(double screenWidth) {
  if (screenWidth == 320) return {"iphone5_lottery", "iphone5_lottery_pressed"};
  if (screenWidth == 375) return {"iphone6_lottery", "iphone6_lottery_pressed"};
  return {"iphone6p_lottery", "iphone6p_lottery_pressed"};
}

void MyBoughtCarInfoCell::setStatusImageWithName(const std::string& imageName, const std::string& title,
                                                 const Figure& dealTime, platform::Color lineColor) {
  statusImageView_->setImage(platform::Image::named(imageName));
  statusLabel_->setText(title);
  dealTimeLabel_->setText("成交时间：" + text(dealTime));
  lineView_->setBackgroundColor(lineColor);
}

void MyBoughtCarInfoCell::hideArbitration(bool hidden) { arbitramentLabel_->setHidden(hidden); }

void MyBoughtCarInfoCell::clickLotteryButton() {
  // Without a block the tap does nothing; calling an empty std::function would throw.
  if (lotteryButtonClicked_) lotteryButtonClicked_();
}

void MyBoughtCarInfoCell::clickDisputeButton() {
  if (disputeButtonClicked_) disputeButtonClicked_();
}

std::string MyBoughtCarInfoCell::shown(const Figure& figure) {
  // An empty text counts as missing too, so callers that put a sign in front show "+0" or "-0".
  return figure && !figure->empty() ? *figure : "0";
}

std::string MyBoughtCarInfoCell::wholeYuanFromTenThousands(const Figure& tenThousands) {
  // Decimal keeps the product exact. With a binary double it could fall just below a whole number,
  // and the cut would then lose a yuan. "12.34567" gives 123456.7 and so "123456".
  const Decimal value = Decimal::parse(text(tenThousands)).value_or(Decimal());
  return (value * 10000).truncated(0).stringValue();
}

bool MyBoughtCarInfoCell::paysTheSeller(const Figure& productType, const Figure& carSourceType) {
  // Both conditions must hold: product type 1 with source type 0 pays the seller, but type 4 with
  // source 0 does not, nor does type 1 with source 2.
  return platform::integerValue(text(productType)) != 4 && platform::integerValue(text(carSourceType)) <= 0;
}

bool MyBoughtCarInfoCell::commissionFromDeposit(const Figure& productType, const Figure& carSourceType,
                                                const Figure& isTradeServiceFee) {
  // Product type 4 passes whatever the source type is. With type 4, source 2 and the flag at 1 the
  // commission note therefore stands alone, without the payee note.
  return platform::integerValue(text(isTradeServiceFee)) == 1 &&
         (platform::integerValue(text(carSourceType)) <= 0 || platform::integerValue(text(productType)) == 4);
}

std::string MyBoughtCarInfoCell::paymentTip(const Figure& productType, const Figure& carSourceType,
                                            const Figure& isTradeServiceFee) {
  std::vector<std::string> notes;
  if (paysTheSeller(productType, carSourceType)) notes.emplace_back(kPayeeNote);
  if (commissionFromDeposit(productType, carSourceType, isTradeServiceFee)) notes.emplace_back(kCommissionNote);
  if (notes.empty()) return "";
  if (notes.size() == 1) return "提示：" + notes[0];
  return "提示：" + notes[0] + "," + notes[1];
}

void MyBoughtCarInfoCell::setCommonFigures(const Figure& totalPrice, const Figure& carPrice,
                                           const Figure& tradeServiceFee, const Figure& serviceDeliveryFee) {
  // The two prices are converted and the two fees are not: a car price of "8.5" shows as "85000",
  // a fee of "300" as "+300".
  carPriceLabel_->setText(wholeYuanFromTenThousands(carPrice));
  tradeFeeLabel_->setText("+" + shown(tradeServiceFee));
  serviceFeeLabel_->setText("+" + shown(serviceDeliveryFee));
  totalPriceLabel_->setText(wholeYuanFromTenThousands(totalPrice));
}

void MyBoughtCarInfoCell::fillLottery(const Figure& productType, const Figure& carSourceType,
                                      const Figure& isTradeServiceFee, unsigned lotteryStatus,
                                      const Figure& lotteryAmount, bool disputeShown) {
  const bool lotteryShown = lotteryStatus == 1 || lotteryStatus == 2;
  // Set in both directions, since a reused row may still show the button of an earlier order.
  lotteryButton_->setHidden(!lotteryShown);
  if (lotteryShown) {
    // A drawn lottery stays tappable: it reopens the result.
    lotteryButton_->setEnabled(true);
    // Status 2 with a prize of "88" reads "中奖88元"; a missing prize reads "中奖0元".
    lotteryButton_->setTitle(lotteryStatus == 1 ? "点击抽奖" : "中奖" + shown(lotteryAmount) + "元",
                             platform::ControlState::Normal);
  }
  // Where a button stands the tip gives way: the lottery's in every row, the dispute button's in
  // the Arbitration pair, whose tip shares its place.
  const bool tipCovered = lotteryShown || (arbitration_ && disputeShown);
  descriptionLabel_->setText(tipCovered ? "" : paymentTip(productType, carSourceType, isTradeServiceFee));
}

void MyBoughtCarInfoCell::showDispute(bool dispute) {
  // Arbitration rows read the hidden state back in their five-argument fill, so change the
  // button's visibility here.
  disputeButton_->setEnabled(dispute);
  disputeButton_->setHidden(!dispute);
}

void MyBoughtCarInfoCell::setLotteryAreaContentWithProductType(const Figure& productType,
                                                               const Figure& carSourceType,
                                                               const Figure& isTradeServiceFee,
                                                               unsigned lotteryStatus, const Figure& lotteryAmount,
                                                               bool dispute) {
  // The dispute flag is passed on directly because the button itself is not updated until the next
  // line.
  fillLottery(productType, carSourceType, isTradeServiceFee, lotteryStatus, lotteryAmount, dispute);
  showDispute(dispute);
  // This test must stay the same as the one in fillLottery, or the buttons are placed for a state
  // the row does not show.
  placeButtons(lotteryStatus == 1 || lotteryStatus == 2, dispute);
}

void MyBoughtCarInfoCell::layoutSubviews() {
  platform::TableViewCell::layoutSubviews();
  const double width = contentView()->bounds().size.width;
  statusImageView_->setFrame({15, 12, 76, 26});
  statusLabel_->setFrame({15, 12, 76, 26});
  arbitramentLabel_->setFrame({101, 15, 50, 20});
  dealTimeLabel_->setFrame({width - 215, 15, 200, 20});
  lineView_->setFrame({15, 48, width - 30, 1});
  double y = 58;
  // Values end 15 points short of the button column: at a width of 375 they stop at 245 and the
  // buttons start at 260.
  const double valueRight = width - kButtonWidth - 30;
  for (const auto& [caption, value] : figureRows_) {
    caption->setFrame({15, y, 110, 20});
    value->setFrame({125, y, valueRight - 125, 20});
    y += 22;
  }
  // With all 8 figures y is 234 here, so the tip runs from 238 to 270, exactly cellHeight. A
  // further figure needs a taller cell.
  descriptionLabel_->setFrame({15, y + 4, width - 30, 32});
  layoutButtons(width);
}

}  // namespace app
