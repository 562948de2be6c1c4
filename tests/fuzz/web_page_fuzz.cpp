// Arbitrary bytes as a fetched web page through the reader that takes its title and readable
// text out of the HTML.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/WebPageFetcher.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string html(reinterpret_cast<const char*>(data), size);
  (void)app::WebPageFetcher::readablePage(html);
  return 0;
}
