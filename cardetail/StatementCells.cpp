// The rows between the car's detail and its report: the sale-service statement, the tips of a car
// without centralised payment, the charge-rule entry and the section header.
#include "cardetail/CarPageLook.h"
#include "cardetail/ImportantTipCellWithCentralizedPayment.h"
#include "cardetail/ImportantTipCellWithNonCentralizedPayment.h"
#include "cardetail/ImportantTipFreeLabelCell.h"
#include "cardetail/PayRulesEntryCell.h"
#include "cardetail/SaleServiceStatementCell.h"
#include "cardetail/SectionTitleView.h"
#include "platform/foundation/Text.h"
#include "core/util/Palette.h"

#include <algorithm>
#include <cstdlib>

namespace app {

namespace {

// Fills and lays out the statement, tip and charge-rule rows and the section header. The statement
// row writes every kind of content into one label, so the last setter called wins, while the
// centralised-payment tips give each text its own label and stack them by measured height. Both
// take their transfer and special-item wording from the same helpers, so a change there reaches
// both rows. Rows that measure themselves need their texts set first; the others use fixed
// positions.
constexpr double kStatementPadding = 6;

// Searching backwards from position 0 can match only at the start, so the rest of the text is not
// scanned. An empty prefix matches every text.
bool startsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

std::string transferIntroduce(bool isVuvizo, bool agentTransfer) {
  // Tested first, so when both flags are true the seller's wording wins over the agent's.
  if (isVuvizo) return "此车按照卖家要求过户";
  if (agentTransfer) return "此车由多凡特为您办理过户";
  return "此车需要您自行办理过户";
}

// Joins the items one to a line: "a" and "b" give "a\nb", or "a\nb\n" when keepLastBreak is true.
// An empty list gives 无 with no break in either case.
std::string specialItemsText(const std::vector<std::string>& items, bool keepLastBreak) {
  if (items.empty()) return "无";
  std::string text;
  for (const auto& item : items) text += item + "\n";
  // The list is not empty at this point, so the text ends in a break and pop_back has a character
  // to remove.
  if (!keepLastBreak) text.pop_back();
  return text;
}

}  // namespace

// ---- the statement row ----

SaleServiceStatementCell::SaleServiceStatementCell() {
  setSelectionStyle(platform::TableViewCellSelectionStyle::None);
  setBackgroundColor(platform::Color::white());
  titleLabel_ = carpage::makeLabel(13, platform::Color::rgb(150, 150, 150));
  contentLabel_ = carpage::makeLabel(13, carpage::plainText(), 0);
  // 110 is the content's left edge, 95, plus a right margin of 15. Change it together with the 95
  // in layoutSubviews.
  contentLabel_->setPreferredMaxLayoutWidth(carpage::screenWidth() - 110);
  contentView()->addSubview(titleLabel_);
  contentView()->addSubview(contentLabel_);
}

// The taller of the two labels sets the height, so a long title is not cut off by a short content.
// A title 16 high beside content 48 high gives 6 + 48 + 6 = 60. The title is measured at 80, the
// width layoutSubviews gives it.
double SaleServiceStatementCell::compressedFittingHeight() const {
  const double content = contentLabel_->sizeThatFits({contentLabel_->preferredMaxLayoutWidth(), 0}).height;
  const double title = titleLabel_->sizeThatFits({80, 0}).height;
  return kStatementPadding + std::max(content, title) + kStatementPadding;
}

void SaleServiceStatementCell::layoutSubviews() {
  TableViewCell::layoutSubviews();
  const double width = contentLabel_->preferredMaxLayoutWidth();
  titleLabel_->setFrame({15, kStatementPadding, 80, titleLabel_->sizeThatFits({80, 0}).height});
  contentLabel_->setFrame({95, kStatementPadding, width, contentLabel_->sizeThatFits({width, 0}).height});
}

void SaleServiceStatementCell::setTitle(const std::string& title) { titleLabel_->setText(title); }
void SaleServiceStatementCell::setContent(const std::string& content) { contentLabel_->setText(content); }

// Relocation 0 and 1 settle the wording alone; only 2 goes on to the plate and the transfer type.
// With relocation 2, vendor city and car place 北京 and plate word 京, type 1 gives 外迁, type 0 gives
// 本市 and any other type gives eitherWording, which each calling row chooses for itself.
std::string SaleServiceStatementCell::transferRequirement(unsigned relocation, const std::string& vendorCityName,
                                                          const std::string& plateFirstWord, unsigned transferType,
                                                          const std::string& carPlaceCity,
                                                          const std::string& eitherWording) {
  if (relocation == 0) return "必须本市";
  if (relocation == 1) return "必须外迁";
  // The value is unsigned, so this catches everything above 2 and leaves the text empty.
  if (relocation != 2) return "";
  // The plate has to match the vendor's own city: 北京 with 京 or 天津 with 津. A 津 plate with a 北京
  // vendor does not count as local.
  const bool localPlate = (vendorCityName == "北京" && startsWith(plateFirstWord, "京")) ||
                          (vendorCityName == "天津" && startsWith(plateFirstWord, "津"));
  // Counts UTF-16 units, not bytes: 北京 has length 2, though it takes 6 bytes in UTF-8, while 北京市
  // has 3 and ends here. This exit uses the fixed wording and not eitherWording.
  if (platform::utf16Length(carPlaceCity) != 2 || !localPlate) return "外迁或本市均可";
  if (transferType == 1) return "外迁";
  if (transferType == 0) return "本市";
  return eitherWording;
}

void SaleServiceStatementCell::setTransferTypeLabelWith(unsigned relocation, const std::string& vendorCityName,
                                                        const std::string& plateFirstWord, unsigned transferType,
                                                        const std::string& carPlaceCity) {
  // Passes the same wording as the exit for non-local plates, so in this row an undecided transfer
  // type reads like a free choice.
  contentLabel_->setText(transferRequirement(relocation, vendorCityName, plateFirstWord, transferType, carPlaceCity,
                                             "外迁或本市均可"));
}

void SaleServiceStatementCell::setAddressLabelWithAddressString(const std::string& address, bool, const std::string&,
                                                                unsigned, const std::string&) {
  // The address appears as passed, whatever the other arguments are; the centralised-payment row
  // has a method of the same name that chooses its text by them.
  platform::AttributedString text(address);
  // The range covers the whole text and is taken from the attributed string's own length; an empty
  // address gives an empty range.
  text.addAttributes({.paragraph = platform::ParagraphStyle{}}, {0, text.length()});
  contentLabel_->setAttributedText(text);
}

void SaleServiceStatementCell::setTransferIntroduceLabelWithIsVuvizo(bool isVuvizo, bool agentTransfer) {
  contentLabel_->setText(transferIntroduce(isVuvizo, agentTransfer));
}

void SaleServiceStatementCell::setSpecialItemWithArray(const std::vector<std::string>& items) {
  // Drops the break after the last item, which the centralised-payment row keeps.
  contentLabel_->setText(specialItemsText(items, false));
}

void SaleServiceStatementCell::setPublishNumWith(const std::string& publishNum) { contentLabel_->setText(publishNum); }

// ---- tips without centralised payment ----

ImportantTipCellWithNonCentralizedPayment::ImportantTipCellWithNonCentralizedPayment() {
  setSelectionStyle(platform::TableViewCellSelectionStyle::None);
  setBackgroundColor(platform::Color::white());
  // The order is tied to setPayTypeSelectWithType, which fills values_ by the same index; moving a
  // name means moving its value too.
  static constexpr const char* kNames[7] = {"付款方式：", "车辆要求：", "过户要求：", "交付方式：",
                                            "过户期限：", "手续提供：", "拍品编号："};
  for (int i = 0; i < 7; ++i) {
    names_[i] = carpage::makeLabel(13, platform::Color::rgb(150, 150, 150));
    names_[i]->setText(kNames[i]);
    values_[i] = carpage::makeLabel(13, carpage::plainText());
    contentView()->addSubview(names_[i]);
    contentView()->addSubview(values_[i]);
  }
}

void ImportantTipCellWithNonCentralizedPayment::layoutSubviews() {
  TableViewCell::layoutSubviews();
  const double width = bounds().size.width;
  for (int i = 0; i < 7; ++i) {
    // Lines are 25 apart: the first starts at 12, the seventh at 162 and ends at 180, so the row
    // has to be at least that high. Starting from 12.0 makes the sum a double, which the braces
    // accept without narrowing.
    names_[i]->setFrame({15, 12.0 + i * 25, 80, 18});
    values_[i]->setFrame({95, 12.0 + i * 25, width - 110, 18});
  }
}

void ImportantTipCellWithNonCentralizedPayment::setPayTypeSelectWithType(
    const std::string& payType, const std::string& carDemand, unsigned relocation, const std::string& deliveryType,
    const std::string& expectTransferExpired, const std::string& documentProvided, const std::string& publishNum) {
  values_[0]->setText(payType);
  values_[1]->setText(carDemand);
  // The wording is separate from transferRequirement: it looks at neither plate nor transfer type,
  // and an unknown kind reads 无要求 where that method returns an empty text.
  switch (relocation) {
    case 1: values_[2]->setText("外迁过户"); break;
    case 0: values_[2]->setText("本市过户"); break;
    case 2: values_[2]->setText("本市或外迁均可"); break;
    default: values_[2]->setText("无要求"); break;
  }
  // The integer value of a text: leading digits after an optional sign, 0 for none.
  const long delivery = std::strtol(deliveryType.c_str(), nullptr, 10);
  // "1" and "2" select the card payment text; "0", "-1", an empty text and one without leading
  // digits all select the offline one.
  values_[3]->setText(delivery >= 1 ? "pos机刷卡付款,上门自提" : "线下付款/上门自提");
  values_[4]->setText(expectTransferExpired);
  values_[5]->setText(documentProvided);
  values_[6]->setText(publishNum);
}

ImportantTipFreeLabelCell::ImportantTipFreeLabelCell() {
  setSelectionStyle(platform::TableViewCellSelectionStyle::None);
  setBackgroundColor(platform::Color::white());
  label_ = carpage::makeLabel(12, carpage::orange());
  label_->setText("以上信息仅供参考，请以实际车况及手续为准");
  contentView()->addSubview(label_);
}

void ImportantTipFreeLabelCell::layoutSubviews() {
  TableViewCell::layoutSubviews();
  label_->setFrame({15, 6, bounds().size.width - 30, 18});
}

// ---- charge-rule entry ----

PayRulesEntryCell::PayRulesEntryCell() {
  setBackgroundColor(platform::Color::white());
  nameLabel_ = carpage::makeLabel(15, carpage::plainText());
  nameLabel_->setText("费用规则及过户说明");
  arrow_ = platform::makeView<platform::ImageView>(platform::Image::named("arrow_right_gray"));
  contentView()->addSubview(nameLabel_);
  contentView()->addSubview(arrow_);
}

void PayRulesEntryCell::layoutSubviews() {
  TableViewCell::layoutSubviews();
  const double width = bounds().size.width;
  // The name ends at width - 45, which leaves 20 before the arrow.
  nameLabel_->setFrame({15, 15, width - 60, 20});
  arrow_->setFrame({width - 25, 18, 8, 14});
}

// ---- section header ----

SectionTitleView::SectionTitleView() : View(platform::Rect{0, 0, carpage::screenWidth(), 45}) {
  setBackgroundColor(palette::pageGrey());
  mark_ = platform::makeView<platform::View>();
  mark_->setBackgroundColor(carpage::orange());
  titleLabel_ = carpage::makeLabel(15, platform::Color::rgb(51, 51, 51));
  lookPicButton_ = platform::Button::make();
  lookPicButton_->setTitle("查看图片", platform::ControlState::Normal);
  lookPicButton_->setTitleColor(carpage::orange(), platform::ControlState::Normal);
  lookPicButton_->titleLabel()->setFont(platform::Font::system(13));
  // The stored action is looked up when the button is tapped, so it can be set or replaced after
  // the header was built.
  lookPicButton_->addTarget(this, platform::ControlEventTouchUpInside,
                            [this](platform::Control&) { pressLookPicButton(); });
  addSubview(mark_);
  addSubview(titleLabel_);
  addSubview(lookPicButton_);
}

void SectionTitleView::layoutSubviews() {
  const double width = bounds().size.width;
  const double height = bounds().size.height;
  // Each of the three views is centred by taking half its own height from the middle; at height 45
  // the mark runs from 14.5 to 30.5.
  mark_->setFrame({15, height / 2 - 8, 3, 16});
  // Ends at width - 95, just short of the button at width - 90. The title keeps this width when
  // the button is hidden.
  titleLabel_->setFrame({25, height / 2 - 10, width - 120, 20});
  lookPicButton_->setFrame({width - 90, height / 2 - 14, 80, 28});
}

void SectionTitleView::setTitleLabelText(const std::string& title) { titleLabel_->setText(title); }
// The button then stays hidden unless a caller shows it again through lookPicButton().
void SectionTitleView::hideLookPicButton() { lookPicButton_->setHidden(true); }
void SectionTitleView::pressLookPicButton() {
  // Headers without an action need this check, because calling an empty std::function throws.
  if (lookPicButtonClicked_) lookPicButtonClicked_();
}

// ---- tips with centralised payment (measuring only) ----

ImportantTipCellWithCentralizedPayment::ImportantTipCellWithCentralizedPayment() {
  setSelectionStyle(platform::TableViewCellSelectionStyle::None);
  // Bound by reference so that the assignment fills the array itself. The index is also the place
  // in the stack: transfer requirement, transfer introduction, address, special items, then
  // delivery address.
  for (auto& label : labels_) {
    label = carpage::makeLabel(13, carpage::plainText(), 0);
    label->setPreferredMaxLayoutWidth(carpage::screenWidth() - 110);
    contentView()->addSubview(label);
  }
}

double ImportantTipCellWithCentralizedPayment::compressedFittingHeight() const {
  // Starts with the top margin and adds 8 after every label, the last one included, so that gap
  // serves as the bottom margin. Two labels 16 and 32 high would give 10 + 24 + 40 = 74.
  double height = 10;
  for (const auto& label : labels_) height += label->sizeThatFits({label->preferredMaxLayoutWidth(), 0}).height + 8;
  return height;
}

void ImportantTipCellWithCentralizedPayment::layoutSubviews() {
  TableViewCell::layoutSubviews();
  // Follows the same sums as compressedFittingHeight; change the 10 or the 8 in both, or the
  // labels no longer fit the measured row.
  double y = 10;
  for (const auto& label : labels_) {
    const double width = label->preferredMaxLayoutWidth();
    const double height = label->sizeThatFits({width, 0}).height;
    label->setFrame({95, y, width, height});
    y += height + 8;
  }
}

void ImportantTipCellWithCentralizedPayment::setTransferTypeLabelWith(unsigned relocation,
                                                                      const std::string& vendorCityName,
                                                                      const std::string& plateFirstWord,
                                                                      unsigned transferType,
                                                                      const std::string& carPlaceCity) {
  // 需确认 appears only for relocation 2 with a local plate and a transfer type other than 0 or 1;
  // the remaining cases read as in the statement row.
  labels_[0]->setText(SaleServiceStatementCell::transferRequirement(relocation, vendorCityName, plateFirstWord,
                                                                    transferType, carPlaceCity, "需确认"));
}

void ImportantTipCellWithCentralizedPayment::setAddressLabelWithAddressString(const std::string& address,
                                                                              bool isAgentTransfer,
                                                                              const std::string& vendorCityName,
                                                                              unsigned transferType,
                                                                              const std::string& plateStrFirstWord) {
  std::string text = address;
  // Without an agent transfer the address is dropped whatever the city. With one, a 北京 vendor,
  // transfer type 1 and a 京 plate give the fixed yard name; if one of these three differs, the
  // address passed in is shown.
  if (!isAgentTransfer) {
    text = "无要求";
  } else if (vendorCityName == "北京" && transferType == 1 && startsWith(plateStrFirstWord, "京")) {
    text = "多凡特北京过户场地";
  }
  labels_[2]->setAttributedText(carpage::withLineSpacing(text, 10));
  // Resizes the label to its new text at once; the next layoutSubviews measures it again and sets
  // its frame in the stack.
  labels_[2]->sizeToFit();
}

void ImportantTipCellWithCentralizedPayment::setTransferIntroduceLabelWithIsVuvizo(bool isVuvizo, bool agentTransfer) {
  labels_[1]->setText(transferIntroduce(isVuvizo, agentTransfer));
}

void ImportantTipCellWithCentralizedPayment::setSpecialItemWithArray(const std::vector<std::string>& items) {
  // Keeps the break after the last item, so a single item "a" is set as "a\n".
  labels_[3]->setText(specialItemsText(items, true));
}

void ImportantTipCellWithCentralizedPayment::setDeliveryAddressWith(const std::string& address) {
  labels_[4]->setText(address);
}

}  // namespace app
