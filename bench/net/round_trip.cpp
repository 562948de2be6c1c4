// One request through the engine, the curl client and the in-process demo marketplace on
// loopback, and back to the main queue: the latency a page sees, as median and 99th percentile.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "core/net/NetworkAPIBase.h"
#include "demo/CoreEndpoints.h"
#include "demo/Server.h"
#include "platform/dispatch/ThreadedScheduler.h"
#include "platform/net/CurlHttpClient.h"

namespace {

// Times requests one after another: each iteration starts the same API object again and runs the
// scheduler until a callback sets a flag. Scheduler and HTTP client are process-wide, so the
// benchmark installs its own before the server and engine exist and puts the previous ones back
// once the block holding them has closed. Percentiles are picked by nearest rank from a sorted
// copy: 2000 samples at 0.99 give 0.99 * 1999 + 0.5 = 1979.51, cut to index 1979; no samples give
// 0.
double percentile(std::vector<double> values, double fraction) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const auto index = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(index, values.size() - 1)];
}

void BM_StartBannerRoundTrip(benchmark::State& state) {
  auto scheduler = platform::ThreadedScheduler::make(2);
  auto previousScheduler = platform::setScheduler(scheduler);
  auto previousClient = platform::setHttpClient(std::make_shared<platform::CurlHttpClient>());
  {
    demo::Server server;
    demo::installCoreEndpoints(server);
    auto engine = std::make_shared<app::KDMNetworkAPIEngine>(server.baseUrl());
    auto api = app::KDMNetworkAPIBase::apiWithURL("Orther/StartBanner.ashx", "POST",
                                                  {{"width", "750.000000"}, {"height", "1334.000000"}}, {}, "json");
    bool done = false;
    // Once false it stays false, so one bad reply among the iterations still marks the run; a null
    // reply counts as bad.
    bool ok = true;
    api->setSuccessBlock([&](const auto& reply) {
      done = true;
      ok = ok && reply && reply->result() == 0;
    });
    api->setFailBlock([&](const auto&) {
      done = true;
      ok = false;
    });

    std::vector<double> micros;
    micros.reserve(static_cast<std::size_t>(state.max_iterations));
    for (auto _ : state) {
      // Cleared before the start, or the previous reply's flag would end the wait at once.
      done = false;
      const auto start = std::chrono::steady_clock::now();
      api->startInEngine(engine);
      if (!scheduler->runUntil([&] { return done; }, 5)) {
        state.SkipWithError("no reply within 5 s");
        break;
      }
      micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    if (!ok) state.SkipWithError("a request failed");
    state.counters["median_us"] = percentile(micros, 0.5);
    state.counters["p99_us"] = percentile(micros, 0.99);
  }
  platform::setHttpClient(previousClient);
  platform::setScheduler(previousScheduler);
}
BENCHMARK(BM_StartBannerRoundTrip)->Iterations(2000)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
