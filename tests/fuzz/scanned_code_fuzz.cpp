// Arbitrary bytes as what the camera read, through the classifier that decides what a scanned
// code is, then what the scanner page reads from a lottery share. A web link and a car code hand
// on the whole text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "account/ScannedCode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const auto code = app::ScannedCode::classify(text);
  switch (code.kind) {
    case app::ScannedCode::Kind::WebLink:
    case app::ScannedCode::Kind::CarCode:
      if (code.text != text) std::abort();
      break;
    case app::ScannedCode::Kind::Lottery:
      (void)platform::stringForKey(code.object, "orderId");
      break;
    default:
      break;
  }
  return 0;
}
