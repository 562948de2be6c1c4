// The car page's small requests at the demo marketplace: the buyer's fees for a tender price and
// the resale price of a bought car.
#pragma once

#include <memory>

#include "demo/CarCatalogue.h"
#include "demo/CoreEndpoints.h"
#include "demo/Server.h"

namespace demo {

// The car's fees at a price the dealer typed (ten-thousand yuan, up to four decimals), as the fee
// quote and the tender replies send them: the buyer's fees of the car (CarCatalogue::buyerFees) in
// ten-thousand yuan, the total with two decimals. None for a price that is not such a number.
struct TenderFees {
  std::string agentFee;
  std::string tradeFee;
  std::string totalFee;
  std::string promotionFee;
};
std::optional<TenderFees> tenderFeesFor(const CatalogueCar& car, const std::string& price);

// Registers:
//   POST "/AuctionBid/AuctionBidCalcPrice.ashx"       the fees of "req" {"publishId", "myPrice"}
//   POST "/increment/partner_car/savesellprice.ashx"  the resale price of a car the dealer bought;
//        "token" checked, {"code": 1} when kept, {"code": "0", "msg": ...} otherwise
void installAuctionEndpoints(Server& server, std::shared_ptr<CoreMarket> market, std::shared_ptr<CarCatalogue> catalogue);

}  // namespace demo
