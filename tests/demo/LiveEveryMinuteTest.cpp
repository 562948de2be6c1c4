// A dealer who opens the demo at any moment meets a live car: the cities' sales are staggered so
// that some car somewhere is bidding at every minute of the day, each for a round of its normal
// length; from the marketplace's first second, after a restart and after the clock was moved ahead
// alike.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "demo/CarCatalogue.h"
#include "demo/LiveAuctionEngine.h"
#include "demo/Server.h"
#include "tests/demo/DemoDealerClient.h"
#include "tests/demo/LiveSalesOnATestClock.h"

namespace demo {
namespace {

using nlohmann::json;

using Sales = test::LiveSalesOnATestClock;

// How the marketplace came to the day that is checked.
struct Opening {
  const char* name;
  std::function<std::unique_ptr<Sales>()> open;
};

class LiveEveryMinute : public ::testing::TestWithParam<Opening> {};

TEST_P(LiveEveryMinute, SomeCarIsBiddingAtEveryMinuteOfADay) {
  const auto sales = GetParam().open();
  sales->engine->tick();
  int idle = 0;
  for (int minute = 0; minute <= 24 * 60; ++minute) {
    if (minute > 0) sales->advance(60);
    int bidding = 0;
    for (const auto& lot : sales->engine->lots()) {
      if (lot.phase != "bidding") continue;
      ++bidding;
      EXPECT_LE(lot.secondsLeft, 90) << lot.publishId << " at minute " << minute << ": a round of its normal length";
    }
    if (bidding == 0 && ++idle <= 5) ADD_FAILURE() << "no car bidding at minute " << minute;
  }
  EXPECT_EQ(idle, 0) << "minutes of the day with no car bidding";
}

INSTANTIATE_TEST_SUITE_P(
    AfterEachOpening, LiveEveryMinute,
    ::testing::Values(
        Opening{"AFreshStart", [] { return std::make_unique<Sales>(); }},
        Opening{"ARestartTwoDaysOn",
                [] {
                  Sales first;
                  first.advance(5 * 3600);
                  return std::make_unique<Sales>(test::stoppedFor(first.engine->snapshot(), 2 * 86400));
                }},
        Opening{"TheClockMovedThreeDays",
                [] {
                  auto sales = std::make_unique<Sales>();
                  sales->advance(600);
                  EXPECT_TRUE(sales->engine->moveClock(3 * 86400 + 77));
                  return sales;
                }}),
    [](const ::testing::TestParamInfo<Opening>& info) { return std::string(info.param.name); });

// A newcomer who signs in the moment the marketplace opens meets a car bidding: the sales' first
// car bids from the opening, before any tick of the marketplace's own.
TEST(ANewMarketplace, HasACarBiddingAtItsFirstSecond) {
  Server server;
  ASSERT_TRUE(applySeed(server, "default"));
  const app::test::DemoDealerClient client(server.port());
  const json lots = client.get("/demo/live-auction").value("cars", json::array());
  ASSERT_FALSE(lots.empty());
  int bidding = 0;
  for (const auto& lot : lots) bidding += app::test::textOf(lot, "phase") == "bidding";
  EXPECT_GT(bidding, 0) << "no car bidding at the first second";
}

}  // namespace
}  // namespace demo
