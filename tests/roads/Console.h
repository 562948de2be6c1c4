// The built client in its console (kdm-dealer --console, or beside its window under a display), as
// a dealer drives it: each command is answered with a prompt (after the screen, for a command that
// acts), and a control is found by what the screen shows on it, then tapped through its handle.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/roads/Program.h"

namespace app::roads {

class Console {
 public:
  // `display`: empty for the console alone; else the client runs its window on that display.
  Console(std::string dataDir, std::string display = {});
  ~Console();
  bool start(std::string* error);
  // Quits through the console and waits for the program; its exit status (ended by its process id
  // if it does not quit).
  int quit();

  // Gives a command and waits for its answer; the output it printed.
  std::string command(const std::string& line);
  // The last screen printed.
  std::string screen() const;
  // Lets the app run, a quarter second at a time, until the screen shows what `holds` looks for
  // (at most `seconds`); whether it did.
  bool awaitScreen(const std::function<bool(const std::string&)>& holds, double seconds = 30);
  bool awaitText(const std::string& text, double seconds = 30);
  // The handle ("b3", "r2", "f1") of the first element of the last screen whose line holds `text`;
  // empty when none does.
  std::string handle(const std::string& text) const;
  // Every such handle, top to bottom.
  std::vector<std::string> handles(const std::string& text) const;
  // Waits for an element showing `text`, then taps it; false (the screen is in the failure) when
  // none shows.
  bool tap(const std::string& text, double seconds = 30);
  // The day's recommended cars pop up once home has shown, whenever the marketplace answers: a
  // dealer closes the pop-up that stands in his way (a tap or a wait on the screen beneath calls
  // this while it waits).
  void closeDaysPopUp();
  // Waits for the field `text` names, then types into it.
  bool type(const std::string& text, const std::string& value, double seconds = 30);
  // Everything printed since start, for a failure's message.
  std::string output() const;
  Program* program() { return program_.get(); }

 private:
  // Waits for an element showing `text` and gives `verb` its handle (and `value`).
  bool act(const std::string& verb, const std::string& text, const std::string& value, double seconds);

  std::string dataDir_;
  std::string display_;
  std::unique_ptr<Program> program_;
};

}  // namespace app::roads
