/*
 * Sets up what the state rows share: the look of the row, the status badge and its word, and
 * helpers for labels and stretched pictures. The constructor creates the views without frames, and
 * layoutSubviews places them.
 */
#include "auction/AuctionStateCell.h"

namespace app {

AuctionStateCell::AuctionStateCell(const std::string& identifier)
    : TableViewCell(platform::TableViewCellStyle::Default, identifier) {
  setSelectionStyle(platform::TableViewCellSelectionStyle::None);
  setBackgroundColor(platform::Color::white());
  statusImageView_ = platform::makeView<platform::ImageView>();
  // Added before the label, so the word is drawn over the badge.
  contentView()->addSubview(statusImageView_);
  statusLabel_ = addLabel(13, platform::Color::white(), true);
  statusLabel_->setTextAlignment(platform::TextAlignment::Center);
}

platform::Image AuctionStateCell::stretchable(const std::string& name, double cap) {
  return platform::Image::named(name).resizableImage({cap, cap, cap, cap}, platform::ImageResizingMode::Stretch);
}

std::shared_ptr<platform::Label> AuctionStateCell::addLabel(double fontSize, platform::Color color, bool bold) {
  auto label = platform::makeView<platform::Label>();
  label->setFont(bold ? platform::Font::boldSystem(fontSize) : platform::Font::system(fontSize));
  label->setTextColor(color);
  contentView()->addSubview(label);
  return label;
}

void AuctionStateCell::layoutSubviews() {
  // The base lays out first; the label then takes the badge's frame, so its centred word follows
  // the badge if that moves.
  TableViewCell::layoutSubviews();
  statusImageView_->setFrame({kMargin, 8, 76, 24});
  statusLabel_->setFrame(statusImageView_->frame());
}

}  // namespace app
