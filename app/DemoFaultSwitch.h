// Switches the demo marketplace's faults from inside the client: the console's `fault` command and
// the window's fault control both come here, so a person can make an endpoint answer 500, slowly,
// with a missing key or not at all while using the app. It talks to the marketplace's fault route
// on the host the app's requests go to.
//
//   fault [list]                        what is switched on
//   fault PATH KIND [NAME=VALUE...]     switch one on (KIND 500|notjson|array|missing|mistyped|
//                                       slow|drop|cutshort|session; NAME key, delay, message or
//                                       replacement, as the kind needs)
//   fault clear [PATH]                  switch one off, or all of them
#pragma once

#include <functional>
#include <string>

namespace app {

class DemoFaultSwitch {
 public:
  // The console's help line.
  static const char* usage();
  // Runs one command line (the words after `fault`); `answer` gets the text to show, on the main
  // queue, once the marketplace has answered (or could not be reached).
  static void perform(const std::string& args, std::function<void(const std::string& text)> answer);
};

}  // namespace app
