// The car list: decoding and mapping one twenty-car list reply, as the demo marketplace serves it,
// against nlohmann's parse alone of the same text; and scrolling a list of 200 cars on a 375 x 667
// screen from top to bottom a screen at a time (the rows laid out per second, the table reusing
// its cells).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <set>
#include <string>

#include "core/net/ReplyDecoding.h"
#include "demo/CarCatalogue.h"
#include "demo/DiscoveryEndpoints.h"
#include "discovery/ChooseCarViewController.h"
#include "discovery/KDMCarListAPI.h"
#include "discovery/LocationManager.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "tests/support/AppTestEnvironment.h"

namespace {

using platform::Json;

// A reply of `count` cars, the catalogue's cars over and over with their own ids.
std::string listReply(std::size_t count) {
  static const demo::CarCatalogue catalogue("http://127.0.0.1:8100");
  const auto cars = catalogue.cars();
  Json list = Json::array();
  for (std::size_t i = 0; i < count; ++i) {
    auto car = cars[i % cars.size()];
    car.publishId = std::to_string(40001 + i);
    list.push_back(demo::carListItemJson(catalogue, car, demo::kDemoDealerUserId));
  }
  const Json data = {{"pageIndex", 1}, {"lastPublishID", std::to_string(40000 + count)}, {"auctionListEntity", list}};
  return Json({{"result", "0"}, {"message", ""}, {"data", data}}).dump(2);
}

void BM_DecodeAndMapCarList20(benchmark::State& state) {
  const std::string text = listReply(20);
  app::KDMCarListAPI api(std::nullopt, "");
  std::size_t cars = 0;
  for (auto _ : state) {
    auto decoded = app::decodeReplyValue(text);
    auto response = std::dynamic_pointer_cast<app::KDMCarListResponse>(api.parseJSON(std::move(*decoded)));
    cars = response->auctionListEntity().size();
    benchmark::DoNotOptimize(cars);
  }
  if (cars != 20) state.SkipWithError("the list did not map");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  state.counters["reply_bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_DecodeAndMapCarList20)->Unit(benchmark::kMicrosecond);

void BM_ParseOnlyCarList20(benchmark::State& state) {
  const std::string text = listReply(20);
  for (auto _ : state) {
    auto parsed = Json::parse(text);
    benchmark::DoNotOptimize(parsed);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseOnlyCarList20)->Unit(benchmark::kMicrosecond);

void BM_ScrollCarList200(benchmark::State& state) {
  // No selection is stored: the scripted reply answers whatever cities are asked for.
  app::test::AppTestEnvironment environment(
      app::test::AppTestOptions{.scriptedHttp = true, .screen = platform::ScreenMetrics{375, 667, 2}});
  app::registerDiscoveryPages();
  environment.http()->replyTo("GetAuctionList.ashx", platform::ScriptedReply::withBody(listReply(200)));
  auto window = platform::Window::make();
  window->makeKeyAndVisible();
  auto list = std::make_shared<app::ChooseCarViewController>();
  window->setRootViewController(platform::NavigationController::make(list));
  window->layoutIfNeeded();
  environment.scheduler()->runUntilIdle();
  auto table = list->tableView();
  if (!table || list->dataArr().size() != 200) {
    state.SkipWithError("the list did not load");
    return;
  }
  // A finger's worth at a time: one row's height per step, counting the rows that come into view
  // (each one a cell dequeued and filled).
  const double step = app::AttentionCarTableViewCell::kRowHeight;
  double cellsLaidOut = 0;
  std::set<const platform::TableViewCell*> reused;
  for (auto _ : state) {
    table->setContentOffset({0, 0});
    const double end = table->contentSize().height - table->bounds().height();
    auto shown = table->indexPathsForVisibleRows();
    int lastShown = shown.empty() ? 0 : shown.back().row;
    for (double offset = step; offset <= end + step; offset += step) {
      table->setContentOffset({0, std::min(offset, end)});
      shown = table->indexPathsForVisibleRows();
      if (!shown.empty() && shown.back().row > lastShown) {
        cellsLaidOut += shown.back().row - lastShown;
        lastShown = shown.back().row;
      }
      for (const auto& cell : table->visibleCells()) reused.insert(cell.get());
    }
  }
  state.counters["cells_laid_out_per_s"] = benchmark::Counter(cellsLaidOut, benchmark::Counter::kIsRate);
  state.counters["cells_made"] = static_cast<double>(reused.size());
  window.reset();
  list.reset();
}
BENCHMARK(BM_ScrollCarList200)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
