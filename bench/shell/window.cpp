// The desktop window's costs on a page like the car list (a navigation bar, 12 rows of a picture,
// two labels, an icon and a bid button over the app's own assets):
//   BM_FullRedraw      one whole frame drawn by the renderer into a window-sized surface, at 1x,
//                      2x and 3x (the frame budget at 60 frames a second is 16.7 ms; the target
//                      for 2x is under 8 ms);
//   BM_WindowFrame     under Xvfb (started once here on a free display): the window at 1x, 2x and
//                      3x while a live price changes on the page every frame; each iteration is
//                      one whole frame: GTK's paint phase (the app's drawing, GTK's snapshot and
//                      renderer, the picture handed to the display) through the display having it
//                      (a round trip to the X server after the paint phase). Median and p99 of the
//                      whole frame and of the app's own drawing in it are reported as counters
//                      (target at 2x: p99 under 8 ms);
//   BM_LiveCarFrame    the same frames of the app itself against the demo marketplace in this
//                      process: the demo dealer signed in, a car's page open while the car is
//                      bidding and the marketplace pushes a new price 60 times a second (its
//                      countdown, price row and bid buttons change with each);
//   BM_ReleaseToFrame  under the same Xvfb: a real mouse click (xdotool) on a row's button, from
//                      the release reaching the window to the end of the frame after it.
//                      All but the first are skipped when Xvfb cannot start.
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
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>
#include <thread>
#include <filesystem>
#include <optional>

#include <gtk/gtk.h>

#include "app/AppDelegate.h"
#include "app/MainNavigator.h"
#include "app/SplashViewController.h"
#include "auction/AuctionViewController.h"
#include "core/Application.h"
#include "core/net/ServerAuthority.h"
#include "core/util/ScopedAppContext.h"
#include "demo/CoreEndpoints.h"
#include "demo/Server.h"
#include "discovery/GuessLikePopManager.h"
#include "platform/dispatch/ThreadedScheduler.h"
#include "platform/foundation/Environment.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/TextInput.h"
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

// The whole of every frame the window draws: from the start of GTK's paint phase through a round
// trip to the X server after it (so the display has the picture), with the app's own drawing in it.
class FrameRecorder {
 public:
  explicit FrameRecorder(DesktopWindow& desktop) : desktop_(desktop) {
    GList* windows = gtk_window_list_toplevels();
    for (GList* w = windows; w && !clock_; w = w->next) {
      if (gtk_widget_get_visible(GTK_WIDGET(w->data))) {
        display_ = gtk_widget_get_display(GTK_WIDGET(w->data));
        clock_ = gtk_widget_get_frame_clock(GTK_WIDGET(w->data));
      }
    }
    g_list_free(windows);
    if (!clock_) return;
    g_object_ref(clock_);
    g_signal_connect(clock_, "before-paint", G_CALLBACK(beforePaint), this);
    g_signal_connect(clock_, "after-paint", G_CALLBACK(afterPaint), this);
  }
  ~FrameRecorder() {
    if (!clock_) return;
    g_signal_handlers_disconnect_by_data(clock_, this);
    g_object_unref(clock_);
  }
  FrameRecorder(const FrameRecorder&) = delete;
  FrameRecorder& operator=(const FrameRecorder&) = delete;

  bool ok() const { return clock_ != nullptr; }
  std::vector<double> whole, draw;  // seconds

 private:
  static void beforePaint(GdkFrameClock*, gpointer data) {
    auto* self = static_cast<FrameRecorder*>(data);
    self->started_ = Clock::now();
    self->framesBefore_ = self->desktop_.framesDrawn();
  }
  static void afterPaint(GdkFrameClock*, gpointer data) {
    auto* self = static_cast<FrameRecorder*>(data);
    if (self->desktop_.framesDrawn() == self->framesBefore_) return;  // GTK painted, the app did not draw
    gdk_display_sync(self->display_);
    self->whole.push_back(std::chrono::duration<double>(Clock::now() - self->started_).count());
    self->draw.push_back(self->desktop_.lastDrawSeconds());
  }

  DesktopWindow& desktop_;
  GdkDisplay* display_ = nullptr;
  GdkFrameClock* clock_ = nullptr;
  Clock::time_point started_;
  std::uint64_t framesBefore_ = 0;
};

void reportFrames(benchmark::State& state, const FrameRecorder& frames) {
  state.counters["frames"] = static_cast<double>(frames.whole.size());
  state.counters["median_ms"] = percentile(frames.whole, 0.5) * 1000;
  state.counters["p99_ms"] = percentile(frames.whole, 0.99) * 1000;
  state.counters["draw_median_ms"] = percentile(frames.draw, 0.5) * 1000;
  state.counters["draw_p99_ms"] = percentile(frames.draw, 0.99) * 1000;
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
  FrameRecorder frames(desktop);
  if (!frames.ok()) {
    state.SkipWithError("the window has no frame clock");
    return;
  }
  // The price of the first row wholly below the navigation bar, as a live price push changes it.
  // Looked up at each change: the table lays its rows out again once the window shows, and a cell
  // it set aside is off screen.
  auto price = [table = app.page->table]() -> std::shared_ptr<Label> {
    for (auto& cell : table->visibleCells()) {
      auto l = std::dynamic_pointer_cast<Label>(cell->contentView()->viewWithTag(2));
      if (l && l->window() && l->convertRectToView(l->bounds(), nullptr).y() >= 64) return l;
    }
    return nullptr;
  };
  if (!price()) {
    state.SkipWithError("no price label on the page");
    return;
  }
  int bid = 0;
  for (auto _ : state) {
    const std::size_t before = frames.whole.size();
    mainQueue().async([price, n = ++bid] {
      if (auto label = price()) label->setText("当前价 " + std::to_string(10 + n % 90) + ".80万");
    });
    const auto deadline = Clock::now() + std::chrono::seconds(2);
    while (frames.whole.size() == before && Clock::now() < deadline) pumpOnce();
    if (frames.whole.size() == before) {
      state.SkipWithError("no frame followed the change");
      break;
    }
    state.SetIterationTime(frames.whole.back());
  }
  reportFrames(state, frames);
}
BENCHMARK(BM_WindowFrame)->Arg(1)->Arg(2)->Arg(3)->UseManualTime()->Iterations(300)->Unit(benchmark::kMillisecond);

// The demo marketplace's control route, as a person switches it with curl.
bool liveAuction(const demo::Server& server, const std::string& form) {
  const std::string command = "curl -sf -o /dev/null -d '" + form + "' " + server.baseUrl() + "/demo/live-auction";
  return std::system(command.c_str()) == 0;
}

// The app as its process entry starts it, against the demo marketplace in this process, in the
// window at `scale`; signed in as the demo dealer with a car's page open while the car is bidding.
struct LiveApp {
  demo::Server server;
  std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("kdm-bench-window-" + std::to_string(::getpid()));
  std::optional<app::ScopedAppContext> context;
  std::shared_ptr<ThreadedScheduler> scheduler = ThreadedScheduler::make();
  std::shared_ptr<app::AppDelegate> delegate;
  std::optional<DesktopWindow> desktop;
  std::string failure;

  static constexpr char kCar[] = "31001";

  explicit LiveApp(double scale) {
    if (!server.isListening()) {
      failure = "the demo marketplace cannot listen: " + server.listenError();
      return;
    }
    demo::applySeed(server, "default");
    std::string authority = server.baseUrl().substr(server.baseUrl().find("://") + 3);
    if (auto slash = authority.find('/'); slash != std::string::npos) authority.resize(slash);
    std::filesystem::create_directories(folder);
    auto& env = environment();
    env.setScreen({kWidth, kHeight, scale});
    env.setDataDirectory(folder);
    env.setInfoValue("CFBundleShortVersionString", "3.0.1");
    UserDefaults::reset(folder / "defaults.json");
    setScheduler(scheduler);
    context.emplace();
    // The day's recommendation pop-up comes over home once the demo answers; the frames measured
    // here are the car page's, so it stays off, as in the end-to-end tests.
    app::GuessLikePopManager::sharedInstance().setIsGuessLikeEnabled(false);
    app::setServerAuthorityOverride(authority);
    delegate = std::make_shared<app::AppDelegate>();
    app::Application::sharedApplication().setDelegate(delegate);
    mainQueue().async([d = delegate] {
      d->didFinishLaunchingWithOptions(nlohmann::json::object());
      app::Application::sharedApplication().becomeActive();
    });
    desktop.emplace(delegate->window(), nullptr, DesktopWindow::Options{.scale = scale, .controls = false});
    if (!desktop->show(&failure)) return;
    failure = openCarPage();
  }

  ~LiveApp() {
    desktop.reset();
    pumpFor(0.3);
    delegate.reset();
    context.reset();
    setScheduler(nullptr);
    UserDefaults::reset();
    std::filesystem::remove_all(folder);
  }

  static bool pumpUntil(const std::function<bool()>& done, double seconds) {
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
      if (Clock::now() > deadline) return false;
      pumpOnce();
    }
    return true;
  }
  static void pumpFor(double seconds) { pumpUntil([] { return false; }, seconds); }

  // Taps the button titled `title` when one shows within `seconds`.
  bool tapIfShown(TestDriver& driver, const std::string& title, double seconds) {
    std::shared_ptr<Button> button;
    pumpUntil(
        [&] {
          for (auto& v : driver.findAllByText(title)) {
            if (auto b = std::dynamic_pointer_cast<Button>(v); b && TestDriver::isVisible(*b)) button = b;
          }
          return button != nullptr;
        },
        seconds);
    if (!button) return false;
    pumpFor(0.5);  // whatever brought it in has settled
    return driver.tap(*button);
  }

  std::string openCarPage() {
    TestDriver driver(delegate->window());
    auto& navigator = app::MainNavigator::sharedInstance();
    if (!pumpUntil([&] { return !app::SplashViewController::showingSplash() &&
                                navigator.currentPageType() == app::kMainPageTypeLogin; },
                   20)) {
      return "the login page did not show";
    }
    pumpFor(0.6);
    auto fields = driver.findAll<TextField>();
    if (fields.size() != 2) return "the login page has no two fields";
    auto name = fields[0]->isSecureTextEntry() ? fields[1] : fields[0];
    auto password = fields[0]->isSecureTextEntry() ? fields[0] : fields[1];
    driver.clear(*name);
    driver.type(*name, demo::kDemoDealerLogin);
    driver.type(*password, demo::kDemoDealerPassword);
    if (!tapIfShown(driver, "登录", 2)) return "no login button";
    if (!pumpUntil([&] { return navigator.currentPageType() == app::kMainPageTypeHome; }, 20)) return "home did not show";
    tapIfShown(driver, "关闭", 5);  // home may first ask for the dealer's city
    if (!pumpUntil([&] { return driver.overlays().empty(); }, 10)) return "an overlay stays over home";
    const auto home = driver.visiblePage();
    if (!home || !home->navigationController()) return "home has no navigation stack";
    if (!liveAuction(server, std::string("action=start&publishId=") + kCar)) return "the car's bidding did not start";
    auto page = std::make_shared<app::AuctionViewController>();
    page->setAuctionId(kCar);
    home->navigationController()->pushViewController(page, true);
    tapIfShown(driver, "我知道了", 5);  // the page's first-visit guide
    pumpFor(2);  // the page's requests and the channel's subscription
    return {};
  }
};

void BM_LiveCarFrame(benchmark::State& state) {
  if (startXvfb().empty()) {
    state.SkipWithError("Xvfb cannot start");
    return;
  }
  LiveApp live(static_cast<double>(state.range(0)));
  if (!live.failure.empty()) {
    state.SkipWithError(live.failure.c_str());
    return;
  }
  FrameRecorder frames(*live.desktop);
  if (!frames.ok()) {
    state.SkipWithError("the window has no frame clock");
    return;
  }
  // A new price 60 times a second for longer than the run takes.
  if (!liveAuction(live.server, std::string("action=load&publishId=") + LiveApp::kCar + "&rate=60&count=3600")) {
    state.SkipWithError("the marketplace's price load did not start");
    return;
  }
  for (auto _ : state) {
    const std::size_t before = frames.whole.size();
    if (!LiveApp::pumpUntil([&] { return frames.whole.size() > before; }, 2)) {
      state.SkipWithError("no frame within 2 s while prices are pushed");
      break;
    }
    state.SetIterationTime(frames.whole.back());
  }
  reportFrames(state, frames);
}
BENCHMARK(BM_LiveCarFrame)->Arg(1)->Arg(2)->Arg(3)->UseManualTime()->Iterations(300)->Unit(benchmark::kMillisecond);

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
