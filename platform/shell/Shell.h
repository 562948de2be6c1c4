// The text console: a person (or a test) uses the app through it. It prints what the key window
// shows as lines of text, each element a person can act on marked with a short handle, and reads
// commands:
//   tap HANDLE            tap a button, tab, switch, field or table row
//   type HANDLE TEXT      focus a text input and replace its text with TEXT, deleting what it held
//                         and typing TEXT one character at a time
//   scroll HANDLE up|down|N   drag a scroll view or table by a screen (or N points down; -N up);
//                         any other words print its usage and scroll nothing
//   back                  (once a running page transition has ended) close what a page put over the
//                         window (a guide, a wheel) as its own close button does, else dismiss the
//                         top presented page (an image picker is cancelled), else pop the visible
//                         navigation stack; while an alert or the card-payment sheet shows nothing
//                         goes back (so does `home`)
//   home                  close every presented page and pop the visible stack to its first page,
//                         each step once no page is sliding or being presented, until only that
//                         first page shows (pages arriving meanwhile are closed too)
//   open CLASS            open a new page of a registered class (through the page maker the app
//                         lends), for pages nothing on the screen opens: over a tab's page it comes
//                         in a navigation stack of its own over the tab bar (through the presenter
//                         the app lends), over any other stack it is pushed
//   pick [FILE]           hand the image picker on screen a picture: a sample one, or a PNG or
//                         JPEG file
//   pick WHEEL COLUMN ROW turn a picker wheel's column to a row (both counted from 1), as a finger
//                         does: the page hears the pick
//   delete HANDLE         swipe a table row aside through the window and tap the delete button
//                         it shows (a row the list does not let be deleted says so)
//   scan TEXT             the camera sees a code holding TEXT (the code scanner's report)
//   push JSON             a push message arrives with the payload JSON (an object), handed to the
//                         push receiver the app lends
//   location LAT LON [CITY]  the device is at that place (the city lookup answers CITY)
//   wait SECONDS          let the app run (timers, replies, animations) for that long
//   shot FILE.png         draw the window to a picture
//   screen                print the screen again
//   help                  list the commands
//   quit                  leave (so does the end of the input)
// Handles: only what a finger can reach gets one (a view covered by what stands in front of it, in
// its own layer or any over it, reads "(out of reach)"): [b1] buttons, tab bar items, other controls
// (those in a navigation bar's title among them) and views that answer a tap (a label with a
// link), [f1] text inputs, [s1] switches, [r1] table rows, [t1] tables and scroll views, [w1]
// picker wheels (with each column's middle row). They are numbered afresh at every print. A row's
// handle stands for the row as it was printed: when the list's rows changed since (a reload put
// another entry in its place), the console says so and prints the screen again instead of tapping.
// A button reads what a person sees on it: its title, the texts on it, its picture, or the field
// it stands over. A control or row is touched where it shows past what stands in front of it (a
// list beside it, a bar over its lower part), never on another; a row covered whole is refused
// with a message. An address the app opens outside itself is printed as "(opened outside: URL)".
// Taps go through the window as a finger's do: what stands in front takes them, and while an alert
// shows nothing in the pages does. What stands over the
// pages (an alert, an action sheet, any other view added straight to the window) follows the page
// under a heading of its own, indented; its buttons are tapped like any other.
//
// Every control character in what the console prints (a server's text can hold any) is shown
// escaped, as \x1b, never sent to the terminal; only line breaks end lines.
//
// While it runs, the console is the device's camera: the stand-in code scanner has one, and the
// image picker offers it as a source.
//
// The console runs the app on the ThreadedScheduler: the main queue runs on the thread that calls
// run(), and keeps running between commands and while waiting. Input is read on a thread of its
// own, one line at a time when the console is ready for the next command, and handed to the main
// queue.
#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/ui/Window.h"

namespace platform {

class ThreadedScheduler;
class ViewController;

class Shell {
 public:
  Shell(std::shared_ptr<Window> window, std::istream& in, std::ostream& out);
  ~Shell();
  Shell(const Shell&) = delete;
  Shell& operator=(const Shell&) = delete;

  // A new page of a class name, or none for a name nobody registered.
  using PageMaker = std::function<std::shared_ptr<ViewController>(const std::string& className)>;
  // What the application does with a push message's payload when it arrives.
  using PushReceiver = std::function<void(const nlohmann::json& payload)>;
  // The app lends these; platform code knows no page class and no application delegate. Without
  // them `open` and `push` say they are not available.
  void setPageMaker(PageMaker maker);
  // How `open` shows a page's new navigation stack over a tab's page (the app's own slide, with
  // which the page's back button closes it); without one it is presented plainly.
  using PagePresenter = std::function<void(ViewController& over, std::shared_ptr<ViewController> stack)>;
  void setPagePresenter(PagePresenter presenter);
  void setPushReceiver(PushReceiver receiver);
  // A command of the app's own: `name` runs `command` on the main queue with the rest of the line
  // and prints the text it returns; `usage` is its line in the help. A name the console already
  // has is not replaced.
  using Command = std::function<std::string(const std::string& args)>;
  void addCommand(const std::string& name, const std::string& usage, Command command);
  // The same for a command whose answer comes later (a reply from a server): the console prints
  // the text handed to `answer` (on the main queue; only the first call counts) and then takes
  // the next line.
  using Answer = std::function<void(const std::string& text)>;
  using LaterCommand = std::function<void(const std::string& args, Answer answer)>;
  void addCommand(const std::string& name, const std::string& usage, LaterCommand command);

  // Time the app gets to settle after a tap, typing, scroll or back before the screen is printed
  // again (page transitions last up to 0.4 seconds). Default 0.45.
  void setSettleTime(Seconds s);

  // Prints the screen and runs commands until quit or the end of the input. The installed
  // scheduler must be a ThreadedScheduler; otherwise a message is printed and false returned.
  bool run();

  // The screen as text, numbering the handles the next command refers to (main thread).
  std::string screen();

  // Beside a window: the console reads and answers as in run(), but the caller's loop runs the
  // main queue (the scheduler must still be the ThreadedScheduler). `quit` runs on the main queue
  // when the person types quit; the end of the input only ends the reading. False, with a
  // message, when it cannot start. Call stop() before the loop's end.
  bool start(std::function<void()> quit);
  void stop();
  // Runs one command line as if typed (main thread): the window's controls use the console's
  // own commands. Its messages go to the console's output.
  void perform(const std::string& line);
  // The back arrow's press (the window's Escape key and its Back control): goes back as `back`
  // does, but at once, as a tap on the arrow does; while a page slides in or out (the window takes
  // no touch) the press is dropped, as a touch is, so presses in quick succession go back one page.
  void pressBack();

  struct Impl;

 private:
  bool begin();
  void end();
  std::shared_ptr<Impl> impl_;
};

}  // namespace platform
