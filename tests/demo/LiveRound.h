// The marketplace's pieces a live round touches, for the demo's tests of live rounds: the car
// pages, the bid endpoints, the hall, the car lists, the dealers' cars and deposits, with the
// catalogue (and so the live sales) on a clock of the test's own; nothing happens on its own but
// what the test asks. Two dealers are signed in: the demo dealer and "lowfund", topped up to bid.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <string>

#include "demo/AuctionBidEndpoints.h"
#include "demo/CarCatalogue.h"
#include "demo/CarDetailEndpoints.h"
#include "demo/CentreEndpoints.h"
#include "demo/CoreEndpoints.h"
#include "demo/CouponEndpoints.h"
#include "demo/DiscoveryEndpoints.h"
#include "demo/HallEndpoints.h"
#include "demo/LiveAuctionEngine.h"
#include "demo/MoneyEndpoints.h"
#include "demo/MyCarsEndpoints.h"
#include "demo/Server.h"
#include "tests/demo/DemoCall.h"
#include "tests/demo/DemoFigures.h"

namespace demo::live_round_test {

using nlohmann::json;
using app::test::textOf;

inline constexpr int kStep = 5;  // one bid, in hundreds of yuan

struct Dealer {
  std::string login, password;
  std::string session, userId, vendorId;
};

// The marketplace's pieces a live round touches, with the catalogue (and so the live sales) on a
// clock of the test's own; nothing happens on its own but what the test asks.
class LiveRound : public ::testing::Test {
 protected:
  void SetUp() override {
    market_ = installCoreEndpoints(server_);
    catalogue_ = std::make_shared<CarCatalogue>(server_.baseUrl());
    catalogue_->setClock([this] { return now_.load(); });
    installCarDetailEndpoints(server_, market_, catalogue_);
    LiveAuctionEngine::Options options;
    options.ticking = false;
    engine_ = std::make_shared<LiveAuctionEngine>(market_, liveSalesFrom(*catalogue_), options, catalogue_);
    installLiveAuction(server_, engine_);
    installAuctionBidEndpoints(server_, market_, catalogue_, engine_);
    installHallEndpoints(server_, market_, catalogue_);
    installDiscoveryEndpoints(server_, market_, catalogue_);
    installMyCarsEndpoints(server_, market_, catalogue_);
    money_ = installMoneyEndpoints(server_, market_, catalogue_);
    installCentreEndpoints(server_, market_, installCouponEndpoints(server_, market_), catalogue_, money_);
    engine_->setDepositListener([money = money_](const DepositHold& hold) { money->moveHold(hold); });
    // The second seeded dealer has topped up the deposit enough to bid.
    auto second = market_->dealerForLogin("lowfund");
    ASSERT_TRUE(second);
    second->profile["fund"] = "50000";
    market_->addDealer(*second);
    first_ = signIn(kDemoDealerLogin, kDemoDealerPassword);
    second_ = signIn("lowfund", "lowfund2016");
  }
  void TearDown() override { engine_->stop(); }

  json post(const std::string& path, const std::map<std::string, std::string>& fields) {
    const auto reply = app::test::call(server_.port(), app::test::http::verb::post, path, app::test::formEncode(fields));
    return json::parse(reply.body, nullptr, false);
  }
  Dealer signIn(const std::string& login, const std::string& password) {
    const json data = post("/AuctionBid/Login.ashx", app::test::loginForm(login, password, "654321")).value("data", json::object());
    Dealer dealer{login, password, textOf(data, "sessionId"), textOf(data, "userId"), textOf(data, "vendorId")};
    EXPECT_FALSE(dealer.session.empty()) << login;
    return dealer;
  }
  json detail(const Dealer& who, const std::string& path, const std::string& publishId) {
    return post(path, {{"sessionId", who.session}, {"req", publishId}});
  }
  // One of the dealer's my-cars lists: its rows and its count.
  json list(const Dealer& who, const std::string& path, json req = json::object()) {
    req["vendorId"] = who.vendorId;
    req["pageSize"] = "100";
    req["splitPoint"] = "";
    const json reply = post(path, {{"sessionId", who.session}, {"req", req.dump()}});
    EXPECT_EQ(textOf(reply, "result"), "0") << path << " " << reply.dump();
    return reply.value("data", json::object());
  }
  json rowOf(const json& page, const std::string& publishId) {
    for (const auto& row : page.value("items", json::array()))
      if (textOf(row, "auctionId") == publishId) return row;
    return nullptr;
  }
  // A dealer's bid of one step on the price the car shows now, through the bid endpoint.
  void bid(const Dealer& who, const std::string& publishId) {
    const std::string price = engine_->lot(publishId)->price;
    const json req = {{"auctionId", publishId}, {"currentPrice", price}, {"op", "auc1"}, {"pd", 500}};
    const json reply = post("/AuctionBid/AuctionBidPrice.ashx", {{"sessionId", who.session}, {"req", req.dump()}});
    ASSERT_EQ(textOf(reply.value("data", json::object()), "result"), "0") << who.login << " at " << price << " " << reply.dump();
  }
  // A car of a live sale that waits for its bidding and that both dealers may bid on.
  std::string waitingCar() {
    for (const auto& lot : engine_->lots()) {
      const auto car = catalogue_->byPublishId(lot.publishId);
      if (lot.phase == "waiting" && car && !car->isPartner) return lot.publishId;
    }
    return "";
  }
  // Starts `car` with `seconds` of bidding (rivals quiet) and lets rivals take the price to where
  // `bids` more steps reach the reserve.
  void openRound(const std::string& car, int seconds, int bids) {
    ASSERT_TRUE(engine_->startBidding(car));
    ASSERT_TRUE(engine_->setSeconds(car, seconds));
    const int reserve = CarCatalogue::hundreds(catalogue_->byPublishId(car)->resPrice);
    while (CarCatalogue::hundreds(engine_->lot(car)->price) + bids * kStep < reserve) ASSERT_TRUE(engine_->placeBid(car));
  }
  void advance(double seconds) {
    now_ = now_.load() + seconds;
    engine_->tick();
  }

  std::atomic<double> now_{1000};
  Server server_;
  std::shared_ptr<CoreMarket> market_;
  std::shared_ptr<CarCatalogue> catalogue_;
  std::shared_ptr<LiveAuctionEngine> engine_;
  std::shared_ptr<MoneyMarket> money_;
  Dealer first_, second_;
};

}  // namespace demo::live_round_test
