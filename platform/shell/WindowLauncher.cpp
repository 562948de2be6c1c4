#include "platform/shell/WindowLauncher.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace platform {

bool WindowLauncher::run(Launch& launch) {
  launch.shown = false;
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if ((!x || !*x) && (!wayland || !*wayland)) {
    launch.why = "no display (DISPLAY and WAYLAND_DISPLAY are not set)";
    return false;
  }
  std::error_code error;
  const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
  const auto library = (error ? std::filesystem::path(kLibrary) : program.parent_path() / kLibrary).string();
  // Loaded once and kept: GTK cannot be unloaded.
  void* handle = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = ::dlerror();
    launch.why = std::string("the window library cannot be loaded (") + (why ? why : library) + ")";
    return false;
  }
  auto entry = reinterpret_cast<void (*)(Launch*)>(::dlsym(handle, kEntry));
  if (!entry) {
    launch.why = "the window library " + library + " has no entry " + kEntry;
    return false;
  }
  entry(&launch);
  return launch.shown;
}

}  // namespace platform
