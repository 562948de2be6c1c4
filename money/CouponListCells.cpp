/*
 * Builds and lays out the coupon rows in a normal and a larger size. Both share one view tree and
 * one layout, which work from a set of metrics passed to the protected constructor; the larger row
 * overrides only the number and date wording. The text methods read type_ at the moment they are
 * called, so setType has to come first, and changing the type later does not reword texts already
 * set.
 */
#include "money/CouponList6PCell.h"
#include "money/CouponListCell.h"

#include "core/ViewExtensions.h"
#include "core/util/Palette.h"

namespace app {

namespace {

constexpr double kMargin = 10;
const platform::Color kTextColor = platform::Color::rgb(51, 51, 51);
const platform::Color kExpiredColor = platform::Color::rgb(180, 180, 180);

std::shared_ptr<platform::Label> makeLabel(double size, platform::Color color) {
  auto label = platform::makeView<platform::Label>();
  label->setFont(platform::Font::system(size));
  label->setTextColor(color);
  return label;
}

}  // namespace

// Delegates with the sizes of the normal row, in the order of Metrics: row height, stub width,
// then the value, number and small fonts.
CouponListCell::CouponListCell() : CouponListCell(Metrics{kRowHeight, 96, 22, 15, 12}) {}

// Builds the tree once: the card holds the stub and three labels, the stub holds the picture and
// the value. Frames are left to layoutSubviews, as the row's size is not known here.
CouponListCell::CouponListCell(Metrics metrics)
    : metrics_(metrics),
      card_(platform::makeView<platform::View>()),
      couponNumberLabel_(makeLabel(metrics.numberFont, kTextColor)),
      dateLabel_(makeLabel(metrics.smallFont, dimColor())),
      statusLabel_(makeLabel(metrics.smallFont, dimColor())),
      stub_(platform::makeView<platform::View>()),
      iconView_(platform::makeView<platform::ImageView>()),
      valueLabel_(makeLabel(metrics.valueFont, platform::Color::white())) {
  setSeparatorInset({0, 0, 0, 0});
  setLayoutMargins({0, 0, 0, 0});
  setBackgroundColor(palette::pageGrey());
  card_->setBackgroundColor(platform::Color::white());
  // The default picture of used and expired coupons: a grey coupon.
  iconView_->setImage(platform::Image::named("iconCouponGrey"));
  stub_->setBackgroundColor(kExpiredColor);
  valueLabel_->setTextAlignment(platform::TextAlignment::Center);
  // Replaces the regular font that makeLabel gave the label.
  valueLabel_->setFont(platform::Font::boldSystem(metrics.valueFont));
  contentView()->addSubview(card_);
  card_->addSubview(stub_);
  stub_->addSubview(iconView_);
  stub_->addSubview(valueLabel_);
  card_->addSubview(couponNumberLabel_);
  card_->addSubview(dateLabel_);
  card_->addSubview(statusLabel_);
}

// Works from the current bounds, so it follows any width. An 80 point row gives a card of 70
// points and three text lines of about 20.7 points each.
void CouponListCell::layoutSubviews() {
  platform::TableViewCell::layoutSubviews();
  const double width = bounds().size.width;
  const double height = bounds().size.height;
  // Half the margin above and half below, so two neighbouring cards are 10 points apart.
  card_->setFrame({kMargin, kMargin / 2, width - 2 * kMargin, height - kMargin});
  const double cardHeight = height - kMargin;
  // The coupon's stub: its picture in the corner, the value across the middle.
  stub_->setFrame({0, 0, metrics_.iconWidth, cardHeight});
  iconView_->setFrame({6, 6, 20, 20});
  valueLabel_->setFrame({0, cardHeight / 2 - 8, metrics_.iconWidth, cardHeight / 2});
  const double left = metrics_.iconWidth + 12;
  // What is left of the card after the stub, the 12 point gap and 8 points on the right: 239
  // points in a 375 point row with a 96 point stub.
  const double textWidth = width - 2 * kMargin - left - 8;
  const double line = (cardHeight - 8) / 3;
  couponNumberLabel_->setFrame({left, 4, textWidth, line});
  dateLabel_->setFrame({left, 4 + line, textWidth, line});
  statusLabel_->setFrame({left, 4 + 2 * line, textWidth, line});
}

// Takes the label as a parameter because the number appears in the number label or, for used
// coupons, in the status label.
void CouponListCell::setCouponNumber(platform::Label& label, const std::string& text, bool allGrey) {
  const std::string full = "券号 " + text;
  platform::AttributedString styled(full);
  // The 2 units are "券号"; the space and the number after them keep the label's own colour.
  const platform::TextRange range = allGrey ? platform::TextRange{0, styled.length()} : platform::TextRange{0, 2};
  setAttributedStringColorFontAndRange(styled, dimColor(), std::nullopt, range);
  label.setAttributedText(styled);
}

void CouponListCell::couponNumberText(const std::string& text) {
  switch (type_) {
    case 1: {
      platform::AttributedString plain(text);
      // Used coupons show the text without a prefix, wholly grey.
      setAttributedStringColorFontAndRange(plain, dimColor(), std::nullopt, {0, plain.length()});
      couponNumberLabel_->setAttributedText(plain);
      break;
    }
    case 2: setCouponNumber(*couponNumberLabel_, text, true); break;
    default: setCouponNumber(*couponNumberLabel_, text, false); break;
  }
}

// Any type other than 1 and 2 gets the validity wording, just as it gets the unused form in
// couponNumberText.
void CouponListCell::couponDateText(const std::string& text) {
  switch (type_) {
    case 1: dateLabel_->setText("已于" + text + "使用"); break;
    case 2: dateLabel_->setText("已于" + text + "过期"); break;
    default: dateLabel_->setText("有效期 " + text); break;
  }
}

void CouponListCell::couponStatusText(const std::string& text) {
  if (type_ == 1) {
    // A used coupon's number moves here, since its number label is taken by the other text.
    setCouponNumber(*statusLabel_, text, false);
  } else {
    statusLabel_->setText(text);
  }
}

// Sets the picture and the stub colour together, so a reused row that had the red coupon turns
// grey again when it gets another picture. Until it is called, the row keeps what it showed
// before.
void CouponListCell::setIconImage(const std::string& imageName) {
  iconView_->setImage(platform::Image::named(imageName));
  // The red coupon of the unused list; the others keep the grey default.
  stub_->setBackgroundColor(imageName == "iconCouponRed" ? platform::Color::rgb(238, 72, 60) : kExpiredColor);
}

void CouponListCell::valueLabelText(const std::string& text) { valueLabel_->setText(text + "元"); }

// kRowHeight here is this class's own 103, which hides the 80 of the base class.
CouponList6PCell::CouponList6PCell() : CouponListCell(Metrics{kRowHeight, 120, 26, 17, 14}) {}

void CouponList6PCell::couponNumberText(const std::string& text) {
  switch (type_) {
    case 1: couponNumberLabel_->setText(text); break;
    // Passes false where the base row passes true, so the number itself stays in the label's
    // colour.
    case 2: setCouponNumber(*couponNumberLabel_, text, false); break;
    default: CouponListCell::couponNumberText(text); break;
  }
}

void CouponList6PCell::couponDateText(const std::string& text) {
  if (type_ == 2) {
    dateLabel_->setText("本券已于" + text + "过期");
  } else {
    // Unused and used coupons keep the base wording.
    CouponListCell::couponDateText(text);
  }
}

}  // namespace app
