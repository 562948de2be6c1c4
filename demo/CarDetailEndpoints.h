// The car endpoints of the demo marketplace: one car's detail in the four modes of the car page
// (live, my bid, my bought, my sold) and its inspection report in both layouts, all read from the
// shared car catalogue.
//
// Every request needs a live session ("sessionId"); the detail requests carry the publish id as
// plain text in "req", the report requests a JSON "req" with "userId", "auctionId" (and
// "carSourceID" for the version 3 layout), whose user must be the session's dealer.
#pragma once

#include <memory>

#include <nlohmann/json.hpp>

#include "demo/CarCatalogue.h"
#include "demo/CoreEndpoints.h"
#include "demo/Server.h"

namespace demo {

// Where a round stands for one dealer, by his own stake in it. Every page and list that tells a
// dealer what a car offers him reads it here (the car pages, the live page's deal, the my-cars rows),
// and so does the bid, whose deposit check passes a dealer whose price already holds his deposit on
// the car.
enum class RoundStake {
  Open,            // still on sale, his price (if any) not the highest
  Leading,         // still on sale, his price the highest: his deposit holds for it
  WaitingLeading,  // ended below the reserve on his price, until the seller answers
  WaitingBehind,   // ended below the reserve on another's price, until the seller answers
  Won,             // his deal: the car's order is his
  Lost,            // another's deal
  Unsold,          // ended without a deal: unsold, or declined by its seller
};
RoundStake roundStakeOf(const CatalogueCar& car, const std::string& userId);
// Whether the listing's promotion and lottery are offered to him: while the round is on sale, while
// it waits for its seller on his price (what the deal would give him) and in his own deal (its
// order's, which the my-cars rows narrow to what the order may still use); nothing for a round lost,
// unsold, or waiting on another's price.
bool offersTheListing(RoundStake stake);

// The detail object of a car as the dealer with `userId` sees it (the dealer's own prices and
// follow flag), without the order keys of the my-bought and my-sold replies; its times as of `now`
// (wall time: the catalogue's wallNow(); the machine's clock when not given).
nlohmann::json carDetailJson(const CatalogueCar& car, const std::string& userId, std::time_t now);
nlohmann::json carDetailJson(const CatalogueCar& car, const std::string& userId);
// The data objects of the two report layouts.
nlohmann::json carReportV2Json(const CarCatalogue& catalogue, const CatalogueCar& car);
nlohmann::json carReportV3Json(const CarCatalogue& catalogue, const CatalogueCar& car);

// Registers:
//   POST "/ChannelData/GetAuctionDetail.ashx"      live detail (a car whose sale has ended is refused)
//   POST "/ChannelData/GetMyBidCarDetail.ashx"     a car the dealer bid on, with "returnType"
//   POST "/ChannelData/GetEndAuctionDetail.ashx"   a car the dealer bought, with its order
//   POST "/MyBookmarked/GetSellerDetail.ashx"      a car the dealer sold, with its sale
//   POST "/AuctionBid/GetPubInfo.ashx"             version 2 report
//   POST "/AuctionBid/GetPubInfoFor3Report.ashx"   version 3 report
//   GET  "/staticimage"                            the map service's static picture of a place
void installCarDetailEndpoints(Server& server, std::shared_ptr<CoreMarket> market,
                               std::shared_ptr<CarCatalogue> catalogue);

}  // namespace demo
