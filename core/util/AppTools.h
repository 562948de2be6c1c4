// The main bundle's information as the app reads it.
#pragma once

#include <optional>
#include <string>

namespace app {

class KDMAppTools {
 public:
  KDMAppTools() = delete;

  static std::optional<std::string> bundleVersion();       // "CFBundleVersion"
  static std::optional<std::string> bundleVersionShort();  // "CFBundleShortVersionString"
  static std::optional<std::string> bundleIdentifier();    // "CFBundleIdentifier"
  static std::optional<std::string> bundleDisplayName();   // "CFBundleDisplayName"
  // True the first time it is asked for the current build ("visited_<bundleVersion>" in the
  // user defaults), false afterwards.
  static bool isNewForCurrentVersion();
};

}  // namespace app
