/*
 * Shows two stacked buttons, one leading to the city picker and the other to the search by
 * emission level. loadView creates the buttons and viewDidLoad gives them their images and tap
 * handlers, so the order of these two steps matters. Each tap pushes a page on the navigation
 * stack that holds this one.
 */
#include "lookups/EmissionRestrictionViewController.h"
#include "lookups/LookupSupport.h"

#include "core/NavigationBarStyle.h"
#include "lookups/EmissionForAllAreaViewController.h"
#include "lookups/EmissionForAreaViewController.h"
#include "platform/foundation/WeakBind.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "core/util/Palette.h"

namespace app {

using platform::Color;
using platform::ControlState;
using platform::Rect;

void EmissionRestrictionViewController::loadView() {
  const Rect screen = platform::screenBounds();
  auto root = platform::makeView<platform::View>(screen);
  root->setBackgroundColor(palette::pageGrey());
  // Adds the new button to root before returning it, so the callers just store the pointer. The
  // height is 50, so tops at 30 and 100 leave a gap of 20.
  auto make = [&](const char* title, double y) {
    auto b = platform::Button::make();
    b->setFrame(Rect::make(16, y, screen.width() - 32, 50));
    b->setTitle(title, ControlState::Normal);
    b->setTitleColor(Color::white(), ControlState::Normal);
    root->addSubview(b);
    return b;
  };
  singleAreaButton_ = make("查询单个城市的限迁标准", 30);
  allAreaButton_ = make("按排放标准查询可迁入城市", 100);
  setView(root);
}

void EmissionRestrictionViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle("限迁标准查询");
  attachBackButton(*this);
  extendViewBehindNavBar(*this, false);
  LookupSupport::stretch(*singleAreaButton_, "emission_button_blue", "emission_button_blue_pressed");
  LookupSupport::stretch(*allAreaButton_, "emission_button_green", "emission_button_green_pressed");
  // The button belongs to the page's own view, so its handler binds the page weakly; a strong
  // reference would form a cycle that keeps both alive.
  singleAreaButton_->addTarget(this, platform::ControlEventTouchUpInside,
                               platform::weakBind(this, [](EmissionRestrictionViewController& page, platform::Control&) {
                                 page.clickSingleAreaButton();
                               }));
  allAreaButton_->addTarget(this, platform::ControlEventTouchUpInside,
                            platform::weakBind(this, [](EmissionRestrictionViewController& page, platform::Control&) {
                              page.clickAllAreaButton();
                            }));
}

void EmissionRestrictionViewController::clickSingleAreaButton() {
  // Outside a navigation stack the tap does nothing. The picker receives this page as its
  // argument, unlike the search by level, which is created without one.
  if (auto nav = navigationController()) nav->pushViewController(EmissionForAreaViewController::cityPicker(*this), true);
}

void EmissionRestrictionViewController::clickAllAreaButton() {
  if (auto nav = navigationController()) nav->pushViewController(std::make_shared<EmissionForAllAreaViewController>(), true);
}

}  // namespace app
