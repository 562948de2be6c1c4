// The car page of a car with a version 3 report of forty photos, its models filled from the
// demo marketplace's replies, on a 375 x 667 screen: making the page and laying out its first
// screen; drawing that screen to a PNG; and scrolling the table from top to bottom a screen at a
// time (the rows laid out per second, with the table reusing its cells).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "auction/AuctionViewController.h"
#include "cardetail/CarDetailModel.h"
#include "cardetail/CarReportModel.h"
#include "cardetail/KDMCarDetailAPI.h"
#include "cardetail/KDMCarReportV3API.h"
#include "core/net/ReplyDecoding.h"
#include "core/util/ScopedAppContext.h"
#include "demo/CarCatalogue.h"
#include "demo/CarDetailEndpoints.h"
#include "demo/PictureEndpoints.h"
#include "platform/dispatch/SimulatedScheduler.h"
#include "platform/foundation/Environment.h"
#include "platform/net/ScriptedHttpClient.h"
#include "platform/render/Render.h"
#include "platform/ui/Window.h"

namespace {

using platform::Json;

constexpr int kPhotos = 40;

struct Models {
  std::shared_ptr<app::CarDetailModel> detail = std::make_shared<app::CarDetailModel>();
  std::shared_ptr<app::CarReportModel> report = std::make_shared<app::CarReportModel>();
};

// The seeded version 3 car, given forty photos, as the page's models hold it once loaded.
Models loadedModels() {
  static const demo::CarCatalogue catalogue("http://127.0.0.1:8100");
  demo::CatalogueCar car;
  for (const auto& c : catalogue.cars())
    if (c.reportVersion == 3) {
      car = c;
      break;
    }
  car.photoCount = kPhotos;
  Models models;
  app::KDMCarDetailAPI detailApi(std::nullopt, std::nullopt);
  auto detailReply = Json({{"result", "0"}, {"message", ""}, {"data", demo::carDetailJson(car, demo::kDemoDealerUserId)}});
  auto detail = std::dynamic_pointer_cast<app::KDMCarDetailResponse>(detailApi.parseJSON(std::move(detailReply)));
  models.detail->processServerOriginalModelForShowWith(*detail->originalDetailModel());
  app::KDMCarReportV3API reportApi(std::nullopt, std::nullopt, std::nullopt, std::nullopt);
  auto reportReply = Json({{"result", "0"}, {"message", ""}, {"data", demo::carReportV3Json(catalogue, car)}});
  auto report = std::dynamic_pointer_cast<app::KDMCarReportV3Response>(reportApi.parseJSON(std::move(reportReply)));
  models.report->processServerOriginalModelV3ForShowWith(*report->originalReportModel());
  return models;
}

struct Screen {
  std::shared_ptr<platform::SimulatedScheduler> scheduler = platform::SimulatedScheduler::make();
  std::unique_ptr<app::ScopedAppContext> context;
  std::shared_ptr<platform::Window> window;
  Models models = loadedModels();

  std::shared_ptr<platform::ScriptedHttpClient> http = std::make_shared<platform::ScriptedHttpClient>();

  Screen() {
    platform::setScheduler(scheduler);
    // Every photo is the demo's picture, served at once (no network in the figures).
    http->replyTo("/images/", platform::ScriptedReply::withBody(demo::demoPicture("car", "jpg")));
    platform::setHttpClient(http);
    platform::environment().setScreen({375, 667, 2});
    context = std::make_unique<app::ScopedAppContext>();
    window = platform::Window::make();
    window->makeKeyAndVisible();
  }
  ~Screen() {
    window.reset();
    context.reset();
  }

  // A car page showing the loaded car, laid out in the window.
  std::shared_ptr<app::AuctionViewController> page() {
    auto page = std::make_shared<app::AuctionViewController>();
    page->setControllerType(99);  // no mode's set-up: nothing is requested
    auto navigation = platform::NavigationController::make(page);
    window->setRootViewController(navigation);
    page->constructAllTitleAndNameArray();
    page->registerAllCell();
    page->setControllerType(0);
    *page->carDetailModel() = *models.detail;
    *page->carReportModel() = *models.report;
    page->mainTableView()->reloadData();
    window->layoutIfNeeded();
    scheduler->runUntilIdle();
    return page;
  }
};

void BM_BuildAndLayOutCarPageV3(benchmark::State& state) {
  Screen screen;
  std::size_t rows = 0;
  for (auto _ : state) {
    auto page = screen.page();
    rows = page->mainTableView()->visibleCells().size();
    benchmark::DoNotOptimize(rows);
  }
  if (rows < 3) state.SkipWithError("the page shows too few rows");
  state.counters["rows_on_screen"] = static_cast<double>(rows);
}
BENCHMARK(BM_BuildAndLayOutCarPageV3)->Unit(benchmark::kMillisecond);

void BM_RenderCarPageV3(benchmark::State& state) {
  Screen screen;
  auto page = screen.page();
  const auto file = std::filesystem::temp_directory_path() / "bench-car-page-v3.png";
  for (auto _ : state) {
    if (!platform::renderWindowToPng(*screen.window, file.string(), 2)) state.SkipWithError("render failed");
  }
}
BENCHMARK(BM_RenderCarPageV3)->Unit(benchmark::kMillisecond);

void BM_ScrollCarPageV3TopToBottom(benchmark::State& state) {
  Screen screen;
  auto page = screen.page();
  auto table = page->mainTableView();
  const double step = table->bounds().height();
  double rowsLaidOut = 0;
  std::size_t distinctCells = 0;
  for (auto _ : state) {
    std::set<const platform::TableViewCell*> cells;
    table->setContentOffset({0, 0});
    auto previous = table->indexPathsForVisibleRows();
    const double bottom = table->contentSize().height - table->bounds().height();
    for (double y = step; y < bottom + step; y += step) {
      table->setContentOffset({0, std::min(y, bottom)});
      table->layoutIfNeeded();
      const auto visible = table->indexPathsForVisibleRows();
      // The rows that came on screen with this step were dequeued, filled and laid out.
      for (const auto& path : visible)
        if (std::find(previous.begin(), previous.end(), path) == previous.end()) ++rowsLaidOut;
      for (const auto& cell : table->visibleCells()) cells.insert(cell.get());
      previous = visible;
    }
    distinctCells = cells.size();
  }
  state.counters["rows_laid_out_per_s"] = benchmark::Counter(rowsLaidOut, benchmark::Counter::kIsRate);
  state.counters["cells_made"] = static_cast<double>(distinctCells);
  int all = 0;
  for (int s = 0; s < table->numberOfSections(); ++s) all += table->numberOfRowsInSection(s);
  state.counters["rows"] = all;
}
BENCHMARK(BM_ScrollCarPageV3TopToBottom)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
