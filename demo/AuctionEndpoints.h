// The car page's small requests at the demo marketplace: the buyer's fees for a tender price and
// the resale price of a bought car.
#pragma once

#include <memory>

#include "demo/CarCatalogue.h"
#include "demo/CoreEndpoints.h"
#include "demo/Server.h"

namespace demo {

// The fees of a tender price (ten-thousand yuan, exact): the agency fee 0.05 below 10, else 0.08;
// the trade fee 0.02 below 5, 0.035 below 20, else 0.06; the total the price plus both; a
// promotion of 0.02 from 10 upwards.
struct TenderFees {
  std::string agentFee;
  std::string tradeFee;
  std::string totalFee;
  std::string promotionFee;
};
std::optional<TenderFees> tenderFeesFor(const std::string& price);

// Registers:
//   POST "/AuctionBid/AuctionBidCalcPrice.ashx"       the fees of "req" {"publishId", "myPrice"}
//   POST "/increment/partner_car/savesellprice.ashx"  the resale price of a car the dealer bought;
//        "token" checked, {"code": 1} when kept, {"code": "0", "msg": ...} otherwise
void installAuctionEndpoints(Server& server, std::shared_ptr<CoreMarket> market, std::shared_ptr<CarCatalogue> catalogue);

}  // namespace demo
