/*
 * Builds a history row's six labels once, in the constructor, and places them by frame in two
 * columns: plate, city and date on the left, the totals and the unhandled count on the right. The
 * header's setters change only the labels' texts, so the geometry depends on just the content
 * width, the given left offset and widthConstraint.
 */
#include "lookups/SearhIllegalHistoryCell.h"

#include "core/util/Palette.h"
#include "platform/ui/Window.h"

namespace app {

using platform::Color;
using platform::Rect;

namespace {

std::shared_ptr<platform::Label> label(double size, Color color) {
  auto l = platform::makeView<platform::Label>(Rect::make(0, 0, 0, 0));
  l->setFont(platform::Font::system(size));
  l->setTextColor(color);
  return l;
}

}  // namespace

SearhIllegalHistoryCell::SearhIllegalHistoryCell() : LookupHistoryCell(kSearhIllegalHistoryCellIdentifier) {
  carPlateLabel = label(18, Color::rgb(38, 43, 47));
  cityLabel = label(13, Color::rgb(132, 132, 132));
  dateLabel = label(12, Color::rgb(163, 163, 163));
  cutPointLabel = label(13, palette::orange());
  fineLabel = label(13, palette::orange());
  unHandledCountLabel = label(13, Color::rgb(242, 105, 105));
  for (const auto& l : {carPlateLabel, cityLabel, dateLabel, cutPointLabel, fineLabel, unHandledCountLabel}) {
    contentView()->addSubview(l);
  }
  const double height = platform::screenBounds().height();
  if (height == 480 || height == 568) widthConstraint = 90;
}

void SearhIllegalHistoryCell::layoutContent(double left) {
  const double width = contentView()->bounds().width();
  const double right = widthConstraint;
  // On a 320 pt row with left 12 and a 90 pt totals column, main is 320 - 12 - 90 - 12 = 206. The
  // clamp keeps a very narrow row from getting a negative width.
  const double main = std::max(0.0, width - left - right - 12);
  carPlateLabel->setFrame(Rect::make(left, 14, main, 24));
  cityLabel->setFrame(Rect::make(left, 44, main, 18));
  dateLabel->setFrame(Rect::make(left, 70, main, 16));
  const double x = width - right - 12;
  cutPointLabel->setFrame(Rect::make(x, 16, right, 18));
  fineLabel->setFrame(Rect::make(x, 41, right, 18));
  unHandledCountLabel->setFrame(Rect::make(x, 66, right, 18));
}

}  // namespace app
