// How long a fetched web page holds the thread that answers taps: from the page's reply arriving
// to the page laid out in its web view (or its failure reported), through the app's own fetcher.
// Pages of many lines, of long paragraphs and nested deep, all within the fetcher's size limit.
//
// The main queue runs on the benchmark's thread, so "tap_ms" (that thread's CPU time per page) is
// what a person waits for before a tap is answered; work done on other threads is not in it.
// "tap_ns_per_byte" is the same per byte of the page: flat while that work grows with the page's
// size. The real time of each case includes the reading done away from that thread.
#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>
#include <optional>
#include <string>

#include "app/WebPageFetcher.h"
#include "platform/dispatch/ThreadedScheduler.h"
#include "platform/net/ScriptedHttpClient.h"
#include "platform/ui/WebView.h"

namespace {

using namespace platform;

constexpr char kUrl[] = "http://pages.example.com/page.html";
constexpr std::size_t kMaxPageBytes = 2 * 1024 * 1024;  // the largest page the fetcher takes

double threadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

struct Outcome : WebViewDelegate {
  bool ended = false;
  bool failed = false;
  void webViewDidFinishLoad(WebView&) override { ended = true; }
  void didFailLoadWithError(WebView&, const WebError&) override { ended = failed = true; }
};

// Words of a page: `chars` characters of short words and spaces.
std::string words(std::size_t chars) {
  static const std::string kWords = "auction dealer bidding deposit vehicle 检测报告 inspection transfer ";
  std::string out;
  while (out.size() < chars) out += kWords;
  out.resize(chars);
  return out;
}

// Shows `html` as a fetched page in a fresh web view once per iteration and reports the time the
// main thread spent on it. `shouldFail` is the outcome each load must have (none: either; "failed"
// counts the share of loads that failed).
void showPages(benchmark::State& state, const std::string& html, std::optional<bool> shouldFail) {
  auto scheduler = ThreadedScheduler::make(4);
  auto previous = setScheduler(scheduler);
  auto http = std::make_shared<ScriptedHttpClient>();
  auto previousHttp = setHttpClient(http);
  ScriptedReply reply = ScriptedReply::withBody(html);
  reply.headers = {{"Content-Type", "text/html; charset=utf-8"}};
  http->replyTo(kUrl, reply);
  app::WebPageFetcher::install();

  double tapSeconds = 0;
  double failures = 0;
  for (auto _ : state) {
    auto outcome = std::make_shared<Outcome>();
    auto web = makeView<WebView>(Rect::make(0, 0, 375, 667));
    web->setDelegate(outcome);
    const double start = threadCpuSeconds();
    web->loadRequest({kUrl});
    if (!scheduler->runUntil([&] { return outcome->ended; }, 120)) {
      state.SkipWithError("the page never ended");
      break;
    }
    tapSeconds += threadCpuSeconds() - start;
    failures += outcome->failed ? 1 : 0;
    if (shouldFail && outcome->failed != *shouldFail) {
      state.SkipWithError(*shouldFail ? "the page was shown" : "the page failed");
      break;
    }
    benchmark::DoNotOptimize(web->scrollView()->contentSize());
  }
  const auto pages = static_cast<double>(state.iterations());
  state.counters["tap_ms"] = pages > 0 ? tapSeconds * 1e3 / pages : 0;
  state.counters["tap_ns_per_byte"] = pages > 0 ? tapSeconds * 1e9 / pages / static_cast<double>(html.size()) : 0;
  state.counters["page_KB"] = static_cast<double>(html.size()) / 1024;
  state.counters["failed"] = pages > 0 ? failures / pages : 0;

  WebView::setPageFetcher(nullptr);
  setHttpClient(previousHttp);
  scheduler->shutdown();
  setScheduler(previous);
}

// A plain page of lines: each a paragraph of `chars` characters.
void BM_PageOfLines(benchmark::State& state) {
  const auto lines = static_cast<std::size_t>(state.range(0));
  const auto chars = static_cast<std::size_t>(state.range(1));
  std::string html = "<html><head><title>帮助</title></head><body>";
  const std::string line = "<p>" + words(chars) + "</p>\n";
  for (std::size_t i = 0; i < lines; ++i) html += line;
  html += "</body></html>";
  showPages(state, html, false);
}
BENCHMARK(BM_PageOfLines)
    ->Apply([](benchmark::internal::Benchmark* b) {
      for (long lines : {1000, 3000, 10000, 34000})
        for (long chars : {10, 30, 100, 300, 1000})
          if (static_cast<std::size_t>(lines * (chars + 8)) <= kMaxPageBytes) b->Args({lines, chars});
    })
    ->ArgNames({"lines", "chars"})
    ->MinWarmUpTime(0.1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// A page of `bytes` in paragraphs of `paragraph` bytes each (one paragraph when they are equal).
void BM_PageOfParagraphs(benchmark::State& state) {
  const auto bytes = static_cast<std::size_t>(state.range(0));
  const auto paragraph = static_cast<std::size_t>(state.range(1));
  std::string html = "<title>说明</title>";
  while (html.size() + paragraph + 8 <= bytes) html += "<p>" + words(paragraph) + "</p>\n";
  showPages(state, html, false);
}
BENCHMARK(BM_PageOfParagraphs)
    ->Apply([](benchmark::internal::Benchmark* b) {
      for (long bytes : {256 << 10, 512 << 10, 1 << 20}) {
        b->Args({bytes, 1 << 10});
        b->Args({bytes, bytes - 64});
      }
    })
    ->ArgNames({"bytes", "paragraph"})
    ->MinWarmUpTime(0.1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// A page of elements nested `depth` deep. The reader's work grows faster than the depth; past its
// bounds the page fails to load, as a page that cannot be read.
void BM_PageNestedDeep(benchmark::State& state) {
  const auto depth = static_cast<std::size_t>(state.range(0));
  std::string html;
  for (std::size_t i = 0; i < depth; ++i) html += "<div>";
  html += "x";
  showPages(state, html, std::nullopt);
}
BENCHMARK(BM_PageNestedDeep)
    ->Arg(37500)
    ->Arg(75000)
    ->Arg(150000)
    ->ArgName("depth")
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
