/*
 * Shows a car's price on one tappable button that fills the view. The constructor builds the
 * button and ends in the no-price look; after that setCurrentPriceWith and setNoPrice switch
 * between the two looks. Each look writes title and background for both the normal and the
 * highlighted state, so nothing of the earlier look reappears under a finger.
 */
#include "auction/HoverButtonView.h"

#include "platform/foundation/Text.h"

namespace app {

HoverButtonView::HoverButtonView() {
  setFrame({0, 0, kWidth, kHeight});
  button_ = platform::makeView<platform::Button>();
  // Zero lets the title run over several lines; the price text needs two.
  button_->titleLabel()->setNumberOfLines(0);
  button_->titleLabel()->setTextAlignment(platform::TextAlignment::Center);
  button_->addTarget(this, platform::ControlEventTouchUpInside, [this](platform::Control&) { hoverButtonClicked(); });
  addSubview(button_);
  // Has to follow makeView, since it writes through button_.
  setNoPrice();
}

void HoverButtonView::setCurrentPriceWith(const std::string& price) {
  const std::string text = price + "万\n当前价";
  platform::AttributedString title(text);
  // Attribute ranges count UTF-16 units, not the bytes of the std::string. For "12.35" the price
  // covers 0 to 4, "万" is at 5, the line break at 6, and the last three start at 10 - 3 = 7.
  const std::size_t priceLength = platform::utf16Length(price);
  const platform::Color white = platform::Color::rgb(255, 255, 255);
  title.addAttributes({.color = white, .font = platform::Font::system(14)}, {0, priceLength});
  title.addAttributes({.color = white, .font = platform::Font::system(9)}, {priceLength, 1});
  // "当前价", the last three characters; the line break between keeps the default font.
  title.addAttributes({.color = white, .font = platform::Font::system(8)}, {title.length() - 3, 3});
  button_->setTitleColor(white, platform::ControlState::Normal);
  button_->setAttributedTitle(title, platform::ControlState::Normal);
  button_->setAttributedTitle(title, platform::ControlState::Highlighted);
  button_->setBackgroundImage(platform::Image::named("bg_hover_button"), platform::ControlState::Normal);
  button_->setBackgroundImage(platform::Image::named("bg_hover_button_pressed"), platform::ControlState::Highlighted);
}

void HoverButtonView::setNoPrice() {
  button_->setAttributedTitle(platform::AttributedString(""), platform::ControlState::Normal);
  button_->setAttributedTitle(platform::AttributedString(""), platform::ControlState::Highlighted);
  button_->setBackgroundImage(platform::Image::named("bg_hover_button_not_bid"), platform::ControlState::Normal);
  button_->setBackgroundImage(platform::Image::named("bg_hover_button_not_bid_pressed"),
                              platform::ControlState::Highlighted);
}

void HoverButtonView::hoverButtonClicked() {
  // An unset callback makes the tap do nothing; calling an empty std::function would throw.
  if (hoverButtonClickedBlock_) hoverButtonClickedBlock_();
}

void HoverButtonView::layoutSubviews() {
  View::layoutSubviews();
  button_->setFrame(bounds());
}

}  // namespace app
