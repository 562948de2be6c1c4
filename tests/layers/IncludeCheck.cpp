#include "tests/layers/IncludeCheck.h"

#include <algorithm>
#include <fstream>
#include <initializer_list>
#include <map>
#include <regex>
#include <sstream>

namespace app::testing {
namespace {

using Folders = std::vector<std::string>;

Folders join(std::initializer_list<Folders> lists) {
  Folders all;
  for (const auto& l : lists) all.insert(all.end(), l.begin(), l.end());
  return all;
}

// What every library may build on: the platform stand-in without its front ends (render and
// shell draw and drive the whole app; only those front ends, the app, tests and benchmarks use
// them).
const Folders kPlatformBase = {"platform/dispatch", "platform/foundation", "platform/ui", "platform/net",
                               "platform/services"};
// What a subsystem builds on: the app core and the common components.
const Folders kCoreAll = {"core", "core/net", "core/session", "core/store", "core/util"};
const Folders kSubsystemBase = join({kPlatformBase, kCoreAll, {"ui"}});
// The car detail and the live car page are opened from most later subsystems, through their public
// headers.
const Folders kCarPages = {"cardetail", "auction"};

// Each folder and the folders it may include besides itself.
const std::map<std::string, Folders, std::less<>>& table() {
  static const std::map<std::string, Folders, std::less<>> rules = {
      {"platform/dispatch", {}},
      {"platform/foundation", {"platform/dispatch"}},
      {"platform/ui", {"platform/dispatch", "platform/foundation"}},
      {"platform/net", {"platform/dispatch", "platform/foundation", "platform/ui"}},
      {"platform/services", {"platform/dispatch", "platform/foundation", "platform/ui"}},
      {"platform/render", join({kPlatformBase})},
      {"platform/shell", join({kPlatformBase, {"platform/render"}})},
      // The common components sit on the platform and keep their shared state in the app context;
      // the core's pages show them.
      {"ui", join({kPlatformBase, {"core/util"}})},
      {"core/util", kPlatformBase},
      {"core/net", join({kPlatformBase, {"core/util"}})},
      {"core/store", join({kPlatformBase, {"core/util", "core/net"}})},
      // The app core stays below the common components: none of its folders uses ui.
      {"core", join({kPlatformBase, {"core/util", "core/net", "core/store"}})},
      {"core/session", join({kPlatformBase, {"core/util", "core/net", "core/store", "core"}})},
      // The login page is a base page of core that shows the common progress overlay, so it sits
      // above both, beside the subsystems.
      {"login", kSubsystemBase},
      {"cardetail", kSubsystemBase},
      {"auction/channel", kSubsystemBase},
      // The follow request that the car lists and the car page both send lives in core/net.
      {"auction", join({kSubsystemBase, {"auction/channel", "cardetail"}})},
      // The car list looks the channel address up as it loads.
      {"discovery", join({kSubsystemBase, kCarPages, {"auction/channel"}})},
      // The my-cars lists show the car lists' row, send their follow toggle and, like the car
      // list, look the channel address up before a live car page opens.
      {"mycars", join({kSubsystemBase, kCarPages, {"discovery", "auction/channel"}})},
      {"money", join({kSubsystemBase, kCarPages})},
      // The personal centre reads the cities and opens the deposit pages and the my-cars lists.
      // The sign-up page comes back to the login page it was opened from.
      {"account", join({kSubsystemBase, kCarPages, {"login", "discovery", "money", "mycars"}})},
      {"valuation", join({kSubsystemBase, kCarPages, {"lookups"}})},
      {"lookups", join({kSubsystemBase, kCarPages})},
      // The demo marketplace signs and checks what the servers do, with the client's own helpers.
      {"demo", join({kPlatformBase, {"core/util", "core/net"}})},
      {"app", join({kPlatformBase, {"platform/render", "platform/shell"}, kCoreAll,
                    {"ui", "login", "cardetail", "auction/channel", "auction", "discovery", "mycars", "money", "account",
                     "valuation", "lookups"}})},
  };
  return rules;
}

// Folders whose files may include anything.
const Folders kUnrestricted = {"tests", "bench"};

bool isUnrestricted(std::string_view folder) {
  return std::find(kUnrestricted.begin(), kUnrestricted.end(), folder) != kUnrestricted.end();
}

bool isSourceFile(const std::filesystem::path& p) {
  const auto ext = p.extension().string();
  return ext == ".h" || ext == ".hpp" || ext == ".cpp" || ext == ".cc";
}

}  // namespace

std::string IncludeCheck::folderOf(std::string_view relativePath) {
  std::string best;
  auto consider = [&](const std::string& folder) {
    if (relativePath.size() > folder.size() && relativePath.substr(0, folder.size()) == folder &&
        relativePath[folder.size()] == '/' && folder.size() > best.size()) {
      best = folder;
    }
  };
  for (const auto& [folder, rules] : table()) consider(folder);
  for (const auto& folder : kUnrestricted) consider(folder);
  return best;
}

bool IncludeCheck::mayUse(std::string_view from, std::string_view to) {
  if (from == to || isUnrestricted(from)) return true;
  auto it = table().find(from);
  if (it == table().end()) return false;
  return std::find(it->second.begin(), it->second.end(), to) != it->second.end();
}

std::vector<IncludeCheck::Violation> IncludeCheck::checkFile(const std::string& relativePath, std::string_view text) {
  std::vector<Violation> found;
  const std::string from = folderOf(relativePath);
  if (from.empty() || isUnrestricted(from)) return found;
  static const std::regex includeLine(R"(^\s*#\s*include\s*["<]([^">]+)[">])");
  std::istringstream lines{std::string(text)};
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    std::smatch m;
    if (!std::regex_search(line, m, includeLine)) continue;
    const std::string included = m[1];
    // Only paths from the root name a folder of ours; system headers and the generated config do
    // not.
    const std::string to = folderOf(included);
    if (to.empty() || mayUse(from, to)) continue;
    found.push_back({relativePath, number, included, from + " may not use " + to});
  }
  return found;
}

std::vector<IncludeCheck::Violation> IncludeCheck::checkTree(const std::filesystem::path& root) {
  std::vector<Violation> found;
  std::vector<std::string> tops;
  for (const auto& [folder, rules] : table()) tops.push_back(folder.substr(0, folder.find('/')));
  std::sort(tops.begin(), tops.end());
  tops.erase(std::unique(tops.begin(), tops.end()), tops.end());
  std::vector<std::filesystem::path> files;
  for (const auto& top : tops) {
    std::error_code error;
    if (!std::filesystem::is_directory(root / top, error)) continue;
    for (auto it = std::filesystem::recursive_directory_iterator(root / top, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
      if (it->is_regular_file(error) && isSourceFile(it->path())) files.push_back(it->path());
    }
  }
  std::sort(files.begin(), files.end());
  for (const auto& file : files) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const auto relative = std::filesystem::relative(file, root).generic_string();
    auto more = checkFile(relative, text.str());
    found.insert(found.end(), more.begin(), more.end());
  }
  return found;
}

std::string IncludeCheck::describe(const Violation& v) {
  return v.file + ":" + std::to_string(v.line) + ": includes \"" + v.included + "\": " + v.reason;
}

}  // namespace app::testing
