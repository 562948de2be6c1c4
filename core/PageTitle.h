// The title of the app's pages: their own label in the navigation item, kept with the page (it
// lives as long as the page does and is dropped with it).
#pragma once

#include <memory>
#include <string>

#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"

namespace app {

// Replaces the platform's title setter for the app's pages. The first call makes the page's own
// title label (white, centred, 19-point system font, shrinking to 0.7) and makes it the
// navigation item's title view; later calls hide the label, give it the new text and show it
// again 0.5 seconds later on the main queue (the page stays alive until then). The text is kept
// as the page's title either way.
void setPageTitle(platform::ViewController& page, const std::string& title);
// The page's title label; none before the first setPageTitle.
std::shared_ptr<platform::Label> pageTitleLabel(const platform::ViewController& page);

}  // namespace app
