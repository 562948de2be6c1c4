// How much memory a client left running keeps for the push messages the dealer opens. Pushes are
// opened one after another as the platform hands them over (the app in the background), each
// page shown on a window and let run with its requests refused, and the resident memory (VmRSS)
// is printed as they add up, with what the service call logs hold. Nothing an opened push leaves
// behind should stay, so past the first few the figure should stay flat.
//
//   bench_services_push_memory [PUSHES]     (default 30000)
//
// Under a sanitizer build, run it with ASAN_OPTIONS=detect_leaks=0:quarantine_size_mb=0 so freed
// memory is given back instead of held in quarantine.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/dispatch/Dispatch.h"
#include "platform/dispatch/SimulatedScheduler.h"
#include "platform/foundation/Environment.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/ScriptedHttpClient.h"
#include "platform/services/CallLog.h"
#include "tests/fuzz/WindowNavigation.h"

namespace {

// Resident memory of this process in KiB, from /proc.
long residentKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  }
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  const long pushes = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 30000;
  const auto folder = std::filesystem::temp_directory_path() / ("kdm-bench-push-" + std::to_string(::getpid()));
  platform::UserDefaults::reset(folder / "defaults.json");
  platform::environment().setDataDirectory(folder);
  platform::environment().setScreen({320, 568, 2});
  auto clock = platform::SimulatedScheduler::make();
  platform::setScheduler(clock);
  auto http = std::make_shared<platform::ScriptedHttpClient>();
  http->replyTo("", platform::ScriptedReply::failure(platform::HttpError::Kind::CannotConnect));
  platform::setHttpClient(http);

  const nlohmann::json payload = {
      {"type", "2"},
      {"activityurl", "http://127.0.0.1:8100/activity/spring.html?from=push"},
      {"aps", {{"alert", "春季活动"}, {"badge", 1}, {"sound", "default"}}},
      {"_j_msgid", 123456},
  };
  std::printf("%10s %12s %12s\n", "pushes", "VmRSS KiB", "calls kept");
  long next = 1;
  for (long opened = 0; opened <= pushes; ++opened) {
    if (opened == next || opened == 0 || opened == pushes) {
      std::printf("%10ld %12ld %12zu\n", opened, residentKiB(), platform::serviceCallLog().calls().size());
      std::fflush(stdout);
      if (opened == next) next *= opened < 1000 ? 10 : 3;
    }
    if (opened < pushes) app::fuzz::openPushOnWindow(payload, *clock);
  }
  std::filesystem::remove_all(folder);
  return 0;
}
