// Arbitrary bytes as the valuation's streamed price reply: cut into chunks (the first byte sets
// the chunk length) and handed to the price exchange as the transport would, then the whole
// reply read into price records and every record's fields read as the result page shows them.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "valuation/AsynCheckPriceHandle.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t chunk = std::size_t{data[0]} + 1;
  const std::string_view body(reinterpret_cast<const char*>(data) + 1, size - 1);
  auto& handle = app::AsynCheckPriceHandle::sharedInstance();
  std::string received;
  handle.setRequestBlock([&received](const std::string& text) { received = text; });
  handle.didReceiveResponse();
  for (std::size_t at = 0; at < body.size(); at += chunk) {
    handle.didReceiveData(std::string(body.substr(at, std::min(chunk, body.size() - at))));
  }
  handle.didFinishLoading();
  handle.setRequestBlock({});
  for (const auto& record : app::AsynCheckPriceHandle::readPriceReply(received)) {
    (void)record->dictionaryFromProperties();
    (void)record->stutasType;
  }
  return 0;
}
