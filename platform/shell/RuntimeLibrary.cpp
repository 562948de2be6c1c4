/*
 * Builds a library's path in the program's folder and resolves one named function through the
 * dynamic loader.
 */
#include "platform/shell/RuntimeLibrary.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

namespace platform {

std::string RuntimeLibrary::besideProgram(const std::string& name) {
  std::error_code error;
  const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
  // With the program at /opt/app/client, `x.so` becomes /opt/app/x.so.
  return error ? name : (program.parent_path() / name).string();
}

void* RuntimeLibrary::entry(const std::string& path, const char* entry, std::string& why) {
  // Loading an already loaded library hands back the same one.
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  // RTLD_NOW binds functions at load, so an unresolved one fails here, not at a later call.
  if (!handle) {
    const char* reason = ::dlerror();
    why = reason ? reason : path + " cannot be loaded";
    return nullptr;
  }
  void* found = ::dlsym(handle, entry);
  if (!found) why = path + " has no entry " + entry;
  return found;
}

}  // namespace platform
