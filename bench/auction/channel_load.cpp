// The demo marketplace pushing "update" 1,000 times a second to one car's followers on loopback:
// throughput, and the latency from the server's send to the text on the main queue and to the
// record delivered by the channel client (median and 99th percentile), with a check that no push
// is lost or reordered.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>
#include <vector>

#include "auction/channel/BidReturnModel.h"
#include "auction/channel/KDMSocketConnection.h"
#include "demo/CoreEndpoints.h"
#include "demo/LiveAuctionEngine.h"
#include "demo/Server.h"
#include "platform/dispatch/ThreadedScheduler.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Text.h"
#include "platform/net/BeastWebSocketClient.h"

namespace {

// The one lot in this run: the engine is seeded with it, both followers subscribe to it and the
// load is started on it. The wait for two subscribers counts under this id, so these uses must
// agree.
constexpr char kCar[] = "990001";

// Nearest rank on a sorted copy, so the caller's values keep their arrival order. With 3,000
// values, 0.99 gives 0.99 * 2999 + 0.5 = 2969.51, so index 2969, which leaves 30 values above it;
// an empty set gives 0.
double percentile(std::vector<double> values, double fraction) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const auto index = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(index, values.size() - 1)];
}

// Steady time, which wall-clock changes don't move. It is subtracted from the "sentAt" a push
// carries, so the sender must stamp from the same clock in the same unit.
long long nowMicros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// A bare WebSocket follower: notes when each push's text reaches the main queue.
class MainQueueProbe : public platform::WebSocketDelegate {
 public:
  void didOpen(platform::WebSocketClient&) override { opened = true; }
  void didReceiveMessage(platform::WebSocketClient&, const std::string& text) override {
    // Taken before the parse and the lock, so neither counts as latency.
    const long long at = nowMicros();
    auto push = platform::convertStringToJson(text);
    // Replies and other texts without a send stamp are left out, because the size of order is
    // later compared with the exact number of pushes.
    if (!push || !push->contains("sentAt")) return;
    const auto count = platform::integerValue(platform::stringForKey(*push, "totalBidCount").value_or(""));
    std::lock_guard lock(mutex);
    // Kept by bid count so that the channel client's records, which are matched by that count
    // alone, can find their send time.
    sentAt[count] = (*push)["sentAt"].get<long long>();
    mainLatency.push_back(static_cast<double>(at - sentAt[count]));
    order.push_back(count);
  }
  void didFail(platform::WebSocketClient&, const std::string&) override {}
  void didClose(platform::WebSocketClient&, int, const std::string&) override {}

  bool opened = false;
  std::mutex mutex;
  std::map<long long, long long> sentAt;
  std::vector<double> mainLatency;
  std::vector<long long> order;
};

// Each iteration puts two followers on the same car: the bare probe, which supplies the send
// times, and the channel client, whose records are timed against them. Connecting and closing
// happen with the timer paused.
void BM_ChannelUpdatesAt1000PerSecond(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  auto scheduler = platform::ThreadedScheduler::make(2);
  // Put back only after the inner block has ended, so the server, engine and timer are destroyed
  // while this scheduler is still installed.
  auto previousScheduler = platform::setScheduler(scheduler);
  {
    demo::Server server;
    auto market = demo::installCoreEndpoints(server);
    demo::LiveLotSeed car;
    car.publishId = kCar;
    car.startHundreds = 1000;
    car.reserveHundreds = 2000;
    car.firstStart = 1e6;
    auto engine = std::make_shared<demo::LiveAuctionEngine>(market, std::vector<demo::LiveLotSeed>{car},
                                                            demo::LiveAuctionEngine::Options{false});
    demo::installLiveAuction(server, engine);
    // The empty body is enough: the timer gives the main run loop a turn every 10 ms, so
    // conditions that look at the engine's state are checked even when nothing arrives.
    auto pulse = platform::Timer::scheduled(0.01, true, [](platform::Timer&) {}, platform::TimerModes::Common);

    for (auto _ : state) {
      state.PauseTiming();
      auto probe = std::make_shared<MainQueueProbe>();
      auto raw = platform::BeastWebSocketClient::make(server.socketUrl());
      // The client takes its delegate as a weak pointer, so probe must stay in scope for as long
      // as pushes are expected.
      raw->setDelegate(probe);
      raw->open();
      raw->send("Login&" + market->openSession(demo::kDemoDealerLogin));
      raw->send(std::string("AuctionDetail&") + kCar + "|3001");

      std::mutex mutex;
      std::vector<std::pair<long long, long long>> delivered;  // bid count, arrival
      auto connection = app::KDMSocketConnection::initWithHost(server.socketUrl());
      // The callbacks are handed to the connection itself, so they hold it weakly; a strong
      // capture could keep it alive through its own callbacks. The subscription is sent from the
      // login's callback, so it follows the login's answer.
      std::weak_ptr<app::KDMSocketConnection> weak = connection;
      const std::string session = market->openSession("lowfund");
      connection->open([weak, session, &mutex, &delivered] {
        auto self = weak.lock();
        if (!self) return;
        self->sendMessage("Login&" + session, app::KDMSocketConnection::kSendTypeLogin, [weak, &mutex, &delivered](const auto&) {
          auto self = weak.lock();
          if (!self) return;
          self->sendMessage(std::string("AuctionDetail&") + kCar + "|2002", app::KDMSocketConnection::kSendTypeSubscription,
                            [&mutex, &delivered](const auto& record) {
                              const long long at = nowMicros();
                              auto push = std::dynamic_pointer_cast<const app::BidReturnModel>(record);
                              if (!push) return;
                              const long long bids = platform::integerValue(push->totalBidCount().value_or(""));
                              if (bids == 0) return;  // the "add" that opens the bidding, before any load push
                              std::lock_guard lock(mutex);
                              delivered.emplace_back(bids, at);
                            });
        });
      });
      // The load must not start before both followers are subscribed, or the first pushes would
      // miss one of them and the counts could not be reached.
      if (!scheduler->runUntil([&] { return engine->subscriberCount(kCar) == 2; }, 10)) {
        state.SkipWithError("the followers did not subscribe within 10 s");
        break;
      }
      state.ResumeTiming();

      const auto start = std::chrono::steady_clock::now();
      engine->startLoad(kCar, 1000, count);
      // The bound is the load's own length plus 10 s: 3,000 pushes give 3 + 10 = 13 s. Using >=
      // lets a surplus end the wait too; the exact comparison comes afterwards.
      const bool complete = scheduler->runUntil(
          [&] {
            std::scoped_lock lock(mutex, probe->mutex);
            return static_cast<int>(delivered.size()) >= count && static_cast<int>(probe->order.size()) >= count;
          },
          count / 1000.0 + 10);
      const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      state.PauseTiming();
      while (engine->loadRunning()) scheduler->runUntil([] { return false; }, 0.05);

      const char* fault = nullptr;
      {  // read under the locks, then let go of them before the sockets close
        std::scoped_lock lock(mutex, probe->mutex);
        std::vector<double> recordLatency;
        bool inOrder = true;
        long long previous = 0;
        for (const auto& [bids, at] : delivered) {
          // Strictly rising, so a repeat fails: 1, 2, 2 is out of order. A gap such as 1, 2, 4
          // passes here and shows up in the count check instead.
          inOrder = inOrder && bids > previous;
          previous = bids;
          // A record whose push the probe did not see gives no latency sample.
          if (auto sent = probe->sentAt.find(bids); sent != probe->sentAt.end())
            recordLatency.push_back(static_cast<double>(at - sent->second));
        }
        previous = 0;
        for (long long bids : probe->order) {
          inOrder = inOrder && bids > previous;
          previous = bids;
        }
        if (!complete || static_cast<int>(probe->order.size()) != count || static_cast<int>(delivered.size()) != count)
          fault = "pushes were lost";
        else if (!inOrder)
          fault = "pushes were reordered";
        // The engine paces the load, so this shows whether delivery keeps up, not the highest
        // possible rate: 3,000 in 3 s is 1,000, in 3.2 s about 938.
        state.counters["pushes_per_s"] = static_cast<double>(delivered.size()) / seconds;
        state.counters["main_p50_us"] = percentile(probe->mainLatency, 0.5);
        state.counters["main_p99_us"] = percentile(probe->mainLatency, 0.99);
        state.counters["record_p50_us"] = percentile(recordLatency, 0.5);
        state.counters["record_p99_us"] = percentile(recordLatency, 0.99);
      }
      // The channel callbacks refer to this iteration's mutex and delivered, so the connection is
      // closed and dropped before those go. Waiting for the server to count no connections keeps
      // old subscribers out of the next iteration's wait for two.
      connection->closeSocket(nullptr);
      raw->close();
      connection.reset();
      raw.reset();
      scheduler->runUntil([&] { return engine->connectionCount() == 0; }, 5);
      if (fault) {  // a skipped run must not resume its timing
        state.SkipWithError(fault);
        break;
      }
      state.ResumeTiming();
    }
    pulse->invalidate();
    engine->stop();
  }
  platform::setScheduler(previousScheduler);
}
// One iteration is already about 3 s of load. Real time is used because the main thread spends
// much of it waiting, which processor time would not show.
BENCHMARK(BM_ChannelUpdatesAt1000PerSecond)->Arg(3000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
