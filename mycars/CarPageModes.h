// The car page's modes that belong to my cars: 1 a car the dealer bid on, 2 a car bought, 3 a car
// sold. installMyCarsCarPageModes() hands their handlers to the car page (the app does it at start,
// with the my-cars pages); the pieces all three share are here too.
#pragma once

#include <string>

namespace app {

class AuctionViewController;

void installMyCarsCarPageModes();

namespace carpage {

// The title, detail and report requests keep the progress overlay up with this text.
inline constexpr char kLoadingText[] = "努力加载中...";

// Shows the one-time photo guide when the car has a version 3 report and the guide was never shown.
void judgeShowPicGuide(AuctionViewController& page);
// The report of the version the car's detail names: version 3 by publish id and car source id,
// else version 2 by publish id, whose rows are then built for the detail's report type. A reply
// dismisses the overlay and, on the next turn of the main queue, reloads and shows the table; a
// transport failure only dismisses the overlay. The page is not kept alive for it.
void requestCarReport(AuctionViewController& page, const std::string& auctionId, const std::string& carSourceId);
// The page's table hidden (or not).
void setTableHidden(AuctionViewController& page, bool hidden);

}  // namespace carpage
}  // namespace app
