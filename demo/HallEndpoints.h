// The demo marketplace's auction hall: the sales of the catalogue's cars (see Sale), as the hall
// lists them.
//
// Each row comes from the cars it lists, and only from them: its count, the cars the asking dealer
// follows, its state (running, "channelStatus" 1, while one of its cars bids; about to start, 2,
// while one waits for its bidding; else only its time), its "timeLeft" (the seconds left of its
// bidding at the moment the list is served) and its time (the earliest start of its cars' bidding
// on the catalogue's clock, the time their own pages tell). A city's sale of a day holds its cars
// whose bidding starts that day, bidding now or not (see Sale); one of a day after today is
// tomorrow's ("明日专场", its hour written with a leading 1, "110" for 10 o'clock). The partner
// cars of each day make its small-circle sale ("channelType" 1, the kind in "channelSmallType")
// instead. Every row is listed only when it has cars.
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

// Whether the car is in the sale a "channelID" names (the id of its hall row, Sale::id): every car
// for "0", else the cars of that sale (Sale::of), whenever asked.
bool inHallSale(const CatalogueCar& car, const std::string& saleId);

// Registers:
//   POST "/ChannelData/GetChannelData.ashx"  the sales of "req" (city ids by ",", "0" for all)
void installHallEndpoints(Server& server, std::shared_ptr<CoreMarket> market, std::shared_ptr<CarCatalogue> catalogue);

}  // namespace demo
