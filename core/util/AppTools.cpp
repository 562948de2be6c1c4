/*
 * Reads the app's version, identifier and name from the platform environment's info values, and
 * keeps a flag per build in the user defaults to tell a first visit from later ones.
 */
#include "core/util/AppTools.h"

#include "platform/foundation/Environment.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/UserDefaults.h"

namespace app {

std::optional<std::string> KDMAppTools::bundleVersion() {
  return platform::environment().infoValue("CFBundleVersion");
}

std::optional<std::string> KDMAppTools::bundleVersionShort() {
  return platform::environment().infoValue("CFBundleShortVersionString");
}

std::optional<std::string> KDMAppTools::bundleIdentifier() {
  return platform::environment().infoValue("CFBundleIdentifier");
}

std::optional<std::string> KDMAppTools::bundleDisplayName() {
  return platform::environment().infoValue("CFBundleDisplayName");
}

bool KDMAppTools::isNewForCurrentVersion() {
  auto& defaults = platform::UserDefaults::standard();
  const std::string key = platform::format("visited_%@", bundleVersion());
  const bool visited = defaults.boolForKey(key);
  // Set after the read above, so the first call still sees false; a new bundle version makes a new
  // key.
  defaults.setBool(true, key);
  return !visited;
}

}  // namespace app
