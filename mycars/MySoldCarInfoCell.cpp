/*
 * Fills and lays out a table row of three stacked labels. The constructor creates them in one
 * style and adds them to the content view. setInfoWithPayTotal() then sets their texts and
 * layoutSubviews() their frames, in either order.
 */
#include "mycars/MySoldCarInfoCell.h"

#include "core/util/Palette.h"
#include "platform/foundation/Text.h"

namespace app {

namespace {

std::shared_ptr<platform::Label> soldLabel() {
  auto made = platform::makeView<platform::Label>();
  made->setFont(platform::Font::system(14));
  made->setTextColor(platform::Color::rgb(51, 51, 51));
  return made;
}

}  // namespace

MySoldCarInfoCell::MySoldCarInfoCell()
    : payTotalLabel_(soldLabel()), sellPriceLabel_(soldLabel()), sellTime_(soldLabel()) {
  setSelectionStyle(platform::TableViewCellSelectionStyle::None);
  contentView()->addSubview(payTotalLabel_);
  contentView()->addSubview(sellPriceLabel_);
  contentView()->addSubview(sellTime_);
}

void MySoldCarInfoCell::setInfoWithPayTotal(const std::string& payTotal, const std::string& sellPrice,
                                            const std::string& sellTime) {
  payTotalLabel_->setText("实付总计: " + payTotal + "万元");
  platform::AttributedString price("卖出价格: " + sellPrice + "万元");
  platform::TextAttributes orange;
  orange.color = palette::orange();
  // The prefix is 6 UTF-16 units (four characters, a colon, a space), so "12.5" colours units 6 to
  // 9 and leaves the unit text alone. Rewording the prefix means changing the 6.
  price.addAttributes(orange, {6, platform::utf16Length(sellPrice)});
  sellPriceLabel_->setAttributedText(price);
  sellTime_->setText("卖出时间: " + sellTime);
}

void MySoldCarInfoCell::layoutSubviews() {
  platform::TableViewCell::layoutSubviews();
  // 15 points are kept free on each side.
  const double width = contentView()->bounds().size.width - 30;
  payTotalLabel_->setFrame({15, 12, width, 20});
  sellPriceLabel_->setFrame({15, 37, width, 20});
  sellTime_->setFrame({15, 62, width, 20});
}

}  // namespace app
