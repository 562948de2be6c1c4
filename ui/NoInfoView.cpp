/*
 * Builds a table's empty state from three views: a picture, a clear button inside it that takes
 * the tap, and a text below. No pointer to them is kept; they are found again by tag among the
 * table's direct subviews, so the tags must stay unique there. Showing by type looks up the
 * picture and text, lets the free-text function build the views, then moves and resizes them for
 * that type. Building starts with removal, so a new empty state takes the place of the old one.
 */
#include "ui/NoInfoView.h"

#include <map>

#include "KdmConfig.h"

#include "platform/ui/Control.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "core/util/Palette.h"

namespace app {

using platform::Rect;

namespace {

constexpr double kIconTop = 45;
constexpr double kIconSide = 180;
constexpr double kTextGap = 10;

// Looks at direct children only and returns the first match or null. A view nested deeper, such as
// the button inside the picture, is not found here.
std::shared_ptr<platform::View> taggedSubview(platform::View& table, int tag) {
  for (auto& v : table.subviews()) {
    if (v->tag() == tag) return v;
  }
  return nullptr;
}

}  // namespace

// The map is built once, on the first call, and callers get their own copy of an entry. An unknown
// type gives two empty strings.
NoInfoContent noInfoContentOfType(int type) {
  static const std::map<int, NoInfoContent> contents = {
      {1, {"chooseCarAcutionEndIcon", "当前所有拍品已拍卖结束"}},
      {2, {"noCarIconOfACity", "当前城市暂无拍品，去其他城市看看吧"}},
      {3, {"noCarIconOfAttention", "您还没有关注的车"}},
      {4, {"noCarIconOfBid", "您还没有出价的车"}},
      {5, {"noCarIconOfBought", "您还没有拍到的车"}},
      {6, {"noCarIconOfFilter", "没有符合条件的拍品"}},
      {7, {"noCarIconOfSold", "您还没有卖出的车"}},
      {8, {"noCouponIcon", "您还没有未使用的代金券"}},
      {9, {"noCouponIcon", "您还没有已使用的代金券"}},
      {10, {"noCouponIcon", "您还没有已过期的代金券"}},
      {11,
       {"noManagerIcon",
        std::string("暂无客户经理为您服务，如有问题请直接\n联系客服人员。客服电话") + kdm_config::kCustomerServicePhone}},
      {12, {"noWifiIcon", "加载失败，请点击屏幕重新加载"}},
      {13, {"chooseCarAcutionEndIcon", "暂无拍卖场次"}},
      {14, {"noDepositUsingReportIcon", "暂无保证金使用记录"}},
      {15, {"noNoticeIcon", "暂无通知消息"}},
      {16, {"noQueryHistoryIcon", "暂无查询历史记录"}},
      {17, {"noRelatedEmissionsIcon", "暂无相关排放标准数据"}},
      {18, {"noIllegalRecordsIcon", "暂无查询结果"}},
      {19, {"noDeliveringCars", "您还没有交付完成的车"}},
      {20, {"noDeliveringCars", "您还没有交付中的车"}},
      {21, {"noYouLikeCars", "暂无推荐的车辆"}},
      {22, {"noYouLikeCars", "暂无订阅的车辆"}},
  };
  auto it = contents.find(type);
  return it == contents.end() ? NoInfoContent{} : it->second;
}

void showNoInfoViewWithMessage(platform::TableView& table, const std::string& message,
                               const std::string& iconImageSting, std::function<void()> canClick) {
  removeNoInfoView(table);
  const double width = table.bounds().width();

  auto icon = platform::makeView<platform::ImageView>(Rect::make(width / 2 - kIconSide / 2, kIconTop, kIconSide, kIconSide));
  if (!iconImageSting.empty()) icon->setImage(platform::Image::named(iconImageSting));
  icon->setTag(kNoInfoIconTag);
  icon->setBackgroundColor(platform::Color::clear());
  // The button sits inside the picture, and a view with interaction off would keep touches from
  // its children.
  icon->setUserInteractionEnabled(true);
  table.addSubview(icon);

  // The callback lives in the button's action: it goes with the empty state and is replaced by
  // the next one.
  auto button = platform::Button::make();
  // Bounds, not frame: the button is placed in the picture's own coordinates, so its origin must
  // be 0, 0.
  button->setFrame(icon->bounds());
  button->setTag(kNoInfoButtonTag);
  button->setBackgroundColor(platform::Color::clear());
  // Calling an empty std::function throws, so without a callback the button gets no action.
  if (canClick) {
    button->addTarget(&table, platform::ControlEventTouchUpInside,
                      [onTap = std::move(canClick)](platform::Control&) { onTap(); });
  }
  icon->addSubview(button);

  // The text starts at 45 + 180 + 10 = 235.
  auto label = platform::makeView<platform::Label>(Rect::make(0, icon->frame().maxY() + kTextGap, width, 25));
  label->setTag(kNoInfoTextTag);
  label->setTextAlignment(platform::TextAlignment::Center);
  label->setNumberOfLines(0);
  label->setFont(platform::Font::system(17));
  label->setTextColor(palette::plainText());
  label->setBackgroundColor(platform::Color::clear());
  platform::ParagraphStyle paragraph;
  paragraph.lineSpacing = 5;
  paragraph.alignment = platform::TextAlignment::Center;
  label->setAttributedText(platform::AttributedString(message, {std::nullopt, std::nullopt, paragraph}));
  table.addSubview(label);
}

void showNoInfoViewOfType(platform::TableView& table, int type, std::function<void()> canClick) {
  const NoInfoContent content = noInfoContentOfType(type);
  showNoInfoViewWithMessage(table, content.message, content.iconName, std::move(canClick));
  auto icon = taggedSubview(table, kNoInfoIconTag);
  auto label = taggedSubview(table, kNoInfoTextTag);
  if (!icon || !label) return;
  const double width = table.bounds().width();
  // The three coupon types use a 150 x 90 picture, which puts their text at 45 + 90 + 10 = 145.
  const bool coupon = type >= 8 && type <= 10;
  const double w = coupon ? 150 : kIconSide, h = coupon ? 90 : kIconSide;
  icon->setFrame(Rect::make(width / 2 - w / 2, kIconTop, w, h));
  Rect text = label->frame();
  if (type == 11) text.size.height = 70;  // two lines
  text.origin.y = icon->frame().maxY() + kTextGap;
  // This type's picture sits lower, so the text must be placed again: 95 + 180 + 10 = 285.
  if (type == 5) {
    icon->setFrame(Rect::make(icon->frame().x(), 95, w, h));
    text.origin.y = icon->frame().maxY() + kTextGap;
  }
  label->setFrame(text);
  // The button was sized for the 180 square; without this a coupon picture would keep a tap area
  // larger than itself.
  if (auto button = icon->viewWithTag(kNoInfoButtonTag); button && button != icon) button->setFrame(icon->bounds());
}

void removeNoInfoView(platform::TableView& table) {
  // The inner loop repeats until no direct subview has the tag, so duplicates go too. A button
  // inside the picture leaves with it.
  for (int tag : {kNoInfoIconTag, kNoInfoTextTag, kNoInfoButtonTag}) {
    while (auto v = taggedSubview(table, tag)) v->removeFromSuperview();
  }
}

}  // namespace app
