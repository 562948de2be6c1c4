// The app's navigation bars: the application-wide style, whether a page's content lies under the
// bar, and the bar's touch rule.
#pragma once

#include <memory>

#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"

namespace app {

// The bar colour of every navigation bar and of the strip the web page lays over its edge.
platform::Color navigationBarTintColor();  // RGB 255, 132, 0
// Called once at launch: orange opaque-looking bars with white texts, the status bar shown with
// white text. Bars made later get the style through applyNavigationBarStyle.
void setupNavigationBarStyle();
// Gives `bar` the application-wide style (once setupNavigationBarStyle has run).
void applyNavigationBarStyle(platform::NavigationBar& bar);

// Whether the page's content lies under the navigation bar (and the bar is translucent).
void extendViewBehindNavBar(platform::ViewController& page, bool extend);

void setKeepTouchInside(platform::NavigationBar& bar, bool keep);
bool keepTouchInside(const platform::NavigationBar& bar);
// The bar's hit test with the rule: while keepTouchInside, the bar takes touches only inside its
// own bounds (its interaction is switched on exactly then), so a touch just below the bar reaches
// the page's content.
std::shared_ptr<platform::View> navigationBarHitTest(platform::NavigationBar& bar, platform::Point p);

}  // namespace app
