// The desktop window on a display of its own (Xvfb, started here on a display number it picks
// itself and stopped at the end), driven as a person would with xdotool: real X mouse and key
// events through GTK into the app, against the demo marketplace in-process.
#include "platform/shell/DesktopWindow.h"

#include <cairo.h>
#include <fcntl.h>
#include <glib.h>
#include <gtk/gtk.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/Environment.h"
#include "platform/render/Render.h"
#include "platform/services/Telephone.h"
#include "platform/shell/Shell.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/KeyboardLayout.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "auction/AuctionViewController.h"
#include "tests/support/LiveAppTest.h"

// Last: Xlib's macros (None...) would clash with the names above.
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>

extern char** environ;

namespace app::test {
namespace {

using Clock = std::chrono::steady_clock;

// Each step of a scroll (a drag's move, a fling's deceleration, a wheel notch) lays out and
// draws the page; under the sanitizers on two busy cores a fling of a few steps has taken 8 s.
constexpr double kScrollBound = 30;

pid_t spawn(const std::vector<std::string>& args, posix_spawn_file_actions_t* actions = nullptr) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  return posix_spawnp(&pid, argv[0], actions, nullptr, argv.data(), environ) == 0 ? pid : -1;
}

// The X server of this test binary: started once, on a free display number Xvfb picks itself.
class XServer {
 public:
  static XServer& shared() {
    static XServer display;
    return display;
  }
  bool ok() const { return !name_.empty(); }
  const std::string& name() const { return name_; }
  const std::string& failure() const { return failure_; }
  ::Display* x() const { return x_; }

  ~XServer() {
    if (x_) XCloseDisplay(x_);
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }

 private:
  XServer() {
    int fds[2];
    if (pipe(fds) != 0) {
      failure_ = "no pipe";
      return;
    }
    // Forked by hand so the server dies with this process however it ends (a killed test must not
    // leave a server behind).
    pid_ = fork();
    if (pid_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      dup2(fds[1], 3);
      const int null = open("/dev/null", O_RDWR);
      dup2(null, 0);
      dup2(null, 1);
      dup2(null, 2);
      execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "1600x1600x24", "-nolisten", "tcp", "-noreset",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    if (pid_ <= 0) {
      close(fds[0]);
      failure_ = "Xvfb cannot be started";
      return;
    }
    // Xvfb writes the display number once it listens; a bound on the wait.
    std::string number;
    const auto deadline = Clock::now() + std::chrono::seconds(15);
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    while (Clock::now() < deadline) {
      char c;
      const ssize_t n = read(fds[0], &c, 1);
      if (n == 1) {
        if (c == '\n') break;
        number += c;
        continue;
      }
      if (n == 0 || waitpid(pid_, nullptr, WNOHANG) == pid_) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    close(fds[0]);
    if (number.empty()) {
      failure_ = "Xvfb did not start (is the xvfb package installed? scripts/setup installs it)";
      return;
    }
    name_ = ":" + number;
    setenv("DISPLAY", name_.c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    setenv("GDK_BACKEND", "x11", 1);
    setenv("GSK_RENDERER", "cairo", 1);  // the picture of the window is cairo's, as the PNG is
    setenv("GTK_A11Y", "none", 1);
    setenv("NO_AT_BRIDGE", "1", 1);
    x_ = XOpenDisplay(name_.c_str());
  }

  pid_t pid_ = -1;
  std::string name_;
  std::string failure_;
  ::Display* x_ = nullptr;
};

std::string readText(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class WindowTest : public LiveAppTest {
 protected:
  void SetUp() override {
    if (!XServer::shared().ok()) GTEST_SKIP() << "no X display for the window tests: " << XServer::shared().failure();
    LiveAppTest::SetUp();
    ASSERT_TRUE(demo::applySeed(server(), "default"));  // the marketplace scripts/run starts
    std::string why;
    ASSERT_TRUE(platform::DesktopWindow::openDisplay(&why)) << why;
  }

  void TearDown() override {
    if (!XServer::shared().ok()) return;
    desktop_.reset();
    shell_.reset();
    LiveAppTest::TearDown();
  }

  // Launches the app into a window at 2 pixels a point.
  void open() {
    launch();
    shell_ = std::make_unique<platform::Shell>(delegate_->window(), input_, output_);
    desktop_ = std::make_unique<platform::DesktopWindow>(
        delegate_->window(), shell_.get(), platform::DesktopWindow::Options{.title = "KDM under test"});
    std::string why;
    ASSERT_TRUE(desktop_->show(&why)) << why;
    ASSERT_TRUE(pumpUntil([&] { return desktop_->nativeWindowId() != 0 && desktop_->framesDrawn() > 0; }, 10));
  }

  // Opens the window and waits until the login page has settled after the splash.
  void openAtLogin() {
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_TRUE(pumpUntil([] { return !SplashViewController::showingSplash() &&
                                      MainNavigator::sharedInstance().currentPageType() == kMainPageTypeLogin; },
                          SplashViewController::kShowDuration + SplashViewController::kFadeDuration + 10));
    pumpFor(0.6);
  }

  // GTK's loop (which runs the app's main queue) until `done` holds; false when time ran out.
  bool pumpUntil(const std::function<bool()>& done, double seconds) {
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
      if (Clock::now() > deadline) return false;
      if (!g_main_context_iteration(nullptr, FALSE)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  void pumpFor(double seconds) { pumpUntil([] { return false; }, seconds); }

  // Runs xdotool with `args` while the loop keeps turning (it waits for the window's answers).
  void xdotool(std::vector<std::string> args) {
    args.insert(args.begin(), "xdotool");
    const pid_t pid = spawn(args);
    ASSERT_GT(pid, 0) << "xdotool cannot be started (scripts/setup installs it)";
    int status = 0;
    ASSERT_TRUE(pumpUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 20)) << "xdotool hung";
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "xdotool failed: " << args[1];
  }

  std::string windowId() const { return std::to_string(desktop_->nativeWindowId()); }

  // A point of the app's screen (points) in the X window's pixels.
  std::pair<std::string, std::string> at(platform::Point p) const {
    const auto origin = desktop_->screenOrigin();
    return {std::to_string(static_cast<int>(std::lround(origin.x + p.x * 2))),
            std::to_string(static_cast<int>(std::lround(origin.y + p.y * 2)))};
  }
  platform::Point centreOf(const platform::View& v) const {
    const auto r = v.convertRectToView(v.bounds(), nullptr);
    return {r.midX(), r.midY()};
  }
  void click(const platform::View& v) {
    auto [x, y] = at(centreOf(v));
    xdotool({"mousemove", "--window", windowId(), x, y, "click", "1"});
  }

  std::unique_ptr<platform::DesktopWindow> desktop_;
  std::unique_ptr<platform::Shell> shell_;
  std::istringstream input_;
  std::ostringstream output_;
};

// Pixels of the X window's screen area against the renderer's PNG of the same state.
struct Difference {
  long compared = 0;
  long far = 0;       // pixels with a channel more than 64 apart
  double mean = 0;    // mean absolute difference per channel
};

Difference compareWithPng(::Display* x, unsigned long window, platform::Point origin, const std::string& png) {
  Difference d;
  cairo_surface_t* expected = cairo_image_surface_create_from_png(png.c_str());
  if (cairo_surface_status(expected) != CAIRO_STATUS_SUCCESS) return d;
  const int w = cairo_image_surface_get_width(expected), h = cairo_image_surface_get_height(expected);
  XSync(x, False);
  XImage* image = XGetImage(x, window, static_cast<int>(origin.x), static_cast<int>(origin.y), w, h, AllPlanes, ZPixmap);
  if (image) {
    const unsigned char* data = cairo_image_surface_get_data(expected);
    const int stride = cairo_image_surface_get_stride(expected);
    double sum = 0;
    for (int y = 0; y < h; ++y) {
      const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
      for (int col = 0; col < w; ++col) {
        const unsigned long got = XGetPixel(image, col, y);
        const std::uint32_t want = row[col];  // opaque: premultiplied is straight
        int worst = 0;
        for (int shift : {16, 8, 0}) {
          const int diff = std::abs(static_cast<int>((got >> shift) & 0xFF) - static_cast<int>((want >> shift) & 0xFF));
          sum += diff;
          worst = std::max(worst, diff);
        }
        if (worst > 64) ++d.far;
        ++d.compared;
      }
    }
    d.mean = d.compared ? sum / (3.0 * static_cast<double>(d.compared)) : 0;
    XDestroyImage(image);
  }
  cairo_surface_destroy(expected);
  return d;
}

// A dealer signs in with the mouse and keyboard: clicks the login fields, types name and password
// (after deleting what the name field held, with Backspace), clicks 登录 and sees home. Before
// the login, the window's pixels match the renderer's PNG of the same state.
TEST_F(WindowTest, SignInWithMouseAndKeyboardAndTheWindowShowsWhatTheRendererDraws) {
  ASSERT_NO_FATAL_FAILURE(openAtLogin());
  auto fields = driver_->findAll<platform::TextField>();
  ASSERT_EQ(fields.size(), 2u);
  auto name = fields[0]->isSecureTextEntry() ? fields[1] : fields[0];
  auto password = fields[0]->isSecureTextEntry() ? fields[0] : fields[1];

  ASSERT_NO_FATAL_FAILURE(xdotool({"windowfocus", "--sync", windowId()}));
  ASSERT_NO_FATAL_FAILURE(click(*name));
  ASSERT_TRUE(pumpUntil([&] { return name->isFirstResponder(); }, 5)) << "the click did not focus the name field";
  const std::size_t held = name->text().size();
  if (held > 0) {
    ASSERT_NO_FATAL_FAILURE(xdotool({"key", "--repeat", std::to_string(held), "--delay", "5", "BackSpace"}));
    ASSERT_TRUE(pumpUntil([&] { return name->text().empty(); }, 5)) << "Backspace left \"" << name->text() << "\"";
  }
  ASSERT_NO_FATAL_FAILURE(xdotool({"type", "--delay", "5", demo::kDemoDealerLogin}));
  ASSERT_TRUE(pumpUntil([&] { return name->text() == demo::kDemoDealerLogin; }, 5)) << name->text();
  ASSERT_NO_FATAL_FAILURE(click(*password));
  ASSERT_NO_FATAL_FAILURE(xdotool({"type", "--delay", "5", demo::kDemoDealerPassword}));
  ASSERT_TRUE(pumpUntil([&] { return password->text() == demo::kDemoDealerPassword; }, 5)) << password->text();

  // The login page holds still: draw its frame, then compare without letting the app run.
  pumpFor(0.7);
  const std::string png =
      (std::filesystem::temp_directory_path() / ("kdm-window-test-login-" + std::to_string(getpid()) + ".png")).string();
  std::string error;
  ASSERT_TRUE(platform::renderWindowToPng(*delegate_->window(), png, 2, &error)) << error;
  const auto d = compareWithPng(XServer::shared().x(), desktop_->nativeWindowId(), desktop_->screenOrigin(), png);
  std::filesystem::remove(png);
  ASSERT_EQ(d.compared, 750L * 1334L);
  // Text may be hinted a little differently on the window's surface; nothing else may differ.
  EXPECT_LT(d.mean, 1.0) << "mean difference per channel";
  EXPECT_LT(d.far, d.compared / 500) << "pixels far from the PNG";

  auto login = button("登录");
  ASSERT_TRUE(login);
  ASSERT_NO_FATAL_FAILURE(click(*login));
  ASSERT_TRUE(pumpUntil([] { return MainNavigator::sharedInstance().currentPageType() == kMainPageTypeHome; }, 15))
      << "home did not show after clicking 登录; the screen:\n" << shell_->screen();
}

// A person with only a mouse signs in on the drawn keyboard: clicks the name field, deletes what
// it held and clicks the name's letters, moves on with the keyboard's return key, clicks the
// password's letters and digits (through the 123 key), and return puts the keyboard away; 登录
// then signs in. No click on a key reaches the page beneath it.
TEST_F(WindowTest, SignInByClickingTheDrawnKeyboard) {
  ASSERT_NO_FATAL_FAILURE(openAtLogin());
  auto window = delegate_->window();
  auto fields = driver_->findAll<platform::TextField>();
  ASSERT_EQ(fields.size(), 2u);
  auto name = fields[0]->isSecureTextEntry() ? fields[1] : fields[0];
  auto password = fields[0]->isSecureTextEntry() ? fields[0] : fields[1];
  const auto page = driver_->visiblePage();
  // What a key press may change: the text being edited, the keyboard's plane and shift, who edits.
  auto state = [&] {
    const auto layout = window->keyboardLayout();
    auto editing = window->firstResponder();
    auto field = std::dynamic_pointer_cast<platform::TextField>(editing);
    return std::to_string(reinterpret_cast<std::uintptr_t>(editing.get())) + "|" + (field ? field->text() : "") + "|" +
           (layout.plane() == platform::KeyboardLayout::Plane::Numbers ? "numbers" : "letters") + "|" +
           (layout.isShifted() ? "shifted" : "") + "|" + std::to_string(window->visibleKeyboardHeight());
  };
  auto clickKey = [&](const std::string& label) {
    const auto layout = window->keyboardLayout();
    const platform::KeyboardLayout::Key* key = nullptr;
    for (const auto& k : layout.keys()) {
      if (k.label == label) key = &k;
    }
    ASSERT_TRUE(key) << "the keyboard shows no key " << label;
    const std::string before = state();
    auto [x, y] = at({key->frame.midX(), key->frame.midY()});
    ASSERT_NO_FATAL_FAILURE(xdotool({"mousemove", "--window", windowId(), x, y, "click", "1"}));
    ASSERT_TRUE(pumpUntil([&] { return state() != before; }, 5)) << "clicking " << label << " changed nothing";
    ASSERT_EQ(driver_->visiblePage(), page) << "clicking " << label << " opened a page";
  };

  ASSERT_NO_FATAL_FAILURE(click(*name));
  ASSERT_TRUE(pumpUntil([&] { return name->isFirstResponder() && window->visibleKeyboardHeight() > 0; }, 5));
  while (!name->text().empty()) ASSERT_NO_FATAL_FAILURE(clickKey("\u232b"));
  for (const char c : std::string(demo::kDemoDealerLogin)) ASSERT_NO_FATAL_FAILURE(clickKey(std::string(1, c)));
  EXPECT_EQ(name->text(), demo::kDemoDealerLogin);
  ASSERT_NO_FATAL_FAILURE(clickKey("return"));
  ASSERT_TRUE(password->isFirstResponder());
  while (!password->text().empty()) ASSERT_NO_FATAL_FAILURE(clickKey("\u232b"));
  for (const char c : std::string(demo::kDemoDealerPassword)) {
    const bool digit = c >= '0' && c <= '9';
    const bool numbers = window->keyboardLayout().plane() == platform::KeyboardLayout::Plane::Numbers;
    if (digit != numbers) {
      ASSERT_NO_FATAL_FAILURE(clickKey(numbers ? "ABC" : "123"));
    }
    ASSERT_NO_FATAL_FAILURE(clickKey(std::string(1, c)));
  }
  EXPECT_EQ(password->text(), demo::kDemoDealerPassword);
  ASSERT_NO_FATAL_FAILURE(clickKey("return"));
  ASSERT_TRUE(pumpUntil([&] { return window->visibleKeyboardHeight() == 0; }, 5));

  auto login = button("登录");
  ASSERT_TRUE(login);
  ASSERT_NO_FATAL_FAILURE(click(*login));
  ASSERT_TRUE(pumpUntil([] { return MainNavigator::sharedInstance().currentPageType() == kMainPageTypeHome; }, 15))
      << "home did not show after clicking 登录; the screen:\n" << shell_->screen();
}

// The window may be made smaller than the phone's size, down to half a point a pixel, and the
// phone follows it down and back up.
TEST_F(WindowTest, TheWindowShrinksToHalfAndThePhoneFollows) {
  ASSERT_NO_FATAL_FAILURE(open());
  ::Display* x = XServer::shared().x();
  const auto id = static_cast<::Window>(desktop_->nativeWindowId());
  XSizeHints hints{};
  long supplied = 0;
  ASSERT_TRUE(pumpUntil(
      [&] {
        XSync(x, False);
        return XGetWMNormalHints(x, id, &hints, &supplied) && (hints.flags & PMinSize);
      },
      5));
  XWindowAttributes full{};
  ASSERT_TRUE(XGetWindowAttributes(x, id, &full));
  ASSERT_EQ(desktop_->scale(), 2);
  // Half the phone's 1334 pixels, and the little the window adds around the screen.
  const platform::Point origin = desktop_->screenOrigin();
  EXPECT_LE(hints.min_height, 667 / 2 + 1 + 2 * static_cast<int>(origin.y)) << "the window cannot be made smaller";
  EXPECT_LT(hints.min_width, full.width - 375) << "the window cannot be made narrower";

  struct Step {
    int width, height;
    double scale;
  };
  for (const Step step : {Step{hints.min_width, hints.min_height, 0.5}, Step{full.width, full.height, 2}}) {
    SCOPED_TRACE(std::to_string(step.width) + "x" + std::to_string(step.height));
    ASSERT_NO_FATAL_FAILURE(xdotool({"windowsize", windowId(), std::to_string(step.width), std::to_string(step.height)}));
    EXPECT_TRUE(pumpUntil([&] { return std::abs(desktop_->scale() - step.scale) < 0.02; }, 10))
        << "the phone is drawn at " << desktop_->scale() << " pixels a point";
  }
}

// Signed in, on a car's page: a mouse drag scrolls its list (and it settles after the release),
// the wheel scrolls it down and back to its top without passing it, and Escape goes back to home.
TEST_F(WindowTest, DragAndWheelScrollACarPageAndEscapeGoesBack) {
  ASSERT_NO_FATAL_FAILURE(openAtLogin());
  ASSERT_NO_FATAL_FAILURE(signIn(demo::kDemoDealerLogin, demo::kDemoDealerPassword));
  ASSERT_TRUE(pumpUntil([] { return MainNavigator::sharedInstance().currentPageType() == kMainPageTypeHome; }, 15));
  // Home may first ask for the dealer's city: closed with a click.
  ASSERT_TRUE(pumpUntil([&] { return driver_->overlays().empty() || button("关闭"); }, 10)) << shell_->screen();
  if (auto close = button("关闭")) {
    pumpFor(0.5);
    ASSERT_NO_FATAL_FAILURE(click(*close));
  }
  ASSERT_TRUE(pumpUntil([&] { return driver_->overlays().empty(); }, 10)) << shell_->screen();
  const auto home = driver_->visiblePage();
  // A car's page, pushed on home's stack.
  ASSERT_TRUE(home && home->navigationController()) << shell_->screen();
  auto carPage = std::make_shared<AuctionViewController>();
  carPage->setAuctionId("31001");
  home->navigationController()->pushViewController(carPage, true);
  // The page's first-visit guide stands over it until clicked away. It comes once the report has
  // loaded, which on two busy cores can be long after the list shows: wait for it, not a moment.
  std::shared_ptr<platform::View> understood;
  if (pumpUntil([&] { return (understood = driver_->findByText("我知道了")) != nullptr; }, 30)) {
    pumpFor(0.5);
    ASSERT_NO_FATAL_FAILURE(click(*understood));
  }
  std::shared_ptr<platform::TableView> list;
  ASSERT_TRUE(pumpUntil(
      [&] {
        for (auto& t : driver_->findAll<platform::TableView>()) {
          if (platform::TestDriver::isVisible(*t) && t->contentSize().height > t->bounds().height() + 100 &&
              driver_->overlays().empty()) {
            list = t;
            return true;
          }
        }
        return false;
      },
      15))
      << "the car page shows no long list:\n" << shell_->screen();
  pumpFor(0.5);
  const auto page = driver_->visiblePage();
  const double before = list->contentOffset().y;
  // A finger put down on a button presses the button; the drag starts on the list's own content.
  const auto shown = list->convertRectToView(list->bounds(), nullptr);
  platform::Point centre{shown.midX(), 0};
  for (double y = shown.maxY() - 30; y > shown.minY() + 250; y -= 10) {
    auto hit = delegate_->window()->hitTest({shown.midX(), y});
    if (!hit || !hit->isDescendantOfView(*list) || std::dynamic_pointer_cast<platform::Control>(hit)) continue;
    bool inner = false;  // a scroll view of its own (a strip of photos) inside the list
    for (auto v = hit; v && v != list; v = v->superview()) inner = inner || std::dynamic_pointer_cast<platform::ScrollView>(v);
    if (!inner) {
      centre.y = y;
      break;
    }
  }
  ASSERT_GT(centre.y, 0) << "nowhere on the list to start a drag";
  auto [x, y] = at(centre);
  auto [x2, y2] = at({centre.x, centre.y - 120});
  auto [x3, y3] = at({centre.x, centre.y - 240});
  ASSERT_NO_FATAL_FAILURE(xdotool({"mousemove", "--window", windowId(), x, y, "mousedown", "1", "sleep", "0.05",
                                   "mousemove", "--window", windowId(), x2, y2, "sleep", "0.05", "mousemove", "--window",
                                   windowId(), x3, y3, "sleep", "0.05", "mouseup", "1"}));
  const double furthest = list->contentSize().height - list->bounds().height();
  ASSERT_TRUE(pumpUntil([&] { return list->contentOffset().y > std::min(before + 150, furthest - 1); }, kScrollBound))
      << "the drag moved the list from " << before << " to " << list->contentOffset().y;
  ASSERT_TRUE(pumpUntil([&] { return !list->isDecelerating() && !list->isDragging(); }, kScrollBound))
      << "dragging " << list->isDragging() << " decelerating " << list->isDecelerating() << " tracking "
      << list->isTracking() << " at " << list->contentOffset().y;
  EXPECT_EQ(driver_->visiblePage(), page) << "the drag opened something";

  // The wheel over the list: each notch down moves it on, each notch up back; past its top the
  // list is pulled as a finger would and springs back to it when the wheel stops.
  list->setContentOffset({0, 0});
  pumpFor(0.1);
  ASSERT_NO_FATAL_FAILURE(xdotool({"mousemove", "--window", windowId(), x, y, "click", "--repeat", "3", "--delay", "30", "5"}));
  ASSERT_TRUE(pumpUntil([&] { return list->contentOffset().y >= std::min(120.0, furthest); }, kScrollBound))
      << "three notches down moved the list to " << list->contentOffset().y;
  EXPECT_LE(list->contentOffset().y, furthest);
  const double wheeled = list->contentOffset().y;
  ASSERT_NO_FATAL_FAILURE(xdotool({"mousemove", "--window", windowId(), x, y, "click", "--repeat", "6", "--delay", "30", "4"}));
  ASSERT_TRUE(pumpUntil([&] { return list->contentOffset().y == 0; }, kScrollBound))
      << "six notches up left the list at " << list->contentOffset().y << " (from " << wheeled << ")";
  EXPECT_EQ(driver_->visiblePage(), page) << "the wheel opened something";

  ASSERT_NO_FATAL_FAILURE(xdotool({"windowfocus", "--sync", windowId(), "key", "Escape"}));
  EXPECT_TRUE(pumpUntil([&] { return driver_->visiblePage() == home; }, 10)) << "Escape did not go back:\n"
                                                                             << shell_->screen();
}

// Chinese reaches a text field both ways a person enters it: typed through the input method (the
// key events carry the characters' keysyms) and pasted from the clipboard with Ctrl+V.
TEST_F(WindowTest, ChineseTextIsTypedAndPastedIntoAField) {
  ASSERT_NO_FATAL_FAILURE(openAtLogin());
  auto fields = driver_->findAll<platform::TextField>();
  ASSERT_EQ(fields.size(), 2u);
  auto name = fields[0]->isSecureTextEntry() ? fields[1] : fields[0];
  ASSERT_NO_FATAL_FAILURE(xdotool({"windowfocus", "--sync", windowId()}));
  ASSERT_NO_FATAL_FAILURE(click(*name));
  ASSERT_TRUE(pumpUntil([&] { return name->isFirstResponder(); }, 5)) << "the click did not focus the name field";
  name->setText("");

  // xdotool maps each character to a spare key just before pressing it, and the display may see
  // the press before the new mapping; a character that did not arrive is typed again.
  for (const std::string expected : {"宝", "宝马"}) {
    const std::string character = expected.substr(expected.size() - 3);
    for (int attempt = 0; attempt < 3 && name->text() != expected; ++attempt) {
      ASSERT_NO_FATAL_FAILURE(xdotool({"type", "--delay", "50", character}));
      pumpUntil([&] { return name->text() == expected; }, 2);
    }
    ASSERT_EQ(name->text(), expected) << "typing " << character;
  }

  // The clipboard holds text another program copied (this process owns it here; GTK reads it the
  // same way through the display).
  gdk_clipboard_set_text(gdk_display_get_clipboard(gdk_display_get_default()), "北京车行 A1");
  ASSERT_NO_FATAL_FAILURE(xdotool({"key", "ctrl+v"}));
  ASSERT_TRUE(pumpUntil([&] { return name->text() == "宝马北京车行 A1"; }, 5)) << "after the paste: \"" << name->text() << "\"";
  // Backspace takes one character, not one byte.
  ASSERT_NO_FATAL_FAILURE(xdotool({"key", "--repeat", "4", "--delay", "20", "BackSpace"}));
  EXPECT_TRUE(pumpUntil([&] { return name->text() == "宝马北京车"; }, 5)) << "after Backspace: \"" << name->text() << "\"";
}

// Dialling from the window shows the number being called, as a phone does; other links keep the
// handler they had, and it comes back when the window goes.
TEST_F(WindowTest, DiallingShowsTheNumberBeingCalled) {
  ASSERT_NO_FATAL_FAILURE(openAtLogin());
  bool dialled = false;
  platform::mainQueue().async([&] { dialled = platform::callTelephone("400-810-0000"); });
  std::shared_ptr<platform::AlertView> notice;
  ASSERT_TRUE(pumpUntil([&] { return (notice = platform::ButtonSheet::topVisible<platform::AlertView>()) != nullptr; }, 5))
      << shell_->screen();
  EXPECT_TRUE(dialled);
  EXPECT_EQ(notice->title(), "400-810-0000");
  EXPECT_TRUE(platform::environment().openURL("http://127.0.0.1:8100/about"));
  EXPECT_EQ(platform::ButtonSheet::visibleSheets().size(), 1u);
  ASSERT_TRUE(notice->tapButtonAtIndex(notice->cancelButtonIndex()));
}

// The program's own window takes the screen and scale it is started with: the app lays its pages
// out for that screen (a picture of it has the screen's size) and the window's drawing has the
// screen's size in pixels at that scale, or less, keeping the phone's aspect, when that would not
// fit the display's height (1600 pixels here). A screen or scale the phone does not have is refused.
TEST(WindowProgramTest, ScreenAndScaleOptionsShapeTheWindow) {
  if (!XServer::shared().ok()) GTEST_SKIP() << "no X display for the window tests: " << XServer::shared().failure();
  struct Case {
    const char* screen;
    const char* scale;
    int width, height;  // points; 0: refused
    int pixels;         // the window's height
  };
  const Case cases[] = {{"320x480", "3", 320, 480, 1440}, {"414x736", "1", 414, 736, 736},
                        {"320x568", "2", 320, 568, 1136}, {"375x667", "3", 375, 667, 1500},
                        {"100x100", "2", 0, 0, 0},        {"375x667", "4", 0, 0, 0}};
  const auto folder = std::filesystem::temp_directory_path() / ("kdm-window-options-" + std::to_string(getpid()));
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.screen) + " at " + c.scale);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string shot = (folder / "screen.png").string();
    // The app waits for its window to show, pictures its screen and leaves; meanwhile xdotool
    // reads the window's size. Leaks of the display libraries are not this test's business.
    const std::string script =
        "export ASAN_OPTIONS=detect_leaks=0; '" + std::string(KDM_DEALER) + "' --data-dir '" + folder.string() +
        "' --screen " + c.screen + " --scale " + c.scale + " <<< $'wait 2\\nshot " + shot +
        "\\nquit' > '" + (folder / "out.txt").string() + "' 2>&1 & app=$!; " +
        (c.width ? "timeout 180 xdotool search --sync --onlyvisible --name '^KDM$' getwindowgeometry --shell | grep -E '^(WIDTH|HEIGHT)='; " : "") +
        "wait $app; echo STATUS=$?";
    std::ofstream((folder / "run.sh").string()) << script << "\n";
    FILE* out = popen(("bash '" + (folder / "run.sh").string() + "'").c_str(), "r");
    ASSERT_TRUE(out);
    std::string text;
    char buffer[4096];
    while (std::size_t n = fread(buffer, 1, sizeof buffer, out)) text.append(buffer, n);
    pclose(out);
    const std::string log = readText(folder / "out.txt");
    if (!c.width) {
      EXPECT_NE(text.find("STATUS=2"), std::string::npos) << text << log;
      EXPECT_NE(log.find("usage:"), std::string::npos) << log;
      continue;
    }
    EXPECT_NE(text.find("STATUS=0"), std::string::npos) << text << log;
    EXPECT_NE(text.find("HEIGHT=" + std::to_string(c.pixels) + "\n"), std::string::npos)
        << "the window is not the screen's height in pixels:\n" << text;
    const auto widthAt = text.find("WIDTH=");
    ASSERT_NE(widthAt, std::string::npos) << text << log;
    EXPECT_GE(std::atoi(text.c_str() + widthAt + 6), c.width * c.pixels / c.height) << text;
    cairo_surface_t* picture = cairo_image_surface_create_from_png(shot.c_str());
    ASSERT_EQ(cairo_surface_status(picture), CAIRO_STATUS_SUCCESS) << "no picture of the screen:\n" << log;
    EXPECT_EQ(cairo_image_surface_get_width(picture), c.width * 2);
    EXPECT_EQ(cairo_image_surface_get_height(picture), c.height * 2);
    cairo_surface_destroy(picture);
  }
  std::filesystem::remove_all(folder);
}

// The shown top-level window of process `pid` (GTK names its process on it), 0 while there is none.
::Window windowOfProcess(::Display* x, ::Window under, pid_t pid) {
  ::Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(x, under, &root, &parent, &children, &count)) return 0;
  const Atom pidAtom = XInternAtom(x, "_NET_WM_PID", False);
  ::Window found = 0;
  for (unsigned i = 0; i < count && !found; ++i) {
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    XWindowAttributes attributes;
    if (XGetWindowProperty(x, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after, &data) ==
            Success &&
        data && items == 1 && static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)) == pid &&
        XGetWindowAttributes(x, children[i], &attributes) && attributes.map_state == IsViewable) {
      found = children[i];
    }
    if (data) XFree(data);
    if (!found) found = windowOfProcess(x, children[i], pid);
  }
  if (children) XFree(children);
  return found;
}

// What a window manager sends when a person clicks the window's close button.
void requestClose(::Display* x, ::Window w) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(x, w, False, NoEventMask, &e);
  XFlush(x);
}

// A program of the test's own under the sanitizers, started with the GL renderer on a display
// without a GPU, shows its window within seconds when the machine is idle; on three cores at a
// load of twenty it has taken more than twenty. The bound is one no load reaches: past it the
// program is stuck, not slow.
constexpr double kProgramBound = 180;

// Looks at `done` every 50 ms until it holds or `seconds` pass.
bool waitFor(const std::function<bool()>& done, double seconds) {
  const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    if (done()) return true;
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

// Every thread's stack of the running program `pid`, as gdb prints them (empty without gdb or
// when it cannot attach).
std::string stacksOf(pid_t pid) {
  const std::string command = "timeout 120 gdb -batch -nx -p " + std::to_string(pid) +
                              " -ex 'set pagination off' -ex 'thread apply all bt' 2>&1";
  FILE* out = popen(command.c_str(), "r");
  if (!out) return {};
  std::string text;
  char buffer[4096];
  while (std::size_t n = fread(buffer, 1, sizeof buffer, out)) text.append(buffer, n);
  pclose(out);
  return text.find("Thread ") == std::string::npos ? std::string() : text;
}

// Ends a program that is stuck and says where it was: gdb's stacks of all its threads, then
// SIGABRT, on which the address sanitizer prints the stack of the thread it lands on into the
// program's log; SIGKILL only when that does not end it.
std::string endStuck(pid_t pid, int* status) {
  std::string stacks = stacksOf(pid);
  if (stacks.empty()) stacks = "(gdb printed no stacks; the log below has the sanitizer's)\n";
  kill(pid, SIGABRT);
  if (!waitFor([&] { return waitpid(pid, status, WNOHANG) == pid; }, 60)) {
    kill(pid, SIGKILL);
    waitpid(pid, status, 0);
  }
  return stacks;
}

// The program with its window shown ends with exit status 0 both ways a person ends it: closing the
// window, and `quit` typed in the console beside it, whichever renderer GTK composes with (the
// display libraries' caches are not torn down under objects they still hold).
TEST(WindowProgramTest, ClosingTheWindowOrQuittingExitsCleanly) {
  if (!XServer::shared().ok()) GTEST_SKIP() << "no X display for the window tests: " << XServer::shared().failure();
  ::Display* x = XServer::shared().x();
  for (const auto& [closing, renderer] : {std::pair{true, "gl"}, std::pair{false, "gl"}, std::pair{true, "cairo"}}) {
    const std::string ending = closing ? "closing the window" : "quit in the console";
    SCOPED_TRACE(ending + " with GTK's " + renderer + " renderer");
    const auto folder = std::filesystem::temp_directory_path() / ("kdm-window-close-" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    int in[2];
    ASSERT_EQ(pipe(in), 0);
    const std::string log = (folder / "out.txt").string();
    const pid_t app = fork();
    if (app == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      dup2(in[0], 0);
      close(in[1]);
      const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(out, 1);
      dup2(out, 2);
      // The display libraries' leaks are not this test's; a stuck program's SIGABRT prints a stack.
      setenv("ASAN_OPTIONS", "detect_leaks=0:handle_abort=1", 1);
      setenv("GSK_RENDERER", renderer, 1);
      execl(KDM_DEALER, KDM_DEALER, "--data-dir", folder.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(in[0]);
    ASSERT_GT(app, 0);
    int status = -1;
    ::Window shown = 0;
    if (!waitFor([&] { return (shown = windowOfProcess(x, DefaultRootWindow(x), app)) != 0; }, kProgramBound)) {
      const std::string stacks = endStuck(app, &status);
      close(in[1]);
      FAIL() << "the window never showed within " << kProgramBound << " s of the start; the program's threads:\n"
             << stacks << "its log:\n" << readText(log);
    }
    std::this_thread::sleep_for(std::chrono::seconds(1));  // the app draws its first frames
    if (closing) {
      requestClose(x, shown);
    } else {
      EXPECT_EQ(write(in[1], "quit\n", 5), 5);
    }
    if (!waitFor([&] { return waitpid(app, &status, WNOHANG) == app; }, kProgramBound)) {
      const std::string stacks = endStuck(app, &status);
      close(in[1]);
      FAIL() << "the program had not ended " << kProgramBound << " s after " << ending
             << "; its threads:\n" << stacks << "its log:\n" << readText(log);
    }
    close(in[1]);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "status " << status << " (signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0) << "):\n" << readText(log);
    std::filesystem::remove_all(folder);
  }
}

// Without a display the app says so in one line and runs in the console.
TEST(WindowlessTest, NoDisplayGivesTheConsole) {
  // A folder of this process's own: another tree may run this test at the same time.
  const auto folder = std::filesystem::temp_directory_path() / ("kdm-window-test-data-" + std::to_string(getpid()));
  const std::string command = std::string("env -u DISPLAY -u WAYLAND_DISPLAY '") + KDM_DEALER + "' --data-dir '" +
                              folder.string() + "' 2>&1 <<< quit";
  FILE* out = popen(("bash -c \"" + command + "\"").c_str(), "r");
  ASSERT_TRUE(out);
  std::string text;
  char buffer[4096];
  while (std::size_t n = fread(buffer, 1, sizeof buffer, out)) text.append(buffer, n);
  const int status = pclose(out);
  EXPECT_EQ(WEXITSTATUS(status), 0) << text;
  EXPECT_EQ(text.rfind("no display (DISPLAY and WAYLAND_DISPLAY are not set): the app runs in the console\n", 0), 0u)
      << text;
  EXPECT_NE(text.find("type 'help' for the commands"), std::string::npos) << text;
  EXPECT_NE(text.find("bye"), std::string::npos) << text;
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace app::test
