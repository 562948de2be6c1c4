/*
 * Fills a history row with a text label and an arrow near the right edge; the constructor creates
 * both views with placeholder frames, and layoutContent places them from the left offset it is
 * given.
 */
#include "lookups/EmissionHistoryCell.h"

namespace app {

using platform::Color;
using platform::Rect;

EmissionHistoryCell::EmissionHistoryCell() : LookupHistoryCell(kEmissionHistoryCellIdentifier) {
  carModelNameLabel = platform::makeView<platform::Label>(Rect::make(0, 0, 0, 0));
  carModelNameLabel->setFont(platform::Font::system(16));
  carModelNameLabel->setTextColor(Color::rgb(38, 43, 47));
  arrowImageView = platform::makeView<platform::ImageView>(Rect::make(0, 0, 8, 14));
  arrowImageView->setImage(platform::Image::named("common_arrow_right"));
  arrowImageView->setBackgroundColor(Color::rgb(199, 199, 204));
  contentView()->addSubview(carModelNameLabel);
  contentView()->addSubview(arrowImageView);
}

void EmissionHistoryCell::layoutContent(double left) {
  const Rect bounds = contentView()->bounds();
  // At width 320 and left 16 the label is 264 wide and ends at 280, 16 before the arrow at 296.
  carModelNameLabel->setFrame(Rect::make(left, 0, std::max(0.0, bounds.width() - left - 40), bounds.height()));
  arrowImageView->setFrame(Rect::make(bounds.width() - 24, (bounds.height() - 14) / 2, 8, 14));
}

void EmissionHistoryCell::editingChanged(bool editing) { arrowImageView->setHidden(editing); }

}  // namespace app
