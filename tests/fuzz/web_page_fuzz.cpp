// Arbitrary bytes as a fetched web page through the reader that takes its title, readable text and
// links out of the HTML, and each link's address resolved as a tap on it would be.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/WebPageFetcher.h"
#include "platform/ui/WebView.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string html(reinterpret_cast<const char*>(data), size);
  const auto page = app::WebPageFetcher::readablePage(html);
  for (const auto& link : page.links) (void)platform::WebView::resolveLinkURL("http://m.example.com/a/b?c=d#e", link.url);
  return 0;
}
