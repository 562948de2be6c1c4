// The demo's live sales are made of the catalogue's own cars, and the catalogue follows each sale,
// so a live car's detail tells the same price, bid count and state as the channel.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "demo/CarCatalogue.h"
#include "demo/LiveAuctionEngine.h"

namespace demo {
namespace {

TEST(LiveSales, AreTheCataloguesWaitingAndBiddingCars) {
  const CarCatalogue catalogue("http://127.0.0.1:9");
  const auto lots = liveSalesFrom(catalogue);
  ASSERT_GE(lots.size(), 8u);

  std::map<std::string, std::vector<LiveLotSeed>> byCity;
  std::set<std::string> publishIds;
  for (const auto& lot : lots) {
    const auto car = catalogue.byPublishId(lot.publishId);
    ASSERT_TRUE(car) << lot.publishId << " is not a catalogue car";
    EXPECT_TRUE(car->state == "1" || car->state == "3") << lot.publishId << " in state " << car->state;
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

  // Within a sale the cars bid one after another, never two at once, and the sale comes round
  // again only after its last car.
  std::set<double> firstStarts;
  for (const auto& [city, sale] : byCity) {
    for (std::size_t i = 0; i < sale.size(); ++i) {
      firstStarts.insert(sale[i].firstStart);
      EXPECT_GE(sale[i].roundSeconds, sale[i].biddingSeconds * static_cast<double>(sale.size())) << city;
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
  const int start = lots.front().startHundreds;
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
    EXPECT_EQ(now->auctionCount, step.bids) << step.name;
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

}  // namespace
}  // namespace demo
