// Pictures of the screen for the console's `shot` without the client carrying the renderer: it and
// its text layout (pango, with glib, harfbuzz and the dozen libraries they bring) live in
// kdm-render.so, which is loaded on the first picture. A run that takes no picture never maps
// them, so the client starts sooner and smaller; its pages need none of them before, since text
// is measured by the view tree's own metric. The desktop window's library links the same
// kdm-render.so, so a process that draws both ways holds one copy of the renderer.
#pragma once

#include <string>

namespace platform {

class Window;

class PictureLibrary {
 public:
  // As renderWindowToPng draws it: false, with the reason in `error` when given, when the picture
  // cannot be made or written, or when the library cannot be loaded (a one-line reason).
  static bool renderWindowToPng(Window& window, const std::string& path, double scale, std::string* error = nullptr);

  // Where the library is looked for: beside the program by default, which is where the build
  // puts it; a host whose program lies elsewhere (a test binary) names the file. An empty path
  // goes back to the default.
  static void setLocation(const std::string& path);

  // The name of the library's entry: bool(Window*, const std::string* path, double scale,
  // std::string* error).
  static constexpr const char* kEntry = "kdm_render_window_to_png";
  static constexpr const char* kLibrary = "kdm-render.so";
};

}  // namespace platform
