// The console's `car ID`: opens the live car page of a publish id over whatever the dealer is
// looking at, then watches it until it has its car or has gone again, and says which. A car whose
// auction has ended is refused by the live page, which shows the server's notice for a second and
// closes itself; without this the console said it was opening the page and the person never saw
// what became of it.
#pragma once

#include <functional>
#include <string>

namespace app {

class ConsoleCarPage {
 public:
  // The console's help line.
  static const char* usage();
  // Runs the command for the words after `car`; `answer` gets the text to show, on the main
  // queue: a usage or sign-in message at once, otherwise once the page has loaded its car
  // ("opened the car page of ID"), closed again (with the last notice it showed), or is still
  // loading after a while, followed by what `screen` gives then (the console's screen).
  static void open(const std::string& args, std::function<void(const std::string& text)> answer,
                   std::function<std::string()> screen = nullptr);
};

}  // namespace app
