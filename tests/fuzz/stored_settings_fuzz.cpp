// Arbitrary bytes as the stored settings file (user_defaults.json) found at a start: every key it
// names and every key the app reads, through every getter; the signed-in dealer restored from its
// archive (and the file re-saved, as the start does); then the file read again. What was saved
// must read back as it was held; nothing may crash, whatever the file holds.
#include <unistd.h>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "core/session/UserManager.h"
#include "core/util/ScopedAppContext.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/dispatch/SimulatedScheduler.h"
#include "platform/foundation/UserDefaults.h"

namespace {

std::filesystem::path folder;
std::shared_ptr<platform::SimulatedScheduler> virtualClock;

// Keys the app reads at a start and while signed in, besides those the file names.
const char* const kAppKeys[] = {
    app::kUserDefaultsKeyUserInfo, app::kUserDefaultsKeyLastLoginUserName, "deviceToken",
    "kUserDefaultsSelectedCityNamesKey", "kUserDefaultsGuessLikePopEnabledKey", "kUserDefaultsGuessLikePopTimeKey",
    "kUserDefaultsVersionCheckCompleteKey", "", "values", "data"};

std::set<std::string> keysOf(const std::string& text) {
  std::set<std::string> keys(std::begin(kAppKeys), std::end(kAppKeys));
  const auto document = nlohmann::json::parse(text, nullptr, false);
  if (!document.is_object()) return keys;
  for (const char* part : {"values", "data"}) {
    auto it = document.find(part);
    if (it == document.end() || !it->is_object()) continue;
    for (const auto& [key, value] : it->items()) keys.insert(key);
  }
  return keys;
}

// What every getter answers for every key (a double by its bits, so that a NaN equals itself).
nlohmann::json readAll(const platform::UserDefaults& d, const std::set<std::string>& keys) {
  nlohmann::json all = nlohmann::json::object();
  for (const auto& key : keys) {
    nlohmann::json one;
    one["string"] = d.stringForKey(key) ? nlohmann::json(*d.stringForKey(key)) : nlohmann::json();
    one["bool"] = d.boolForKey(key);
    one["integer"] = d.integerForKey(key);
    one["double"] = std::bit_cast<std::uint64_t>(d.doubleForKey(key));
    one["data"] = d.dataForKey(key) ? nlohmann::json(*d.dataForKey(key)) : nlohmann::json();
    one["object"] = d.objectForKey(key) ? nlohmann::json(d.objectForKey(key)->dump(-1, ' ', false,
                                                                                    nlohmann::json::error_handler_t::replace))
                                        : nlohmann::json();
    one["has"] = d.hasKey(key);
    all[key] = std::move(one);
  }
  return all;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  folder = std::filesystem::temp_directory_path() / ("kdm-fuzz-settings-" + std::to_string(::getpid()));
  virtualClock = platform::SimulatedScheduler::make();
  platform::setScheduler(virtualClock);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  std::filesystem::create_directories(folder);
  const auto file = folder / "user_defaults.json";
  std::ofstream(file, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));

  platform::UserDefaults::reset(file);
  auto& defaults = platform::UserDefaults::standard();
  const auto keys = keysOf(text);
  (void)readAll(defaults, keys);
  {
    // A start: the user manager restores the stored dealer and saves what it keeps.
    app::ScopedAppContext context;
    auto& users = app::UserManager::sharedInstance();
    if (const auto& user = users.currentUser()) {
      (void)user->userId.value_or("");
      (void)user->password.value_or("");
    }
    (void)users.lastLoginUserName();
    (void)users.hasReadEmissionTips();
    virtualClock->runUntilIdle();
  }
  const auto held = readAll(defaults, keys);
  const bool saved = defaults.synchronize();
  defaults.reload();
  if (saved && readAll(defaults, keys) != held) std::abort();  // the file does not give back what was saved
  virtualClock->runUntilIdle();
  return 0;
}
