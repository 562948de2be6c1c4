// The home tab bar's own drawn bar: three cells (home, personal centre, more) with an icon and a
// label each, the selected one in orange with its pressed icon, and red dots on the last two.
#pragma once

#include <functional>
#include <memory>

#include "platform/ui/Control.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace app {

// One tappable cell of the bar: a touch that ends on it runs clickHandler; nothing happens on
// touch begin or move and nothing is highlighted. A control (selected while its tab is), so the
// console lists it and taps it like any other; it tracks no touches of its own.
class BaseTabbarItem : public platform::Control {
 public:
  using platform::Control::Control;
  std::string className() const override { return "BaseTabbarItem"; }
  void setClickHandler(std::function<void()> handler) { clickHandler_ = std::move(handler); }
  const std::function<void()>& clickHandler() const { return clickHandler_; }

  void touchesBegan(const platform::Touch& t) override { (void)t; }
  void touchesMoved(const platform::Touch& t) override { (void)t; }
  void touchesEnded(const platform::Touch& t) override;
  void touchesCancelled(const platform::Touch& t) override { (void)t; }

 private:
  std::function<void()> clickHandler_;
};

class CustomTabBar : public platform::View {
 public:
  static constexpr double kHeight = 62;
  static constexpr int kTabCount = 3;

  // The bar from its layout "CustomTabBar" (registered on first use).
  static std::shared_ptr<CustomTabBar> loadFromLayout();
  // Registers the layout "CustomTabBar" (again, after a registry reset).
  static void registerLayout();

  using platform::View::View;
  std::string className() const override { return "CustomTabBar"; }

  int selectedIndex() const { return selectedIndex_; }
  // Stores the index and redraws the icons and label colours.
  void setSelectedIndex(int index);
  // Runs after a tap has changed selectedIndex.
  void setSelectedIndexChangedTo(std::function<void(int)> callback) { selectedIndexChangedTo_ = std::move(callback); }

  // Index 1 shows or hides the personal centre's dot, index 2 the more tab's; others are ignored.
  void setHasNewBadge(bool hasNew, int tabbarIndex);

  std::shared_ptr<BaseTabbarItem> homeItem() const { return homeItem_.lock(); }
  std::shared_ptr<BaseTabbarItem> personItem() const { return personItem_.lock(); }
  std::shared_ptr<BaseTabbarItem> moreItem() const { return moreItem_.lock(); }
  std::shared_ptr<platform::ImageView> homeImageView() const { return homeImageView_.lock(); }
  std::shared_ptr<platform::ImageView> personImageView() const { return personImageView_.lock(); }
  std::shared_ptr<platform::ImageView> moreImageView() const { return moreImageView_.lock(); }
  std::shared_ptr<platform::Label> homeLabel() const { return homeLabel_.lock(); }
  std::shared_ptr<platform::Label> personLabel() const { return personLabel_.lock(); }
  std::shared_ptr<platform::Label> moreLabel() const { return moreLabel_.lock(); }
  std::shared_ptr<platform::ImageView> personBadgeView() const { return personBadgeView_.lock(); }
  std::shared_ptr<platform::ImageView> moreBadgeView() const { return moreBadgeView_.lock(); }

  // The cell, icon and label of tab `index` (none out of range).
  std::shared_ptr<BaseTabbarItem> item(int index) const;
  std::shared_ptr<platform::ImageView> imageView(int index) const;
  std::shared_ptr<platform::Label> label(int index) const;

  void awakeFromNib() override;
  void updateTabBarViews();

 private:
  int selectedIndex_ = 0;
  std::function<void(int)> selectedIndexChangedTo_;
  std::weak_ptr<BaseTabbarItem> homeItem_, personItem_, moreItem_;
  std::weak_ptr<platform::ImageView> homeImageView_, personImageView_, moreImageView_;
  std::weak_ptr<platform::Label> homeLabel_, personLabel_, moreLabel_;
  std::weak_ptr<platform::ImageView> personBadgeView_, moreBadgeView_;
};

}  // namespace app
