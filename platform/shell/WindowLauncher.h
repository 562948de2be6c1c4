// Opens the desktop window beside the console without the client carrying GTK: the window lives in
// a library of its own (kdm-window.so, next to the program) that is loaded only when a window is
// wanted and a display is named. A console run, or a run without a display, never loads GTK and
// the hundred libraries it brings, so the client starts faster and smaller.
#pragma once

#include <memory>
#include <string>

#include "platform/shell/DesktopWindow.h"

namespace platform {

class Shell;

class WindowLauncher {
 public:
  struct Launch {
    std::shared_ptr<Window> window;
    Shell* shell = nullptr;  // serves the controls and Escape, and reads the terminal meanwhile
    DesktopWindow::Options options;
    bool shown = false;  // filled in by the window library
    std::string why;     // why no window opened
  };

  // Shows the window and runs it, with the console reading beside it, until the person closes it
  // or types quit; true then. False, with the reason in `launch.why`, when no window could open
  // (no display named, the display refused, the window library missing).
  static bool run(Launch& launch);

  // The name of the window library's entry: void(Launch*).
  static constexpr const char* kEntry = "kdm_desktop_window_run";
  static constexpr const char* kLibrary = "kdm-window.so";
};

}  // namespace platform
