// The desktop window's costs on a page like the car list (a navigation bar, 12 rows of a picture,
// two labels, an icon and a bid button over the app's own assets):
//   BM_FullRedraw      one whole frame drawn by the renderer into a window-sized surface, at 1x,
//                      2x and 3x (the frame budget at 60 frames a second is 16.7 ms; the target
//                      for 2x is under 8 ms);
//   BM_WindowFrame     under Xvfb (started once here on a free display): the window at 1x, 2x and
//                      3x while a live price changes on the page every frame; each iteration is
//                      one whole frame, GTK's paint phase through handing it to the display (the
//                      app's drawing, GTK's snapshot and renderer). Median and p99 are reported as
//                      counters (target at 2x: p99 under 8 ms).
//   BM_ReleaseToFrame  under the same Xvfb: a real mouse click (xdotool) on a row's button, from
//                      the release reaching the window to the end of the frame after it.
//                      Both are skipped when Xvfb cannot start.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <fcntl.h>
#include <glib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>
#include <thread>

#include "platform/dispatch/ThreadedScheduler.h"
#include "platform/render/Render.h"
#include "platform/shell/DesktopWindow.h"
#include "platform/ui/Control.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"

extern char** environ;

namespace {

using namespace platform;
using Clock = std::chrono::steady_clock;

constexpr int kRows = 12;
constexpr double kWidth = 375, kHeight = 667;

class Lots : public TableViewDataSource, public TableViewDelegate {
 public:
  int numberOfRowsInSection(TableView&, int) override { return kRows; }
  std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& t, IndexPath path) override {
    auto cell = t.dequeueReusableCellWithIdentifier("lot", path);
    auto content = cell->contentView();
    if (content->subviewCount() < 4) {
      auto picture = makeView<ImageView>(Image::named("CarListImgDefault"));
      picture->setFrame(Rect::make(10, 8, 100, 70));
      content->addSubview(picture);
      auto title = makeView<Label>(Rect::make(118, 8, 245, 20));
      title->setFont(Font::system(15));
      title->setTag(1);
      content->addSubview(title);
      auto price = makeView<Label>(Rect::make(118, 34, 160, 20));
      price->setTextColor(Color::rgb(255, 112, 26));
      price->setTag(2);
      content->addSubview(price);
      auto icon = makeView<ImageView>(Image::named("map_pin"));
      icon->setFrame(Rect::make(118, 58, 16, 16));
      content->addSubview(icon);
      auto bid = makeView<Button>(Rect::make(290, 48, 75, 30));
      bid->setBackgroundImage(Image::named("button_orange"), ControlState::Normal);
      bid->setBackgroundImage(Image::named("button_orange_pressed"), ControlState::Highlighted);
      bid->setTitle("出价", ControlState::Normal);
      bid->setTag(3);
      content->addSubview(bid);
    }
    if (auto title = std::dynamic_pointer_cast<Label>(content->viewWithTag(1))) {
      title->setText("大众帕萨特 2012款 1.8TSI 第" + std::to_string(path.row + 1) + "号");
    }
    if (auto price = std::dynamic_pointer_cast<Label>(content->viewWithTag(2))) {
      price->setText("当前价 " + std::to_string(9 + path.row) + ".80万");
    }
    return cell;
  }
  double heightForRowAtIndexPath(TableView&, IndexPath) override { return 86; }
};

class ListPage : public ViewController {
 public:
  std::shared_ptr<Lots> lots = std::make_shared<Lots>();
  std::shared_ptr<TableView> table;
  void viewDidLoad() override {
    ViewController::viewDidLoad();
    setTitle("全部拍品");
    table = makeView<TableView>(view()->bounds());
    table->registerClass("lot");
    table->setDataSource(lots);
    table->setDelegate(lots);
    view()->addSubview(table);
  }
};

struct App {
  std::shared_ptr<ThreadedScheduler> scheduler = ThreadedScheduler::make(2);
  std::shared_ptr<Window> window;
  std::shared_ptr<ListPage> page = std::make_shared<ListPage>();
  App() {
    setScheduler(scheduler);
    window = Window::make(Rect::make(0, 0, kWidth, kHeight));
    window->setRootViewController(NavigationController::make(page));
    window->makeKeyAndVisible();
    window->layoutIfNeeded();
  }
  ~App() { setScheduler(nullptr); }
};

void BM_FullRedraw(benchmark::State& state) {
  App app;
  const double scale = static_cast<double>(state.range(0));
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(kWidth * scale),
                                                        static_cast<int>(kHeight * scale));
  for (auto _ : state) {
    cairo_t* cr = cairo_create(surface);
    drawWindow(cr, *app.window, scale);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
  }
  cairo_surface_destroy(surface);
}
BENCHMARK(BM_FullRedraw)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

// Xvfb on a display number it picks itself; it dies with this process.
std::string launchXvfb() {
  int fds[2];
  if (pipe(fds) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    dup2(fds[1], 3);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "1280x1600x24", "-nolisten", "tcp",
           static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  std::string number;
  char c;
  while (pid > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  return number.empty() ? std::string() : ":" + number;
}

// One display for the whole run: GTK opens the first display it is given and keeps it, so every
// benchmark and repetition uses that one.
std::string startXvfb() {
  static const std::string display = [] {
    std::string d = launchXvfb();
    if (!d.empty()) {
      setenv("DISPLAY", d.c_str(), 1);
      setenv("GDK_BACKEND", "x11", 1);
      setenv("GTK_A11Y", "none", 1);
    }
    return d;
  }();
  return display;
}

void pumpOnce() {
  if (!g_main_context_iteration(nullptr, FALSE)) std::this_thread::sleep_for(std::chrono::microseconds(200));
}

// Shows `app`'s window at `scale` and waits for its first frame; false when it cannot show.
bool showWindow(DesktopWindow& desktop, benchmark::State& state) {
  std::string why;
  if (!desktop.show(&why)) {
    state.SkipWithError(why.c_str());
    return false;
  }
  const auto ready = Clock::now() + std::chrono::seconds(10);
  while ((desktop.nativeWindowId() == 0 || desktop.framesDrawn() == 0) && Clock::now() < ready) pumpOnce();
  return desktop.framesDrawn() > 0;
}

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const auto at = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
  return v[std::min(at, v.size() - 1)];
}

void BM_WindowFrame(benchmark::State& state) {
  if (startXvfb().empty()) {
    state.SkipWithError("Xvfb cannot start");
    return;
  }
  App app;
  const double scale = static_cast<double>(state.range(0));
  DesktopWindow desktop(app.window, nullptr, {.scale = scale, .controls = false});
  if (!showWindow(desktop, state)) return;
  // The second row's price, as a live price push changes it.
  std::shared_ptr<Label> price;
  for (auto& cell : app.page->table->visibleCells()) {
    if (auto l = std::dynamic_pointer_cast<Label>(cell->contentView()->viewWithTag(2)); l && !price) price = l;
  }
  if (!price) {
    state.SkipWithError("no price label on the page");
    return;
  }
  std::vector<double> frames;
  int bid = 0;
  for (auto _ : state) {
    const std::uint64_t before = desktop.framesDrawn();
    mainQueue().async([price, n = ++bid] { price->setText("当前价 " + std::to_string(10 + n % 90) + ".80万"); });
    const auto deadline = Clock::now() + std::chrono::seconds(2);
    while (desktop.framesDrawn() == before && Clock::now() < deadline) pumpOnce();
    if (desktop.framesDrawn() == before) {
      state.SkipWithError("no frame followed the change");
      break;
    }
    frames.push_back(desktop.lastFrameSeconds());
    state.SetIterationTime(desktop.lastFrameSeconds());
  }
  state.counters["median_ms"] = percentile(frames, 0.5) * 1000;
  state.counters["p99_ms"] = percentile(frames, 0.99) * 1000;
  state.counters["draw_ms"] = desktop.lastDrawSeconds() * 1000;
}
BENCHMARK(BM_WindowFrame)->Arg(1)->Arg(2)->Arg(3)->UseManualTime()->Iterations(300)->Unit(benchmark::kMillisecond);

bool runXdotool(const std::vector<std::string>& args, const std::function<void()>& pump) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, "xdotool", nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  while (waitpid(pid, &status, WNOHANG) != pid) {
    if (Clock::now() > deadline) return false;
    pump();
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_ReleaseToFrame(benchmark::State& state) {
  if (startXvfb().empty()) {
    state.SkipWithError("Xvfb cannot start");
    return;
  }
  App app;
  DesktopWindow desktop(app.window, nullptr, {.controls = false});
  if (!showWindow(desktop, state)) return;
  auto pump = pumpOnce;
  const std::string id = std::to_string(desktop.nativeWindowId());
  const auto origin = desktop.screenOrigin();
  // The bid button of the second row, in the window's pixels.
  const std::string x = std::to_string(static_cast<int>(origin.x + 327 * 2));
  const std::string y = std::to_string(static_cast<int>(origin.y + (64 + 86 + 63) * 2));
  for (auto _ : state) {
    if (!runXdotool({"xdotool", "mousemove", "--window", id, x, y, "click", "1"}, pump)) {
      state.SkipWithError("xdotool failed");
      break;
    }
    // The frame after the release comes within a display frame or two; then nothing more changes.
    const auto settle = Clock::now() + std::chrono::milliseconds(100);
    while (Clock::now() < settle) pump();
    state.SetIterationTime(desktop.releaseToFrameSeconds());
  }
}
BENCHMARK(BM_ReleaseToFrame)->UseManualTime()->Iterations(40)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
