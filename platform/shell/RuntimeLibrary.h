// Private to platform/shell: a library of the client's own that is loaded only when it is first
// needed (the desktop window, the picture renderer), so what it links stays out of the start-up.
// The build puts these libraries in the program's folder, where they are looked for.
#pragma once

#include <string>

namespace platform {

class RuntimeLibrary {
 public:
  // `name` in the running program's folder, or `name` alone (the loader's search) when the
  // program's path cannot be read.
  static std::string besideProgram(const std::string& name);
  // Loads `path` (once: a library stays loaded for the rest of the process, as GTK and fontconfig
  // must) and finds `entry` in it. Null, with a one-line reason in `why`, when either fails.
  static void* entry(const std::string& path, const char* entry, std::string& why);
};

}  // namespace platform
