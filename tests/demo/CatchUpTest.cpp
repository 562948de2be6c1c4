// The demo marketplace's clock runs on while it is stopped and may be moved far ahead: the sales
// catch up on that time at a cost that does not grow with it, each round nobody saw ends as it
// would have when watched, and a state file's saved moment is checked before the clock resumes.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "demo/CarCatalogue.h"
#include "demo/LiveAuctionEngine.h"
#include "tests/demo/LiveSalesOnATestClock.h"

namespace demo {
namespace {

using nlohmann::json;

using Sales = test::LiveSalesOnATestClock;
using test::stoppedFor;

constexpr double kHour = 3600, kDay = 24 * kHour;

// A clock moved a day, a week or a month ahead, and a restart after as long away, runs as many
// steps: the time away costs nothing of its own. What the sales hold afterwards is back at its
// level: as many lots and cars after a month as after a day.
TEST(CatchUp, RunsAsManyStepsForAMonthAwayAsForADay) {
  struct Case {
    const char* name;
    bool restart;
  };
  for (const Case& way : {Case{"the clock moved", false}, Case{"a restart", true}}) {
    SCOPED_TRACE(way.name);
    std::map<double, std::uint64_t> steps;
    std::map<double, std::pair<std::size_t, std::size_t>> held;  // lots, cars
    for (double away : {kDay, 7 * kDay, 30 * kDay}) {
      Sales fresh;
      fresh.engine->tick();
      std::unique_ptr<Sales> back;
      if (way.restart) {
        back = std::make_unique<Sales>(stoppedFor(fresh.engine->snapshot(), static_cast<long long>(away)));
        const auto before = back->engine->stepCount();
        back->engine->tick();
        steps[away] = back->engine->stepCount() - before;
      } else {
        steps[away] = fresh.stepsToCatchUp(away);
      }
      Sales& sales = back ? *back : fresh;
      held[away] = {sales.engine->lots().size(), sales.catalogue->cars().size()};
    }
    EXPECT_GT(steps[kDay], 0u);
    EXPECT_EQ(steps[7 * kDay], steps[kDay]);
    EXPECT_EQ(steps[30 * kDay], steps[kDay]);
    EXPECT_EQ(held[30 * kDay], held[kDay]);
  }
}

// A moment's steps after a long time away cost no more than an ordinary hour's: the cars dealt
// long before are dropped as the catch-up goes, so each step does not grow with what went before.
TEST(CatchUp, KeepsNoMoreLotsAfterADayAwayThanAfterAnHourOfItsOwn) {
  Sales hourly;
  for (int hour = 0; hour < 24; ++hour) hourly.stepsToCatchUp(kHour);
  Sales once;
  once.stepsToCatchUp(kDay);
  EXPECT_LE(once.engine->lots().size(), hourly.engine->lots().size() + 8);
  EXPECT_LE(once.catalogue->cars().size(), hourly.catalogue->cars().size() + 8);
}

// Rounds that ran out while nobody watched end as rounds that were watched do: over a thousand of
// each, the shares of deal, waiting for the seller and unsold, and the spread of the price that
// stood (counted in bid steps above the start), agree. Each round draws from its own seed, so the
// rounds of one play bid side by side, every car then waiting at once: the sales around them run
// a few hours rather than a day and more.
TEST(CatchUp, ARoundSettledAtOnceEndsAsAWatchedRoundWould) {
  struct Tally {
    std::map<std::string, int> outcomes;  // by the deal push's "returnType": "1" waiting, "2" unsold, "3"/"4" deal
    std::vector<int> stepsAbove;
  };
  const auto play = [](bool watched) {
    Sales sales;
    Tally tally;
    constexpr int kRounds = 1000;
    for (int played = 0; played < kRounds;) {
      std::vector<std::string> cars = sales.waitingCars();
      if (cars.empty()) {
        sales.stepsToCatchUp(60);
        continue;
      }
      cars.resize(std::min<std::size_t>(cars.size(), kRounds - played));
      played += static_cast<int>(cars.size());
      std::vector<int> startHundreds;
      for (const auto& car : cars) {
        startHundreds.push_back(CarCatalogue::hundreds(sales.catalogue->byPublishId(car)->startPrice));
        EXPECT_TRUE(sales.engine->startBidding(car));
      }
      if (watched) {
        // Ticks while the rounds bid run their rivals' bids as they come, each told at its moment.
        for (double seconds : {30, 30, 29, 11}) sales.stepsToCatchUp(seconds);
      } else {
        sales.stepsToCatchUp(100);
      }
      for (std::size_t i = 0; i < cars.size(); ++i) {
        const auto deal = sales.engine->dealFor(cars[i], "");
        if (!deal) {
          ADD_FAILURE() << cars[i] << " did not end";
          continue;
        }
        const std::string type = deal->value("returnType", "");
        ++tally.outcomes[type == "4" ? "3" : type];
        tally.stepsAbove.push_back((CarCatalogue::hundreds(deal->value("highPrice", "")) - startHundreds[i]) / 5);
      }
    }
    std::sort(tally.stepsAbove.begin(), tally.stepsAbove.end());
    return tally;
  };
  const Tally watched = play(true);
  const Tally atOnce = play(false);
  for (const char* outcome : {"1", "2", "3"}) {
    SCOPED_TRACE(std::string("returnType ") + outcome);
    const int seen = watched.outcomes.count(outcome) ? watched.outcomes.at(outcome) : 0;
    const int settled = atOnce.outcomes.count(outcome) ? atOnce.outcomes.at(outcome) : 0;
    EXPECT_NEAR(settled, seen, 60) << "of 1000 rounds";
  }
  EXPECT_GT(watched.outcomes.count("3"), 0u);
  EXPECT_GT(watched.outcomes.count("1"), 0u);
  for (double share : {0.1, 0.25, 0.5, 0.75, 0.9}) {
    const auto at = static_cast<std::size_t>(share * static_cast<double>(watched.stepsAbove.size() - 1));
    EXPECT_NEAR(atOnce.stepsAbove[at], watched.stepsAbove[at], 2) << "the price's " << share << " quantile, in bid steps";
  }
}

// A round a dealer bid on ends by the rules of a round while the marketplace was away: bid to
// within 5% of the reserve and no further, it waits for its seller, who accepts.
TEST(CatchUp, ARoundADealerBidOnIsSettledWithItsSellersAnswer) {
  Sales sales;
  sales.engine->tick();
  std::string car;
  int reserve = 0;
  for (const auto& lot : sales.engine->lots()) {
    const int atReserve = CarCatalogue::hundreds(sales.catalogue->byPublishId(lot.publishId)->resPrice);
    if (car.empty() && lot.phase == "waiting" && CarCatalogue::hundreds(lot.price) * 100 < atReserve * 95)
      car = lot.publishId, reserve = atReserve;
  }
  ASSERT_FALSE(car.empty());
  ASSERT_TRUE(sales.engine->startBidding(car));
  ASSERT_TRUE(sales.engine->setSeconds(car, 60));  // the rivals keep quiet
  while (CarCatalogue::hundreds(sales.engine->lot(car)->price) * 100 < reserve * 95)
    ASSERT_TRUE(sales.engine->placeBid(car, kDemoDealerVendorId));
  ASSERT_LT(CarCatalogue::hundreds(sales.engine->lot(car)->price), reserve);
  sales.stepsToCatchUp(7 * kDay);
  const auto deal = sales.engine->dealFor(car, kDemoDealerVendorId);
  ASSERT_TRUE(deal);
  EXPECT_EQ(deal->value("returnType", ""), "3") << deal->dump();
}

// A state file written while every round drew from the one schedule is still read: a round it
// left bidding goes on and ends.
TEST(CatchUp, AStateWithoutRoundSeedsIsRead) {
  Sales sales;
  sales.engine->tick();
  const std::string car = sales.waitingCar();
  ASSERT_TRUE(sales.engine->startBidding(car));
  json state = sales.engine->snapshot();
  ASSERT_TRUE(state.at("random").is_string());
  for (auto& lot : state["lots"]) {
    ASSERT_TRUE(lot.contains("roundSeed"));
    lot.erase("roundSeed");
    lot.erase("rivalDraws");
  }
  Sales back(state);
  ASSERT_EQ(back.engine->lot(car)->phase, "bidding");
  back.stepsToCatchUp(kHour);
  EXPECT_TRUE(back.engine->dealFor(car, "")) << "the round went on and ended";
}

// A saved moment before the demo's first seed is refused as damaged; one after it restores, and
// one ahead of now (the machine's clock set back since) goes on with no time passed.
TEST(CatchUp, ASavedMomentBeforeTheDemosFirstSeedIsRefused) {
  Sales sales;
  sales.now = sales.now.load() + kHour;
  const json state = sales.catalogue->snapshot();
  const long long savedAt = state.at("savedAt").get<long long>();
  const long long firstSeed = state.at("wall").get<long long>() - static_cast<long long>(state.at("clock").get<double>());
  struct Case {
    const char* name;
    long long savedAt;
    bool refused;
  };
  for (const Case& each : {Case{"as saved", savedAt, false}, Case{"at the first seed", firstSeed, false},
                           Case{"at the epoch's first second", 1, true}, Case{"a day before the first seed", firstSeed - 86400, true},
                           Case{"a day from now", savedAt + 86400, false}}) {
    SCOPED_TRACE(each.name);
    json saved = state;
    saved["savedAt"] = each.savedAt;
    CarCatalogue restored("http://127.0.0.1:9");
    if (each.refused) {
      EXPECT_THROW(restored.restore(saved), std::out_of_range);
    } else {
      EXPECT_NO_THROW(restored.restore(saved));
    }
    if (each.savedAt > savedAt) {
      EXPECT_LT(restored.snapshot().at("clock").get<double>(), state.at("clock").get<double>() + 60) << "no time passed";
    }
  }
}

}  // namespace
}  // namespace demo
