/*
 * Draws one row of the city picker and keeps its colours in step with touch and selection. The
 * constructor and both state setters end in updateLook, which reads the state back from the cell,
 * so the base setter has to run first.
 */
#include "lookups/CityCell.h"

#include "core/util/Palette.h"

namespace app {

using platform::Color;

CityCell::CityCell() : platform::TableViewCell(platform::TableViewCellStyle::Default, kCityCellIdentifier) {
  nameLabel_ = platform::makeView<platform::Label>(platform::Rect::make(15, 0, 200, 50));
  nameLabel_->setFont(platform::Font::system(16));
  setSelectionStyle(platform::TableViewCellSelectionStyle::None);
  contentView()->addSubview(nameLabel_);
  updateLook();
}

void CityCell::setHighlighted(bool highlighted, bool animated) {
  platform::TableViewCell::setHighlighted(highlighted, animated);
  updateLook();
}

void CityCell::setSelected(bool selected, bool animated) {
  platform::TableViewCell::setSelected(selected, animated);
  updateLook();
}

void CityCell::layoutSubviews() {
  platform::TableViewCell::layoutSubviews();
  const auto bounds = contentView()->bounds();
  // Leaves 15 points on each side: a 320-point row gives a 290-point label, and a row under 30
  // points gives width 0.
  nameLabel_->setFrame(platform::Rect::make(15, 0, std::max(0.0, bounds.width() - 30), bounds.height()));
}

void CityCell::updateLook() {
  const bool marked = isSelected() || isHighlighted();
  nameLabel_->setTextColor(marked ? palette::orange() : Color::rgb(38, 43, 47));
  contentView()->setBackgroundColor(isHighlighted() ? palette::selectedRowGrey() : Color::white());
}

}  // namespace app
