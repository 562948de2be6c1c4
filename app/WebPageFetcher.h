// Where the running app's web pages come from: the web view asks for every page no test scripted,
// and this fetches it over HTTP and reads it as text (its title and the words a person would read),
// since the web view draws no HTML. A page that cannot be fetched fails the load like a network
// failure, so the pages show their own failure text.
#pragma once

#include <string>

#include "platform/ui/WebView.h"

namespace app {

class WebPageFetcher {
 public:
  // Makes every web view fetch unscripted pages through the app's HTTP client.
  static void install();
  // The title and readable text of an HTML document: scripts, styles and comments dropped, block
  // elements and <br> end a line, the common entities decoded, runs of spaces folded.
  static platform::ScriptedPage readablePage(const std::string& html);
};

}  // namespace app
