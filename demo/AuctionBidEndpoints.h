// The live car page's bid, tender and deal-status requests at the demo marketplace.
//
// Each checks the session first (an unknown or ended one gets result "2"). The feature's own
// code travels as "result" inside "data", as the marketplace answers it:
//   bid     0 taken (every follower of the car gets the new price as an "update"), -2 no price,
//           -3 ended, -4 deposit too low (the seeded dealer "lowfund"), -6 outbid meanwhile,
//           -8 not a partner, -9 a malformed "req", -12 not yet bidding;
//   check   0 with the price's fees, -12 the price is already another buyer's tender, -15 below
//   and     the start price, -3 the tender period is over, -4 deposit, -10 tendered already,
//   tender  -2 no price, -7 a malformed "req", -16 above the market (tenderCeilingHundreds), all
//           before anything is held;
//   deal    "result" "5", "uType" "deal" and the deal's keys at the top level once the car's
//   status  bidding has ended; otherwise "data" {"uType": "bidding"}.
// A taken tender becomes the dealer's stake (the detail's "myTenderPrice" and "isPart") and, when
// it is the highest, the car's highest tender.
#pragma once

#include <ctime>
#include <memory>

#include "demo/CarCatalogue.h"
#include "demo/CoreEndpoints.h"
#include "demo/LiveAuctionEngine.h"
#include "demo/Server.h"

namespace demo {

// The most a sealed tender on the car may be at `at` on the demo's clock, in hundreds of yuan:
// twice what the market says it is worth (demoMarketValueHundreds). The check and the tender
// refuse a price above it alike.
int tenderCeilingHundreds(const CatalogueCar& car, std::time_t at);

// Registers:
//   POST "/AuctionBid/AuctionBidPrice.ashx"   the bid
//   POST "/AuctionBid/CheckTender.ashx"       the tender check
//   POST "/AuctionBid/AuctionTender.ashx"     the tender
//   POST "/ChannelData/GetStatesEnd.ashx"     the deal status
void installAuctionBidEndpoints(Server& server, std::shared_ptr<CoreMarket> market,
                                std::shared_ptr<CarCatalogue> catalogue, std::shared_ptr<LiveAuctionEngine> engine);

}  // namespace demo
