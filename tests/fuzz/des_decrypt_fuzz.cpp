// Arbitrary text as the hex of an encrypted reply payload, decrypted with a fixed key and with a
// key taken from the input; whatever decrypts is encrypted again and must give the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/foundation/Crypto.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  (void)platform::hexToBytes(input);
  const std::size_t split = input.empty() ? 0 : static_cast<unsigned char>(input[0]) % 9;
  const std::string_view key = input.substr(0, std::min(split, input.size()));
  const std::string_view hex = input.substr(key.size());
  for (std::string_view k : {std::string_view("k3y12345"), key}) {
    auto plain = platform::decryptWithKey(hex, k);
    if (!plain) continue;
    auto again = platform::decryptWithKey(platform::encryptWithKey(*plain, k), k);
    if (!again || *again != *plain) std::abort();
  }
  return 0;
}
