// The car page in my-sold mode (mode 3): a car the dealer bought and sold on, with what was paid,
// the sell price and the sell time above the car's detail and report. No floating button; the
// charge-rule entry and the sale-service statement have no rows in this mode.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/TableView.h"

namespace app {

class AuctionViewController;

class MySoldCarController {
 public:
  static constexpr char kPageName[] = "MySoldCarViewController";
  static constexpr char kTitle[] = "卖出的车";

  static void viewDidLoadMySoldCarController(AuctionViewController& page);
  // The overlay, the detail, then the report; without an answer the network alert.
  static void loadMySoldCar(AuctionViewController& page);
  static void viewWillAppearMySoldCarController(AuctionViewController& page);
  static void viewWillDisappearMySoldCarController(AuctionViewController& page);
  static void viewDidDisappearMySoldCarController(AuctionViewController& page);
  // Section 1: the car's name and its line of facts.
  static std::shared_ptr<platform::TableViewCell> configCarDetailMySoldCellAtIndexPath(AuctionViewController& page,
                                                                                      platform::IndexPath path);
  // Section 2: paid total, sell price and sell time.
  static std::shared_ptr<platform::TableViewCell> configMysoldCarInfoCellAtIndexPath(AuctionViewController& page,
                                                                                    platform::IndexPath path);
};

}  // namespace app
