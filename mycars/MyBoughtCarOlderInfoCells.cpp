/*
 * Fills the older, text-based order rows of a bought car, one for before payment and one for after
 * it. The shared base shows the status mark and keeps a list of labels that its layout stacks by
 * measured height. The subclasses create their labels through addLabel and then write whole
 * paragraphs into them, joining captions, figures and optional lines with line breaks. Amounts
 * appear in the unit they arrive in, without conversion, and the notes on who is paid follow the
 * same rules as in MyBoughtCarInfoCell.
 */
#include "mycars/MyBoughtCarCompleteInfoCell.h"
#include "mycars/MyBoughtCarInfoCell.h"
#include "mycars/MyBoughtCarSimpleInfoCell.h"
#include "platform/foundation/Text.h"

namespace app {

namespace {

// A missing figure leaves a gap between caption and unit, as in "车款: 万元"; no "0" is put in.
std::string figureText(const MyBoughtCarOlderInfoCell::Figure& figure) { return figure.value_or(""); }
int64_t figureInteger(const MyBoughtCarOlderInfoCell::Figure& figure) { return platform::integerValue(figureText(figure)); }

// A grey dashed line one point high, dashes of 3 on 1, as wide as asked.
platform::Image dashedLine(int width) {
  // Four bytes for each pixel, all zero at first, so pixels that are skipped stay transparent.
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * 4, 0);
  for (int x = 0; x < width; ++x) {
    // Pixels 3, 7, 11 and so on form the gaps; a width of 320 has 80 of them.
    if (x % 4 == 3) continue;
    auto* p = &pixels[static_cast<std::size_t>(x) * 4];
    p[0] = p[1] = p[2] = 204;
    p[3] = 255;
  }
  // If no image can be made from the pixels, a single point of the same grey stands in (0.8 of 255
  // is 204).
  return platform::Image::withPixels(width, 1, std::move(pixels)).value_or(platform::Image::solid(platform::Color::gray(0.8), {1, 1}));
}

}  // namespace

MyBoughtCarOlderInfoCell::MyBoughtCarOlderInfoCell(std::string className)
    : className_(std::move(className)),
      statusImageView_(platform::makeView<platform::ImageView>()),
      statusLabel_(platform::makeView<platform::Label>()) {
  statusLabel_->setFont(platform::Font::system(14));
  statusLabel_->setTextColor(platform::Color::white());
  statusLabel_->setTextAlignment(platform::TextAlignment::Center);
  // The picture goes in before the label because both share one frame and the text has to lie on
  // top.
  contentView()->addSubview(statusImageView_);
  contentView()->addSubview(statusLabel_);
}

void MyBoughtCarOlderInfoCell::setStatusImageWithName(const std::string& imageName, const std::string& title) {
  statusImageView_->setImage(platform::Image::named(imageName));
  statusLabel_->setText(title);
}

std::shared_ptr<platform::Label> MyBoughtCarOlderInfoCell::addLabel() {
  auto label = platform::makeView<platform::Label>();
  label->setFont(platform::Font::system(14));
  label->setTextColor(platform::Color::rgb(51, 51, 51));
  // Zero lifts the limit on lines, which the texts need because they carry their own line breaks.
  label->setNumberOfLines(0);
  contentView()->addSubview(label);
  // The order in lines_ is the order on screen. The subclasses call addLabel while initialising
  // their members, so that order follows the declaration of the members in the class, not the way
  // the initialiser list is written.
  lines_.push_back(label);
  return label;
}

void MyBoughtCarOlderInfoCell::setSpacedText(platform::Label& label, const std::string& text, double lineSpacing) {
  platform::TextAttributes spaced;
  platform::ParagraphStyle paragraph;
  // Line spacing belongs to the paragraph style, so the text has to be set as an attributed one.
  paragraph.lineSpacing = lineSpacing;
  spaced.paragraph = paragraph;
  label.setAttributedText(platform::AttributedString(text, spaced));
}

void MyBoughtCarOlderInfoCell::layoutSubviews() {
  platform::TableViewCell::layoutSubviews();
  const double width = contentView()->bounds().size.width - 30;
  statusImageView_->setFrame({15, 12, 76, 26});
  statusLabel_->setFrame({15, 12, 76, 26});
  double y = 48;
  for (const auto& line : lines_) {
    // Heights are measured on each layout, since the number of text lines depends on the order and
    // the width. A label 17 high at 48 puts the next one at 48 + 17 + 8 = 73.
    const double height = line->sizeThatFits({width, 400}).height;
    line->setFrame({15, y, width, height});
    y += height + 8;
  }
}

// ---- before payment ----

MyBoughtCarSimpleInfoCell::MyBoughtCarSimpleInfoCell()
    : MyBoughtCarOlderInfoCell(kReuseIdentifier), totalPriceLabel_(addLabel()), detailLabel_(addLabel()) {}

void MyBoughtCarSimpleInfoCell::setDealFailBeforePayInfoWithTotalPrice(const Figure& totalPrice, const Figure& carPrice,
                                                                       const Figure& tradeServiceFee,
                                                                       const Figure& serviceDeliveryFee,
                                                                       const Figure& arbitrationBargainAmount,
                                                                       const Figure& dealTime) {
  totalPriceLabel_->setText("应付总计: " + figureText(totalPrice) + "万元");
  std::string detail = "车款: " + figureText(carPrice) + "万元\n交易佣金: " + figureText(tradeServiceFee) + "元\n交付服务费: " +
                       figureText(serviceDeliveryFee) + "元\n";
  // The optional line brings its own line break, so leaving it out leaves no blank line before the
  // deal time.
  if (figureInteger(arbitrationBargainAmount) != 0) detail += "仲裁议价: －" + figureText(arbitrationBargainAmount) + "元\n";
  setSpacedText(*detailLabel_, detail + "成交时间: " + figureText(dealTime), 4);
}

void MyBoughtCarSimpleInfoCell::setWaitForPayInfoWithTotalPrice(
    const Figure& totalPrice, const Figure& promotionFee, const Figure& productType, const Figure& carSourceType,
    const Figure& carPrice, const Figure& isTradeServiceFee, const Figure& tradeServiceFee,
    const Figure& serviceDeliveryFee, const Figure& arbitrationBargainAmount, const Figure& dealTime) {
  // The coupon is only mentioned and not taken off the total: "8.5" with a promotion fee of "500"
  // reads "应付总计: 8.5万元(可用500元券)".
  totalPriceLabel_->setText(figureInteger(promotionFee) >= 1
                                ? "应付总计: " + figureText(totalPrice) + "万元(可用" + figureText(promotionFee) + "元券)"
                                : "应付总计: " + figureText(totalPrice) + "万元");
  // With product type 1 and source type 0 the price carries the note that it is paid to the
  // seller; with product type 4 it does not.
  const std::string price = figureText(carPrice) + (MyBoughtCarInfoCell::paysTheSeller(productType, carSourceType)
                                                  ? "万元(支付给卖家)"
                                                  : "万元");
  const std::string commission =
      figureText(tradeServiceFee) +
      (MyBoughtCarInfoCell::commissionFromDeposit(productType, carSourceType, isTradeServiceFee) ? "元(从保证金中扣除)"
                                                                                                  : "元");
  std::string detail = "车款: " + price + "\n交易佣金: " + commission + "\n交付服务费: " + figureText(serviceDeliveryFee) + "元\n";
  if (figureInteger(arbitrationBargainAmount) != 0) detail += "仲裁议价: -" + figureText(arbitrationBargainAmount) + "元\n";
  setSpacedText(*detailLabel_, detail + "成交时间: " + figureText(dealTime), 4);
}

// ---- after payment ----

MyBoughtCarCompleteInfoCell::MyBoughtCarCompleteInfoCell()
    : MyBoughtCarOlderInfoCell(kReuseIdentifier),
      payTotalLabel_(addLabel()),
      feeLabel_(addLabel()),
      totalPriceLabel_(addLabel()),
      deductionLabel_(addLabel()),
      lineImageView_(platform::makeView<platform::ImageView>()) {
  // Added directly and not through addLabel, so it is not in lines_ and the base's stacking
  // neither moves it nor leaves room for it.
  contentView()->addSubview(lineImageView_);
  drawLineOnImage();
}

// The picture is drawn 320 wide whatever the width of the cell.
void MyBoughtCarCompleteInfoCell::drawLineOnImage() { lineImageView_->setImage(dashedLine(320)); }

void MyBoughtCarCompleteInfoCell::fill(const Figure& payTotal, const Figure& totalPrice, const std::string& fees,
                                       const std::string& voucherLine, const Figure& arbitrationBargainAmount,
                                       const Figure& dealTime) {
  payTotalLabel_->setText("实付总计: " + figureText(payTotal) + "万元");
  // The fees arrive as one finished paragraph, because the two callers word them differently.
  setSpacedText(*feeLabel_, fees, 2);
  totalPriceLabel_->setText("应付总计: " + figureText(totalPrice) + "万元");
  const std::string arbitration =
      figureInteger(arbitrationBargainAmount) >= 1 ? "仲裁议价: -" + figureText(arbitrationBargainAmount) + "元\n" : "";
  // The parts are joined without separators, so voucherLine must be empty or end in a line break.
  deductionLabel_->setText(voucherLine + arbitration + "成交时间: " + figureText(dealTime) + "\n\n");
}

void MyBoughtCarCompleteInfoCell::setDealFailAfterPayInfoWithPayTotal(
    const Figure& payTotal, const Figure& totalPrice, const Figure& carPrice, const Figure& tradeServiceFee,
    const Figure& serviceDeliveryFee, const Figure& voucherFee, const Figure& arbitrationBargainAmount,
    const Figure& dealTime) {
  // A failed deal gets plain units, without notes on the seller or the deposit. A voucher of "200"
  // adds "促销减免: -200元" and one of "0" adds no line.
  fill(payTotal, totalPrice,
       "车款: " + figureText(carPrice) + "万元\n交易佣金: " + figureText(tradeServiceFee) + "元\n交付服务费: " +
           figureText(serviceDeliveryFee) + "元",
       figureInteger(voucherFee) >= 1 ? "促销减免: -" + figureText(voucherFee) + "元\n" : "", arbitrationBargainAmount, dealTime);
}

void MyBoughtCarCompleteInfoCell::setWaitRecieveOrDealSuccessInfoWithPayTotal(
    const Figure& payTotal, const Figure& totalPrice, const Figure& productType, const Figure& carSourceType,
    const Figure& isTradeServiceFee, const Figure& carPrice, const Figure& tradeServiceFee,
    const Figure& serviceDeliveryFee, const Figure& voucherFee, const Figure& arbitrationBargainAmount,
    const Figure& dealTime) {
  // Worked out once because it words both the price and the voucher line, and the two must agree.
  const bool paysSeller = MyBoughtCarInfoCell::paysTheSeller(productType, carSourceType);
  const std::string price = "车款: " + figureText(carPrice) + (paysSeller ? "万元(支付给卖家)" : "万元");
  const std::string commission =
      "交易佣金: " + figureText(tradeServiceFee) +
      (MyBoughtCarInfoCell::commissionFromDeposit(productType, carSourceType, isTradeServiceFee) ? "元(从保证金中扣除)"
                                                                                                  : "元");
  // The voucher goes back into the deposit where the car is paid to the seller.
  const std::string voucher =
      figureInteger(voucherFee) >= 1 ? "促销减免: -" + figureText(voucherFee) + (paysSeller ? "元(充值到保证金中)\n" : "元\n") : "";
  // For a car paid to the seller, a voucher of "200" gives "促销减免: -200元(充值到保证金中)"; otherwise the
  // line ends at 元.
  fill(payTotal, totalPrice, price + "\n" + commission + "\n交付服务费: " + figureText(serviceDeliveryFee) + "元", voucher,
       arbitrationBargainAmount, dealTime);
}

}  // namespace app
