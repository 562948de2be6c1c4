/*
 * Draws a window to a PNG through a function in a separately loaded library, looked up on the
 * first picture and kept until the location changes.
 */
#include "platform/shell/PictureLibrary.h"

#include <mutex>

#include "platform/shell/RuntimeLibrary.h"

namespace platform {

namespace {

using Entry = bool (*)(Window*, const std::string*, double, std::string*);

struct Loaded {
  std::mutex mutex;
  std::string location;  // empty: beside the program
  Entry entry = nullptr;
};

Loaded& loaded() {
  static Loaded instance;
  return instance;
}

}  // namespace

void PictureLibrary::setLocation(const std::string& path) {
  auto& l = loaded();
  std::lock_guard lock(l.mutex);
  if (path == l.location) return;
  l.location = path;
  // Forces a fresh lookup, so the next picture comes from the new place.
  l.entry = nullptr;
}

bool PictureLibrary::renderWindowToPng(Window& window, const std::string& path, double scale, std::string* error) {
  Entry entry;
  {
    auto& l = loaded();
    std::lock_guard lock(l.mutex);
    if (!l.entry) {
      std::string why;
      const auto library = l.location.empty() ? RuntimeLibrary::besideProgram(kLibrary) : l.location;
      l.entry = reinterpret_cast<Entry>(RuntimeLibrary::entry(library, kEntry, why));
      // A failure is not remembered: `entry` stays null and the next picture tries again.
      if (!l.entry) {
        if (error) *error = "the picture library cannot be loaded (" + why + ")";
        return false;
      }
    }
    // Copied out so that the drawing runs without the mutex held.
    entry = l.entry;
  }
  std::string reason;
  const bool written = entry(&window, &path, scale, &reason);
  if (!written && error) *error = reason;
  return written;
}

}  // namespace platform
