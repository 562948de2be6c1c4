// What every page of the app has beyond the platform's view controller: the app's own title
// label, the back and city buttons, the layout rule under the navigation bar, the push-like
// presentation (a modal presentation that looks like a push, so a page can cover the home tab
// bar), and the navigation bar's touch rule.
//
// The extra values of a page (title label, presentation mark, presentation delegate) are kept
// with the page: they live as long as the page does and are dropped with it.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"

namespace app {

class PresentTransitioningDelegate;

// ---- application-wide bar style ---------------------------------------------------------------

// The bar colour of every navigation bar and of the strip the web page lays over its edge.
platform::Color navigationBarTintColor();  // RGB 255, 132, 0
// Called once at launch: orange opaque-looking bars with white texts, the status bar shown with
// white text. Bars made later get the style through applyNavigationBarStyle.
void setupNavigationBarStyle();
// Gives `bar` the application-wide style (once setupNavigationBarStyle has run).
void applyNavigationBarStyle(platform::NavigationBar& bar);

// ---- title ---------------------------------------------------------------------------------------

// Replaces the platform's title setter for the app's pages. The first call makes the page's own
// title label (white, centred, 19-point system font, shrinking to 0.7) and makes it the
// navigation item's title view; later calls hide the label, give it the new text and show it
// again 0.5 seconds later on the main queue (the page stays alive until then). The text is kept
// as the page's title either way.
void setPageTitle(platform::ViewController& page, const std::string& title);
// The page's title label; none before the first setPageTitle.
std::shared_ptr<platform::Label> pageTitleLabel(const platform::ViewController& page);

// ---- back and city buttons ---------------------------------------------------------------------

// A page that leaves in its own way when its back button is tapped. Pages that do not implement
// it get defaultBackButtonPressed.
class BackButtonHandling {
 public:
  virtual ~BackButtonHandling() = default;
  virtual void backButtonPressed() = 0;
};

// The back button's tap: the page's own backButtonPressed when it has one, else the default.
void backButtonPressed(platform::ViewController& page);
// Dismisses with the slide-out when the page carries the presentation mark, otherwise pops its
// navigation controller, animated; a page with neither does nothing.
void defaultBackButtonPressed(platform::ViewController& page);

// Pages call it in viewDidLoad: a 20 x 20 button "common_button_back" (pressed:
// "common_button_back_pressed") with a larger touch area, as the left item; the navigation
// controller's swipe-back is enabled and its bar keeps touches inside.
void attachBackButton(platform::ViewController& page);

// The centre-city chooser entry is made by the car-discovery code, which installs its maker here;
// until it does, the entry is a blank button of the frame.
using CityButtonMaker = std::function<std::shared_ptr<platform::View>(platform::Rect frame, double rightIndent)>;
void setCityButtonMaker(CityButtonMaker maker);
// The city entry of frame (0, 0, 80, 32) with right indent 0 as the right item.
void attachCityButton(platform::ViewController& page);

// YES enables the navigation controller's swipe-back and clears that gesture's delegate; NO
// disables it.
void enableInteractivePopGestureRecognizer(platform::ViewController& page, bool enable);
// Whether the page's content lies under the navigation bar (and the bar is translucent).
void extendViewBehindNavBar(platform::ViewController& page, bool extend);

// ---- push-like presentation --------------------------------------------------------------------

// True when the page was opened by presentAsPushAndPopAnimation (as the page shown, or the root
// of the navigation controller shown).
bool useKDMPresentAnimation(const platform::ViewController& page);
// The presentation's delegate, kept alive by the presented page.
std::shared_ptr<PresentTransitioningDelegate> presentDelegate(const platform::ViewController& page);

// Presents `shown` from `presenter` over the whole screen with the slide of a push; `shown` can
// be swiped back.
void presentAsPushAndPopAnimation(platform::ViewController& presenter,
                                  const std::shared_ptr<platform::ViewController>& shown);
// Slides out the page's navigation controller (or the page itself when it has none).
void dismissAsPushAndPopAnimation(platform::ViewController& page);

// ---- navigation bar touch rule -----------------------------------------------------------------

void setKeepTouchInside(platform::NavigationBar& bar, bool keep);
bool keepTouchInside(const platform::NavigationBar& bar);
// The bar's hit test with the rule: while keepTouchInside, the bar takes touches only inside its
// own bounds (its interaction is switched on exactly then), so a touch just below the bar reaches
// the page's content.
std::shared_ptr<platform::View> navigationBarHitTest(platform::NavigationBar& bar, platform::Point p);

}  // namespace app
