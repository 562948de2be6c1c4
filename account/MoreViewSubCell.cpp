/*
 * Builds and lays out a menu row whose title is as wide as its text, with the red dot and the grey
 * message placed after it. The constructor creates the subviews once with provisional frames; each
 * fill replaces their content and requests a layout, and layoutSubviews then computes the real
 * positions.
 */
#include "account/MoreViewSubCell.h"

namespace app {

using platform::Color;
using platform::Rect;

namespace {
constexpr double kIconSize = 22;
constexpr double kDotSize = 8;
}  // namespace

MoreViewSubCell::MoreViewSubCell() : platform::TableViewCell(platform::TableViewCellStyle::Default, kMoreViewSubCellIdentifier) {
  icon_ = platform::makeView<platform::ImageView>(Rect::make(15, 11, kIconSize, kIconSize));
  title_ = platform::makeView<platform::Label>(Rect::make(50, 0, 140, 44));
  title_->setFont(platform::Font::system(15));
  title_->setTextColor(Color::rgb(51, 51, 51));
  message_ = platform::makeView<platform::Label>(Rect::make(150, 0, 190, 44));
  message_->setFont(platform::Font::system(13));
  message_->setTextColor(Color::rgb(153, 153, 153));
  message_->setTextAlignment(platform::TextAlignment::Right);
  redDot_ = platform::makeView<platform::View>(Rect::make(0, 0, kDotSize, kDotSize));
  redDot_->setBackgroundColor(Color::rgb(255, 59, 48));
  redDot_->layer().setCornerRadius(kDotSize / 2);
  // The dot stays hidden until a fill asks for it.
  redDot_->setHidden(true);
  for (const auto& v : std::initializer_list<std::shared_ptr<platform::View>>{icon_, title_, message_, redDot_}) {
    contentView()->addSubview(v);
  }
}

// Sets every visible part, the dot's state included, so a reused cell keeps nothing of its former
// row.
void MoreViewSubCell::fillCellMessageWithCellTitle(const std::string& title, const std::string& iconImageName,
                                                   const std::string& expandMessage, bool isShowExpandIcon) {
  title_->setText(title);
  icon_->setImage(platform::Image::named(iconImageName));
  message_->setText(expandMessage);
  redDot_->setHidden(!isShowExpandIcon);
  // The new title may have another width, and the dot and message positions depend on it.
  setNeedsLayout();
}

void MoreViewSubCell::layoutSubviews() {
  platform::TableViewCell::layoutSubviews();
  const Rect bounds = contentView()->bounds();
  const double h = bounds.height();
  icon_->setFrame(Rect::make(15, (h - kIconSize) / 2, kIconSize, kIconSize));
  // Measured, not fixed: a title 60 wide puts the dot at 114 and the message at 126.
  const double titleWidth = title_->sizeThatFits({bounds.width(), h}).width;
  title_->setFrame(Rect::make(50, 0, titleWidth, h));
  redDot_->setFrame(Rect::make(50 + titleWidth + 4, h / 2 - 10, kDotSize, kDotSize));
  const double messageX = 50 + titleWidth + 16;
  // In a row 320 wide that message gets 320 - 126 - 15 = 179. A very long title would make the
  // width negative, so it stops at 0.
  message_->setFrame(Rect::make(messageX, 0, std::max(0.0, bounds.width() - messageX - 15), h));
}

}  // namespace app
