/*
 * Builds one row of a car list from images, labels and a button, places them by frames worked out
 * from the row's width, and fills them through setters. Construction creates both variants of the
 * plate and of the badge. The plate setter and the badge setters then show or hide the variant
 * that applies, and layout hides what the row's type has no use for. The type is read when a price
 * or badge is set and again at layout, so it has to be set before the setters run. A tap on the
 * button travels back to the list through the stored callback.
 */
#include "discovery/AttentionCarTableViewCell.h"

#include "platform/foundation/Text.h"
#include "platform/ui/ViewController.h"
#include "ui/ImageViewCache.h"

namespace app {

namespace {

const platform::Color kGreyText = platform::Color::rgb(104, 104, 104);
constexpr char kCouponIcon[] = "ListCouponIcon";
constexpr char kLotteryIcon[] = "icon-lottery";

std::shared_ptr<platform::Label> label(double size, platform::Color color) {
  auto made = platform::makeView<platform::Label>();
  made->setFont(platform::Font::system(size));
  made->setTextColor(color);
  return made;
}

// The text with its first `length` characters (UTF-16 units) from `location` grey.
platform::AttributedString greyRange(const std::string& text, std::size_t location, std::size_t length) {
  // The range counts UTF-16 units while `text` is UTF-8, so callers must not pass byte counts: "万"
  // is three bytes but one unit.
  platform::AttributedString attributed(text);
  platform::TextAttributes grey;
  grey.color = kGreyText;
  attributed.addAttributes(grey, {location, length});
  return attributed;
}

}  // namespace

AttentionCarTableViewCell::AttentionCarTableViewCell()
    : carImageView_(platform::makeView<platform::ImageView>()),
      carNameLabel_(label(15, platform::Color::rgb(51, 51, 51))),
      priceLabel_(label(14, platform::Color::rgb(255, 102, 0))),
      faceValueLabel_(label(11, platform::Color::rgb(255, 68, 68))),
      faceValueImage_(platform::makeView<platform::ImageView>()),
      faceValueLabel2_(label(11, platform::Color::rgb(255, 68, 68))),
      faceValueImage2_(platform::makeView<platform::ImageView>()),
      registrationLabel_(label(12, platform::Color::rgb(153, 153, 153))),
      statusLabel_(label(12, platform::Color::rgb(0, 140, 238))),
      attentionButton_(platform::Button::make()),
      licensePlateLabel_(label(10, platform::Color::white())),
      licensePlateImage_(platform::makeView<platform::ImageView>()),
      noLicenseLabel_(label(10, platform::Color::white())),
      noLicenseImage_(platform::makeView<platform::ImageView>()) {
  carImageView_->setClipsToBounds(true);
  carImageView_->setContentMode(platform::ContentMode::ScaleAspectFill);
  for (auto* plate : {&licensePlateLabel_, &noLicenseLabel_}) (*plate)->setTextAlignment(platform::TextAlignment::Center);
  // licensePlate gives this view a picture only from eight seats up, so the blue one has to be in
  // place from the start.
  noLicenseImage_->setImage(platform::Image::named("licencePlateBlue"));
  attentionButton_->setTitle("关注", platform::ControlState::Normal);
  attentionButton_->setTitle("已关注", platform::ControlState::Selected);
  attentionButton_->setTitleColor(platform::Color::white(), platform::ControlState::Normal);
  attentionButton_->titleLabel()->setFont(platform::Font::system(13));
  attentionButton_->addTarget(this, platform::ControlEventTouchUpInside,
                              [this](platform::Control&) { payAttentionButton(); });
  auto content = contentView();
  for (const std::shared_ptr<platform::View>& view :
       std::initializer_list<std::shared_ptr<platform::View>>{carImageView_, licensePlateImage_, licensePlateLabel_,
                                                              noLicenseImage_, noLicenseLabel_, carNameLabel_,
                                                              priceLabel_, registrationLabel_, statusLabel_,
                                                              faceValueImage_, faceValueLabel_, faceValueImage2_,
                                                              faceValueLabel2_, attentionButton_}) {
    // Each picture is added before the label that shares its place, so that the plate's text lies
    // over the plate.
    content->addSubview(view);
  }
}

// The factory makes a new cell on each call, as the layout's one top-level object.
void AttentionCarTableViewCell::registerLayout() {
  platform::LayoutRegistry::registerLayout(kLayoutName, [] {
    platform::LayoutObjects objects;
    objects.topLevel.push_back(std::make_shared<AttentionCarTableViewCell>());
    return objects;
  });
}

// The button's backgrounds stretch between fixed 4-point edges, which keeps their corners in
// shape. A followed (selected) button and a pressed one share the same picture.
void AttentionCarTableViewCell::awakeFromNib() {
  platform::TableViewCell::awakeFromNib();
  const platform::EdgeInsets caps{4, 4, 4, 4};
  attentionButton_->setBackgroundImage(platform::Image::named("carlist_button_orange").resizableImage(caps),
                                       platform::ControlState::Normal);
  for (auto state : {platform::ControlState::Selected, platform::ControlState::Highlighted}) {
    attentionButton_->setBackgroundImage(platform::Image::named("carlist_button_orange_pressed").resizableImage(caps),
                                         state);
  }
  setSeparatorInset({0, 0, 0, 0});
  setLayoutMargins({0, 0, 0, 0});
}

// The text starts right of the photo, and the button and badges are measured from the right edge.
// At a width of 375 the name is 375 - 122 - 10 = 243 wide, and the button runs from 313 to 365.
// The plate ends at 68 + 18 = 86, level with the bottom of the photo (10 + 76), which leaves 10 of
// the row's 96 below.
void AttentionCarTableViewCell::layoutSubviews() {
  platform::TableViewCell::layoutSubviews();
  const double width = contentView()->bounds().size.width;
  const double textLeft = 122;
  const double textWidth = width - textLeft - 70;
  carImageView_->setFrame({10, 10, 102, 76});
  for (auto* plate : {&licensePlateImage_, &noLicenseImage_}) (*plate)->setFrame({10, 68, 46, 18});
  for (auto* plate : {&licensePlateLabel_, &noLicenseLabel_}) (*plate)->setFrame({10, 68, 46, 18});
  carNameLabel_->setFrame({textLeft, 10, width - textLeft - 10, 20});
  priceLabel_->setFrame({textLeft, 33, textWidth + 60, 18});
  registrationLabel_->setFrame({textLeft, 53, textWidth + 60, 16});
  statusLabel_->setFrame({textLeft, 70, textWidth, 16});
  for (auto* image : {&faceValueImage_, &faceValueImage2_}) (*image)->setFrame({width - 84, 70, 16, 16});
  for (auto* badge : {&faceValueLabel_, &faceValueLabel2_}) (*badge)->setFrame({width - 66, 70, 58, 16});
  attentionButton_->setFrame({width - 62, 36, 52, 24});
  // This only hides. Nothing in this class shows the button again, so a cell laid out as type 1
  // has to stay type 1.
  if (type_ == 1) {
    attentionButton_->setHidden(true);
    faceValueLabel_->setHidden(true);
    faceValueImage_->setHidden(true);
  } else {
    faceValueLabel2_->setHidden(true);
    faceValueImage2_->setHidden(true);
  }
}

void AttentionCarTableViewCell::setHighlighted(bool highlighted, bool animated) {
  platform::TableViewCell::setHighlighted(highlighted, animated);
  // Runs after the base call, so that pressing the row doesn't leave the button looking pressed as
  // well.
  if (highlighted) attentionButton_->setHighlighted(false);
}

void AttentionCarTableViewCell::setSelected(bool selected, bool animated) {
  platform::TableViewCell::setSelected(selected, animated);
  // Clears the highlight and not the selected state, which on this button means "followed".
  if (selected) attentionButton_->setHighlighted(false);
}

void AttentionCarTableViewCell::carImageView(const std::optional<std::string>& url) {
  sharedImageLoader().setImage(carImageView_, url.value_or(""), platform::Image::named("CarListImgDefault"));
}

void AttentionCarTableViewCell::carName(const std::string& name) { carNameLabel_->setText(name); }

void AttentionCarTableViewCell::price(const std::string& price, const std::string& condition) {
  if (type_ == 0) {
    // "起拍", the two characters after the price's "万", are grey.
    const std::string text = price + "万起拍 " + condition;
    // With price "8.5" the text begins "8.5万起拍": the price takes units 0 to 2 and "万" unit 3, so
    // grey starts at 3 + 1 = 4 and covers 4 and 5.
    priceLabel_->setAttributedText(greyRange(text, platform::utf16Length(price) + 1, 2));
  } else if (type_ == 1) {
    // The four grey units are the leading "所出价格". A type other than 0 or 1 leaves the label as it
    // was.
    priceLabel_->setAttributedText(greyRange("所出价格" + price + "万 " + condition, 0, 4));
  }
}

void AttentionCarTableViewCell::registration(const std::string& year, const std::string& distance) {
  // An empty year, or one with "未上" anywhere in it, counts as unregistered. "2014" with "8.6"
  // gives "2014年上牌8.6万公里", while "未上牌" gives "未上牌8.6万公里".
  const bool registered = !year.empty() && year.find("未上") == std::string::npos;
  registrationLabel_->setText(registered ? year + "年上牌" + distance + "万公里" : "未上牌" + distance + "万公里");
}

void AttentionCarTableViewCell::licensePlate(const std::string& text, int64_t seatsNumber) {
  if (seatsNumber < 8) {
    licensePlateImage_->setImage(platform::Image::named("licencePlateBlue"));
  } else {
    noLicenseImage_->setImage(platform::Image::named("licencePlateYellow"));
    licensePlateImage_->setImage(platform::Image::named("licencePlateYellow"));
  }
  // Here the whole text must match, unlike the search in registration. The two plates share one
  // frame, so the four setHidden calls below keep exactly one of them visible.
  const bool unregistered = text == "0" || text == "未上";
  noLicenseLabel_->setText("未上牌");
  noLicenseLabel_->setHidden(!unregistered);
  noLicenseImage_->setHidden(!unregistered);
  if (!unregistered) licensePlateLabel_->setText(text);
  licensePlateLabel_->setHidden(unregistered);
  licensePlateImage_->setHidden(unregistered);
}

void AttentionCarTableViewCell::auctionStatus(const std::string& status) { statusLabel_->setText(status); }

// The selected state brings both the "已关注" title and the darker background set up earlier.
void AttentionCarTableViewCell::attentionStatus(bool followed) { attentionButton_->setSelected(followed); }

// Chosen by the type at the moment of the call, so a badge filled before setType may land on the
// wrong variant.
platform::Label& AttentionCarTableViewCell::badgeLabel() const {
  return type_ == 1 ? *faceValueLabel2_ : *faceValueLabel_;
}

platform::ImageView& AttentionCarTableViewCell::badgeImage() const {
  return type_ == 1 ? *faceValueImage2_ : *faceValueImage_;
}

// A lottery of 1 wins over the coupon, which is then ignored. With 0 the coupon picture is put
// back before the coupon text is set; other values keep the current picture and still go on to the
// coupon. Both badge pictures are changed, but only the one of the row's type is shown.
void AttentionCarTableViewCell::isLottery(int64_t lottery, const std::string& coupon) {
  if (lottery == 1) {
    faceValueImage_->setImage(platform::Image::named(kLotteryIcon));
    faceValueImage2_->setImage(platform::Image::named(kLotteryIcon));
    badgeLabel().setText("可抽奖");
    badgeLabel().setHidden(false);
    badgeImage().setHidden(false);
    return;
  }
  if (lottery == 0) {
    faceValueImage_->setImage(platform::Image::named(kCouponIcon));
    faceValueImage2_->setImage(platform::Image::named(kCouponIcon));
  }
  couponValue(coupon);
}

// Only the exact text "0" means no coupon, and it hides both variants whatever the type. Another
// value such as "500" reads "可用500" and unhides the badge, which an earlier "0" may have hidden.
void AttentionCarTableViewCell::couponValue(const std::string& value) {
  if (value == "0") {
    for (auto* view : std::initializer_list<platform::View*>{faceValueLabel_.get(), faceValueImage_.get(),
                                                             faceValueLabel2_.get(), faceValueImage2_.get()}) {
      view->setHidden(true);
    }
    return;
  }
  badgeLabel().setText("可用" + value);
  badgeLabel().setHidden(false);
  badgeImage().setHidden(false);
}

// The list must set the tag to kRowTagBase plus the row before a tap can be matched: tag 1003
// reports row 3. The button's followed look isn't changed here; that is left to attentionStatus.
// Without a callback the tap does nothing.
void AttentionCarTableViewCell::payAttentionButton() {
  if (payAttention_) payAttention_(tag() - kRowTagBase);
}

}  // namespace app
