// Arbitrary bytes as an opened push message: read as JSON (what is not JSON never reaches the
// app), handed to the push wrapper while the app is in the background, as the platform does when
// the dealer opens the message, and the page it names shown on a window and let run, its
// requests refused (as without a network). A fresh app context, clock, window and service
// stand-ins for each input, so what one message leaves behind (a task, a page that holds itself)
// shows as a leak; the calls the stand-ins log go with them.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/dispatch/Dispatch.h"
#include "platform/dispatch/SimulatedScheduler.h"
#include "platform/foundation/Environment.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/ScriptedHttpClient.h"
#include "platform/services/ServiceStandIns.h"
#include "tests/fuzz/WindowNavigation.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const auto folder = std::filesystem::temp_directory_path() / ("kdm-fuzz-push-" + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  platform::UserDefaults::reset(folder / "defaults.json");
  platform::environment().setDataDirectory(folder);
  platform::environment().setScreen({320, 568, 2});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto payload = nlohmann::json::parse(reinterpret_cast<const char*>(data),
                                             reinterpret_cast<const char*>(data) + size, nullptr, false);
  if (payload.is_discarded()) return 0;
  auto clock = platform::SimulatedScheduler::make();
  auto previousScheduler = platform::setScheduler(clock);
  auto http = std::make_shared<platform::ScriptedHttpClient>();
  http->replyTo("", platform::ScriptedReply::failure(platform::HttpError::Kind::CannotConnect));
  auto previousHttp = platform::setHttpClient(http);
  auto services = std::make_unique<platform::ServiceStandIns>();
  app::fuzz::openPushOnWindow(payload, *clock);
  services.reset();
  platform::serviceCallLog().clear();
  platform::setHttpClient(previousHttp);
  platform::setScheduler(previousScheduler);
  return 0;
}
