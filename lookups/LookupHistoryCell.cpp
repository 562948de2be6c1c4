/*
 * Switches a history row between its normal and its ticking form. A change of edit mode sets the
 * left offset and animates a layout pass, in which layoutSubviews centres the check button and
 * hands the offset to the subclass's layoutContent. The button's selected state is the row's own
 * record of the tick, and a tap on it is reported through selectedWhenEditing.
 */
#include "lookups/LookupHistoryCell.h"

#include "platform/foundation/WeakBind.h"
#include "core/util/Palette.h"

namespace app {

using platform::Color;
using platform::Rect;

LookupHistoryCell::LookupHistoryCell(std::string reuseIdentifier)
    : platform::TableViewCell(platform::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
  stateButton_ = platform::Button::make();
  stateButton_->setFrame(Rect::make(20, 0, 32, 32));
  stateButton_->setImage(platform::Image::named("common_check_off"), platform::ControlState::Normal);
  stateButton_->setImage(platform::Image::named("common_check_on"), platform::ControlState::Selected);
  stateButton_->setHidden(true);
  stateButton_->addTarget(this, platform::ControlEventTouchUpInside, [this](platform::Control&) { clickStateButton(); });
  contentView()->addSubview(stateButton_);
  contentView()->setBackgroundColor(Color::white());
  setSeparatorInset({0, 0, 0, 0});
  setLayoutMargins({0, 0, 0, 0});
}

void LookupHistoryCell::setSelectToDelete(bool selected) { stateButton_->setSelected(selected); }

void LookupHistoryCell::clickStateButton() {
  stateButton_->setSelected(!stateButton_->isSelected());
  if (selectedWhenEditing) {
    // Called through a copy, so the running function survives even if the callback replaces
    // selectedWhenEditing.
    auto block = selectedWhenEditing;
    block(stateButton_->isSelected());
  }
}

void LookupHistoryCell::setEditing(bool editing, bool animated) {
  // Read before the base class changes it; a repeated call with the same mode then starts no
  // second animation.
  const bool was = isEditing();
  platform::TableViewCell::setEditing(editing, animated);
  if (editing == was) return;
  editingChanged(editing);
  if (editing) {
    stateButton_->setHidden(false);
    stateButton_->setAlpha(0);
    leftConstraint_ = kEditingLeft;
    platform::View::animate(0.2, [this] {
      stateButton_->setAlpha(1);
      setNeedsLayout();
      layoutIfNeeded();
    });
  } else {
    leftConstraint_ = kNormalLeft;
    platform::View::animate(
        0.2,
        [this] {
          stateButton_->setAlpha(0);
          setNeedsLayout();
          layoutIfNeeded();
        },
        platform::weakBind(this, [](LookupHistoryCell& self, bool) {
          // The row may be back in edit mode when the 0.2 second fade ends; hiding the button then
          // would take it away while in use.
          if (self.isEditing()) return;
          self.stateButton_->setHidden(true);
          self.stateButton_->setSelected(false);
        }));
  }
}

void LookupHistoryCell::setHighlighted(bool highlighted, bool animated) {
  platform::TableViewCell::setHighlighted(highlighted, animated);
  contentView()->setBackgroundColor(highlighted ? palette::selectedRowGrey() : Color::white());
}

void LookupHistoryCell::layoutSubviews() {
  platform::TableViewCell::layoutSubviews();
  const Rect bounds = contentView()->bounds();
  // A row 60 high puts the 32 high button at y 14.
  stateButton_->setFrame(Rect::make(20, (bounds.height() - 32) / 2, 32, 32));
  layoutContent(leftConstraint_);
}

}  // namespace app
