// The live sales' ticker on the machine's clock sleeps until the next step falls due (a second at
// most) rather than waking twenty times a second, and a change made by hand wakes it at once; a
// storm of changes still ticks at most once every tick period.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "demo/CarCatalogue.h"
#include "demo/LiveAuctionEngine.h"

namespace demo {
namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Waits (30 seconds at most) until `done` holds; true when it does.
bool waitFor(const std::function<bool()>& done) {
  const auto deadline = Clock::now() + std::chrono::seconds(30);
  while (!done()) {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// Two cars whose bidding starts in an hour: nothing of their own falls due meanwhile.
std::vector<LiveLotSeed> carsAnHourAway() {
  LiveLotSeed car;
  car.publishId = "880001";
  car.startHundreds = 1000;
  car.reserveHundreds = 1200;
  car.firstStart = 3600;
  LiveLotSeed other = car;
  other.publishId = "880002";
  return {car, other};
}

struct Setup {
  const char* name;
  // The engine, ticking on the machine's clock.
  std::function<std::shared_ptr<LiveAuctionEngine>(LiveAuctionEngine::Options)> make;
};

const std::vector<Setup>& setups() {
  static const std::vector<Setup> all = {
      {"its own clock",
       [](LiveAuctionEngine::Options options) {
         return std::make_shared<LiveAuctionEngine>(nullptr, carsAnHourAway(), options);
       }},
      {"the catalogue's clock",
       [](LiveAuctionEngine::Options options) {
         auto catalogue = std::make_shared<CarCatalogue>("http://127.0.0.1:9", std::vector<CatalogueCar>{});
         return std::make_shared<LiveAuctionEngine>(nullptr, carsAnHourAway(), options, catalogue);
       }},
  };
  return all;
}

TEST(LiveTickerSleep, WithNothingDueTheTickerWakesAboutOnceASecond) {
  for (const auto& setup : setups()) {
    SCOPED_TRACE(setup.name);
    const auto engine = setup.make({});
    ASSERT_TRUE(waitFor([&] { return engine->tickCount() >= 1; }));
    const auto start = Clock::now();
    const auto before = engine->tickCount();
    ASSERT_TRUE(waitFor([&] { return engine->tickCount() >= before + 3; }));
    // Three ticks at a tick period (0.05 s) apiece would take 0.15 s; at a second apiece, 2 s and more.
    EXPECT_GE(secondsSince(start), 1.5) << "ticks: " << engine->tickCount() - before;
    engine->stop();
  }
}

TEST(LiveTickerSleep, AChangeWakesTheSleepingTickerAndAStormOfChangesTicksAtMostEveryPeriod) {
  for (const auto& setup : setups()) {
    SCOPED_TRACE(setup.name);
    LiveAuctionEngine::Options options;
    options.idleSeconds = 3600;  // asleep until a change wakes it
    const auto engine = setup.make(options);
    ASSERT_TRUE(waitFor([&] { return engine->tickCount() >= 1; }));

    // A round started by hand whose countdown ends now: its end is the ticker's next step.
    ASSERT_TRUE(engine->startBidding("880001"));
    ASSERT_TRUE(engine->setSeconds("880001", 0));
    EXPECT_TRUE(waitFor([&] { return engine->lot("880001")->phase == "ended"; })) << engine->lot("880001")->phase;

    // Bids as fast as they come for half a second, each waking the ticker.
    ASSERT_TRUE(engine->startBidding("880002"));
    ASSERT_TRUE(engine->setSeconds("880002", 3600));
    const auto start = Clock::now();
    const auto before = engine->tickCount();
    int bids = 0;
    while (secondsSince(start) < 0.5) bids += engine->placeBid("880002") ? 1 : 0;
    const double window = secondsSince(start);
    const auto ticks = engine->tickCount() - before;
    EXPECT_GT(bids, 20);
    EXPECT_LE(static_cast<double>(ticks), window / options.tickSeconds + 2) << bids << " bids in " << window << " s";
    engine->stop();
  }
}

}  // namespace
}  // namespace demo
