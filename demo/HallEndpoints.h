// The demo marketplace's auction hall: the sales of the catalogue's cars, one per city session and
// day, as the hall lists them.
//
// Each row comes from the cars it lists, and only from them: its count, the cars the asking dealer
// follows, its state (running, "channelStatus" 1, while one of its cars bids; about to start, 2,
// while one waits for its bidding; else only its time), its "timeLeft" (the seconds left of its
// bidding at the moment the list is served) and its time (the earliest start of its cars' bidding
// on the catalogue's clock, the time their own pages tell). Today's sale of a city holds its cars
// bidding now or starting today; tomorrow's ("明日专场", its hour written with a leading 1, "110"
// for 10 o'clock) holds the cars whose bidding starts after today, and is listed only when there
// are such cars. The partner cars of each sale also make a small-circle sale ("channelType" 1, the
// kind in "channelSmallType") of their own.
#pragma once

#include <ctime>
#include <memory>
#include <string>

#include "demo/CarCatalogue.h"
#include "demo/CoreEndpoints.h"
#include "demo/Server.h"

namespace demo {

// The refusal of a hall "req" that is not city ids joined by ",".
inline constexpr char kHallBadRequestText[] = "请求参数错误";

// Whether the car, bidding now or not, is in its session's sale of tomorrow (its bidding starts
// after today, `now` on the marketplace's clock) rather than today's.
bool inTomorrowsSale(const CatalogueCar& car, std::time_t now);
// The id of a hall row, which the car lists get back as their "channelID": today's sale of a
// session is the session's channel id ("71"), tomorrow's the channel id and a day on ("71-1").
std::string hallSaleId(const std::string& channelId, bool tomorrow);
// Whether the car is in the sale a "channelID" names as of `now`: every car for "0", else the cars
// of that session and day.
bool inHallSale(const CatalogueCar& car, const std::string& saleId, std::time_t now);

// Registers:
//   POST "/ChannelData/GetChannelData.ashx"  the sales of "req" (city ids by ",", "0" for all)
void installHallEndpoints(Server& server, std::shared_ptr<CoreMarket> market, std::shared_ptr<CarCatalogue> catalogue);

}  // namespace demo
