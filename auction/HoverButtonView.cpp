#include "auction/HoverButtonView.h"

#include "platform/foundation/Text.h"

namespace app {

HoverButtonView::HoverButtonView() {
  setFrame({0, 0, kSize, kSize});
  button_ = platform::makeView<platform::Button>();
  button_->titleLabel()->setNumberOfLines(2);
  button_->titleLabel()->setTextAlignment(platform::TextAlignment::Center);
  addSubview(button_);
  setNoPrice();
}

void HoverButtonView::setCurrentPriceWith(const std::string& price) {
  const std::string text = price + "万\n当前价";
  platform::AttributedString title(text);
  const std::size_t priceLength = platform::utf16Length(price);
  const platform::Color white = platform::Color::rgb(255, 255, 255);
  title.addAttributes({.color = white, .font = platform::Font::system(14)}, {0, priceLength});
  title.addAttributes({.color = white, .font = platform::Font::system(9)}, {priceLength, 1});
  title.addAttributes({.color = white, .font = platform::Font::system(8)}, {priceLength + 1, title.length() - priceLength - 1});
  button_->setAttributedTitle(title, platform::ControlState::Normal);
  button_->setBackgroundImage(platform::Image::named("bg_hover_button"), platform::ControlState::Normal);
  button_->setBackgroundImage(platform::Image::named("bg_hover_button_pressed"), platform::ControlState::Highlighted);
}

void HoverButtonView::setNoPrice() {
  button_->setAttributedTitle(platform::AttributedString(""), platform::ControlState::Normal);
  button_->setBackgroundImage(platform::Image::named("bg_hover_button_not_bid"), platform::ControlState::Normal);
  button_->setBackgroundImage(platform::Image::named("bg_hover_button_not_bid_pressed"),
                              platform::ControlState::Highlighted);
}

void HoverButtonView::layoutSubviews() {
  View::layoutSubviews();
  button_->setFrame(bounds());
}

}  // namespace app
