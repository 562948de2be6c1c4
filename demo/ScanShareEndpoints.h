// The demo marketplace's scanning and sharing endpoints:
//
//   POST "/AuctionBid/Scanning.ashx"            "sessionId", "uniqueId": a scanned car code's state
//                                               and short description
//   POST "/share/LuckDraw/ShareBackUrl.ashx"    "orderId", "sessionid": the report of a share; the
//                                               first report of an order earns its reward (result
//                                               0), a repeated one is refused (result 6)
//   GET  "/Images/lottery_share.png"            the share's thumbnail
//   GET  "/Images/share_icon_slow.png"          the same picture, 8 seconds late
//   GET  "/Images/share_icon_bad.png"           a file that is no picture
//
// Each seeded car code stands for one state a car is in for the dealer who scans it (his purchase,
// his bid on a car on sale, a car dealt to another after his bid or without it, waiting for its
// seller, unsold, on sale, another's trade done or closed) and names the first car of the catalogue
// in that state for him, described from the car's own record. A code no car of his fits, like an
// unknown code, answers status 0.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "demo/CarCatalogue.h"
#include "demo/CoreEndpoints.h"
#include "demo/Server.h"

namespace demo {

struct SeededScanCode {
  std::string code;         // twelve digits
  std::string status;       // "" for none
  std::string hasBidRecord;
  std::string isGt48Hour;
  std::string what;         // what the client shows, for people reading the demo's list
  bool partial = false;     // a short report of a car without plates
};

// Every seeded car code, one or more per row of the client's state table (a few with texts no car
// has, which the client takes for a code no longer valid).
const std::vector<SeededScanCode>& seededScanCodes();
// The seeded codes worth scanning, one line each, as the demo binary prints them.
std::string scanCodesText();

void installScanShareEndpoints(Server& server, std::shared_ptr<CoreMarket> core, std::shared_ptr<CarCatalogue> cars);

}  // namespace demo
