// The car page in my-bid mode (mode 1): a car the dealer bid on. It asks the my-bid detail once;
// while the auction still runs the page turns into the live page in place, otherwise it shows the
// auction's outcome for the dealer in the bidding area above the car's detail and report. No
// countdown, no channel, no refresh: it loads once.
#pragma once

#include <string>

namespace app {

class AuctionViewController;

class MyBidCarController {
 public:
  static constexpr char kPageName[] = "MyBidCarViewController";
  static constexpr char kTitle[] = "出价的车";

  // Back button, fixed titles, cells, hidden floating button; an empty title, the hidden table and
  // the overlay until the detail is in. Then the live page's set-up (the auction still runs), or
  // the title, the outcome record and the report.
  static void viewDidLoadMyBidCarController(AuctionViewController& page);
  // The overlay, then the detail as above; without an answer the title and the network alert.
  static void loadMyBidCar(AuctionViewController& page);
  static void viewWillAppearMyBidCarController(AuctionViewController& page);
  static void viewWillDisappearMyBidCarController(AuctionViewController& page);
  static void viewDidDisappearMyBidCarController(AuctionViewController& page);
  static void requestCarReportInMyBidCarWithAuctionId(AuctionViewController& page, const std::string& auctionId,
                                                      const std::string& carSourceId);
};

}  // namespace app
