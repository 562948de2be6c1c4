// The demo marketplace's auction hall: the sales of the catalogue's cars (see Sale), as the hall
// lists them.
//
// Each row comes from the cars it lists, and only from them: its count, the cars the asking dealer
// follows, its state (running, "channelStatus" 1, while one of its cars bids; about to start, 2,
// while one waits for its bidding; else only its time), its "timeLeft" (the seconds left of its
// bidding at the moment the list is served) and its time (the earliest start of its cars' bidding
// on the catalogue's clock, the time their own pages tell). Today's sale of a city holds its cars
// bidding now or starting today; tomorrow's ("明日专场", its hour written with a leading 1, "110"
// for 10 o'clock) holds the cars whose bidding starts after today, and is listed only when there
// are such cars. The partner cars of each day make its small-circle sale ("channelType" 1, the
// kind in "channelSmallType") instead. Every row is listed only when it has cars.
#pragma once

#include <ctime>
#include <memory>
#include <string>

#include "demo/CarCatalogue.h"
#include "demo/CoreEndpoints.h"
#include "demo/Sale.h"
#include "demo/Server.h"

namespace demo {

// The refusal of a hall "req" that is not city ids joined by ",".
inline constexpr char kHallBadRequestText[] = "请求参数错误";

// The id of the hall row of a session's sale of today or tomorrow (Sale::id), which the car lists
// get back as their "channelID".
std::string hallSaleId(const std::string& channelId, bool tomorrow);
// Whether the car is in the sale a "channelID" names as of `now`: every car for "0", else the cars
// of that sale (Sale::of).
bool inHallSale(const CatalogueCar& car, const std::string& saleId, std::time_t now);

// Registers:
//   POST "/ChannelData/GetChannelData.ashx"  the sales of "req" (city ids by ",", "0" for all)
void installHallEndpoints(Server& server, std::shared_ptr<CoreMarket> market, std::shared_ptr<CarCatalogue> catalogue);

}  // namespace demo
