// A catalogue and its live sales on a clock of the test's own, with no server: nothing happens but
// what the test asks. Made fresh, or restored from a saved state as a marketplace started on its
// file (the clock then reads on from where the restore left it).
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "demo/CarCatalogue.h"
#include "demo/LiveAuctionEngine.h"

namespace demo::test {

struct LiveSalesOnATestClock {
  LiveSalesOnATestClock() : catalogue(std::make_shared<CarCatalogue>("http://127.0.0.1:9")) {
    catalogue->setClock([this] { return now.load(); });
    engine = std::make_shared<LiveAuctionEngine>(nullptr, liveSalesFrom(*catalogue), quiet(), catalogue);
  }
  explicit LiveSalesOnATestClock(const nlohmann::json& state) : catalogue(std::make_shared<CarCatalogue>("http://127.0.0.1:9")) {
    engine = std::make_shared<LiveAuctionEngine>(nullptr, std::vector<LiveLotSeed>{}, quiet(), catalogue);
    engine->restore(state);
    now = catalogue->now();
    catalogue->setClock([this] { return now.load(); });
  }
  ~LiveSalesOnATestClock() { engine->stop(); }
  LiveSalesOnATestClock(const LiveSalesOnATestClock&) = delete;
  LiveSalesOnATestClock& operator=(const LiveSalesOnATestClock&) = delete;

  static LiveAuctionEngine::Options quiet() {
    LiveAuctionEngine::Options options;
    options.ticking = false;
    return options;
  }
  // The test's clock moved `seconds` on, and what fell due run.
  void advance(double seconds) {
    now = now.load() + seconds;
    engine->tick();
  }
  // The steps that the control endpoint's move of the clock by `seconds` runs.
  std::uint64_t stepsToCatchUp(double seconds) {
    const auto before = engine->stepCount();
    EXPECT_TRUE(engine->moveClock(seconds));
    return engine->stepCount() - before;
  }
  // A car of the sales waiting for its bidding; "" when none.
  std::string waitingCar() const {
    const auto cars = waitingCars();
    return cars.empty() ? "" : cars.front();
  }
  // Every car of the sales waiting for its bidding, in the sales' order.
  std::vector<std::string> waitingCars() const {
    std::vector<std::string> cars;
    for (const auto& lot : engine->lots())
      if (lot.phase == "waiting") cars.push_back(lot.publishId);
    return cars;
  }

  std::atomic<double> now{1000};
  std::shared_ptr<CarCatalogue> catalogue;
  std::shared_ptr<LiveAuctionEngine> engine;
};

// `state` (the sales' snapshot) as if the marketplace that wrote it had stopped `seconds` earlier.
inline nlohmann::json stoppedFor(nlohmann::json state, long long seconds) {
  for (const char* moment : {"savedAt", "wall"}) state["catalogue"][moment] = state["catalogue"][moment].get<long long>() - seconds;
  return state;
}

}  // namespace demo::test
