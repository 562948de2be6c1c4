/*
 * Builds and fills one table row for a bought car, holding its subviews as members and changing
 * them through small setters. The constructor creates the views, awakeFromNib gives the button its
 * green look and layoutSubviews places everything from the current width. A list sets the type
 * first, then calls fillWithBoughtCar for the record's own data, and afterwards the button, badge
 * and auction status setters it needs. That order matters because setButtonStatus and
 * auctionStatus read type_, and setting the button text also hides the badge. A tap on the button
 * runs the block the list has stored.
 */
#include "mycars/BoughtCarTableViewCell.h"

#include "core/util/Palette.h"
#include "mycars/CarListPost_BoughtCarItem.h"
#include "platform/foundation/Text.h"
#include "ui/ImageViewCache.h"

namespace app {

namespace {

const platform::Color kBoughtRowGrey = platform::Color::rgb(104, 104, 104);
// The outer 4 points on each side keep their shape when a button image is stretched, so the
// corners are not distorted at 68 by 26.
constexpr platform::EdgeInsets kButtonCaps{4, 4, 4, 4};

// Shared start for the row's labels; text, alignment and visibility are set later.
std::shared_ptr<platform::Label> boughtRowLabel(double size, platform::Color color) {
  auto made = platform::makeView<platform::Label>();
  made->setFont(platform::Font::system(size));
  made->setTextColor(color);
  return made;
}

}  // namespace

// Frames are left to layoutSubviews, since the row's width is not known yet. The button has no
// background after this; awakeFromNib adds it.
BoughtCarTableViewCell::BoughtCarTableViewCell()
    : carImageView_(platform::makeView<platform::ImageView>()),
      carNameLabel_(boughtRowLabel(15, platform::Color::rgb(51, 51, 51))),
      priceLabel_(boughtRowLabel(14, platform::Color::rgb(255, 102, 0))),
      registrationLabel_(boughtRowLabel(12, platform::Color::rgb(153, 153, 153))),
      statusLabel_(boughtRowLabel(12, platform::Color::rgb(153, 153, 153))),
      licensePlateLabel_(boughtRowLabel(10, platform::Color::white())),
      licensePlateImage_(platform::makeView<platform::ImageView>()),
      noLicenseLabel_(boughtRowLabel(10, platform::Color::white())),
      noLicenseImage_(platform::makeView<platform::ImageView>()),
      auctionStatusLabel_(boughtRowLabel(12, palette::orange())),
      deliveryScheduleButtonDown_(platform::Button::make()),
      deliveryScheduleButton_(platform::Button::make()),
      lotteryImage_(platform::makeView<platform::ImageView>()),
      lotteryLabel_(boughtRowLabel(11, platform::Color::rgb(255, 68, 68))) {
  // Aspect fill lets a photo of another shape run past its frame, so the overflow has to be
  // clipped.
  carImageView_->setClipsToBounds(true);
  carImageView_->setContentMode(platform::ContentMode::ScaleAspectFill);
  for (auto* plate : {&licensePlateLabel_, &noLicenseLabel_}) (*plate)->setTextAlignment(platform::TextAlignment::Center);
  licensePlateImage_->setImage(platform::Image::named("licencePlateBlue"));
  noLicenseImage_->setImage(platform::Image::named("licencePlateBlue"));
  // Hidden until auctionStatus has something to show, which it does just for type 0.
  auctionStatusLabel_->setHidden(true);
  // The time bought is read whole ("2026-12-07 16:27:08"): on a narrow screen it shrinks a little
  // rather than losing its last figures.
  statusLabel_->setAdjustsFontSizeToFitWidth(true);
  // At 12 points this allows the text to go down to 9.
  statusLabel_->setMinimumScaleFactor(0.75);
  // The layout's own title, kept where a list sets none (the my-cars bought list).
  deliveryScheduleButtonDown_->setTitle("交付进度", platform::ControlState::Normal);
  deliveryScheduleButtonDown_->setTitleColor(platform::Color::white(), platform::ControlState::Normal);
  deliveryScheduleButtonDown_->titleLabel()->setFont(platform::Font::system(13));
  // The stored block is looked up at the tap, so a list can set or replace it long after
  // construction.
  deliveryScheduleButtonDown_->addTarget(this, platform::ControlEventTouchUpInside,
                                         [this](platform::Control&) { deliveryScheduleDownButton(); });
  // The layout's second button: never shown.
  deliveryScheduleButton_->setHidden(true);
  // Later subviews are drawn above earlier ones: the photo comes first, then each plate image
  // before its label, so that the plate text stays visible on top.
  auto content = contentView();
  for (const std::shared_ptr<platform::View>& view : std::initializer_list<std::shared_ptr<platform::View>>{
           carImageView_, licensePlateImage_, licensePlateLabel_, noLicenseImage_, noLicenseLabel_, carNameLabel_,
           priceLabel_, registrationLabel_, statusLabel_, auctionStatusLabel_, lotteryImage_, lotteryLabel_,
           deliveryScheduleButton_, deliveryScheduleButtonDown_}) {
    content->addSubview(view);
  }
}

// The factory makes a new cell for each load. Lists register their tables with the same
// kLayoutName, so the two must stay equal.
void BoughtCarTableViewCell::registerLayout() {
  platform::LayoutRegistry::registerLayout(kLayoutName, [] {
    platform::LayoutObjects objects;
    objects.topLevel.push_back(std::make_shared<BoughtCarTableViewCell>());
    return objects;
  });
}

// Sets the green button used for every type but 2; setButtonStatus later puts the orange images
// over it.
void BoughtCarTableViewCell::awakeFromNib() {
  platform::TableViewCell::awakeFromNib();
  deliveryScheduleButtonDown_->setBackgroundImage(platform::Image::named("emission_button_green").resizableImage(kButtonCaps),
                                                  platform::ControlState::Normal);
  deliveryScheduleButtonDown_->setBackgroundImage(
      platform::Image::named("emission_button_deep_green_pressed").resizableImage(kButtonCaps),
      platform::ControlState::Highlighted);
  deliveryScheduleButtonDown_->setEnlargeEdgeWithTop(10, 7, 5, 10);
  // Both are zeroed so the separator runs the full width, because layout margins can indent it
  // too.
  setSeparatorInset({0, 0, 0, 0});
  setLayoutMargins({0, 0, 0, 0});
}

// Only the widths of the text column and the positions of the right-hand items follow the row's
// width. At 320 points the name is 320 - 122 - 10 = 188 wide, and the time is 116 wide, ending at
// 238, just before the button at 242.
void BoughtCarTableViewCell::layoutSubviews() {
  platform::TableViewCell::layoutSubviews();
  const double width = contentView()->bounds().size.width;
  const double textLeft = 122;
  carImageView_->setFrame({10, 10, 102, 76});
  // The badge sits in the photo's lower left corner: 68 + 18 = 86 is also the photo's bottom edge.
  // Both plate pairs can share this frame because licensePlate shows one pair at a time.
  for (auto* plate : {&licensePlateImage_, &noLicenseImage_}) (*plate)->setFrame({10, 68, 46, 18});
  for (auto* plate : {&licensePlateLabel_, &noLicenseLabel_}) (*plate)->setFrame({10, 68, 46, 18});
  carNameLabel_->setFrame({textLeft, 10, width - textLeft - 10, 20});
  priceLabel_->setFrame({textLeft, 33, width - textLeft - 10, 18});
  registrationLabel_->setFrame({textLeft, 53, width - textLeft - 10, 16});
  // Up to 4 points before the button beside it.
  statusLabel_->setFrame({textLeft, 70, width - textLeft - 82, 16});
  auctionStatusLabel_->setFrame({width - 84, 10, 74, 18});
  lotteryImage_->setFrame({width - 84, 35, 16, 16});
  lotteryLabel_->setFrame({width - 66, 35, 58, 16});
  deliveryScheduleButton_->setFrame({width - 78, 64, 68, 26});
  deliveryScheduleButtonDown_->setFrame({width - 78, 64, 68, 26});
}

// A highlighted cell passes its state on to the controls inside it, as in UIKit. The button is
// reset after the base call, or it would look pressed whenever the row is touched.
void BoughtCarTableViewCell::setHighlighted(bool highlighted, bool animated) {
  platform::TableViewCell::setHighlighted(highlighted, animated);
  if (highlighted) deliveryScheduleButtonDown_->setHighlighted(false);
}

void BoughtCarTableViewCell::setSelected(bool selected, bool animated) {
  platform::TableViewCell::setSelected(selected, animated);
  if (selected) {
    deliveryScheduleButtonDown_->setHighlighted(false);
    deliveryScheduleButton_->setHighlighted(false);
  }
}

// Covers just what comes from the record. Type, button text, badge and auction status stay with
// the caller, and missing fields are passed on as empty text.
void BoughtCarTableViewCell::fillWithBoughtCar(const CarListPost_BoughtCarItem& item) {
  auto selected = platform::makeView<platform::View>(frame());
  selected->setBackgroundColor(palette::selectedRowGrey());
  setSelectedBackgroundView(selected);
  carImageView(item.picture);
  const std::string title = item.auctionTitle.value_or("");
  carName(platform::integerValue(item.isPartner.value_or("")) == 1 ? "[小圈子]" + title : title);
  price(item.buyPrice.value_or(""), item.conditionGradeSmall);
  licensePlate(item.plateType.value_or(""), platform::integerValue(item.seatsNumber.value_or("")));
  registration(item.year.value_or(""), item.kilometers.value_or(""));
  clinchDealTime(item.buyTime.value_or(""));
}

void BoughtCarTableViewCell::carImageView(const std::optional<std::string>& url) {
  sharedImageLoader().setImage(carImageView_, url.value_or(""), platform::Image::named("CarListImgDefault"));
}

void BoughtCarTableViewCell::carName(const std::string& name) { carNameLabel_->setText(name); }

// The grey range {0, 2} belongs to the two characters of "应付" and must change with that prefix;
// the rest keeps the label's orange. A price of "12.5" with grade "A" reads "应付12.5万 A".
void BoughtCarTableViewCell::price(const std::string& price, const std::string& condition) {
  platform::AttributedString text("应付" + price + "万 " + condition);
  platform::TextAttributes grey;
  grey.color = kBoughtRowGrey;
  text.addAttributes(grey, {0, 2});
  priceLabel_->setAttributedText(text);
}

// The text "0" stands for a car without a plate. Both pairs are switched on every call, so a
// reused row does not keep the badge of its previous car. The seat count has no effect.
void BoughtCarTableViewCell::licensePlate(const std::string& text, int64_t) {
  const bool unregistered = text == "0";
  noLicenseLabel_->setText("未上牌");
  noLicenseLabel_->setHidden(!unregistered);
  noLicenseImage_->setHidden(!unregistered);
  licensePlateLabel_->setText(unregistered ? "" : text);
  licensePlateLabel_->setHidden(unregistered);
  licensePlateImage_->setHidden(unregistered);
}

// An empty year, or one containing "未上", counts as unregistered. "2015" and "3.2" give
// "2015年上牌3.2万公里"; without a year the result is "未上牌3.2万公里".
void BoughtCarTableViewCell::registration(const std::string& year, const std::string& distance) {
  const bool registered = !year.empty() && year.find("未上") == std::string::npos;
  registrationLabel_->setText(registered ? year + "年上牌" + distance + "万公里" : "未上牌" + distance + "万公里");
}

void BoughtCarTableViewCell::clinchDealTime(const std::string& time) { statusLabel_->setText(time); }

// Goes through setButtonStatus, which hides the badge, so isLottery has to be called after this
// for a badge to show.
void BoughtCarTableViewCell::deliveryScheduleButtonText(const std::string& text) {
  setButtonStatus();
  deliveryScheduleButtonDown_->setTitle(text, platform::ControlState::Normal);
}

// Needs setType beforehand. Type 2 gets orange images and an orange title; other types leave the
// button's look as it is.
void BoughtCarTableViewCell::setButtonStatus() {
  setBadgeHidden(true);
  if (type_ != 2) return;
  deliveryScheduleButtonDown_->setBackgroundImage(platform::Image::named("carlist_button_orange").resizableImage(kButtonCaps),
                                                  platform::ControlState::Normal);
  deliveryScheduleButtonDown_->setBackgroundImage(
      platform::Image::named("carlist_button_orange_pressed").resizableImage(kButtonCaps),
      platform::ControlState::Highlighted);
  deliveryScheduleButtonDown_->setTitleColor(palette::orange(), platform::ControlState::Normal);
}

void BoughtCarTableViewCell::deliveryScheduleButtonHidden(bool hidden) {
  deliveryScheduleButtonDown_->setHidden(hidden);
  deliveryScheduleButtonDown_->setEnabled(!hidden);
}

void BoughtCarTableViewCell::setBadgeHidden(bool hidden) {
  lotteryImage_->setHidden(hidden);
  lotteryLabel_->setHidden(hidden);
}

// Shows the badge first, because couponValue may hide it again: lottery 0 with coupon "0" ends
// with no badge, while coupon "50" reads "可用50". Values other than 0 and 1 hide it. The argument
// decides here, not the isLottery_ field.
void BoughtCarTableViewCell::isLottery(int64_t lottery, const std::string& coupon) {
  setBadgeHidden(false);
  if (lottery == 1) {
    lotteryImage_->setImage(platform::Image::named("icon-lottery"));
    lotteryLabel_->setText("可抽奖");
  } else if (lottery == 0) {
    lotteryImage_->setImage(platform::Image::named("ListCouponIcon"));
    couponValue(coupon);
  } else {
    setBadgeHidden(true);
  }
}

void BoughtCarTableViewCell::couponValue(const std::string& value) {
  if (value == "0") {
    setBadgeHidden(true);
    return;
  }
  lotteryLabel_->setText("可用" + value);
}

// Reads isLottery_ and type_, so both must be set before the call; otherwise the status is judged
// by the values of an earlier use.
void BoughtCarTableViewCell::auctionStatus(const std::string& status) {
  if (isLottery_ == 1 || type_ != 0) return;
  auctionStatusLabel_->setHidden(false);
  auctionStatusLabel_->setText(status);
  if (status == "交易成功") {
    auctionStatusLabel_->setTextColor(platform::Color::rgb(86, 183, 0));
  } else if (status == "交易失败") {
    auctionStatusLabel_->setTextColor(platform::Color::rgb(247, 98, 73));
  } else {
    auctionStatusLabel_->setTextColor(palette::orange());
  }
}

// Without a stored block the tap does nothing.
void BoughtCarTableViewCell::deliveryScheduleDownButton() {
  if (deliverySchedule_) deliverySchedule_();
}

}  // namespace app
