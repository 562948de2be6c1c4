// The back button of the app's pages and the swipe-back of their navigation controller.
#pragma once

#include "platform/ui/ViewController.h"

namespace app {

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

// YES enables the navigation controller's swipe-back and clears that gesture's delegate; NO
// disables it.
void enableInteractivePopGestureRecognizer(platform::ViewController& page, bool enable);

}  // namespace app
