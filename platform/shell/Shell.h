// The text console: a person (or a test) uses the app through it. It prints what the key window
// shows as lines of text, each element a person can act on marked with a short handle, and reads
// commands:
//   tap HANDLE            tap a button, switch, field or table row
//   type HANDLE TEXT      focus a text input and type TEXT into it, one character at a time
//   scroll HANDLE up|down|N   drag a scroll view or table by a screen (or N points down; -N up)
//   back                  dismiss the top presented page, else pop the visible navigation stack
//   wait SECONDS          let the app run (timers, replies, animations) for that long
//   shot FILE.png         draw the window to a picture
//   screen                print the screen again
//   help                  list the commands
//   quit                  leave (so does the end of the input)
// Handles: [b1] buttons and other controls, [f1] text inputs, [s1] switches, [r1] table rows,
// [t1] tables and scroll views. They are numbered afresh at every print. What stands over the
// pages (an alert, an action sheet, any other view added straight to the window) follows the page
// under a heading of its own, indented; its buttons are tapped like any other.
//
// The console runs the app on the ThreadedScheduler: the main queue runs on the thread that calls
// run(), and keeps running between commands and while waiting. Input is read on a thread of its
// own, one line at a time when the console is ready for the next command, and handed to the main
// queue.
#pragma once

#include <iosfwd>
#include <memory>
#include <string>

#include "platform/ui/Window.h"

namespace platform {

class ThreadedScheduler;

class Shell {
 public:
  Shell(std::shared_ptr<Window> window, std::istream& in, std::ostream& out);
  ~Shell();
  Shell(const Shell&) = delete;
  Shell& operator=(const Shell&) = delete;

  // Time the app gets to settle after a tap, typing, scroll or back before the screen is printed
  // again (page transitions last up to 0.4 seconds). Default 0.45.
  void setSettleTime(Seconds s);

  // Prints the screen and runs commands until quit or the end of the input. The installed
  // scheduler must be a ThreadedScheduler; otherwise a message is printed and false returned.
  bool run();

  // The screen as text, numbering the handles the next command refers to (main thread).
  std::string screen();

  struct Impl;

 private:
  std::shared_ptr<Impl> impl_;
};

}  // namespace platform
