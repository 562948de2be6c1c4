// demo-market obeys a stop at any moment: one that comes while it is still starting (catching up
// on the time it was stopped) ends it at once and writes nothing, so the next start catches up
// again; one that comes while it serves saves and ends it as promptly.
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

extern char** environ;

namespace demo::stop_test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// How long a stop may take: a second, with room for a busy machine; a marketplace that holds its
// stop back takes minutes.
constexpr auto kStopWithin = std::chrono::seconds(5);
// How long a start may take on a busy machine with the sanitizers on.
constexpr auto kStartWithin = std::chrono::seconds(120);

class Folder {
 public:
  Folder() {
    std::string name = (fs::temp_directory_path() / "demo-stop-XXXXXX").string();
    if (mkdtemp(name.data())) path_ = name;
  }
  ~Folder() {
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  fs::path operator/(const std::string& name) const { return path_ / name; }

 private:
  fs::path path_;
};

std::string bytesOf(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Moves the moment the marketplace on `file` last saved its sales (its catalogue's "savedAt")
// `seconds` back, as if it had been stopped that long.
void stoppedFor(const fs::path& file, long long seconds) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  const std::string update = "UPDATE market_state SET state = json_set(state, '$.catalogue.savedAt', "
                             "json_extract(state, '$.catalogue.savedAt') - " + std::to_string(seconds) + ") WHERE name = 'sales'";
  char* error = nullptr;
  EXPECT_EQ(sqlite3_exec(db, update.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
  sqlite3_free(error);
  EXPECT_EQ(sqlite3_changes(db), 1);
  sqlite3_close(db);
}

// demo-market on a state file, its stdout on a pipe. Held, the pipe is full before it starts, so
// its first line (the one that tells the catch-up) blocks it right there, in the middle of its start.
class Market {
 public:
  Market(const fs::path& file, const fs::path& errors, bool held) : errors_(errors) {
    int out[2];
    if (pipe(out) != 0) return;
    read_ = out[0];
    if (held) {
      fcntl(out[1], F_SETPIPE_SZ, 4096);
      fcntl(out[1], F_SETFL, O_NONBLOCK);
      const std::string filler(512, '.');
      while (write(out[1], filler.data(), filler.size()) > 0) {
      }
      fcntl(out[1], F_SETFL, 0);
    } else {
      fcntl(read_, F_SETFL, O_NONBLOCK);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // The stop signals as a program started from a shell has them, whatever this test inherited.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, stops;
    sigemptyset(&none);
    sigemptyset(&stops);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGTERM);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &stops);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    const char* argv[] = {DEMO_MARKET_BINARY, "--port", "0", "--state", file.c_str(), nullptr};
    if (posix_spawn(&pid_, DEMO_MARKET_BINARY, &actions, &attributes, const_cast<char**>(argv), environ) != 0) pid_ = -1;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
  }
  ~Market() {
    if (pid_ > 0 && !status_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (read_ >= 0) close(read_);
  }
  Market(const Market&) = delete;
  Market& operator=(const Market&) = delete;

  bool started() const { return pid_ > 0; }
  void signal(int number) { kill(pid_, number); }

  // The first line of its output that starts with `start`, waiting for it until `deadline`; ""
  // when none came by then or the output ended.
  std::string lineStarting(const std::string& start, Clock::time_point deadline) {
    for (;;) {
      for (std::size_t at = 0, end; (end = output_.find('\n', at)) != std::string::npos; at = end + 1) {
        if (output_.compare(at, start.size(), start) == 0) return output_.substr(at, end - at);
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) return "";
      pollfd ready{read_, POLLIN, 0};
      if (poll(&ready, 1, static_cast<int>(std::min<long long>(left, 200))) < 0) return "";
      char chunk[4096];
      const ssize_t n = read(read_, chunk, sizeof chunk);
      if (n == 0) return "";
      if (n > 0) output_.append(chunk, static_cast<std::size_t>(n));
    }
  }

  // Waits until its main thread is blocked writing its first line into the full pipe; false when
  // that did not happen by `deadline` (or it ended first).
  bool blockedOnItsFirstLine(Clock::time_point deadline) const {
    const std::string wchan = "/proc/" + std::to_string(pid_) + "/wchan";
    while (Clock::now() < deadline) {
      std::ifstream in(wchan);
      std::string where;
      in >> where;
      if (where.find("pipe_write") != std::string::npos) return true;
      siginfo_t ended{};
      if (waitid(P_PID, static_cast<id_t>(pid_), &ended, WEXITED | WNOHANG | WNOWAIT) != 0 || ended.si_pid != 0) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  // Its exit status if it ended by `deadline`.
  std::optional<int> endedBy(Clock::time_point deadline) {
    while (!status_) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        status_ = status;
        break;
      }
      if (Clock::now() >= deadline) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return status_;
  }

  std::string errors() const { return bytesOf(errors_); }

 private:
  fs::path errors_;
  pid_t pid_ = -1;
  int read_ = -1;
  std::string output_;
  std::optional<int> status_;
};

// A state file of a marketplace that ran once and was stopped three days ago.
void writeStoppedMarket(const fs::path& file, const fs::path& errors) {
  {
    Market first(file, errors, /*held=*/false);
    ASSERT_TRUE(first.started());
    ASSERT_NE(first.lineStarting("demo-market listening on ", Clock::now() + kStartWithin), "") << first.errors();
    first.signal(SIGTERM);
    const auto status = first.endedBy(Clock::now() + kStopWithin);
    ASSERT_TRUE(status) << "a fresh marketplace did not stop";
    ASSERT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << first.errors();
  }
  stoppedFor(file, 3 * 86400);
}

TEST(DemoStop, AStopWhileCatchingUpEndsAtOnceAndTheNextStartCatchesUpAgain) {
  for (const int stop : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(stop == SIGTERM ? "SIGTERM" : "SIGINT");
    Folder folder;
    const fs::path file = folder / "market.sqlite";
    ASSERT_NO_FATAL_FAILURE(writeStoppedMarket(file, folder / "first.txt"));
    const std::string written = bytesOf(file);
    ASSERT_FALSE(written.empty());
    {
      Market held(file, folder / "held.txt", /*held=*/true);
      ASSERT_TRUE(held.started());
      ASSERT_TRUE(held.blockedOnItsFirstLine(Clock::now() + kStartWithin)) << "it never came to tell its catch-up: " << held.errors();
      held.signal(stop);
      const auto status = held.endedBy(Clock::now() + kStopWithin);
      ASSERT_TRUE(status) << "still starting " << kStopWithin.count() << " s after the stop";
      EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status << " " << held.errors();
    }
    EXPECT_TRUE(bytesOf(file) == written) << "the state file changed";
    EXPECT_FALSE(fs::exists(fs::path(file.string() + "-journal")));

    // The next start has the same three days to catch up on, and a stop while it does ends it as
    // promptly.
    Market next(file, folder / "next.txt", /*held=*/false);
    ASSERT_TRUE(next.started());
    const std::string told = next.lineStarting("demo marketplace: catching up on ", Clock::now() + kStartWithin);
    EXPECT_EQ(told, "demo marketplace: catching up on 3 days ...") << next.errors();
    next.signal(stop);
    const auto status = next.endedBy(Clock::now() + kStopWithin);
    ASSERT_TRUE(status) << "still running " << kStopWithin.count() << " s after the stop";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status << " " << next.errors();
  }
}

}  // namespace
}  // namespace demo::stop_test
