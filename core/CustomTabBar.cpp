/*
 * Draws the tab bar and keeps its look in step with the selected index. The bar is built in code
 * by a factory registered as a layout, and loadFromLayout fetches it from there. awakeFromNib then
 * gives each cell a handler: a tap stores the index, repaints through updateTabBarViews and last
 * tells the owner's callback. The view tree owns the cells, icons, labels and dots, while the bar
 * refers to them weakly, so lookups can return null and are tested before use.
 */
#include "core/CustomTabBar.h"

#include <array>

#include "core/util/Palette.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace app {

using platform::Color;
using platform::Image;
using platform::ImageView;
using platform::Label;
using platform::Rect;

namespace {

constexpr const char* kLayoutName = "CustomTabBar";

struct TabLook {
  const char* title;
  const char* icon;
  const char* selectedIcon;
};

// The position here is the tab index, so the order must match the cases in item, imageView and
// label as well as the names used for the outlets.
constexpr std::array<TabLook, CustomTabBar::kTabCount> kTabs{{
    {"首页", "tabbar_icon_home", "tabbar_icon_home_pressed"},
    {"个人中心", "tabbar_icon_person", "tabbar_icon_person_pressed"},
    {"更多", "tabbar_icon_more", "tabbar_icon_more_pressed"},
}};

Color selectedLabelColor() { return palette::orange(); }
Color plainLabelColor() { return Color::rgb(102, 102, 102); }

}  // namespace

void BaseTabbarItem::touchesEnded(const platform::Touch& t) {
  (void)t;
  // A cell without a handler ignores the tap.
  if (clickHandler_) {
    auto handler = clickHandler_;  // the handler may replace itself
    handler();
  }
}

void CustomTabBar::registerLayout() {
  // The factory captures nothing and makes new views at each run, sized to the screen width at
  // that moment.
  platform::LayoutRegistry::registerLayout(kLayoutName, [] {
    platform::LayoutObjects objects;
    const double width = platform::screenBounds().width();
    auto bar = platform::makeView<CustomTabBar>(Rect::make(0, 0, width, kHeight));
    bar->setBackgroundColor(Color::white());
    bar->setAutoresizingMask(platform::AutoresizingFlexibleWidth | platform::AutoresizingFlexibleTopMargin);
    auto line = platform::makeView<platform::View>(Rect::make(0, 0, width, 0.5));
    line->setBackgroundColor(Color::rgb(221, 221, 221));
    line->setAutoresizingMask(platform::AutoresizingFlexibleWidth);
    bar->addSubview(line);

    // On a screen 375 wide each cell is 125. The icon then starts at 62.5 - 13 = 49.5 and ends at
    // 75.5, centred, and the dot starts at 74.5, just over the icon's right edge.
    const double itemWidth = width / kTabCount;
    std::array<std::shared_ptr<BaseTabbarItem>, kTabCount> items;
    std::array<std::shared_ptr<ImageView>, kTabCount> icons;
    std::array<std::shared_ptr<Label>, kTabCount> labels;
    std::array<std::shared_ptr<ImageView>, kTabCount> badges;
    for (int i = 0; i < kTabCount; ++i) {
      auto item = platform::makeView<BaseTabbarItem>(Rect::make(itemWidth * i, 0, itemWidth, kHeight));
      auto icon = platform::makeView<ImageView>(Rect::make(itemWidth / 2 - 13, 8, 26, 26));
      // Icon, label and dot take no touches themselves, so a tap on them is left to the cell that
      // holds the handler.
      icon->setUserInteractionEnabled(false);
      auto label = platform::makeView<Label>(Rect::make(0, 38, itemWidth, 16));
      label->setFont(platform::Font::system(12));
      label->setTextAlignment(platform::TextAlignment::Center);
      label->setText(kTabs[i].title);
      label->setUserInteractionEnabled(false);
      auto badge = platform::makeView<ImageView>(Rect::make(itemWidth / 2 + 12, 6, 8, 8));
      badge->setImage(Image::named("common_red_dot"));
      badge->setBackgroundColor(Color::rgb(255, 0, 0));
      // Half of the 8-point side, which makes the square a round dot.
      badge->layer().setCornerRadius(4);
      badge->setHidden(true);
      badge->setUserInteractionEnabled(false);
      item->addSubview(icon);
      item->addSubview(label);
      item->addSubview(badge);
      bar->addSubview(item);
      items[i] = item;
      icons[i] = icon;
      labels[i] = label;
      badges[i] = badge;
    }
    // These members are weak. The cells live on because the bar has them as subviews, and the
    // icons and labels because their cells do.
    bar->homeItem_ = items[0];
    bar->personItem_ = items[1];
    bar->moreItem_ = items[2];
    bar->homeImageView_ = icons[0];
    bar->personImageView_ = icons[1];
    bar->moreImageView_ = icons[2];
    bar->homeLabel_ = labels[0];
    bar->personLabel_ = labels[1];
    bar->moreLabel_ = labels[2];
    badges[0]->removeFromSuperview();  // the home tab has no dot
    bar->personBadgeView_ = badges[1];
    bar->moreBadgeView_ = badges[2];
    // Has to follow the assignments above, since the lookups return null before them and nothing
    // would be painted. The index is still 0, so home starts out selected.
    bar->updateTabBarViews();

    objects.topLevel.push_back(bar);
    const char* names[kTabCount] = {"home", "person", "more"};
    for (int i = 0; i < kTabCount; ++i) {
      objects.outlets[std::string(names[i]) + "Item"] = items[i];
      objects.outlets[std::string(names[i]) + "ImageView"] = icons[i];
      objects.outlets[std::string(names[i]) + "Label"] = labels[i];
    }
    objects.outlets["personBadgeView"] = badges[1];
    objects.outlets["moreBadgeView"] = badges[2];
    return objects;
  });
}

std::shared_ptr<CustomTabBar> CustomTabBar::loadFromLayout() {
  if (!platform::LayoutRegistry::hasLayout(kLayoutName)) registerLayout();
  auto objects = platform::LayoutRegistry::load(kLayoutName);
  return objects ? objects->firstObjectOfClass<CustomTabBar>() : nullptr;
}

void CustomTabBar::awakeFromNib() {
  // The bar owns its cells and the cells own these handlers, so a strong pointer here would form a
  // cycle and the bar would never be freed.
  std::weak_ptr<CustomTabBar> weak = std::static_pointer_cast<CustomTabBar>(shared_from_this());
  for (int i = 0; i < kTabCount; ++i) {
    if (auto cell = item(i)) {
      cell->setClickHandler([weak, i] {
        auto self = weak.lock();
        if (!self) return;
        self->setSelectedIndex(i);
        // Only a tap gets here. Setting the index from code repaints without a callback, so an
        // owner may call setSelectedIndex from inside its callback without looping.
        if (auto callback = self->selectedIndexChangedTo_) callback(i);
      });
    }
  }
}

// The index is not checked against the range: with 5, for example, no cell matches and all three
// are drawn plain.
void CustomTabBar::setSelectedIndex(int index) {
  selectedIndex_ = index;
  updateTabBarViews();
}

void CustomTabBar::updateTabBarViews() {
  for (int i = 0; i < kTabCount; ++i) {
    const bool selected = i == selectedIndex_;
    if (auto icon = imageView(i)) icon->setImage(Image::named(selected ? kTabs[i].selectedIcon : kTabs[i].icon));
    if (auto text = label(i)) text->setTextColor(selected ? selectedLabelColor() : plainLabelColor());
    if (auto cell = item(i)) cell->setSelected(selected);
  }
}

void CustomTabBar::setHasNewBadge(bool hasNew, int tabbarIndex) {
  std::shared_ptr<ImageView> badge;
  if (tabbarIndex == 1) badge = personBadgeView();
  if (tabbarIndex == 2) badge = moreBadgeView();
  if (badge) badge->setHidden(!hasNew);
}

std::shared_ptr<BaseTabbarItem> CustomTabBar::item(int index) const {
  switch (index) {
    case 0: return homeItem();
    case 1: return personItem();
    case 2: return moreItem();
    default: return nullptr;
  }
}

std::shared_ptr<ImageView> CustomTabBar::imageView(int index) const {
  switch (index) {
    case 0: return homeImageView();
    case 1: return personImageView();
    case 2: return moreImageView();
    default: return nullptr;
  }
}

std::shared_ptr<Label> CustomTabBar::label(int index) const {
  switch (index) {
    case 0: return homeLabel();
    case 1: return personLabel();
    case 2: return moreLabel();
    default: return nullptr;
  }
}

}  // namespace app
