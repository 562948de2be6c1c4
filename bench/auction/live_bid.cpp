// The live car page's two hot paths against the demo marketplace on loopback, through the pieces
// the page itself uses:
//   BM_PricePushToBiddingRow  an "update" push, 1,000 a second, from the server's send to the
//                             bidding row redrawn on the main queue: the channel client's record,
//                             the validity rule and the update's steps on the channel queue, the
//                             model's ordered apply on the main queue and the row's setters
//                             (p50, p99 in microseconds);
//   BM_BidTapToTakenPrice     a bid request (KDMBidAPI over curl) to the taken price written and
//                             shown by the bidding row on the main queue (p50, p99).
// The send time of a push is read from a bare follower's copy of the same push (the server stamps
// each follower's copy as it sends it).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>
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

// A bare follower that keeps each push's send time by its bid count.
class SendTimes : public platform::WebSocketDelegate {
 public:
  void didOpen(platform::WebSocketClient&) override {}
  void didReceiveMessage(platform::WebSocketClient&, const std::string& text) override {
    auto push = platform::convertStringToJson(text);
    if (!push || !push->contains("sentAt")) return;
    std::lock_guard lock(mutex);
    sentAt[platform::integerValue(platform::stringForKey(*push, "totalBidCount").value_or(""))] =
        (*push)["sentAt"].get<long long>();
  }
  void didFail(platform::WebSocketClient&, const std::string&) override {}
  void didClose(platform::WebSocketClient&, int, const std::string&) override {}
  std::mutex mutex;
  std::map<long long, long long> sentAt;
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
  {
    Market market;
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
      auto queue = platform::makeSerialQueue("com.dorvantel.socketqueque");
      auto priceState = std::make_shared<app::LivePriceState>(app::LivePriceState::of(*detail, "2002"));
      std::mutex mutex;
      // Bid count, handed to the page by the channel client, redrawn.
      struct Shown {
        long long bids, arrived, redrawn;
      };
      std::vector<Shown> shown;

      auto times = std::make_shared<SendTimes>();
      auto raw = platform::BeastWebSocketClient::make(market.server.socketUrl());
      raw->setDelegate(times);
      raw->open();
      raw->send("Login&" + market.core->openSession(demo::kDemoDealerLogin));
      raw->send(std::string("AuctionDetail&") + kCar + "|3001");

      auto connection = app::KDMSocketConnection::initWithHost(market.server.socketUrl());
      std::weak_ptr<app::KDMSocketConnection> weak = connection;
      const std::string session = market.core->openSession("lowfund");
      std::weak_ptr<app::CarDetailModel> weakDetail = detail;
      auto onPush = [queue, priceState, weakDetail, row, &mutex, &shown](const std::shared_ptr<const app::KDMSocketResponseBase>& record) {
        auto push = std::dynamic_pointer_cast<const app::BidReturnModel>(record);
        if (!push || record->responseStatus() != 2) return;
        const long long arrived = nowMicros();
        queue->async([queue, priceState, weakDetail, row, push, arrived, &mutex, &shown] {
          if (app::checkSocketDataIsInvalidWithModel(*priceState, *push) != app::PushVerdict::Apply) return;
          const auto step = app::applySocketUpdate(*priceState, *push, 375, [] { return 4u; });
          const long long bids = platform::integerValue(push->totalBidCount().value_or(""));
          app::CarDetailModel::postPriceUpdate(weakDetail, step.update, [weakDetail, row, step, bids, arrived, &mutex, &shown](bool applied) {
            auto d = weakDetail.lock();
            if (!applied || !d) return;
            row->updateBidButtonImageWithIsHigh(d->isHighest);
            row->updateBiddingCellWithCurrentPrice(d->highPrice, d->buyerTotalFee, d->buyerTradeFee, d->buyerAgentFee,
                                                   d->promotionFee);
            row->configCarAnimationWithIsOut(d->isOut, d->isOverResPrice, d->isOverHighTenderPrice, d->startPrice,
                                             d->highPrice, d->barConstant, d->carConstant, true, step.crossing);
            const long long at = nowMicros();
            std::lock_guard lock(mutex);
            shown.push_back({bids, arrived, at});
          });
        });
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
      if (!scheduler->runUntil([&] { return market.engine->subscriberCount(kCar) == 2; }, 10)) {
        state.SkipWithError("the followers did not subscribe within 10 s");
        break;
      }
      state.ResumeTiming();
      market.engine->startLoad(kCar, 1000, count);
      const bool complete = scheduler->runUntil(
          [&] {
            std::lock_guard lock(mutex);
            return static_cast<int>(shown.size()) >= count;
          },
          count / 1000.0 + 10);
      state.PauseTiming();
      while (market.engine->loadRunning()) scheduler->runUntil([] { return false; }, 0.05);
      scheduler->runUntil([] { return false; }, 0.2);
      // The whole way, and its two halves: from the server's send until the channel client hands
      // the record over (server and client network threads, the main-queue delivery), and from
      // there to the row (the channel queue, the ordered apply on the main queue, the setters).
      std::vector<double> latency, toChannel, toRow;
      {
        std::scoped_lock lock(mutex, times->mutex);
        for (const auto& s : shown) {
          toRow.push_back(static_cast<double>(s.redrawn - s.arrived));
          if (auto sent = times->sentAt.find(s.bids); sent != times->sentAt.end()) {
            latency.push_back(static_cast<double>(s.redrawn - sent->second));
            toChannel.push_back(static_cast<double>(s.arrived - sent->second));
          }
        }
        state.counters["redrawn"] = static_cast<double>(shown.size());
      }
      state.counters["push_to_row_p50_us"] = percentile(latency, 0.5);
      state.counters["push_to_row_p99_us"] = percentile(latency, 0.99);
      state.counters["send_to_channel_p99_us"] = percentile(toChannel, 0.99);
      state.counters["channel_to_row_p50_us"] = percentile(toRow, 0.5);
      state.counters["channel_to_row_p99_us"] = percentile(toRow, 0.99);
      connection->closeSocket(nullptr);
      raw->close();
      connection.reset();
      raw.reset();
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
  platform::setScheduler(previousScheduler);
}
BENCHMARK(BM_PricePushToBiddingRow)->Arg(3000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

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
