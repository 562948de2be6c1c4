// The demo dealer's ended cars that the car page's bid, bought and sold modes are shown with: one
// bought car for each state of an order (with and without an amount agreed in arbitration, under
// dispute or not, a lottery to draw and one drawn, a centre car, old records), one bid car for each
// outcome of an auction; and the web pages those modes open (the lottery, the dispute), with the
// switch that draws a lottery as the lottery page would.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "demo/CarCatalogue.h"
#include "demo/CoreEndpoints.h"
#include "demo/Server.h"

namespace demo {

inline constexpr char kLotteryPagePath[] = "/LuckDraw/Lottery.aspx";
inline constexpr char kDisputePagePath[] = "/Order/Dispute.aspx";
inline constexpr char kDrawLotteryPath[] = "/demo/lottery";

// The prize the lottery of the car's order draws, in yuan: 88 to 388 in steps of 50, the same for
// the same car. Every draw while the marketplace runs gives this.
int lotteryPrizeYuan(const std::string& publishId);
// The prize of the orders seeded as drawn before the marketplace opened, one figure for all of
// them (the demo dealer's opening balance holds them: see MoneyMarket::payPrize). A figure a draw
// can give, though not their own cars' draw: they came drawn so, and stores kept since hold it.
inline constexpr int kSeededDrawnPrizeYuan = 288;

// Appends the cars (publish ids from 31901), made from the seed's own ended cars, each a car of its
// own; their orders are dated a week before `now` (wall time), and a car waiting for its seller
// ended its round at `now`, for the live sales to answer.
void addCarPageCars(std::vector<CatalogueCar>& cars, std::time_t now);
// Whether the car is one of those.
bool carPageCar(const CatalogueCar& car);

// The outcome the my-bid detail tells the dealer `userId`: the one the dealer's stake was told,
// else worked out from the order and the prices (a deal for the dealer who holds the order, a deal
// seen by the others when the reserve was reached, else unsold).
BidOutcome bidOutcomeFor(const CatalogueCar& car, const DealerStake& stake, const std::string& userId);


// An order's web page ("orderid", and "t": the token its address carries) for the order's buyer
// alone, made by `answer` with the order's car: a token of no live session is told the sign-in has
// ended (401), anyone else's order does not exist (404). Every order page goes through here.
using OrderPage = std::function<Response(const Request& request, const CatalogueCar& car)>;
Handler orderWebPage(std::shared_ptr<CoreMarket> market, std::shared_ptr<CarCatalogue> catalogue, std::string title,
                     OrderPage answer);

// The address of an order's web page (`path` one of the two below) for the dealer of the live
// session `sessionId`: it carries a token bound to that session (CoreMarket::pageToken), so the
// page opens for that sign-in alone and only for the order's buyer.
std::string orderPageAddress(const std::string& baseUrl, const char* path, const std::string& sessionId,
                             const std::string& orderSerial);

// Registers:
//   GET  kLotteryPagePath?orderid=&t=   the lottery page (a "draw" field of 1 draws: its 抽奖 link)
//   GET  kDisputePagePath?orderid=&t=   the dispute page
//   POST kDrawLotteryPath               "publish_id": draws that car's lottery (the demo's switch)
// An order page opens for the order's buyer in the session its address was made for; otherwise
// it says the sign-in has ended (401), or that the order does not exist (404), as it does when
// the order's car is gone by the time the page reads it after a draw. The switch answers 404 then.
void installCarPageEndpoints(Server& server, std::shared_ptr<CoreMarket> market, std::shared_ptr<CarCatalogue> catalogue);

}  // namespace demo
