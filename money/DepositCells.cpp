/*
 * Builds two rows of a deposit page, one showing an amount and one leading on to another page.
 * Each constructor creates and styles its views once and adds them to the content view;
 * layoutSubviews then places them from the content view's current bounds. The label texts are not
 * set here: whoever fills a row sets them through the label accessors.
 */
#include "money/DepositCurrentMoneyCell.h"
#include "core/util/Palette.h"
#include "money/DepositMessageCell.h"

namespace app {

namespace {
const platform::EdgeInsets kSeparatorInsets{0, 12, 0, 12};
}  // namespace

DepositCurrentMoneyCell::DepositCurrentMoneyCell()
    : depositeItemTitleLable_(platform::makeView<platform::Label>()),
      depositeMoneyItemLable_(platform::makeView<platform::Label>()) {
  setSelectionStyle(platform::TableViewCellSelectionStyle::None);
  setSeparatorInset(kSeparatorInsets);
  depositeItemTitleLable_->setFont(platform::Font::system(15));
  depositeItemTitleLable_->setTextColor(platform::Color::rgb(51, 51, 51));
  depositeMoneyItemLable_->setFont(platform::Font::system(15));
  depositeMoneyItemLable_->setTextColor(palette::orange());
  depositeMoneyItemLable_->setTextAlignment(platform::TextAlignment::Right);
  contentView()->addSubview(depositeItemTitleLable_);
  contentView()->addSubview(depositeMoneyItemLable_);
}

void DepositCurrentMoneyCell::layoutSubviews() {
  platform::TableViewCell::layoutSubviews();
  const platform::Rect bounds = contentView()->bounds();
  depositeItemTitleLable_->setFrame({12, 0, 120, bounds.size.height});
  // At a content width of 320 the title spans 12 to 132 and the amount 132 to 308, leaving the
  // same 12-point margin at the right as at the left.
  depositeMoneyItemLable_->setFrame({132, 0, bounds.size.width - 144, bounds.size.height});
}

DepositMessageCell::DepositMessageCell()
    : depositeItemNameLable_(platform::makeView<platform::Label>()),
      arrow_(platform::makeView<platform::ImageView>(platform::Image::named("common_arrow_right"))) {
  setSeparatorInset(kSeparatorInsets);
  auto selected = platform::makeView<platform::View>();
  selected->setBackgroundColor(palette::selectedRowGrey());
  setSelectedBackgroundView(selected);
  depositeItemNameLable_->setFont(platform::Font::system(15));
  depositeItemNameLable_->setTextColor(platform::Color::rgb(51, 51, 51));
  contentView()->addSubview(depositeItemNameLable_);
  contentView()->addSubview(arrow_);
}

void DepositMessageCell::layoutSubviews() {
  platform::TableViewCell::layoutSubviews();
  const platform::Rect bounds = contentView()->bounds();
  depositeItemNameLable_->setFrame({12, 0, bounds.size.width - 44, bounds.size.height});
  // At 320 by 44 the name ends at 288 and the arrow spans 296 to 304, centred with its top at
  // 15.5.
  arrow_->setFrame({bounds.size.width - 24, (bounds.size.height - 13) / 2, 8, 13});
}

}  // namespace app
