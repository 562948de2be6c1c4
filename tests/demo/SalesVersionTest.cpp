// The live sales tell the store a version of what they save, so that a save passes over the lots
// and the cars only after a change. The version is a count of changes, not a digest: a change it
// missed would be lost from the file, and a read that moved it would cost every save a pass.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/demo/LiveSalesOnATestClock.h"

namespace demo::sales_version_test {
namespace {

using nlohmann::json;

// What the sales save, but the clock (which runs on its own and is saved whole each time).
json savedButTheClock(const LiveAuctionEngine& engine) {
  json state = engine.snapshot();
  for (const char* moment : {"clock", "wall", "savedAt"}) state["catalogue"].erase(moment);
  return state;
}

TEST(SalesVersion, MovesWithEveryChangeToWhatIsSavedAndWithNoRead) {
  test::LiveSalesOnATestClock sales;
  sales.engine->tick();  // the sales' first car, due at the opening, bids
  const std::string car = sales.waitingCar();
  ASSERT_FALSE(car.empty());
  struct Step {
    const char* what;
    std::function<void()> act;
    bool changes;
  };
  const std::vector<Step> steps = {
      {"the lots read", [&] { (void)sales.engine->lots(); }, false},
      {"the cars read", [&] { (void)sales.catalogue->cars(); }, false},
      {"one car read", [&] { (void)sales.catalogue->byPublishId(car); }, false},
      {"a deal asked for", [&] { (void)sales.engine->dealFor(car, "vendor"); }, false},
      {"a save taken", [&] { (void)sales.engine->snapshot(); }, false},
      {"a tick with nothing due", [&] { sales.engine->tick(); }, false},
      {"bidding started", [&] { ASSERT_TRUE(sales.engine->startBidding(car)); }, true},
      {"a bid", [&] { ASSERT_TRUE(sales.engine->placeBid(car, "2101")); }, true},
      {"the round's seconds set", [&] { ASSERT_TRUE(sales.engine->setSeconds(car, 3600)); }, true},
      {"a car of the catalogue changed",
       [&] { ASSERT_TRUE(sales.catalogue->update(car, [](CatalogueCar& c) { c.stakes["someone"].attention = true; })); }, true},
      {"the round ended", [&] { ASSERT_TRUE(sales.engine->end(car, DealOutcome::Deal)); }, true},
      {"a day of sales", [&] { sales.advance(86400); }, true},
      {"the lots read after it", [&] { (void)sales.engine->lots(); }, false},
  };
  for (const auto& step : steps) {
    const auto version = sales.engine->version();
    const json before = savedButTheClock(*sales.engine);
    step.act();
    const bool saveChanged = savedButTheClock(*sales.engine) != before;
    const bool versionMoved = sales.engine->version() != version;
    EXPECT_EQ(saveChanged, step.changes) << step.what << ": the step does not do what the case says";
    EXPECT_EQ(versionMoved, step.changes) << step.what;
  }
}

// A restore replaces everything: the version after it is not the one before, even when as many
// changes were counted on both sides.
TEST(SalesVersion, MovesOnARestore) {
  test::LiveSalesOnATestClock sales;
  const json state = sales.engine->snapshot();
  const auto version = sales.engine->version();
  sales.engine->restore(state);
  EXPECT_NE(sales.engine->version(), version);
}

}  // namespace
}  // namespace demo::sales_version_test
