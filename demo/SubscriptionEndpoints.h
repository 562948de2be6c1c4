// The demo marketplace's recommendations and subscriptions.
//
// Recommendations are cars still on sale that the dealer does not follow yet: three for the daily
// pop-up ("home" "1"), up to twelve for the recommended tab. A subscription is one condition per
// dealer (brand and series by the car-choice page's ids, start prices, ages, conditions, kinds of
// sale), every list ["0"] ("全部品牌") until the dealer saves one. The subscribed cars are the cars
// on sale that match it, twenty a page after a publish-id cursor; an empty "req" asks for the first
// page of the stored condition. "currentPage" 0 with a "currentPublishID" asks again from the start
// through that car's page, and "pageIndex" names that car's row. A cursor car, or a car asked
// for, that has left the list since is placed where it stood (see ListCursor).
#pragma once

#include <memory>

#include "demo/CarCatalogue.h"
#include "demo/CoreEndpoints.h"
#include "demo/Server.h"

namespace demo {

inline constexpr char kSubscriptionBadRequestText[] = "请求参数错误";

// Registers:
//   POST "/ChannelData/Recommend.ashx"             recommended cars ("home" "1" or "0")
//   POST "/ChannelData/Subscribe.ashx"             the subscribed cars, the stored condition and its name
//   POST "/ChannelData/AddSubscribeCondition.ashx" stores the dealer's condition
void installSubscriptionEndpoints(Server& server, std::shared_ptr<CoreMarket> market,
                                  std::shared_ptr<CarCatalogue> catalogue);

}  // namespace demo
