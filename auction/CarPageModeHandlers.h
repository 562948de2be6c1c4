// How the car page runs its modes 1 to 3 (a car the dealer bid on, bought, sold), which the
// my-cars subsystem above the page owns: it installs one set of handlers per mode at start. The page
// calls them from its own life cycle and table; a mode without handlers loads nothing and its rows
// are blank.
#pragma once

#include <functional>
#include <memory>

#include "platform/ui/TableView.h"

namespace app {

class AuctionViewController;

struct CarPageModeHandlers {
  using PageStep = std::function<void(AuctionViewController&)>;
  using RowMaker = std::function<std::shared_ptr<platform::TableViewCell>(AuctionViewController&, platform::IndexPath)>;

  // The page's viewDidLoad, viewWillAppear, viewWillDisappear and viewDidDisappear in this mode.
  PageStep viewDidLoad;
  PageStep viewWillAppear;
  PageStep viewWillDisappear;
  PageStep viewDidDisappear;
  // Asks for the car of this mode (its detail, then its report); the load in viewDidLoad and the
  // network alert's "刷新重试" both run it.
  PageStep load;
  // Section 1 (the header row) and section 2 (the order or sale row) of the bought and sold modes;
  // the bid mode shows the page's own rows.
  RowMaker headerCell;
  RowMaker infoAreaCell;
  // The page is being destroyed: only its address is left to go by.
  std::function<void(const AuctionViewController*)> released;
};

// For the current app context; a mode given empty handlers has none again.
void setCarPageModeHandlers(unsigned long mode, CarPageModeHandlers handlers);
// The mode's handlers, or null when none are installed.
const CarPageModeHandlers* carPageModeHandlers(unsigned long mode);

}  // namespace app
