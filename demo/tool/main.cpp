// demo-market --port N --seed NAME [--channel-port M] [--state FILE]: serves the demo marketplace
// on 127.0.0.1 until it gets SIGINT or SIGTERM. Port 0 picks a free port; the address is printed on
// the first line. --channel-port also serves everything (the auction channel above all) on port M,
// the channel's default address when the address lookup fails. --state keeps the marketplace in
// FILE (an SQLite file of its own, made owner-only when missing): a run goes on from where the last
// one on that file stopped, answering only once it has read it, and writes each change as it
// happens; without it the marketplace lives in memory alone. Before it catches up on the time it
// was stopped, it says so on stdout ("demo marketplace: catching up on 3 days ..."); a file saved
// ahead of the machine's clock (the clock set back since) is told so in that line instead.
//
// A stop is obeyed within a second at any moment. While the marketplace is still starting (reading
// its file, catching up) it ends at once: the file stays as the last run left it and the next start
// catches up again, or, once the start's first save is written, holds the marketplace as read and
// caught up. Once it serves, what the live sales did since the last request is saved first, if that
// can be done within the second. A file it cannot write is refused at the start; a change it cannot
// keep (the file no longer writable, a full disk) stops it at once with why (status 1): the
// request that made the change gets no success and the file stays at its last good save.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>
#include <thread>

#include "demo/CarCatalogue.h"
#include "demo/CoreEndpoints.h"
#include "demo/LiveAuctionEngine.h"
#include "demo/MarketStore.h"
#include "demo/RequestLogRoute.h"
#include "demo/ScanShareEndpoints.h"
#include "demo/Server.h"

namespace {

// Everything the marketplace prints is written straight to its file descriptor, never through the
// C library's streams: the main thread may be blocked writing to a reader that stopped reading (a
// full pipe) while the stop thread ends the process, and an exit that flushes the streams (the
// thread sanitizer's _exit does) would wait for ever on the lock that blocked write holds.
void tell(int fd, const std::string& text) {
  for (std::size_t done = 0; done < text.size();) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}
void say(const std::string& text) { tell(STDOUT_FILENO, text); }
void complain(const std::string& text) { tell(STDERR_FILENO, text); }

int usage() {
  complain("usage: demo-market [--port N] [--seed NAME] [--channel-port M] [--state FILE]\n");
  return 2;
}

// "3 days", "1 hour", "5 minutes", "12 seconds": the largest whole unit of `seconds`.
std::string timeAway(double seconds) {
  struct Unit {
    double seconds;
    const char* name;
  };
  for (const Unit unit : {Unit{86400, "day"}, Unit{3600, "hour"}, Unit{60, "minute"}, Unit{1, "second"}}) {
    const auto count = static_cast<long long>(seconds / unit.seconds);
    if (count >= 1 || unit.seconds == 1) return std::to_string(count) + " " + unit.name + (count == 1 ? "" : "s");
  }
  return "";
}

// Tells, as the sales are read back, how much time away they are to catch up on: the sales keep
// the wall time of their last save with their cars (the catalogue's "savedAt").
void tellTheCatchUp(demo::Server& server) {
  for (auto part : server.stateParts()) {
    if (part.name != "sales") continue;
    part.load = [load = part.load](const nlohmann::json& state) {
      const auto savedAt = state.is_object() && state.contains("catalogue") && state["catalogue"].is_object()
                               ? state["catalogue"].value("savedAt", nlohmann::json())
                               : nlohmann::json();
      // A moment outside what a save can hold is refused by the load, which tells why.
      if (savedAt.is_number() && savedAt.get<double>() >= 0 && savedAt.get<double>() <= demo::snapshot::kMostSeconds) {
        const double away = static_cast<double>(demo::demoNow()) - savedAt.get<double>();
        // A save ahead of this machine's clock (the clock set back since) goes on with no time passed.
        say(away < 0 ? "demo marketplace: the state file was saved " + timeAway(-away) +
                           " ahead of this machine's clock; going on from where it stopped, with no time passed\n"
                     : "demo marketplace: catching up on " + timeAway(away) + " ...\n");
      }
      load(state);
    };
    server.keepState(std::move(part));
  }
}

// How the process stands towards a stop (SIGINT or SIGTERM), which a thread of its own waits for
// from the first moment.
class Stopper {
 public:
  explicit Stopper(const sigset_t& signals) : signals_(signals) {
    std::thread([this] { waitForStop(); }).detach();
  }
  // From now on a stop lets the marketplace save what its sales did: the main thread waits for it.
  void serving() {
    std::lock_guard lock(mutex_);
    serving_ = true;
  }
  // The main thread's part once serving: returns when a stop came.
  void awaitStop() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return stopAsked_; });
  }
  // A change could not be kept: the marketplace stops at once (awaitStop returns), saving nothing.
  void lost(const std::string& why) {
    std::lock_guard lock(mutex_);
    if (!lost_.empty()) return;
    lost_ = why;
    stopAsked_ = true;
    changed_.notify_all();
  }
  std::string lostWhy() {
    std::lock_guard lock(mutex_);
    return lost_;
  }
  // The first save of the start is written: a stop while still starting leaves the file holding
  // the marketplace as read and caught up.
  void savedAtStart() {
    std::lock_guard lock(mutex_);
    savedAtStart_ = true;
  }
  // The save at the stop is done; the process ends as usual.
  void saved() {
    std::lock_guard lock(mutex_);
    saved_ = true;
    changed_.notify_all();
  }

 private:
  void waitForStop() {
    int received = 0;
    sigwait(&signals_, &received);
    std::unique_lock lock(mutex_);
    if (!serving_) {
      // Nothing is written while starting but the first save's one transaction, which SQLite
      // rolls back on the next open if it is cut short: the file holds either what the last run
      // left or, once that save is done, the marketplace as read and caught up.
      complain(savedAtStart_ ? "demo-market: stopped while starting; the state file holds the marketplace as read and caught up\n"
                             : "demo-market: stopped while starting; the state file is left as it was\n");
      _exit(0);
    }
    stopAsked_ = true;
    changed_.notify_all();
    // A save that waits on sales still catching up would hold the stop for as long: the file keeps
    // what the last request wrote, and the next start catches up again.
    if (!changed_.wait_for(lock, std::chrono::milliseconds(800), [this] { return saved_; })) {
      complain("demo-market: stopped before what the sales did since the last request could be saved\n");
      _exit(0);
    }
  }

  sigset_t signals_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool serving_ = false;
  bool stopAsked_ = false;
  bool saved_ = false;
  bool savedAtStart_ = false;
  std::string lost_;
};

}  // namespace

int main(int argc, char** argv) {
  unsigned long port = 8100;
  unsigned long channelPort = 0;
  std::string seed = "default";
  std::string statePath;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if ((arg == "--port" || arg == "--seed" || arg == "--channel-port" || arg == "--state") && i + 1 < argc) {
      std::string value = argv[++i];
      if (arg == "--seed") {
        seed = value;
        continue;
      }
      if (arg == "--state") {
        if (value.empty()) return usage();
        statePath = value;
        continue;
      }
      char* end = nullptr;
      unsigned long& target = arg == "--port" ? port : channelPort;
      target = std::strtoul(value.c_str(), &end, 10);
      if (value.empty() || *end != '\0' || target > 65535) return usage();
    } else {
      return usage();
    }
  }

  // Whoever started us may stop reading our output (a script that only wanted the first line):
  // a write to that closed pipe must not kill the server.
  std::signal(SIGPIPE, SIG_IGN);
  // A state file that may not grow (a file size limit) is a save that fails, told as such, rather
  // than a killed process.
  std::signal(SIGXFSZ, SIG_IGN);
  // Block the stop signals before any other thread starts, so that only the stop thread sees them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  // Never destroyed: its thread may still be waking from its last wait as the process ends.
  static Stopper& stopper = *new Stopper(stopSignals);

  // The file first: a second marketplace on a file in use stops here, before it takes any port.
  std::shared_ptr<demo::MarketStore> store;
  if (!statePath.empty()) {
    std::string error;
    store = demo::MarketStore::open(statePath, error);
    if (!store) {
      complain("demo-market: " + error + "\n");
      return 1;
    }
  }

  // The ports are taken now (the seed's addresses name them) but answer only once the marketplace
  // is whole: a client that stays up across a restart is never told its session is gone.
  demo::Server::Options options{static_cast<unsigned short>(port), {}, /*serveAtOnce=*/false};
  if (channelPort != 0) options.alsoPorts.push_back(static_cast<unsigned short>(channelPort));
  demo::Server server(options);
  if (!server.isListening()) {
    complain("demo-market: cannot listen on 127.0.0.1:" + std::to_string(port) +
             (channelPort ? " and " + std::to_string(channelPort) : "") + ": " + server.listenError() + "\n");
    return 1;
  }
  if (!demo::applySeed(server, seed)) {
    complain("demo-market: unknown seed \"" + seed + "\"\n");
    return 2;
  }
  demo::installRequestLog(server);
  if (store) {
    tellTheCatchUp(server);
    if (const std::string error = store->restore(server); !error.empty()) {
      complain("demo-market: " + error + "\n");
      return 1;
    }
    // The start's first save: the marketplace as read and caught up. One that fails leaves the
    // file as the last run left it, and nothing is served.
    if (const std::string error = store->save(server); !error.empty()) {
      complain("demo-market: " + error + "\n");
      return 1;
    }
    stopper.savedAtStart();
    store->keep(server, 0, [](const std::string& why) { stopper.lost(why); });
  }
  server.serve();
  if (!server.isListening()) {
    complain("demo-market: cannot listen on " + server.baseUrl() + ": " + server.listenError() + "\n");
    return 1;
  }
  const std::string url = server.baseUrl();
  say("demo-market listening on " + url + "\n");
  say("faults: GET " + url + "/demo/faults lists them; POST there with path=/... and " +
      "kind=500|notjson|array|missing|mistyped|slow|drop|cutshort|session (key, replacement, delay, " +
      "message as the kind needs), action=clear with path, or action=clearall\n");
  if (seed == "default") {
    say(std::string("demo dealer: login \"") + demo::kDemoDealerLogin + "\", password \"" + demo::kDemoDealerPassword + "\"\n");
    say("update form: POST " + url + "/demo/update-form with form=none|optional|forced\n");
    say("live auctions: GET " + url + "/demo/live-auction; POST there with action=" + demo::kLiveAuctionActions + "\n");
    say(demo::scanCodesText());
  }

  stopper.serving();
  stopper.awaitStop();
  // A change that could not be kept: the request that made it got no success, and the file stays
  // at its last good save. Nothing more is written.
  if (const std::string why = stopper.lostWhy(); !why.empty()) {
    complain("demo-market: stopping: a change could not be kept: " + why + "; the state file keeps its last good save\n");
    return 1;
  }
  // What the live sales did on their own since the last request: an idle marketplace writes
  // nothing until it is asked something or stopped.
  if (store) {
    if (const std::string error = store->save(server); !error.empty()) complain("demo-market: " + error + "\n");
  }
  stopper.saved();
  return 0;
}
