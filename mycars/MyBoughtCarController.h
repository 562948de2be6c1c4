// The car page in my-bought mode (mode 2): a car the dealer won. The overlay stays up through the
// bought-car detail and the report; the table then shows the header with the order serial and one
// order row (deal state, money, lottery and dispute). Coming back from the lottery web page (its
// "LeaveLotteryPage" notice) asks the detail and report again without the overlay, so the row
// shows the draw; no other return reloads the page.
#pragma once

#include <string>

namespace app {

class AuctionViewController;

class MyBoughtCarController {
 public:
  static constexpr char kPageName[] = "MyBoughtCarViewController";
  static constexpr char kTitle[] = "拍到的车";

  static void viewDidLoadMyBoughtCarController(AuctionViewController& page);
  // The overlay, the detail, then the report; without an answer the network alert.
  static void loadMyBoughtCar(AuctionViewController& page);
  static void viewWillAppearMyBoughtCarController(AuctionViewController& page);
  static void viewWillDisappearMyBoughtCarController(AuctionViewController& page);
  static void viewDidDisappearMyBoughtCarController(AuctionViewController& page);
  static void requestCarReportInMyBoughtCarWithAuctionId(AuctionViewController& page, const std::string& auctionId,
                                                         const std::string& carSourceId);
  static void whenLeaveLotteryPage(AuctionViewController& page);
  // The page is going away: it stops listening for the lottery page.
  static void pageReleased(const AuctionViewController* page);
  // Whether the page listens for the lottery page now.
  static bool isObservingLottery(const AuctionViewController& page);
};

}  // namespace app
