// The demo marketplace's auction hall: the sales of the catalogue's cars, one per city session,
// as the hall lists them.
//
// Today's sale of a city holds its cars still on sale; it runs ("channelStatus" 1) while one of
// them bids, is about to start (2) while one waits for its bidding, else shows only its time. Its
// time is the earliest start of its cars' bidding on the catalogue's clock, the time their own
// pages tell. Each sale comes round again tomorrow at that time of day, its hour written with a
// leading 1 ("110" for 10 o'clock); a sale whose first car starts only tomorrow is tomorrow's. A
// city with partner cars has a small-circle sale ("channelType"
// 1, the kind in "channelSmallType"). Each sale counts the cars the asking dealer follows. A running
// sale's "timeLeft" is the seconds left of its bidding at the moment the list is served.
#pragma once

#include <memory>

#include "demo/CarCatalogue.h"
#include "demo/CoreEndpoints.h"
#include "demo/Server.h"

namespace demo {

// The refusal of a hall "req" that is not city ids joined by ",".
inline constexpr char kHallBadRequestText[] = "请求参数错误";

// Registers:
//   POST "/ChannelData/GetChannelData.ashx"  the sales of "req" (city ids by ",", "0" for all)
void installHallEndpoints(Server& server, std::shared_ptr<CoreMarket> market, std::shared_ptr<CarCatalogue> catalogue);

}  // namespace demo
