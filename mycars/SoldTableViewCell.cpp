/*
 * Shows a sold car as a photo on the left with name, price and time stacked to its right.
 * registerLayout() stores a factory under the layout name, and that factory builds the cell
 * through the constructor, which adds the subviews. The setters change content alone, while
 * layoutSubviews() derives the frames from the current width, so neither has to wait for the
 * other.
 */
#include "mycars/SoldTableViewCell.h"

#include "platform/foundation/Text.h"
#include "platform/ui/ViewController.h"
#include "ui/ImageViewCache.h"

namespace app {

namespace {

std::shared_ptr<platform::Label> soldLabel(double size, platform::Color color) {
  auto made = platform::makeView<platform::Label>();
  made->setFont(platform::Font::system(size));
  made->setTextColor(color);
  return made;
}

}  // namespace

SoldTableViewCell::SoldTableViewCell()
    : carImageView_(platform::makeView<platform::ImageView>()),
      carNameLabel_(soldLabel(15, platform::Color::rgb(51, 51, 51))),
      priceLabel_(soldLabel(14, platform::Color::rgb(255, 102, 0))),
      timeLabel_(soldLabel(12, platform::Color::rgb(153, 153, 153))) {
  // The explicit element type converts the image view and the labels to one common pointer type,
  // so a single loop can add them.
  for (const auto& view : std::initializer_list<std::shared_ptr<platform::View>>{carImageView_, carNameLabel_,
                                                                                 priceLabel_, timeLabel_}) {
    contentView()->addSubview(view);
  }
}

void SoldTableViewCell::registerLayout() {
  platform::LayoutRegistry::registerLayout(kLayoutName, [] {
    platform::LayoutObjects objects;
    objects.topLevel.push_back(std::make_shared<SoldTableViewCell>());
    return objects;
  });
}

void SoldTableViewCell::awakeFromNib() {
  platform::TableViewCell::awakeFromNib();
  setSeparatorInset({0, 0, 0, 0});
  setLayoutMargins({0, 0, 0, 0});
}

void SoldTableViewCell::carImageView(const std::optional<std::string>& url) {
  // A missing url still reaches the loader, as an empty string together with the default picture.
  sharedImageLoader().setImage(carImageView_, url.value_or(""), platform::Image::named("CarListImgDefault"));
}

void SoldTableViewCell::carName(const std::string& name) { carNameLabel_->setText(name); }

void SoldTableViewCell::price(const std::string& price) {
  // A price that is not a number counts as none.
  const bool priced = platform::doubleValue(price) > 0;
  platform::AttributedString text(priced ? "卖出价" + price + "万" : "卖出价暂未报价");
  platform::TextAttributes grey;
  grey.color = platform::Color::rgb(104, 104, 104);
  // Both texts begin with the same three characters, so this range fits either one; a new wording
  // has to keep that prefix length.
  text.addAttributes(grey, {0, 3});
  priceLabel_->setAttributedText(text);
}

void SoldTableViewCell::time(const std::string& time) { timeLabel_->setText(time); }

void SoldTableViewCell::layoutSubviews() {
  platform::TableViewCell::layoutSubviews();
  const double width = contentView()->bounds().size.width;
  // The photo's left margin of 10, its width of 102 and a gap of 10 give 122. In a row 320 wide
  // the texts get 320 - 122 - 10 = 188 and end at 310.
  const double textLeft = 122;
  carImageView_->setFrame({10, 10, 102, 76});
  carNameLabel_->setFrame({textLeft, 10, width - textLeft - 10, 20});
  priceLabel_->setFrame({textLeft, 38, width - textLeft - 10, 18});
  timeLabel_->setFrame({textLeft, 66, width - textLeft - 10, 16});
}

}  // namespace app
