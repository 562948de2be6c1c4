/*
 * Opens the window only when the environment names a display and the library's entry can be found;
 * the outcome comes back in the caller's own Launch.
 */
#include "platform/shell/WindowLauncher.h"

#include <cstdlib>

#include "platform/shell/RuntimeLibrary.h"

namespace platform {

bool WindowLauncher::run(Launch& launch) {
  launch.shown = false;
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  // A variable set to an empty string counts as unset; either display is enough.
  if ((!x || !*x) && (!wayland || !*wayland)) {
    launch.why = "no display (DISPLAY and WAYLAND_DISPLAY are not set)";
    return false;
  }
  std::string why;
  const auto library = RuntimeLibrary::besideProgram(kLibrary);
  auto entry = reinterpret_cast<void (*)(Launch*)>(RuntimeLibrary::entry(library, kEntry, why));
  if (!entry) {
    launch.why = "the window library cannot be loaded (" + why + ")";
    return false;
  }
  entry(&launch);
  return launch.shown;
}

}  // namespace platform
