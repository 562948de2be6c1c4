// The client's own program, from outside, as a dealer starts it: from the spawn of a new process
// to the login page laid out and shown by the console (its first prompt follows the first screen),
// on a fresh data folder each time (a first launch). Run it pinned to one core to keep other work
// off the figure: `taskset -c 3 bench_app_process_launch`.
//
//   BM_ProcessToLoginPage  per launch: the wall time to the first prompt (median, best and worst
//                          over the iterations, in ms; on a machine shared with other work the
//                          best is the program's own floor), the peak resident memory of the
//                          process over its whole run (from the kernel's accounting at its end,
//                          MiB), and the shared libraries it has mapped when the login page shows
//                          (the median: libraries that load beside the first page are counted
//                          when they have come before it), and the processor time all its
//                          threads have had by then (cpu_ms, median: the work of the launch,
//                          which waiting for a processor the machine gives to others does not
//                          change).
//
// The program is KDM_DEALER (the build's kdm-dealer beside this benchmark's tree), or the path in
// the environment variable KDM_DEALER_PROGRAM, so two builds can be compared on one machine.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

std::string program() {
  const char* chosen = std::getenv("KDM_DEALER_PROGRAM");
  return chosen && *chosen ? chosen : KDM_DEALER;
}

// The distinct shared objects process `pid` has mapped.
std::size_t sharedLibraries(pid_t pid) {
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  std::set<std::string> found;
  std::string line;
  while (std::getline(maps, line)) {
    const auto slash = line.find('/');
    if (slash == std::string::npos) continue;
    const std::string path = line.substr(slash);
    if (path.find(".so") != std::string::npos) found.insert(path);
  }
  return found.size();
}

// The processor time (seconds) the threads of process `pid` have had, from the scheduler's own
// accounting.
double processorSeconds(pid_t pid) {
  double total = 0;
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
    std::ifstream stat(task.path() / "schedstat");
    double nanoseconds = 0;
    if (stat >> nanoseconds) total += nanoseconds * 1e-9;
  }
  return total;
}

struct Launch {
  double seconds = -1;  // to the first prompt; negative when it never came
  double processor = 0;
  double peakMiB = 0;
  std::size_t libraries = 0;
};

Launch launchOnce(const std::filesystem::path& folder) {
  Launch result;
  int in[2], out[2];
  if (pipe(in) != 0) return result;
  if (pipe(out) != 0) {
    close(in[0]);
    close(in[1]);
    return result;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclose(&actions, in[1]);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  const std::string exe = program(), dir = folder.string();
  char* argv[] = {const_cast<char*>(exe.c_str()), const_cast<char*>("--console"), const_cast<char*>("--data-dir"),
                  const_cast<char*>(dir.c_str()), nullptr};
  pid_t pid = 0;
  const auto start = Clock::now();
  const int spawned = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(in[0]);
  close(out[1]);
  if (spawned != 0) {
    close(in[1]);
    close(out[0]);
    return result;
  }
  // The first screen, then its prompt.
  std::string text;
  char buffer[4096];
  while (text.find("----------------\n> ") == std::string::npos) {
    const ssize_t n = read(out[0], buffer, sizeof buffer);
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  if (text.find("----------------\n> ") != std::string::npos) {
    result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    result.processor = processorSeconds(pid);
    result.libraries = sharedLibraries(pid);
  }
  const char quit[] = "quit\n";
  if (write(in[1], quit, sizeof quit - 1) < 0) kill(pid, SIGTERM);
  close(in[1]);
  while (read(out[0], buffer, sizeof buffer) > 0) {
  }
  close(out[0]);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  result.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024;  // kB
  return result;
}

void BM_ProcessToLoginPage(benchmark::State& state) {
  const auto root = std::filesystem::temp_directory_path() / ("kdm-bench-process-" + std::to_string(getpid()));
  std::vector<double> times, peaks, libraries, processor;
  int run = 0;
  for (auto _ : state) {
    const auto folder = root / std::to_string(run++);
    std::filesystem::create_directories(folder);
    const Launch launch = launchOnce(folder);
    if (launch.seconds < 0) {
      state.SkipWithError(("the login page never showed: " + program()).c_str());
      break;
    }
    state.SetIterationTime(launch.seconds);
    times.push_back(launch.seconds);
    peaks.push_back(launch.peakMiB);
    libraries.push_back(static_cast<double>(launch.libraries));
    processor.push_back(launch.processor);
  }
  std::filesystem::remove_all(root);
  if (times.empty()) return;
  std::sort(times.begin(), times.end());
  std::sort(peaks.begin(), peaks.end());
  std::sort(libraries.begin(), libraries.end());
  std::sort(processor.begin(), processor.end());
  state.counters["median_ms"] = times[times.size() / 2] * 1e3;
  state.counters["best_ms"] = times.front() * 1e3;
  state.counters["worst_ms"] = times.back() * 1e3;
  state.counters["peak_rss_MiB"] = peaks[peaks.size() / 2];
  state.counters["libraries"] = libraries[libraries.size() / 2];
  state.counters["cpu_ms"] = processor[processor.size() / 2] * 1e3;
}
BENCHMARK(BM_ProcessToLoginPage)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
