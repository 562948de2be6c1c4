// How long the client takes from the start of its process to the login page laid out, and how
// much memory it holds then, with the demo marketplace already serving in the same process (so
// the start-up picture and update requests are answered as they would be by `scripts/run`).
//
// Prints three figures: the first launch measured from the kernel's process start (10 ms
// resolution) and from main(), its resident memory (VmRSS), and the median and worst of further
// launches in the same process after the app's shared state is reset.
//
// The process start is read from /proc in clock ticks (10 ms); a launcher that sets
// KDM_LAUNCH_STARTED to the wall-clock time just before it starts the program gets the figure to
// the microsecond: `KDM_LAUNCH_STARTED=$EPOCHREALTIME bench_app_launch --first-only` in bash.
//
// With --first-only it leaves right after the first launch, so a measure taken from outside
// (`/usr/bin/time -v bench_app_launch --first-only`, or perf) covers one process from its start
// to the login page laid out, and no more.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <optional>
#include <string>
#include <vector>

#include "account/APNsShare.h"
#include "app/AppDelegate.h"
#include "core/net/KDMNetworkEngines.h"
#include "core/util/ScopedAppContext.h"
#include "core/Application.h"
#include "core/net/ServerAuthority.h"
#include "app/MainNavigator.h"
#include "core/VersionService.h"
#include "login/LoginViewController.h"
#include "core/session/UserManager.h"
#include "demo/CoreEndpoints.h"
#include "demo/Server.h"
#include "discovery/LocationManager.h"
#include "money/LoginGetCoupon.h"
#include "platform/dispatch/ThreadedScheduler.h"
#include "platform/foundation/Environment.h"
#include "platform/foundation/UserDefaults.h"
#include "ui/TaviProgressHUD.h"

namespace {

using Clock = std::chrono::steady_clock;

// Seconds since this process started, from /proc (the start time is in clock ticks since boot).
double secondsSinceProcessStart() {
  std::ifstream statFile("/proc/self/stat");
  std::string stat((std::istreambuf_iterator<char>(statFile)), std::istreambuf_iterator<char>());
  const auto close = stat.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(stat.substr(close + 2));
  std::string field;
  // Fields after the command name start at 3 (state); the start time is field 22.
  for (int i = 3; i < 22 && fields >> field; ++i) {
  }
  unsigned long long startTicks = 0;
  if (!(fields >> startTicks)) return -1;
  double uptime = 0;
  std::ifstream("/proc/uptime") >> uptime;
  return uptime - static_cast<double>(startTicks) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// The wall-clock moment the launcher says it started this process, in seconds since the epoch
// (KDM_LAUNCH_STARTED, as bash's $EPOCHREALTIME gives it just before the exec); finer than /proc's
// clock ticks. Negative when not given.
double launcherStartedAgo() {
  const char* started = std::getenv("KDM_LAUNCH_STARTED");
  if (!started || !*started) return -1;
  char* end = nullptr;
  const double at = std::strtod(started, &end);
  if (end == started || at <= 0) return -1;
  const double now = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  return now - at;
}

long residentKilobytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

// Launches the app as the process entry does and runs its main queue until the login page's view
// exists and the window is laid out; returns the seconds that took, or -1 past the bound.
double launchToLoginLaidOut(platform::ThreadedScheduler& scheduler, std::shared_ptr<app::AppDelegate>& delegate) {
  const auto start = Clock::now();
  delegate = std::make_shared<app::AppDelegate>();
  app::Application::sharedApplication().setDelegate(delegate);
  scheduler.mainQueue()->async([delegate] {
    delegate->didFinishLaunchingWithOptions(nlohmann::json::object());
    app::Application::sharedApplication().becomeActive();
  });
  const bool laidOut = scheduler.runUntil(
      [&] {
        auto page = std::dynamic_pointer_cast<app::LoginViewController>(
            app::MainNavigator::sharedInstance().topViewController());
        if (!page || !page->isViewLoaded()) return false;
        delegate->window()->layoutIfNeeded();
        return true;
      },
      10);
  return laidOut ? std::chrono::duration<double>(Clock::now() - start).count() : -1;
}

// Ends the app of the last launch (its singletons go with their context) and opens a new
// context, pointed at the demo marketplace, for the next one.
void resetApp(platform::ThreadedScheduler& scheduler, std::shared_ptr<app::AppDelegate>& delegate,
              std::optional<app::ScopedAppContext>& process, const std::string& authority) {
  scheduler.runUntil([] { return false; }, 0.05);
  delegate.reset();
  process.reset();
  process.emplace();
  app::setServerAuthorityOverride(authority);
}

}  // namespace

int main(int argc, char** argv) {
  const auto mainStart = Clock::now();
  const bool firstOnly = argc > 1 && std::string(argv[1]) == "--first-only";
  const double launcherAge = launcherStartedAgo();
  const double processAge = launcherAge >= 0 ? launcherAge : secondsSinceProcessStart();

  demo::Server server;
  if (!server.isListening()) {
    std::fprintf(stderr, "cannot start the demo marketplace: %s\n", server.listenError().c_str());
    return 1;
  }
  demo::installCoreEndpoints(server);
  std::string authority = server.baseUrl().substr(server.baseUrl().find("://") + 3);
  if (auto slash = authority.find('/'); slash != std::string::npos) authority.resize(slash);
  std::optional<app::ScopedAppContext> process(std::in_place);
  app::setServerAuthorityOverride(authority);

  const auto folder = std::filesystem::temp_directory_path() / ("kdm-bench-launch-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  auto& env = platform::environment();
  env.setDataDirectory(folder);
  env.setInfoValue("CFBundleShortVersionString", "3.0.1");
  platform::UserDefaults::reset(folder / "defaults.json");

  auto scheduler = platform::ThreadedScheduler::make();
  platform::setScheduler(scheduler);
  const double serverReady = std::chrono::duration<double>(Clock::now() - mainStart).count();

  std::shared_ptr<app::AppDelegate> delegate;
  const double first = launchToLoginLaidOut(*scheduler, delegate);
  const double fromMain = std::chrono::duration<double>(Clock::now() - mainStart).count();
  const long rss = residentKilobytes();
  if (first < 0) {
    std::fprintf(stderr, "the login page was not laid out within 10 s\n");
    return 1;
  }
  std::printf("first launch: %.1f ms from process start (%.1f ms before main), %.1f ms from main "
              "(demo server up after %.1f ms), launch alone %.2f ms\n",
              (processAge + fromMain) * 1e3, processAge * 1e3, fromMain * 1e3, serverReady * 1e3, first * 1e3);
  std::printf("resident memory with the login page laid out: %ld kB\n", rss);

  std::vector<double> again;
  for (int i = 0; i < (firstOnly ? 0 : 20); ++i) {
    resetApp(*scheduler, delegate, process, authority);
    const double t = launchToLoginLaidOut(*scheduler, delegate);
    if (t >= 0) again.push_back(t);
  }
  scheduler->runUntil([] { return false; }, 0.05);
  delegate.reset();
  process.reset();
  if (!again.empty()) {
    std::sort(again.begin(), again.end());
    std::printf("later launches (%zu): median %.2f ms, worst %.2f ms\n", again.size(),
                again[again.size() / 2] * 1e3, again.back() * 1e3);
  }
  if (!firstOnly) std::printf("resident memory after them: %ld kB\n", residentKilobytes());

  platform::setScheduler(nullptr);
  scheduler.reset();
  platform::UserDefaults::reset();
  std::filesystem::remove_all(folder);
  return 0;
}
