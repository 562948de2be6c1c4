// Where the running app's web pages come from: the web view asks for every page no test scripted,
// and this fetches it over HTTP and reads it as text (its title, the words a person would read and
// the links among them), since the web view draws no HTML. A page that cannot be fetched or read
// fails the load like a network failure, so the pages show their own failure text.
//
// A page is read away from the main thread, which goes on answering taps meanwhile; what was read
// comes back to the main queue, where a page that has gone meanwhile takes nothing of it.
#pragma once

#include <functional>
#include <string>

#include "platform/ui/WebView.h"

namespace app {

class WebPageFetcher {
 public:
  // Makes every web view fetch unscripted pages through the app's HTTP client.
  static void install();
  // The title, readable text and links of an HTML document, read as a browser reads it (tags,
  // attributes and every character reference): scripts, styles and comments dropped, block
  // elements and <br> end a line, runs of spaces folded. Each link (an <a> with an href that runs
  // no script) is its words on a line of their own, with its address as the page means it; a link
  // without words is left out, and past the first thousand links of a page the rest read as text.
  // A page that would take the reader too long or too much memory fails.
  static platform::ScriptedPage readablePage(const std::string& html);

  // Every reading of a fetched page passes through the gate on the reading's thread: `read` reads
  // the page and hands it to the main queue, and the gate calls it once. Tests hold a reading
  // there; none (the default) reads at once.
  using ReadingGate = std::function<void(const std::function<void()>& read)>;
  static void setReadingGate(ReadingGate gate);

  // The processor time a reading of one page may take, on its own thread: a page that would take
  // longer fails. Tests lower it, so a refused page is refused soon however busy the machine is;
  // a bound of 0 or less puts this default back.
  static constexpr double kMaxReadingCpuSeconds = 4;
  static void setMaxReadingCpuSeconds(double seconds);
};

}  // namespace app
