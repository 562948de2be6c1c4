// The sales keep the moments of their next steps from one tick to the next: a car changed by hand
// (its bidding started, its countdown shortened, its tender period opened, a bid, a tender, its
// end or its seller's answer) takes its next step when the change says, as the same sales read
// back from a state file at that moment, whose steps are all queued afresh, take theirs.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "demo/CarCatalogue.h"
#include "demo/LiveAuctionEngine.h"
#include "tests/demo/LiveSalesOnATestClock.h"

namespace demo {
namespace {

using Sales = test::LiveSalesOnATestClock;

// Every car as the engine tells it, in one text: what a difference shows.
std::string told(const LiveAuctionEngine& engine) {
  std::string text;
  for (const auto& lot : engine.lots()) {
    text += lot.publishId + " " + lot.phase + " " + lot.price + " bids " + std::to_string(lot.bidCount) + " left " +
            std::to_string(lot.secondsLeft) + " by " + lot.finalVendorId + (lot.awaitingSeller ? " awaiting" : "") + "\n";
  }
  return text;
}

std::string inPhase(const LiveAuctionEngine& engine, const std::string& phase) {
  for (const auto& lot : engine.lots())
    if (lot.phase == phase) return lot.publishId;
  return "";
}

// The seconds from the sales' clock to the end of the car's tender period.
double untilTenderEnds(const Sales& sales, const std::string& publishId) {
  const auto car = sales.catalogue->byPublishId(publishId);
  return car ? static_cast<double>(car->tenderEndsAt - sales.catalogue->wallNow()) : 0;
}

TEST(LiveQueue, AChangedCarStepsWhenItsChangeSays) {
  struct Cars {
    std::string bidding;  // the first car of the sales, bidding for a few seconds
    std::string waiting;  // the last car waiting for its bidding, hours away
  };
  struct Path {
    const char* name;
    // The change; the clock then moves on by what it answers, in one move and in twenty steps (of
    // a second at least).
    std::function<double(Sales&, const Cars&)> change;
  };
  const std::vector<Path> paths = {
      {"its bidding started early",
       [](Sales& s, const Cars& cars) {
         EXPECT_TRUE(s.engine->startBidding(cars.waiting));
         return 100.0;  // past the whole round
       }},
      {"its countdown shortened",
       [](Sales& s, const Cars& cars) {
         EXPECT_TRUE(s.engine->setSeconds(cars.bidding, 1));
         return 1.5;  // before its rivals' first bid was due
       }},
      {"its tender period opened",
       [](Sales& s, const Cars& cars) {
         EXPECT_TRUE(s.engine->openTender(cars.waiting));
         return untilTenderEnds(s, cars.waiting) + 30;  // long before its bidding
       }},
      {"a tender taken",
       [](Sales& s, const Cars& cars) {
         EXPECT_TRUE(s.engine->openTender(cars.waiting));
         EXPECT_TRUE(s.engine->takeTender(cars.waiting, "777", 5000));
         return untilTenderEnds(s, cars.waiting) + 30;
       }},
      {"a dealer's bid",
       [](Sales& s, const Cars& cars) {
         const auto lot = s.engine->lot(cars.bidding);
         EXPECT_EQ(s.engine->bidOn(cars.bidding, "777", CarCatalogue::hundreds(lot ? lot->price : "")), 0);
         return 100.0;
       }},
      {"a bid by the control",
       [](Sales& s, const Cars& cars) {
         EXPECT_TRUE(s.engine->placeBid(cars.bidding, "3101"));
         return 100.0;
       }},
      {"its round ended for its seller",
       [](Sales& s, const Cars& cars) {
         EXPECT_TRUE(s.engine->end(cars.bidding, DealOutcome::Waiting));
         return LiveAuctionEngine::kSellerAnswersAfter + 10;
       }},
      {"its seller's answer given at once",
       [](Sales& s, const Cars& cars) {
         EXPECT_TRUE(s.engine->end(cars.bidding, DealOutcome::Waiting));
         EXPECT_TRUE(s.engine->answer(cars.bidding, false));
         return 100.0;
       }},
  };
  for (const Path& path : paths) {
    for (const bool stepwise : {false, true}) {
      SCOPED_TRACE(std::string(path.name) + (stepwise ? ", the clock moved in twenty steps or seconds" : ", the clock moved at once"));
      Sales sales;
      sales.advance(22);
      const auto waiting = sales.waitingCars();
      const Cars cars{inPhase(*sales.engine, "bidding"), waiting.empty() ? "" : waiting.back()};
      ASSERT_FALSE(cars.bidding.empty());
      ASSERT_FALSE(cars.waiting.empty());
      const double seconds = path.change(sales, cars);
      ASSERT_GT(seconds, 1.0);
      // The same sales read back now: every step queued from where the cars stand.
      Sales readBack(sales.engine->snapshot());
      readBack.now = readBack.now.load() + (sales.catalogue->now() - readBack.catalogue->now());
      ASSERT_EQ(readBack.catalogue->now(), sales.catalogue->now());
      const std::string before = told(*sales.engine);
      for (double moved = 0; moved < seconds;) {
        const double step = stepwise ? std::min(std::max(1.0, seconds / 20), seconds - moved) : seconds;
        sales.advance(step);
        readBack.advance(step);
        moved += step;
        const std::string kept = told(*sales.engine), afresh = told(*readBack.engine);
        if (kept == afresh) continue;
        EXPECT_EQ(kept, afresh) << "after " << moved << " s";
        break;
      }
      EXPECT_NE(told(*sales.engine), before) << "the cars moved on";
    }
  }
}

}  // namespace
}  // namespace demo
