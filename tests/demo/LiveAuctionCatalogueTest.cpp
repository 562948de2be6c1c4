// The demo's live sales are made of the catalogue's own cars, and the catalogue follows each sale,
// so a live car's detail tells the same price, bid count and state as the channel.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "demo/CarCatalogue.h"
#include "demo/LiveAuctionEngine.h"

namespace demo {
namespace {

// The highest bid a car's stakes carry, in hundreds of yuan; 0 when none.
int highestStakeBid(const CatalogueCar& car) {
  int best = 0;
  for (const auto& [user, stake] : car.stakes)
    if (!stake.myPrice.empty()) best = std::max(best, CarCatalogue::hundreds(stake.myPrice));
  return best;
}

TEST(LiveSales, AreTheCataloguesWaitingAndBiddingCars) {
  const CarCatalogue catalogue("http://127.0.0.1:9");
  const auto lots = liveSalesFrom(catalogue);
  ASSERT_GE(lots.size(), 8u);

  std::map<std::string, std::vector<LiveLotSeed>> byCity;
  std::set<std::string> publishIds;
  for (const auto& lot : lots) {
    const auto car = catalogue.byPublishId(lot.publishId);
    ASSERT_TRUE(car) << lot.publishId << " is not a catalogue car";
    EXPECT_TRUE(car->state == "0" || car->state == "1" || car->state == "3") << lot.publishId << " in state " << car->state;
    EXPECT_FALSE(car->order || car->sale) << lot.publishId << " was bought or sold already";
    EXPECT_EQ(lot.startHundreds, CarCatalogue::hundreds(car->startPrice)) << lot.publishId;
    EXPECT_EQ(lot.reserveHundreds, CarCatalogue::hundreds(car->resPrice)) << lot.publishId;
    EXPECT_EQ(lot.highTenderHundreds, CarCatalogue::hundreds(car->tenderHighPrice)) << lot.publishId;
    EXPECT_EQ(lot.cityName, car->cityName);
    EXPECT_GT(lot.reserveHundreds, 0) << lot.publishId;
    EXPECT_TRUE(publishIds.insert(lot.publishId).second) << lot.publishId << " sold twice";
    byCity[lot.cityName].push_back(lot);
  }
  EXPECT_GE(byCity.size(), 4u) << "sales in several cities";

  // Within a sale the cars bid one after another, never two at once; a tender period ends before
  // its car's bidding starts.
  std::set<double> firstStarts;
  for (auto& [city, sale] : byCity) {
    std::sort(sale.begin(), sale.end(), [](const auto& a, const auto& b) { return a.firstStart < b.firstStart; });
    for (std::size_t i = 0; i < sale.size(); ++i) {
      firstStarts.insert(sale[i].firstStart);
      if (sale[i].tenderEnds > 0) {
        EXPECT_LT(sale[i].tenderEnds, sale[i].firstStart) << sale[i].publishId;
      }
      EXPECT_EQ(sale[i].tenderEnds > 0, catalogue.byPublishId(sale[i].publishId)->state == "0") << sale[i].publishId;
      if (i > 0) {
        EXPECT_GE(sale[i].firstStart - sale[i - 1].firstStart, sale[i - 1].biddingSeconds) << city;
      }
    }
  }
  EXPECT_EQ(firstStarts.size(), lots.size()) << "no two cars start their first round together";
}

TEST(LiveSales, CatalogueFollowsTheSale) {
  auto catalogue = std::make_shared<CarCatalogue>("http://127.0.0.1:9");
  const auto lots = liveSalesFrom(*catalogue);
  ASSERT_FALSE(lots.empty());
  const std::string car = lots.front().publishId;
  // The sale opens at the start price, or at a bid the car already carries when that is higher,
  // counted as one bid a step.
  const int opened = std::max(0, (highestStakeBid(*catalogue->byPublishId(car)) - lots.front().startHundreds + 4) / 5);
  const int start = lots.front().startHundreds + 5 * opened;
  auto engine = std::make_shared<LiveAuctionEngine>(nullptr, lots, LiveAuctionEngine::Options{false}, catalogue);

  struct Step {
    const char* name;
    std::function<bool()> act;
    const char* state;
    int bids;
    int priceHundreds;
  };
  const Step steps[] = {
      {"before its round", [] { return true; }, "1", 0, start},
      {"bidding opens", [&] { return engine->startBidding(car); }, "3", 0, start},
      {"a rival bids", [&] { return engine->placeBid(car); }, "3", 1, start + 5},
      {"the demo dealer bids", [&] { return engine->placeBid(car, kDemoDealerVendorId); }, "3", 2, start + 10},
      {"the countdown is cut", [&] { return engine->setSeconds(car, 7); }, "3", 2, start + 10},
      {"the deal", [&] { return engine->end(car, DealOutcome::Deal); }, "2", 2, start + 10},
  };
  for (const auto& step : steps) {
    ASSERT_TRUE(step.act()) << step.name;
    const auto now = catalogue->byPublishId(car);
    ASSERT_TRUE(now) << step.name;
    EXPECT_EQ(now->state, step.state) << step.name;
    EXPECT_EQ(now->auctionCount, opened + step.bids) << step.name;
    EXPECT_EQ(now->highPrice, CarCatalogue::priceText(step.priceHundreds)) << step.name;
    const auto live = engine->lot(car);
    ASSERT_TRUE(live) << step.name;
    EXPECT_EQ(now->highPrice, live->price) << step.name << ": the detail and the channel disagree";
    EXPECT_EQ(now->bidSeconds, live->secondsLeft) << step.name;
  }
  const auto ended = catalogue->byPublishId(car);
  EXPECT_EQ(ended->stakes.at(kDemoDealerUserId).myPrice, CarCatalogue::priceText(start + 10));
  engine->stop();
}

// A bid already on a car (a seeded one, another dealer's, the last round's) is never undercut by
// the highest price the sale shows, neither while the car waits nor when its bidding opens.
TEST(LiveSales, OpenNoLowerThanABidTheCarCarries) {
  struct Case {
    const char* name;
    std::map<std::string, int> bids;  // user id -> hundreds above the start price
    int opening;                      // hundreds above the start price
    const char* holder;               // the vendor holding the opening price
  };
  // The opening counts as one bid per step above the start, as the channel's followers reckon.
  const Case cases[] = {
      {"no bid", {}, 0, ""},
      {"the demo dealer's bid above the start", {{kDemoDealerUserId, 20}}, 20, kDemoDealerVendorId},
      {"another dealer's bid above the demo dealer's", {{kDemoDealerUserId, 10}, {"77", 25}}, 25, ""},
      {"a bid between two steps", {{kDemoDealerUserId, 12}}, 15, ""},
      {"a bid below the start price", {{kDemoDealerUserId, -15}}, 0, ""},
      {"a bid at the start price", {{"77", 0}}, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto catalogue = std::make_shared<CarCatalogue>("http://127.0.0.1:9");
    const std::string car = liveSalesFrom(*catalogue).front().publishId;
    const int start = CarCatalogue::hundreds(catalogue->byPublishId(car)->startPrice);
    catalogue->update(car, [&](CatalogueCar& each) {
      each.stakes.clear();
      for (const auto& [user, above] : c.bids) each.stakes[user].myPrice = CarCatalogue::priceText(start + above);
    });
    auto engine = std::make_shared<LiveAuctionEngine>(nullptr, liveSalesFrom(*catalogue), LiveAuctionEngine::Options{false},
                                                      catalogue);
    const std::string opening = CarCatalogue::priceText(start + c.opening);
    EXPECT_EQ(catalogue->byPublishId(car)->highPrice, opening) << "while it waits";
    ASSERT_TRUE(engine->startBidding(car));
    EXPECT_EQ(engine->lot(car)->price, opening) << "what the channel announces";
    EXPECT_EQ(engine->lot(car)->bidCount, c.opening / 5);
    EXPECT_EQ(engine->lot(car)->finalVendorId, c.holder);
    EXPECT_EQ(catalogue->byPublishId(car)->auctionCount, c.opening / 5);
    EXPECT_EQ(catalogue->byPublishId(car)->highPrice, opening) << "what the detail tells";
    ASSERT_TRUE(engine->placeBid(car));
    EXPECT_EQ(engine->lot(car)->price, CarCatalogue::priceText(start + c.opening + 5)) << "a bid is one step on";
    engine->stop();
  }
}

TEST(LiveSales, EverySeededCarShowsAHighestPriceNoLowerThanItsBids) {
  auto catalogue = std::make_shared<CarCatalogue>("http://127.0.0.1:9");
  const auto lots = liveSalesFrom(*catalogue);
  auto engine = std::make_shared<LiveAuctionEngine>(nullptr, lots, LiveAuctionEngine::Options{false}, catalogue);
  auto check = [&](const std::string& car, const char* when) {
    const auto now = catalogue->byPublishId(car);
    EXPECT_GE(CarCatalogue::hundreds(now->highPrice), highestStakeBid(*now)) << car << " " << when;
    const auto live = engine->lot(car);
    EXPECT_GE(CarCatalogue::hundreds(live->price), highestStakeBid(*now)) << car << " " << when;
    EXPECT_EQ(CarCatalogue::hundreds(live->price), CarCatalogue::hundreds(now->startPrice) + 5 * live->bidCount)
        << car << " " << when << ": one step a bid from the start price";
  };
  for (const auto& lot : lots) {
    check(lot.publishId, "while it waits");
    ASSERT_TRUE(engine->startBidding(lot.publishId));
    check(lot.publishId, "as its bidding opens");
    // The demo dealer bids, the round ends waiting for the seller (a deal would stand), who
    // declines, and the car's next listing opens its round.
    ASSERT_TRUE(engine->placeBid(lot.publishId, kDemoDealerVendorId));
    ASSERT_TRUE(engine->end(lot.publishId, DealOutcome::Waiting));
    ASSERT_TRUE(engine->answer(lot.publishId, false));
    std::string next;
    for (const auto& car : catalogue->cars())
      if (car.carSourceId == catalogue->byPublishId(lot.publishId)->carSourceId && onSale(car)) next = car.publishId;
    ASSERT_NE(next, "");
    ASSERT_TRUE(engine->startBidding(next));
    check(next, "as its next listing opens");
  }
  engine->stop();
}

}  // namespace
}  // namespace demo
