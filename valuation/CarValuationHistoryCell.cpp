/*
 * Builds, fills and lays out one history row whose labels move right to make room for a check
 * button in edit mode. The fill hands the cell a record, a row number and a block; a later tap
 * changes isSelect, repaints the button and reports both values through that block. setEditing
 * sets two margins and fades the button, and layoutSubviews turns the margins into label frames.
 * The lasting set of ticks is kept outside the cell, so a reused cell must be filled again to show
 * the right state.
 */
#include "valuation/CarValuationHistoryCell.h"

#include "platform/foundation/Text.h"
#include "platform/foundation/WeakBind.h"
#include "platform/ui/Window.h"

namespace app {

using platform::Color;
using platform::Rect;

// Vertical positions are fixed here: the last label ends at 76 + 14 = 90, inside the 95 high row
// the history page asks for. The labels' x and width hold only until layoutSubviews derives them
// from the margins.
CarValuationHistoryCell::CarValuationHistoryCell()
    : platform::TableViewCell(platform::TableViewCellStyle::Default, kCarValuationHistoryCellIdentifier) {
  const double width = platform::screenBounds().width();
  carMsgLable = platform::makeView<platform::Label>(Rect::make(20, 14, width - 40, 40));
  carMsgLable->setFont(platform::Font::system(15));
  carMsgLable->setTextColor(Color::rgb(38, 43, 47));
  carMsgLable->setNumberOfLines(2);
  carMsgLable->setPreferredMaxLayoutWidth(width - 40);
  carOtherMsgLable = platform::makeView<platform::Label>(Rect::make(20, 58, width - 40, 18));
  carOtherMsgLable->setFont(platform::Font::system(12));
  carOtherMsgLable->setTextColor(Color::rgb(132, 132, 132));
  checkDateLable = platform::makeView<platform::Label>(Rect::make(20, 76, width - 40, 14));
  checkDateLable->setFont(platform::Font::system(11));
  checkDateLable->setTextColor(Color::rgb(163, 163, 163));
  // The layout's own text: filling a row leaves it as it is.
  checkDateLable->setText(kCheckDateCaption);
  selectButton = platform::Button::make();
  selectButton->setFrame(Rect::make(20, 32, 32, 32));
  selectButton->setImage(platform::Image::named("common_check_off"), platform::ControlState::Normal);
  selectButton->setImage(platform::Image::named("common_check_on"), platform::ControlState::Selected);
  selectButton->setHidden(true);
  selectButton->addTarget(this, platform::ControlEventTouchUpInside, [this](platform::Control&) { selectIndexClick(); });
  for (const auto& v : std::initializer_list<std::shared_ptr<platform::View>>{carMsgLable, carOtherMsgLable,
                                                                              checkDateLable, selectButton}) {
    contentView()->addSubview(v);
  }
  setSeparatorInset({0, 0, 0, 0});
  setLayoutMargins({0, 0, 0, 0});
}

std::string CarValuationHistoryCell::registrationText(const std::optional<std::string>& loginTime) {
  std::string date = loginTime.value_or("");
  if (date.find('-') == std::string::npos) return "未上牌";
  // The suffix is cut by length, two UTF-16 units, so it has to stand at the end: "2019-05上牌"
  // becomes "2019-05" and then "2019年05月上牌". A missing date has already returned above, as it
  // counts as an empty text without a "-".
  if (date.find("上牌") != std::string::npos) date = platform::utf16Prefix(date, platform::utf16Length(date) - 2);
  const auto parts = platform::split(date, "-");
  return platform::format("%@年%@月上牌", parts[0], parts.size() > 1 ? parts[1] : std::string());
}

void CarValuationHistoryCell::fillCarValuationHistoryCellWithRow(int row, bool isEditing, bool isSelected,
                                                                 const CarValuationStoreModel& carMsg,
                                                                 SelectIndex selectBlock) {
  (void)isEditing;  // the cell follows its own editing state
  this->row = row;
  isSelect = isSelected;
  // Visibility follows the table's editing state, so a cell filled while the list is being edited
  // shows its button without passing through the fade in setEditing. Filling does not call the
  // block; only taps report.
  selectButton->setHidden(!this->isEditing());
  selectButton->setSelected(isSelected);
  selectIndex_ = std::move(selectBlock);
  carMsgLable->setText(platform::format("%@ ", carMsg.fld_trim.value_or("")));
  carOtherMsgLable->setText(platform::format("%@   %@   %@", registrationText(carMsg.loginTime),
                                             carMsg.mileage.value_or(""), carMsg.cityname.value_or("")));
}

void CarValuationHistoryCell::selectIndexClick() {
  isSelect = !isSelect;
  selectButton->setSelected(isSelect);
  if (selectIndex_) selectIndex_(row, isSelect);
}

void CarValuationHistoryCell::setCellSelectionStatus(bool selected) {
  isSelect = selected;
  selectButton->setSelected(selected);
  if (selectIndex_) selectIndex_(row, isSelect);
}

void CarValuationHistoryCell::setEditing(bool editing, bool animated) {
  // Read before the base call, which changes the state. A repeated call with the same value then
  // stops below and does not restart the fade.
  const bool was = isEditing();
  platform::TableViewCell::setEditing(editing, animated);
  if (editing == was) return;
  if (editing) {
    selectButton->setHidden(false);
    // A negative right margin is read as 20 by layoutSubviews. The left margin of 72 clears the
    // button, which spans 20 to 52, by another 20.
    carMessageLableRightSpaceConstraint = -32;
    messageLableLeftSpaceConstraint = 72;
    selectButton->setAlpha(0);
    platform::View::animate(0.2, [this] {
      selectButton->setAlpha(1);
      setNeedsLayout();
      layoutIfNeeded();
    });
  } else {
    carMessageLableRightSpaceConstraint = 20;
    messageLableLeftSpaceConstraint = 20;
    platform::View::animate(
        0.2,
        [this] {
          selectButton->setAlpha(0);
          setNeedsLayout();
          layoutIfNeeded();
        },
        platform::weakBind(this, [](CarValuationHistoryCell& self, bool) {
          // Editing may have been switched on again during the 0.2 seconds of the fade; hiding the
          // button then would take it away from a row being edited.
          if (self.isEditing()) return;
          self.selectButton->setHidden(true);
          self.selectButton->setSelected(false);
        }));
  }
}

void CarValuationHistoryCell::layoutSubviews() {
  platform::TableViewCell::layoutSubviews();
  const double width = contentView()->bounds().width();
  const double left = messageLableLeftSpaceConstraint;
  const double right = carMessageLableRightSpaceConstraint < 0 ? 20 : carMessageLableRightSpaceConstraint;
  // Only x and width change. With a content width of 375 the labels are 335 wide normally and 375
  // - 72 - 20 = 283 in edit mode; a very narrow cell gives 0, not a negative width.
  for (const auto& label : {carMsgLable, carOtherMsgLable, checkDateLable}) {
    auto frame = label->frame();
    label->setFrame(Rect::make(left, frame.y(), std::max(0.0, width - left - right), frame.height()));
  }
}

}  // namespace app
