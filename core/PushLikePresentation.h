// The push-like presentation: a modal presentation over the whole screen that looks like a push,
// so a page can cover the home tab bar. The presentation mark and delegate are kept with the page.
#pragma once

#include <memory>

#include "platform/ui/ViewController.h"

namespace app {

class PresentTransitioningDelegate;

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

}  // namespace app
