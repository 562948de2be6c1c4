// A 375x667 page holding a table of 20 rows (a title and a price each): the layout pass alone,
// and layout plus drawing the page to a PNG at 1x and 2x.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "platform/dispatch/SimulatedScheduler.h"
#include "platform/foundation/Environment.h"
#include "platform/render/Render.h"
#include "platform/ui/TableView.h"

namespace {

using namespace platform;

// Measures laying out a table page that has no window, with and without drawing it. Page installs
// a simulated scheduler before it builds the view tree, then lays the tree out once, so the timed
// passes begin with a loaded table. Each pass goes through Page::layout, where the table asks Lots
// for its rows again.
constexpr int kRows = 20;
constexpr double kWidth = 375, kHeight = 667;

class Lots : public TableViewDataSource, public TableViewDelegate {
 public:
  int numberOfRowsInSection(TableView&, int) override { return kRows; }
  std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& t, IndexPath path) override {
    auto cell = t.dequeueReusableCellWithIdentifier("lot", path);
    cell->textLabel()->setText("宝马 3系 2018款 320Li 第" + std::to_string(path.row + 1) + "号");
    cell->textLabel()->setFont(Font::system(15));
    if (cell->contentView()->subviewCount() < 3) {
      auto price = makeView<Label>(Rect::make(kWidth - 110, 4, 100, 24));
      price->setTextAlignment(TextAlignment::Right);
      price->setTextColor(Color::rgb(255, 102, 0));
      price->setTag(7);
      cell->contentView()->addSubview(price);
    }
    // Looked up by tag because a reused cell can skip the block above. The text is set on every
    // call, as the cell may last have shown another row: row 0 reads 12.50万, row 19 31.50万.
    if (auto price = std::dynamic_pointer_cast<Label>(cell->contentView()->viewWithTag(7))) {
      price->setText(std::to_string(12 + path.row) + ".50万");
    }
    return cell;
  }
  // 667 / 20 = 33.35 points, so the rows together fill the page height exactly; BM_LayoutPage
  // relies on all of them being visible.
  double heightForRowAtIndexPath(TableView&, IndexPath) override { return kHeight / kRows; }
};

struct Page {
  std::shared_ptr<SimulatedScheduler> sched = SimulatedScheduler::make();
  std::shared_ptr<Lots> lots = std::make_shared<Lots>();
  std::shared_ptr<View> root;
  std::shared_ptr<TableView> table;

  Page() {
    setScheduler(sched);
    root = makeView<View>(Rect::make(0, 0, kWidth, kHeight));
    root->setBackgroundColor(Color::white());
    table = makeView<TableView>(Rect::make(0, 0, kWidth, kHeight));
    table->registerClass("lot");
    table->setDataSource(lots);
    table->setDelegate(lots);
    root->addSubview(table);
    layout();
  }
  static void markAll(View& v) {
    v.setNeedsLayout();
    for (const auto& s : v.subviews()) markAll(*s);
  }
  // Marking comes after the reload so that it reaches the views the table holds by then; marking
  // the whole tree keeps layoutIfNeeded from passing over unchanged views.
  void layout() {
    table->reloadData();
    markAll(*root);
    root->layoutIfNeeded();
  }
};

void BM_LayoutPage(benchmark::State& state) {
  Page page;
  for (auto _ : state) {
    page.layout();
    benchmark::DoNotOptimize(page.table->visibleCells().size());
  }
  // Checked after the timed loop: a pass that laid out fewer rows would only look faster.
  if (page.table->visibleCells().size() != kRows) state.SkipWithError("not every row is on screen");
}
BENCHMARK(BM_LayoutPage)->Unit(benchmark::kMicrosecond);

void BM_LayoutAndRenderPage(benchmark::State& state) {
  Page page;
  const double scale = static_cast<double>(state.range(0));
  const std::string path = (std::filesystem::temp_directory_path() / "kdm-bench-page.png").string();
  for (auto _ : state) {
    // Inside the timed loop, so the result covers layout, drawing and writing the PNG, which goes
    // to the same path each time.
    page.layout();
    if (!renderToPng(*page.root, path, scale)) state.SkipWithError("render failed");
  }
}
BENCHMARK(BM_LayoutAndRenderPage)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
