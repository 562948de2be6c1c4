// The desktop window: the phone's screen in a GTK 4 window, drawn by the cairo renderer, touched
// with the mouse and typed into with the keyboard.
//
// - GTK composes the window with its cairo renderer when the machine has no GPU (no render node
//   under /dev/dri): its GL renderer would run in software there and send the whole window to the
//   display every frame, several times slower. GSK_RENDERER, when set, decides instead.
// - The app draws each frame into a picture of its own and hands GTK only the tiles that changed
//   as new nodes, so GTK repaints and sends to the display just those (a live price: a few tiles).
//
// - The app's main queue runs on GTK's main context: every task posted to it wakes the context,
//   which runs the ready tasks between its own events (no second UI thread; the scheduler's timer
//   thread keeps the app's timers to the millisecond).
// - A frame is drawn when the view tree may have changed (damage): after main-queue tasks ran and
//   after each input event; GTK draws at most once per display frame. Nothing runs while the app
//   is idle.
// - Mouse: press, move and release are one finger's touch at that point, delivered through the
//   window as the test driver's taps and drags are (hit test, controls, gesture recognisers,
//   tables, scroll views with their deceleration and bounce). The wheel scrolls the scroll view
//   under the pointer.
// - Keys: text through GTK's input method (so Chinese can be typed with an input method, or
//   pasted with Ctrl+V) goes to the text input being edited; Backspace deletes, Return is the
//   keyboard's return key, Escape is the back arrow (Shell::pressBack).
// - Beside the screen, the simulator's controls (back, home, a picture of the screen, a push
//   message, a scanned code, a picture for the image picker, the device's place, a demo
//   marketplace fault) run the console's own commands through Shell::perform.
//
// Only this file's .cpp sees GTK; the rest of the build never includes its headers.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/Window.h"

namespace platform {

class Shell;

class DesktopWindow {
 public:
  struct Options {
    double width = 375;   // points
    double height = 667;  // points
    double scale = 2;     // pixels per point
    std::string title = "KDM";
    bool controls = true;  // the simulator's side panel
  };

  // Opens the display GTK finds ($WAYLAND_DISPLAY / $DISPLAY). False, with the reason in `why`,
  // when there is none; a second call gives the first answer.
  static bool openDisplay(std::string* why = nullptr);

  // `shell` (may be null) serves the controls and Escape; it must outlive the window.
  DesktopWindow(std::shared_ptr<Window> window, Shell* shell, Options options);
  ~DesktopWindow();
  DesktopWindow(const DesktopWindow&) = delete;
  DesktopWindow& operator=(const DesktopWindow&) = delete;

  // Shows the window and joins the main queue to GTK's loop. The installed scheduler must be a
  // ThreadedScheduler and the display open; otherwise false with the reason in `why`.
  bool show(std::string* why = nullptr);
  // Runs GTK's loop until the window is closed or quit() is called.
  void run();
  void quit();
  bool isOpen() const;
  // One turn of GTK's loop (tests): handles what is ready, waiting for something when `mayBlock`.
  void iterate(bool mayBlock);

  // For tests and the bench.
  std::uint64_t framesDrawn() const;
  double lastDrawSeconds() const;  // the renderer's time for the last frame
  // The last frame the app drew, whole: from the start of GTK's paint phase (snapshot, the app's
  // drawing, the renderer) through handing the picture to the display.
  double lastFrameSeconds() const;
  // From the last mouse release reaching the window to the end of the frame after it (as above).
  double releaseToFrameSeconds() const;
  // Pixels per point the phone is drawn at now (it follows the window's size).
  double scale() const;
  // The title GTK shows.
  const std::string& title() const;
  // The X11 window's id (0 on another display system or before show()), and where the screen's
  // top left corner lies in it, in the window's pixels (past any title bar GTK draws).
  unsigned long nativeWindowId() const;
  Point screenOrigin() const;

  struct Impl;

 private:
  std::shared_ptr<Impl> impl_;
};

}  // namespace platform
