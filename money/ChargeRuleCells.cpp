/*
 * Implements the rows that make up the charge rules. Paragraph and table rows are filled from a
 * model, while the line and blank rows carry no content. A paragraph row's height is measured from
 * its text, so it must be filled before fittingHeight is asked. The tip row reuses the paragraph
 * row and changes its text width through the virtual labelWidth.
 */
#include "money/ChargeRuleBlankCell.h"
#include "money/ChargeRuleLineCell.h"
#include "money/ChargeRuleSheetCell.h"
#include "money/ChargeRuleStringCell.h"
#include "money/ChargeRuleTipCell.h"
#include "platform/ui/Window.h"

namespace app {

namespace {
constexpr double kSideMargin = 12;
const platform::Color kLineColor = platform::Color::rgb(222, 222, 222);
}  // namespace

ChargeRuleStringCell::ChargeRuleStringCell() : label_(platform::makeView<platform::Label>()) {
  setSelectionStyle(platform::TableViewCellSelectionStyle::None);
  setBackgroundColor(platform::Color::clear());
  label_->setNumberOfLines(0);
  contentView()->addSubview(label_);
}

// Gives the top inset first, then the bottom one. A type 1 paragraph with 40 pt of text makes a
// row of 16 + 40 + 15 = 71 pt; a type outside 0 to 6 gets 3 pt on both sides.
std::pair<double, double> ChargeRuleStringCell::insetsForType(int stringType) {
  switch (stringType) {
    case 0: return {0, 0};
    case 1: return {16, 15};
    case 2: return {19, 6};
    case 3: return {0, 15};
    case 4: return {0, 4};
    case 5: return {13, 0};
    case 6: return {16.5, 16.5};
    default: return {3, 3};
  }
}

void ChargeRuleStringCell::fillChargeRuleStringCell(const StringModel& model) {
  label_->setAttributedText(model.contentAttributedString());
  std::tie(top_, bottom_) = insetsForType(model.stringType());
  setNeedsLayout();
}

// Taken from the screen, not the content view, so a row can be measured before it has been laid
// out. On a 375 pt screen this is 351. It assumes that the row spans the screen.
double ChargeRuleStringCell::labelWidth() const { return platform::screenBounds().size.width - 2 * kSideMargin; }

double ChargeRuleStringCell::fittingHeight() const {
  // Measures with the same width that layoutSubviews uses; a different one could wrap the text
  // differently and cut it off or leave a gap.
  return top_ + label_->sizeThatFits({labelWidth(), 0}).height + bottom_;
}

void ChargeRuleStringCell::layoutSubviews() {
  platform::TableViewCell::layoutSubviews();
  const double width = labelWidth();
  label_->setFrame({kSideMargin, top_, width, label_->sizeThatFits({width, 0}).height});
}

// By now the base part is constructed, so this call reaches the tip row's own labelWidth; the same
// call in the base constructor would get the wider paragraph width.
ChargeRuleTipCell::ChargeRuleTipCell() { label_->setPreferredMaxLayoutWidth(labelWidth()); }

// 25 pt narrower than an ordinary paragraph: 326 instead of 351 on a 375 pt screen.
double ChargeRuleTipCell::labelWidth() const { return platform::screenBounds().size.width - 49; }

ChargeRuleSheetCell::ChargeRuleSheetCell()
    : box_(platform::makeView<platform::View>()),
      divider_(platform::makeView<platform::View>()),
      left_(platform::makeView<platform::Label>()),
      right_(platform::makeView<platform::Label>()),
      bottomLine_(platform::makeView<platform::View>()) {
  setSelectionStyle(platform::TableViewCellSelectionStyle::None);
  setBackgroundColor(platform::Color::clear());
  box_->layer().setBorderWidth(0.5);
  box_->layer().setBorderColor(kLineColor);
  box_->setBackgroundColor(platform::Color::white());
  divider_->setBackgroundColor(kLineColor);
  bottomLine_->setBackgroundColor(kLineColor);
  for (auto* label : {&left_, &right_}) {
    (*label)->setTextAlignment(platform::TextAlignment::Center);
    (*label)->setFont(platform::Font::system(14));
  }
  // The box goes in first because later subviews draw over earlier ones; added last, its white
  // fill would cover the divider and both texts.
  for (auto* view : {&box_, &divider_, &bottomLine_}) contentView()->addSubview(*view);
  contentView()->addSubview(left_);
  contentView()->addSubview(right_);
}

void ChargeRuleSheetCell::fillChargeRuleSheetCell(const SheetModel& model) {
  if (model.leftSheetContent) left_->setAttributedText(model.leftSheetContent->contentAttributedString());
  if (model.rightSheetContent) right_->setAttributedText(model.rightSheetContent->contentAttributedString());
  isBottom_ = model.isBottom;
  isBottomCell_ = model.isBottom;
  bottomLine_->setHidden(!isBottom_);
  setNeedsLayout();
}

void ChargeRuleSheetCell::layoutSubviews() {
  platform::TableViewCell::layoutSubviews();
  const double width = contentView()->bounds().size.width - 2 * kSideMargin;
  // The box keeps the ordinary row height in a bottom row too, so the 12 pt that such a row has
  // extra stay empty beneath the table.
  box_->setFrame({kSideMargin, 0, width, kRowHeight});
  // For a content width of 375 the box is 351 wide, each half is 175.5 and the divider stands at
  // 187.5.
  divider_->setFrame({kSideMargin + width / 2, 0, 0.5, kRowHeight});
  left_->setFrame({kSideMargin, 0, width / 2, kRowHeight});
  right_->setFrame({kSideMargin + width / 2, 0, width / 2, kRowHeight});
  // Lies over the box's lower edge, from 36 to 37 pt, and not at the end of the taller bottom row.
  bottomLine_->setFrame({kSideMargin, kRowHeight - 1, width, 1});
}

ChargeRuleLineCell::ChargeRuleLineCell() : line_(platform::makeView<platform::View>()) {
  setSelectionStyle(platform::TableViewCellSelectionStyle::None);
  line_->setBackgroundColor(kLineColor);
  contentView()->addSubview(line_);
}

void ChargeRuleLineCell::layoutSubviews() {
  platform::TableViewCell::layoutSubviews();
  // Runs edge to edge, without the side margins of the paragraph and table rows.
  line_->setFrame({0, 0, contentView()->bounds().size.width, kHeight});
}

ChargeRuleBlankCell::ChargeRuleBlankCell() {
  setSelectionStyle(platform::TableViewCellSelectionStyle::None);
  setBackgroundColor(platform::Color::clear());
}

}  // namespace app
