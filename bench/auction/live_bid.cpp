// The live car page's two hot paths against the demo marketplace on loopback, through the pieces
// the page itself uses:
//   BM_PricePushToBiddingRow  an "update" push, 1,000 a second, from the server's write to the
//                             bidding row redrawn on the main queue: the channel client's record,
//                             read on the network thread and handed to the main queue once, then
//                             there, as on the page, the validity rule, the update's steps, the
//                             model's apply and the row's setters (p50, p99 in microseconds).
//                             Each push is stamped on its way (the engine's send, the server's
//                             write, the client's read on its network thread, the text reaching
//                             the channel client there, its record on the main queue, the
//                             judgement, the apply, the row redrawn), so the figures say where
//                             the time goes, and for the
//                             slowest hundredth of the pushes which leg took it; with the time the
//                             threads spent runnable but waiting for a CPU;
//   BM_ThreadWakeAt1000PerSecond  the floor under all of that on this machine at this moment: one
//                             thread waking another through a condition variable, 1,000 a second;
//   BM_BidTapToTakenPrice     a bid request (KDMBidAPI over curl) to the taken price written and
//                             shown by the bidding row on the main queue (p50, p99).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "auction/BiddingCell.h"
#include "auction/KDMBidAPI.h"
#include "auction/LivePriceState.h"
#include "auction/channel/BidReturnModel.h"
#include "auction/channel/KDMSocketConnection.h"
#include "cardetail/CarDetailModel.h"
#include "core/net/KDMNetworkEngines.h"
#include "core/util/Decimal.h"
#include "core/util/ScopedAppContext.h"
#include "demo/AuctionBidEndpoints.h"
#include "demo/CarCatalogue.h"
#include "demo/CoreEndpoints.h"
#include "demo/LiveAuctionEngine.h"
#include "demo/Server.h"
#include "platform/dispatch/ThreadedScheduler.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Text.h"
#include "platform/net/BeastWebSocketClient.h"
#include "platform/net/CurlHttpClient.h"

namespace {

constexpr char kCar[] = "990001";

double percentile(std::vector<double> values, double fraction) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const auto index = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(index, values.size() - 1)];
}

long long nowMicros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Where a push is on its way, by stage; each push is stamped once per stage, by its bid count.
enum Stage : std::size_t {
  kBuilt,     // the engine made the push ("sentAt")
  kWritten,   // the server's thread writes it to the connection
  kRead,      // the client's network thread has read it
  kText,      // the channel client has the text (on the network thread, as it asks the client)
  kRecord,    // the channel client delivers the record on the main queue
  kJudged,    // the main queue has judged it and computed the model's writes
  kApplying,  // the main queue applies the writes
  kRedrawn,   // the bidding row has been redrawn
  kStages
};
constexpr const char* kStageNames[kStages] = {"built", "written", "read", "text", "record", "judged", "applying", "redrawn"};

// One slot per push and stage, written once by the thread of that stage and read after the run.
struct PushStamps {
  std::vector<std::array<std::atomic<long long>, kStages>> at;
  explicit PushStamps(std::size_t pushes) : at(pushes + 1) {}
  void stamp(long long bids, Stage stage, long long micros) {
    if (bids > 0 && static_cast<std::size_t>(bids) < at.size())
      at[static_cast<std::size_t>(bids)][stage].store(micros, std::memory_order_relaxed);
  }
  long long get(std::size_t bids, Stage stage) const { return at[bids][stage].load(std::memory_order_relaxed); }
};
std::atomic<PushStamps*> gStamps{nullptr};

// The kernel's account of this process's threads (Linux): nanoseconds on a CPU and waiting for
// one while runnable, by thread id. A push late while its threads wait for a CPU is the machine's
// load, not the client's work.
struct ThreadTimes {
  long long running = 0, waiting = 0;
};
std::map<int, ThreadTimes> threadTimes() {
  std::map<int, ThreadTimes> times;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task", error)) {
    std::ifstream stat(entry.path() / "schedstat");
    ThreadTimes t;
    if (stat >> t.running >> t.waiting) times[std::atoi(entry.path().filename().c_str())] = t;
  }
  return times;
}

// A number in a push's text, read without parsing the whole text ("key":123 or "key":"123").
long long numberInText(const std::string& text, std::string_view key) {
  const auto at = text.find(key);
  if (at == std::string::npos) return 0;
  std::size_t i = at + key.size();
  while (i < text.size() && (text[i] == '"' || text[i] == ':' || text[i] == ' ')) ++i;
  long long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) value = value * 10 + (text[i] - '0');
  return value;
}

void stampText(const std::string& text, Stage stage) {
  if (auto* stamps = gStamps.load(std::memory_order_acquire))
    stamps->stamp(numberInText(text, "\"totalBidCount\""), stage, nowMicros());
}

void onServerWrite(std::uint64_t, const std::string& text) { stampText(text, kWritten); }

void onClientRead(const std::string& text) {
  auto* stamps = gStamps.load(std::memory_order_acquire);
  if (!stamps) return;
  const long long now = nowMicros();
  const long long bids = numberInText(text, "\"totalBidCount\"");
  stamps->stamp(bids, kRead, now);
  stamps->stamp(bids, kBuilt, numberInText(text, "\"sentAt\""));
}

// The real client with a stamp in front of its delegate's texts: the channel client gets every
// event as from the real one, on the queues it asks for.
class StampedSocket : public platform::WebSocketClient, public platform::WebSocketDelegate {
 public:
  static std::shared_ptr<platform::WebSocketClient> make(const std::string& url) {
    auto socket = std::shared_ptr<StampedSocket>(new StampedSocket(url));
    socket->inner_->setDelegate(socket);
    return socket;
  }
  const std::string& url() const override { return inner_->url(); }
  void setDelegate(std::weak_ptr<platform::WebSocketDelegate> delegate) override { delegate_ = std::move(delegate); }
  ReadyState readyState() const override { return inner_->readyState(); }
  void open() override { inner_->open(); }
  void send(const std::string& text) override { inner_->send(text); }
  void close() override { inner_->close(); }
  void setMessageQueue(std::shared_ptr<platform::Queue> queue) override { inner_->setMessageQueue(std::move(queue)); }
  void setMessagesOnArrival(bool onArrival) override { inner_->setMessagesOnArrival(onArrival); }

  void didOpen(platform::WebSocketClient&) override {
    if (auto d = delegate_.lock()) d->didOpen(*this);
  }
  void didReceiveMessage(platform::WebSocketClient&, const std::string& text) override {
    stampText(text, kText);
    if (auto d = delegate_.lock()) d->didReceiveMessage(*this, text);
  }
  void didFail(platform::WebSocketClient&, const std::string& error) override {
    if (auto d = delegate_.lock()) d->didFail(*this, error);
  }
  void didClose(platform::WebSocketClient&, int code, const std::string& reason) override {
    if (auto d = delegate_.lock()) d->didClose(*this, code, reason);
  }

 private:
  explicit StampedSocket(const std::string& url) : inner_(platform::BeastWebSocketClient::make(url)) {}
  std::shared_ptr<platform::BeastWebSocketClient> inner_;
  std::weak_ptr<platform::WebSocketDelegate> delegate_;
};

struct Market {
  demo::Server server;
  std::shared_ptr<demo::CoreMarket> core = demo::installCoreEndpoints(server);
  std::shared_ptr<demo::CarCatalogue> cars = std::make_shared<demo::CarCatalogue>(server.baseUrl());
  std::shared_ptr<demo::LiveAuctionEngine> engine;
  Market() {
    demo::CatalogueCar car;
    car.publishId = kCar;
    car.state = "1";
    car.startPrice = "10.00";
    car.resPrice = "20.00";
    cars->put(car);
    demo::LiveLotSeed lot;
    lot.publishId = kCar;
    lot.startHundreds = 1000;
    lot.reserveHundreds = 2000;
    lot.firstStart = 1e6;
    lot.biddingSeconds = 1e6;
    engine = std::make_shared<demo::LiveAuctionEngine>(core, std::vector<demo::LiveLotSeed>{lot},
                                                       demo::LiveAuctionEngine::Options{false}, cars);
    demo::installLiveAuction(server, engine);
    demo::installAuctionBidEndpoints(server, core, cars, engine);
  }
  ~Market() { engine->stop(); }
};

// The car as the page holds it when bidding starts.
std::shared_ptr<app::CarDetailModel> biddingCar() {
  auto detail = std::make_shared<app::CarDetailModel>();
  detail->publishID = kCar;
  detail->startPrice = "10.00";
  detail->highPrice = "10.00";
  detail->currentPriceInLastOperation = "10.00";
  detail->state = 2;
  return detail;
}

void BM_PricePushToBiddingRow(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  auto scheduler = platform::ThreadedScheduler::make(2);
  auto previousScheduler = platform::setScheduler(scheduler);
  auto previousFactory = platform::setWebSocketFactory(&StampedSocket::make);
  demo::Server::setSendProbe(&onServerWrite);
  platform::BeastWebSocketClient::setReadProbe(&onClientRead);
  {
    Market market;
    // Something on the main run loop's clock, as on the page (and a turn of the main queue that
    // looks at the server's subscriber count while nothing else arrives).
    auto pulse = platform::Timer::scheduled(0.01, true, [](platform::Timer&) {}, platform::TimerModes::Common);
    for (auto _ : state) {
      state.PauseTiming();
      std::shared_ptr<app::CarDetailModel> detail;
      std::shared_ptr<app::BiddingCell> row;
      scheduler->mainQueue()->sync([&] {
        detail = biddingCar();
        row = std::make_shared<app::BiddingCell>();
        row->setFrame({0, 0, 375, 270});
      });
      auto priceState = std::make_shared<app::LivePriceState>(app::LivePriceState::of(*detail, "2002"));
      auto stamps = std::make_shared<PushStamps>(static_cast<std::size_t>(count));
      gStamps.store(stamps.get(), std::memory_order_release);
      std::atomic<int> redrawn{0};

      auto connection = app::KDMSocketConnection::initWithHost(market.server.socketUrl());
      std::weak_ptr<app::KDMSocketConnection> weak = connection;
      const std::string session = market.core->openSession("lowfund");
      auto onPush = [priceState, detail, row, stamps, &redrawn](const std::shared_ptr<const app::KDMSocketResponseBase>& record) {
        auto push = std::dynamic_pointer_cast<const app::BidReturnModel>(record);
        if (!push || record->responseStatus() != 2) return;
        const long long bids = platform::integerValue(push->totalBidCount().value_or(""));
        stamps->stamp(bids, kRecord, nowMicros());
        if (app::checkSocketDataIsInvalidWithModel(*priceState, *push) != app::PushVerdict::Apply) return;
        const auto step = app::applySocketUpdate(*priceState, *push, 375, [] { return 4u; });
        stamps->stamp(bids, kJudged, nowMicros());
        const bool applied = detail->applyPriceUpdate(step.update);
        stamps->stamp(bids, kApplying, nowMicros());
        if (!applied) return;
        row->updateBidButtonImageWithIsHigh(detail->isHighest);
        row->updateBiddingCellWithCurrentPrice(detail->highPrice, detail->buyerTotalFee, detail->buyerTradeFee,
                                               detail->buyerAgentFee, detail->promotionFee);
        row->configCarAnimationWithIsOut(detail->isOut, detail->isOverResPrice, detail->isOverHighTenderPrice,
                                         detail->startPrice, detail->highPrice, detail->barConstant,
                                         detail->carConstant, true, step.crossing);
        stamps->stamp(bids, kRedrawn, nowMicros());
        redrawn.fetch_add(1, std::memory_order_release);
      };
      connection->open([weak, session, onPush] {
        auto self = weak.lock();
        if (!self) return;
        self->sendMessage("Login&" + session, app::KDMSocketConnection::kSendTypeLogin, [weak, onPush](const auto&) {
          if (auto self = weak.lock())
            self->sendMessage(std::string("AuctionDetail&") + kCar + "|2002", app::KDMSocketConnection::kSendTypeSubscription,
                              onPush);
        });
      });
      if (!scheduler->runUntil([&] { return market.engine->subscriberCount(kCar) == 1; }, 10)) {
        state.SkipWithError("the channel client did not subscribe within 10 s");
        break;
      }
      const auto timesBefore = threadTimes();
      state.ResumeTiming();
      market.engine->startLoad(kCar, 1000, count);
      const bool complete =
          scheduler->runUntil([&] { return redrawn.load(std::memory_order_acquire) >= count; }, count / 1000.0 + 10);
      state.PauseTiming();
      while (market.engine->loadRunning()) scheduler->runUntil([] { return false; }, 0.05);
      scheduler->runUntil([] { return false; }, 0.2);
      gStamps.store(nullptr, std::memory_order_release);
      {
        const auto timesAfter = threadTimes();
        const int mainThread = static_cast<int>(::getpid());  // the main queue runs on this thread
        double waiting = 0;
        for (const auto& [thread, t] : timesAfter) {
          const auto before = timesBefore.find(thread);
          const ThreadTimes start = before == timesBefore.end() ? ThreadTimes{} : before->second;
          waiting += static_cast<double>(t.waiting - start.waiting) / 1e6;
          if (thread == mainThread) {
            state.counters["main_thread_cpu_ms"] = static_cast<double>(t.running - start.running) / 1e6;
            state.counters["main_thread_runqueue_ms"] = static_cast<double>(t.waiting - start.waiting) / 1e6;
          }
        }
        state.counters["all_threads_runqueue_ms"] = waiting;
      }
      // The whole way from the server's write, the same from the engine's send, and each leg.
      std::vector<double> latency, fromEngine;
      std::array<std::vector<double>, kStages> legs;
      std::vector<std::pair<double, std::size_t>> byLatency;
      for (std::size_t bids = 1; bids <= static_cast<std::size_t>(count); ++bids) {
        bool whole = true;
        for (std::size_t stage = 0; stage < kStages; ++stage) whole = whole && stamps->get(bids, Stage(stage)) > 0;
        if (!whole) continue;
        latency.push_back(static_cast<double>(stamps->get(bids, kRedrawn) - stamps->get(bids, kWritten)));
        fromEngine.push_back(static_cast<double>(stamps->get(bids, kRedrawn) - stamps->get(bids, kBuilt)));
        byLatency.emplace_back(latency.back(), bids);
        for (std::size_t stage = 1; stage < kStages; ++stage)
          legs[stage].push_back(static_cast<double>(stamps->get(bids, Stage(stage)) - stamps->get(bids, Stage(stage - 1))));
      }
      state.counters["redrawn"] = redrawn.load();
      state.counters["push_to_row_p50_us"] = percentile(latency, 0.5);
      state.counters["push_to_row_p99_us"] = percentile(latency, 0.99);
      state.counters["engine_to_row_p50_us"] = percentile(fromEngine, 0.5);
      state.counters["engine_to_row_p99_us"] = percentile(fromEngine, 0.99);
      // Each leg's own p99, and its mean share of the slowest hundredth of the pushes.
      std::sort(byLatency.begin(), byLatency.end(), std::greater<>());
      const std::size_t slowest = std::max<std::size_t>(1, byLatency.size() / 100);
      for (std::size_t stage = 1; stage < kStages; ++stage) {
        const std::string leg = std::string(kStageNames[stage - 1]) + "_to_" + kStageNames[stage];
        state.counters[leg + "_p99_us"] = percentile(legs[stage], 0.99);
        state.counters[leg + "_p50_us"] = percentile(legs[stage], 0.5);
        double tail = 0;
        for (std::size_t i = 0; i < slowest && i < byLatency.size(); ++i)
          tail += static_cast<double>(stamps->get(byLatency[i].second, Stage(stage)) -
                                      stamps->get(byLatency[i].second, Stage(stage - 1)));
        state.counters[leg + "_tail_us"] = byLatency.empty() ? 0 : tail / static_cast<double>(slowest);
      }
      connection->closeSocket(nullptr);
      connection.reset();
      scheduler->runUntil([&] { return market.engine->connectionCount() == 0; }, 5);
      scheduler->mainQueue()->sync([&] { row.reset(); detail.reset(); });
      if (!complete) {
        state.SkipWithError("pushes were lost");
        break;
      }
      state.ResumeTiming();
    }
    pulse->invalidate();
  }
  platform::BeastWebSocketClient::setReadProbe(nullptr);
  demo::Server::setSendProbe(nullptr);
  platform::setWebSocketFactory(previousFactory);
  platform::setScheduler(previousScheduler);
}
BENCHMARK(BM_PricePushToBiddingRow)->Arg(3000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// One thread waking another through a condition variable, 1,000 times a second: the price of
// one hop between threads on this machine now (every push makes one).
void BM_ThreadWakeAt1000PerSecond(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    std::mutex mutex;
    std::condition_variable wake;
    long long postedAt = 0;
    bool done = false;
    std::vector<double> latency;
    latency.reserve(static_cast<std::size_t>(count));
    std::thread waiter([&] {
      std::unique_lock lock(mutex);
      for (;;) {
        wake.wait(lock, [&] { return done || postedAt != 0; });
        if (postedAt != 0) {
          latency.push_back(static_cast<double>(nowMicros() - postedAt));
          postedAt = 0;
        }
        if (done) return;
      }
    });
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) {
      std::this_thread::sleep_until(start + std::chrono::microseconds(1000LL * i));
      {
        std::lock_guard lock(mutex);
        postedAt = nowMicros();
      }
      wake.notify_one();
    }
    {
      std::lock_guard lock(mutex);
      done = true;
    }
    wake.notify_one();
    waiter.join();
    state.counters["wake_p50_us"] = percentile(latency, 0.5);
    state.counters["wake_p99_us"] = percentile(latency, 0.99);
    // A push makes one such hop (network thread to main queue); the page's goal is a push p99 of
    // at most twice this p99.
    state.counters["wake_p99_75_us"] = percentile(latency, 0.9975);
  }
}
BENCHMARK(BM_ThreadWakeAt1000PerSecond)->Arg(3000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BidTapToTakenPrice(benchmark::State& state) {
  const int bids = static_cast<int>(state.range(0));
  auto scheduler = platform::ThreadedScheduler::make(2);
  auto previousScheduler = platform::setScheduler(scheduler);
  auto previousClient = platform::setHttpClient(std::make_shared<platform::CurlHttpClient>());
  {
    app::ScopedAppContext context;
    Market market;
    auto engine = std::make_shared<app::KDMNetworkAPIEngine>(market.server.baseUrl());
    app::KDMNetworkEngines::setEngineForRole(app::KDMNetworkEngines::Role::Net, engine);
    market.engine->startBidding(kCar);
    const std::string session = market.core->openSession(demo::kDemoDealerLogin);
    std::shared_ptr<app::CarDetailModel> detail;
    std::shared_ptr<app::BiddingCell> row;
    scheduler->mainQueue()->sync([&] {
      detail = biddingCar();
      row = std::make_shared<app::BiddingCell>();
      row->setFrame({0, 0, 375, 270});
    });
    std::vector<double> latency;
    for (auto _ : state) {
      for (int i = 0; i < bids; ++i) {
        std::string price = market.engine->lot(kCar)->price;
        bool taken = false;
        const long long start = nowMicros();
        long long shownAt = 0;
        scheduler->mainQueue()->async([&, price] {
          auto api = std::make_shared<app::KDMBidAPI>(kCar, price, session);
          api->setSuccessBlock([&, price](const std::shared_ptr<app::KDMNetworkResponseBase>& reply) {
            auto bid = std::dynamic_pointer_cast<app::KDMBidResponse>(reply);
            if (!bid || bid->bidState() != 0) return;
            // As the page does once a bid is taken: the price plus one step, on the row.
            platform::mainQueue().async([&, price] {
              detail->myPrice = (app::convertStringToDecimal(price) + *app::Decimal::parse("0.05")).fixedText(2);
              detail->highPrice = detail->myPrice;
              row->updateBiddingCellWithCurrentPrice(detail->highPrice, detail->buyerTotalFee, detail->buyerTradeFee,
                                                     detail->buyerAgentFee, detail->promotionFee);
              row->showBidSuccessTip();
              shownAt = nowMicros();
              taken = true;
            });
          });
          api->startInEngine(app::KDMNetworkEngines::engineForRole(app::KDMNetworkEngines::Role::Net));
        });
        if (!scheduler->runUntil([&] { return taken; }, 5)) {
          state.SkipWithError("a bid was not taken within 5 s");
          break;
        }
        latency.push_back(static_cast<double>(shownAt - start));
      }
    }
    state.counters["bid_to_shown_p50_us"] = percentile(latency, 0.5);
    state.counters["bid_to_shown_p99_us"] = percentile(latency, 0.99);
    scheduler->mainQueue()->sync([&] { row.reset(); detail.reset(); });
    engine.reset();
  }
  platform::setHttpClient(previousClient);
  platform::setScheduler(previousScheduler);
}
BENCHMARK(BM_BidTapToTakenPrice)->Arg(500)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
