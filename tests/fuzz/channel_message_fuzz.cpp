// Arbitrary bytes as a received channel frame, read after the login frame and after the
// subscription, with every text the records derive from it built as well.
#include <cstddef>
#include <cstdint>
#include <string>

#include "auction/channel/BidFinishDealModel.h"
#include "auction/channel/BidReturnModel.h"
#include "auction/channel/KDMSocketConnection.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (unsigned sendType : {0u, 1u}) {
    auto record = app::KDMSocketConnection::recordForText(text, sendType);
    if (auto deal = std::dynamic_pointer_cast<const app::BidFinishDealModel>(record)) {
      (void)deal->getHighPriceText().runs();
      (void)deal->getMyPriceText().runs();
    }
  }
  return 0;
}
