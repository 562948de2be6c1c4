// The demo dealer's ended cars that the car page's bid, bought and sold modes are shown with: one
// bought car for each state of an order (with and without an amount agreed in arbitration, under
// dispute or not, a lottery to draw and one drawn, a centre car, old records), one bid car for each
// outcome of an auction; and the web pages those modes open (the lottery, the dispute), with the
// switch that draws a lottery as the lottery page would.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "demo/CarCatalogue.h"

namespace demo {

class Server;

inline constexpr char kLotteryPagePath[] = "/LuckDraw/Lottery.aspx";
inline constexpr char kDisputePagePath[] = "/Order/Dispute.aspx";
inline constexpr char kDrawLotteryPath[] = "/demo/lottery";

// Appends the cars (publish ids from 31901), made from the seed's own ended cars, each a car of its
// own; their orders are dated a week before `now` (wall time).
void addCarPageCars(std::vector<CatalogueCar>& cars, std::time_t now);
// Whether the car is one of those.
bool carPageCar(const CatalogueCar& car);

// The outcome the my-bid detail tells the dealer `userId`: the one the dealer's stake was told,
// else worked out from the order and the prices (a deal for the dealer who holds the order, a deal
// seen by the others when the reserve was reached, else unsold).
BidOutcome bidOutcomeFor(const CatalogueCar& car, const DealerStake& stake, const std::string& userId);

// Draws the lottery of the car's order as the lottery page does: "canLottery" 1 becomes 2 with a
// prize. False when the car has no order that may draw.
bool drawLottery(CarCatalogue& catalogue, const std::string& publishId);

// Registers:
//   GET  kLotteryPagePath?orderid=   the lottery page (a "draw" field of 1 draws: its 抽奖 link)
//   GET  kDisputePagePath?orderid=   the dispute page
//   POST kDrawLotteryPath            "publish_id": draws that car's lottery (the demo's switch)
void installCarPageEndpoints(Server& server, std::shared_ptr<CarCatalogue> catalogue);

}  // namespace demo
