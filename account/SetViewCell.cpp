/*
 * Builds and lays out a settings row whose right side holds both a text label and a switch, of
 * which one is hidden at each fill. The constructor creates the views once, filling sets their
 * content, and layoutSubviews fits them to the cell's current size.
 */
#include "account/SetViewCell.h"

namespace app {

using platform::Color;
using platform::Rect;

namespace {
constexpr double kIconSize = 22;
constexpr double kSwitchWidth = 51;
constexpr double kSwitchHeight = 31;
}  // namespace

SetViewCell::SetViewCell() : platform::TableViewCell(platform::TableViewCellStyle::Default, kSetViewCellIdentifier) {
  // The frames given here are provisional; layoutSubviews replaces them.
  icon_ = platform::makeView<platform::ImageView>(Rect::make(15, 13, kIconSize, kIconSize));
  title_ = platform::makeView<platform::Label>(Rect::make(50, 0, 120, 49));
  title_->setFont(platform::Font::system(15));
  title_->setTextColor(Color::rgb(51, 51, 51));
  message_ = platform::makeView<platform::Label>(Rect::make(170, 0, 190, 49));
  message_->setFont(platform::Font::system(14));
  message_->setTextColor(Color::rgb(153, 153, 153));
  message_->setTextAlignment(platform::TextAlignment::Right);
  switch_ = std::make_shared<platform::Switch>();
  switch_->setFrame(Rect::make(0, 9, kSwitchWidth, kSwitchHeight));
  switch_->setOnTintColor(Color::rgb(251, 132, 0));
  // The element type is spelled out because the four pointers have different types.
  for (const auto& v : std::initializer_list<std::shared_ptr<platform::View>>{icon_, title_, message_, switch_}) {
    contentView()->addSubview(v);
  }
}

void SetViewCell::fillSetCellWithImageName(const std::string& imageName, const std::string& title,
                                           const std::optional<std::string>& otherMessage, bool switchIsOn) {
  icon_->setImage(platform::Image::named(imageName));
  title_->setText(title);
  message_->setText(otherMessage.value_or(""));
  // Presence decides, not length: an empty text still hides the switch and leaves the right side
  // blank.
  message_->setHidden(!otherMessage);
  switch_->setHidden(otherMessage.has_value());
  switch_->setOn(switchIsOn);
}

void SetViewCell::layoutSubviews() {
  platform::TableViewCell::layoutSubviews();
  const Rect bounds = contentView()->bounds();
  const double h = bounds.height();
  icon_->setFrame(Rect::make(15, (h - kIconSize) / 2, kIconSize, kIconSize));
  title_->setFrame(Rect::make(50, 0, 120, h));
  // The 185 is the label's left edge, 170, plus a right margin of 15: a width of 320 leaves 135.
  // The max keeps a narrow cell from giving a negative width.
  message_->setFrame(Rect::make(170, 0, std::max(0.0, bounds.width() - 185), h));
  // At a width of 320 and a height of 49 the switch sits at x 254, y 9.
  switch_->setFrame(Rect::make(bounds.width() - kSwitchWidth - 15, (h - kSwitchHeight) / 2, kSwitchWidth, kSwitchHeight));
}

}  // namespace app
