/*
 * Draws a notice row as a title over its sending time, with the title's grey set from the unread
 * state at each fill and the widths fitted to the cell at layout.
 */
#include "account/ShortNoticeListCell.h"

namespace app {

using platform::Color;
using platform::Rect;

ShortNoticeListCell::ShortNoticeListCell()
    : platform::TableViewCell(platform::TableViewCellStyle::Default, kShortNoticeListCellIdentifier) {
  title_ = platform::makeView<platform::Label>(Rect::make(15, 12, 290, 22));
  title_->setFont(platform::Font::system(15));
  time_ = platform::makeView<platform::Label>(Rect::make(15, 40, 290, 18));
  time_->setFont(platform::Font::system(12));
  time_->setTextColor(Color::rgb(153, 153, 153));
  contentView()->addSubview(title_);
  contentView()->addSubview(time_);
  setBackgroundColor(Color::white());
  setSeparatorInset({0, 0, 0, 0});
  setLayoutMargins({0, 0, 0, 0});
}

void ShortNoticeListCell::fillNoticeMsgCellWithModel(const PushNotificationModel& model) {
  // A missing text is written as "", so a reused cell does not keep the previous notice's words.
  title_->setText(model.messageTitle.value_or(""));
  time_->setText(model.sendTime.value_or(""));
  // Both states set a colour, so a reused cell changes correctly in either direction.
  const int grey = model.isUnread() ? 54 : 128;
  title_->setTextColor(Color::rgb(grey, grey, grey));
}

void ShortNoticeListCell::layoutSubviews() {
  platform::TableViewCell::layoutSubviews();
  // The 30 is a margin of 15 on each side: a width of 320 gives 290. The max prevents a negative
  // width.
  const double width = std::max(0.0, contentView()->bounds().width() - 30);
  title_->setFrame(Rect::make(15, 12, width, 22));
  time_->setFrame(Rect::make(15, 40, width, 18));
}

}  // namespace app
