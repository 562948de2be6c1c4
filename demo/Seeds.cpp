#include <stdexcept>

#include "demo/AccountEndpoints.h"
#include "demo/AuctionBidEndpoints.h"
#include "demo/AuctionEndpoints.h"
#include "demo/CarCatalogue.h"
#include "demo/CarDetailEndpoints.h"
#include "demo/CarPageSeeds.h"
#include "demo/CentreEndpoints.h"
#include "demo/CoreEndpoints.h"
#include "demo/CouponEndpoints.h"
#include "demo/DiscoveryEndpoints.h"
#include "demo/HallEndpoints.h"
#include "demo/SubscriptionEndpoints.h"
#include "demo/PictureEndpoints.h"
#include "demo/ScanShareEndpoints.h"
#include "demo/LiveAuctionEngine.h"
#include "demo/LookupEndpoints.h"
#include "demo/MoneyEndpoints.h"
#include "demo/MyCarsEndpoints.h"
#include "demo/Server.h"
#include "demo/ValuationEndpoints.h"

namespace demo {

bool applySeed(Server& server, const std::string& name, std::function<double()> clock) {
  // The business endpoints and their data join the "default" seed as the client gains requests.
  if (name != "default") return false;
  auto market = installCoreEndpoints(server);
  // One catalogue of cars for every car endpoint (detail, reports, lists, live sales).
  auto cars = std::make_shared<CarCatalogue>(server.baseUrl());
  if (clock) cars->setClock(std::move(clock));
  installCarDetailEndpoints(server, market, cars);
  installCarPageEndpoints(server, market, cars);
  installPictureEndpoints(server);
  auto live = std::make_shared<LiveAuctionEngine>(market, liveSalesFrom(*cars), LiveAuctionEngine::Options{}, cars);
  installLiveAuction(server, live);
  // The cars on sale are kept with the sales that move them (one lock, one record).
  server.keepState({"sales", [live] { return live->snapshot(); }, [live](const nlohmann::json& state) { live->restore(state); },
                    [live] { return live->version(); },
                    // Each car and its round are records of their own: a save writes the ones that moved.
                    {{"/lots", "/seed/publishId"}, {"/catalogue/cars", "/publishId"}},
                    [live](const snapshot::Unchanged& unchanged) { return live->snapshot(unchanged); }});
  installAuctionBidEndpoints(server, market, cars, live);
  auto money = installMoneyEndpoints(server, market, cars);
  // The deposit a bid holds is frozen, released and charged in each dealer's own records.
  live->setDepositListener([money](const DepositHold& hold) { money->moveHold(hold); });
  // A prize drawn on a paid order comes back to its buyer's deposit (the seeded draws' at once).
  // (The deposits read the catalogue's clock: the catalogue holds them weakly.)
  cars->setPrizeListener([weak = std::weak_ptr<MoneyMarket>(money)](const LotteryPrize& prize) {
    if (const auto money = weak.lock()) money->payPrize(prize);
  });
  installValuationEndpoints(server, market, cars);
  installDiscoveryEndpoints(server, market, cars);
  installAuctionEndpoints(server, market, cars);
  installHallEndpoints(server, market, cars);
  installSubscriptionEndpoints(server, market, cars);
  installAccountEndpoints(server, market);
  installMyCarsEndpoints(server, market, cars);
  auto coupons = installCouponEndpoints(server, market, cars);
  installCentreEndpoints(server, market, coupons, cars, money);
  installLookupEndpoints(server, market, cars);
  installScanShareEndpoints(server, market, cars);
  // A dealer's follows, bids, wins and avatar go by its ids: a seeded dealer whose id another has
  // would share them all, so such a seed does not start.
  if (const std::string shared = sharedDealerId(*market); !shared.empty())
    throw std::logic_error("two seeded dealers share one " + shared);
  return true;
}

}  // namespace demo
