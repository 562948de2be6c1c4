// A car the marketplace opens with as waiting for its seller keeps the rules of every round of the
// live sales: its round is one of the engine's, ended below the reserve within the seller's
// answering time; the leader's deposit holds 2000 yuan for it until the answer, in his ledger as
// every hold he came with; and the seller answers by the rule on the demo's clock, a deal making
// the leader's order and charging the hold, a refusal releasing it. A state kept before such a car
// was the engine's still loads, and its seller answers as the time away is caught up on.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "demo/CarCatalogue.h"
#include "demo/CoreEndpoints.h"
#include "demo/LiveAuctionEngine.h"
#include "demo/MoneyEndpoints.h"
#include "demo/Server.h"
#include "tests/demo/LiveSalesOnATestClock.h"

namespace demo {
namespace {

using nlohmann::json;

// The seeded cars whose page tells a dealer who bid on them that they wait for their seller.
std::vector<CatalogueCar> seededWaiting(const CarCatalogue& catalogue) {
  return catalogue.carsWhere([](const CatalogueCar& car) {
    return std::any_of(car.stakes.begin(), car.stakes.end(),
                       [](const auto& stake) { return stake.second.outcome && stake.second.outcome->returnType == "1"; });
  });
}

// The user whose price leads the car's round; "" when a rival's does.
std::string leaderOf(const CatalogueCar& car) {
  for (const auto& [user, stake] : car.stakes)
    if (stake.outcome && stake.outcome->isHighPrice == "1") return user;
  return "";
}

// The live sales on a clock of the test's own with the marketplace's dealers (a deal makes its
// buyer's order), made fresh or restored from a kept state, each move of a deposit recorded and
// passed on to the dealers' ledgers.
struct Sales {
  explicit Sales(const json* state = nullptr)
      : market(installCoreEndpoints(server)), catalogue(std::make_shared<CarCatalogue>("http://127.0.0.1:9")) {
    if (state) {
      engine = std::make_shared<LiveAuctionEngine>(market, std::vector<LiveLotSeed>{}, test::LiveSalesOnATestClock::quiet(), catalogue);
      engine->restore(*state);
      now = catalogue->now();
    } else {
      catalogue->setClock([this] { return now.load(); });
      engine = std::make_shared<LiveAuctionEngine>(market, liveSalesFrom(*catalogue), test::LiveSalesOnATestClock::quiet(), catalogue);
    }
    catalogue->setClock([this] { return now.load(); });
    money = std::make_shared<MoneyMarket>(market, catalogue);
    engine->setDepositListener([this](const DepositHold& hold) {
      told.push_back(hold);
      money->moveHold(hold);
    });
  }
  ~Sales() { engine->stop(); }
  void advance(double seconds) {
    now = now.load() + seconds;
    engine->tick();
  }
  // The deposit moves told for one car, in their order, as "freeze", "release", "charge", each
  // checked to be `vendorId`'s.
  std::vector<std::string> holdsOf(const std::string& publishId, const std::string& vendorId) const {
    std::vector<std::string> kinds;
    for (const auto& hold : told) {
      if (hold.publishId != publishId) continue;
      EXPECT_EQ(hold.vendorId, vendorId) << publishId;
      kinds.push_back(hold.kind == DepositHold::Kind::Freeze ? "freeze" : hold.kind == DepositHold::Kind::Release ? "release" : "charge");
    }
    return kinds;
  }
  std::string vendorOf(const std::string& userId) const {
    const auto dealer = market->dealerForUserId(userId);
    return dealer ? vendorIdOf(*dealer) : "";
  }

  Server server;
  std::shared_ptr<CoreMarket> market;
  std::atomic<double> now{1000};
  std::shared_ptr<CarCatalogue> catalogue;
  std::shared_ptr<LiveAuctionEngine> engine;
  std::shared_ptr<MoneyMarket> money;
  std::vector<DepositHold> told;
};

// The answer a round of the engine gets, and what it leaves: on a deal the leader's order, his hold
// charged (a deal seen by the others when a rival led); unsold otherwise, his hold released.
void expectAnsweredByTheRule(const Sales& sales, const CatalogueCar& waited) {
  const auto lot = sales.engine->lot(waited.publishId);
  ASSERT_TRUE(lot);
  EXPECT_FALSE(lot->awaitingSeller);
  const bool accepts = LiveAuctionEngine::sellerAccepts(CarCatalogue::hundreds(waited.highPrice), CarCatalogue::hundreds(waited.resPrice));
  const auto car = sales.catalogue->byPublishId(waited.publishId);
  ASSERT_TRUE(car);
  const std::string leader = leaderOf(waited);
  for (const auto& [user, stake] : car->stakes) {
    if (!waited.stakes.count(user)) continue;
    ASSERT_TRUE(stake.outcome) << user;
    EXPECT_EQ(stake.outcome->returnType, !accepts ? "2" : user == leader ? "3" : "4") << user;
  }
  EXPECT_EQ(car->order.has_value(), accepts && !leader.empty());
  if (car->order) {
    EXPECT_EQ(car->order->buyerUserId, leader);
  }
  const std::vector<std::string> moves =
      leader.empty() ? std::vector<std::string>{} : std::vector<std::string>{"freeze", accepts ? "charge" : "release"};
  EXPECT_EQ(sales.holdsOf(waited.publishId, sales.vendorOf(leader)), moves);
}

// Test first: a fresh marketplace. Each seeded waiting car is a round of the engine that waits for
// its seller, its leader's 2000 held for it as a hold he had when the marketplace opened (in his
// ledger as the others he came with); the seller answers when the answering time has passed on the
// demo's clock, by the rule, once.
TEST(SeededWaitingRound, IsTheEnginesRoundHeldAndAnsweredByTheRule) {
  Sales sales;
  const auto waiting = seededWaiting(*sales.catalogue);
  ASSERT_GE(waiting.size(), 2u) << "the seed's waiting cars, with the demo dealer's price leading and a rival's";
  const std::string opened = sales.catalogue->wallTimeText();
  for (const auto& car : waiting) {
    SCOPED_TRACE(car.publishId + " " + car.auctionName);
    const auto lot = sales.engine->lot(car.publishId);
    ASSERT_TRUE(lot) << "not a round of the live sales";
    EXPECT_EQ(lot->phase, "ended");
    EXPECT_TRUE(lot->awaitingSeller);
    const std::string leader = leaderOf(car);
    EXPECT_EQ(lot->finalVendorId, leader.empty() ? LiveAuctionEngine::rivalVendorIds().front() : sales.vendorOf(leader));
    EXPECT_EQ(lot->price, car.highPrice);
    EXPECT_LT(CarCatalogue::hundreds(car.highPrice), CarCatalogue::hundreds(car.resPrice));
    EXPECT_EQ(CarCatalogue::hundreds(car.highPrice), CarCatalogue::hundreds(car.startPrice) + 5 * lot->bidCount)
        << "one step a bid from the start price";
    EXPECT_EQ(sales.holdsOf(car.publishId, sales.vendorOf(leader)), leader.empty() ? std::vector<std::string>{} : std::vector<std::string>{"freeze"});
  }
  // Every hold the dealers came with is told as such, and sits in their ledger dated at the opening.
  for (const auto& hold : sales.told) {
    EXPECT_TRUE(hold.seeded) << hold.publishId;
    EXPECT_EQ(hold.time, opened) << hold.publishId;
  }
  const auto frozen = std::count_if(sales.told.begin(), sales.told.end(), [](const DepositHold& h) { return h.vendorId == kDemoDealerVendorId; });
  EXPECT_EQ(sales.money->frozenFen(kDemoDealerLogin), frozen * kBidHoldFen);

  // Within the seller's answering time nothing moves; once it has passed, each is answered.
  sales.advance(LiveAuctionEngine::kSellerAnswersAfter - 2);
  for (const auto& car : waiting) EXPECT_TRUE(sales.engine->lot(car.publishId)->awaitingSeller) << car.publishId;
  const auto frozenBefore = sales.money->frozenFen(kDemoDealerLogin);
  sales.advance(2);
  for (const auto& car : waiting) {
    SCOPED_TRACE(car.publishId + " " + car.auctionName);
    ASSERT_NO_FATAL_FAILURE(expectAnsweredByTheRule(sales, car));
  }
  const auto led = std::count_if(waiting.begin(), waiting.end(), [](const CatalogueCar& car) { return leaderOf(car) == kDemoDealerUserId; });
  EXPECT_EQ(sales.money->frozenFen(kDemoDealerLogin), frozenBefore - led * kBidHoldFen) << "the answered rounds hold nothing";
  // Answered once: the time going on moves nothing of theirs.
  const auto moves = sales.told.size();
  sales.advance(LiveAuctionEngine::kSellerAnswersAfter);
  for (const auto& car : waiting)
    for (auto hold = sales.told.begin() + static_cast<std::ptrdiff_t>(moves); hold != sales.told.end(); ++hold)
      EXPECT_NE(hold->publishId, car.publishId);
}

// The state a fresh marketplace keeps at its opening, and the seeded cars waiting for their seller.
struct Kept {
  json state;
  std::vector<CatalogueCar> waiting;
};
Kept keptAtTheOpening() {
  Sales fresh;
  return {fresh.engine->snapshot(), seededWaiting(*fresh.catalogue)};
}

// A state kept while the seeded round waited restores it as it stood: one round for the car,
// still waiting, answered at its time.
TEST(SeededWaitingRound, AStateKeptWhileItWaitsRestoresItsRound) {
  auto [state, waiting] = keptAtTheOpening();
  ASSERT_FALSE(waiting.empty());
  Sales back(&state);
  for (const auto& car : waiting) {
    const auto lots = back.engine->lots();
    ASSERT_EQ(std::count_if(lots.begin(), lots.end(), [&](const auto& lot) { return lot.publishId == car.publishId; }), 1)
        << car.publishId;
    EXPECT_TRUE(back.engine->lot(car.publishId)->awaitingSeller) << car.publishId;
  }
  back.advance(LiveAuctionEngine::kSellerAnswersAfter);
  for (const auto& car : waiting) EXPECT_FALSE(back.engine->lot(car.publishId)->awaitingSeller) << car.publishId;
}

// A state kept before the seeded waiting car was the engine's: the car as it was then (its round
// ended a week before the marketplace opened, its price off the steps of a round) and no round for
// it. It loads, and after two days away the car's seller has answered by the rule.
TEST(SeededWaitingRound, AnEarlierStateLoadsAndItsSellerAnswersOnTheCatchUp) {
  auto [state, waiting] = keptAtTheOpening();
  ASSERT_FALSE(waiting.empty());
  auto& lots = state["lots"];
  for (auto& car : waiting) {
    lots.erase(std::remove_if(lots.begin(), lots.end(), [&](const json& lot) { return lot["seed"]["publishId"] == car.publishId; }),
               lots.end());
    car.highPrice = CarCatalogue::priceText(CarCatalogue::hundreds(car.highPrice) + 1);
    for (auto& stored : state["catalogue"]["cars"]) {
      if (stored["publishId"] != car.publishId) continue;
      stored["biddingStartsAt"] = stored["biddingStartsAt"].get<long long>() - 7 * 24 * 3600;
      stored["highPrice"] = car.highPrice;
      const std::string leader = leaderOf(car);
      if (!leader.empty()) stored["stakes"][leader]["myPrice"] = car.highPrice;
    }
  }
  const json earlier = test::stoppedFor(state, 2 * 24 * 3600);
  Sales back(&earlier);
  back.engine->tick();
  for (const auto& car : waiting) {
    SCOPED_TRACE(car.publishId + " " + car.auctionName);
    ASSERT_NO_FATAL_FAILURE(expectAnsweredByTheRule(back, car));
  }
}

}  // namespace
}  // namespace demo
