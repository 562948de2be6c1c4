// The live sales' ticker sleeps rather than waking twenty times a second: with nobody on the
// channel it wakes once a second and runs the steps due meanwhile together, with a connection open
// it wakes at each step's moment; a change made by hand wakes it at once, and a storm of changes
// still ticks at most once every tick period. A request meets every step due by its moment however
// late the ticker runs them.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "demo/CarCatalogue.h"
#include "demo/LiveAuctionEngine.h"
#include "demo/Server.h"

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

// `count` cars bidding from the start, for 10 minutes, their rivals' bids falling due every few seconds.
std::vector<LiveLotSeed> carsBidding(int count) {
  std::vector<LiveLotSeed> cars;
  for (int n = 0; n < count; ++n) {
    LiveLotSeed car;
    car.publishId = std::to_string(881001 + n);
    car.startHundreds = 1000;
    car.reserveHundreds = 100000;  // the rivals go on bidding
    car.biddingSeconds = 600;
    cars.push_back(car);
  }
  return cars;
}

// A channel connection that keeps nothing of what it is sent.
class QuietSession : public SocketSession {
 public:
  std::uint64_t id() const override { return 1; }
  void send(const std::string&) override {}
  void close(int, const std::string&) override {}
  void drop() override {}
};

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

TEST(LiveTickerSleep, WithNobodyOnTheChannelTheStepsDueRunTogetherOnceASecondAndWithAConnectionAtTheirMoments) {
  // Forty rounds whose rivals bid every two to eight seconds: a step falls due about every eighth of a second.
  const auto engine = std::make_shared<LiveAuctionEngine>(nullptr, carsBidding(40), LiveAuctionEngine::Options{});
  // The ticks a second and the steps run over a window of three seconds and at least eight steps.
  const auto watch = [&] {
    const auto ticks = engine->tickCount();
    const auto steps = engine->stepCount();
    const auto start = Clock::now();
    EXPECT_TRUE(waitFor([&] { return secondsSince(start) >= 3 && engine->stepCount() >= steps + 8; }));
    const double window = secondsSince(start);
    return std::make_pair(static_cast<double>(engine->tickCount() - ticks) / window, engine->stepCount() - steps);
  };
  ASSERT_TRUE(waitFor([&] { return engine->stepCount() >= 1; }));  // the rivals bid

  const auto [alone, stepsAlone] = watch();
  EXPECT_LE(alone, 1.5) << stepsAlone << " steps";

  QuietSession follower;
  engine->onOpen(follower);
  const auto [watched, stepsWatched] = watch();
  EXPECT_GE(watched, 3.0) << stepsWatched << " steps";
  engine->onClose(follower);
  engine->stop();
}

TEST(LiveTickerSleep, ARequestMeetsEveryStepDueByItsMomentThoughTheTickerHasNotRunThem) {
  // The catalogue's clock is the test's, moved by hand past the steps' moments, and the ticker
  // sleeps for an hour: only a request can run what fell due.
  auto now = std::make_shared<std::atomic<double>>(0);
  auto catalogue = std::make_shared<CarCatalogue>("http://127.0.0.1:9", std::vector<CatalogueCar>{});
  catalogue->setClock([now] { return now->load(); });
  LiveAuctionEngine::Options options;
  options.idleSeconds = 3600;
  const auto engine = std::make_shared<LiveAuctionEngine>(nullptr, carsAnHourAway(), options, catalogue);
  ASSERT_TRUE(engine->startBidding("880001"));
  ASSERT_TRUE(engine->setSeconds("880001", 10));
  ASSERT_TRUE(engine->openTender("880002"));
  const int price = CarCatalogue::hundreds(engine->lot("880001")->price);
  ASSERT_TRUE(waitFor([&] { return engine->tickCount() >= 1; }));

  *now = 3300;  // the round ended long ago, and the tender period of the other car with it
  EXPECT_EQ(engine->bidOn("880001", "9001", price), -3) << "a bid on a round that ended is refused";
  EXPECT_EQ(engine->lot("880001")->phase, "ended");
  EXPECT_FALSE(engine->takeTender("880002", "9001", 1500)) << "a tender after its period is refused";
  EXPECT_EQ(engine->lot("880002")->phase, "waiting");
  engine->stop();
}

}  // namespace
}  // namespace demo
