/*
 * Turns each byte into two hex digits, high half first, and back, refusing upper-case digits,
 * which the encoder never writes.
 */
#include "demo/Snapshot.h"

#include <stdexcept>

namespace demo::snapshot {

std::string hexOf(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(bytes.size() * 2);
  // Unsigned, so byte 0xe9 gives index 14 where a signed char would give a negative one.
  for (unsigned char c : bytes) {
    hex += digits[c >> 4];
    hex += digits[c & 0xf];
  }
  return hex;
}

std::string bytesOfHex(const std::string& hex) {
  auto value = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    throw std::invalid_argument("a stored picture is not hex text");
  };
  if (hex.size() % 2 != 0) throw std::invalid_argument("a stored picture is not hex text");
  std::string bytes;
  bytes.reserve(hex.size() / 2);
  // The even size checked above keeps i + 1 in range; "e9" gives 14 * 16 + 9 = 233.
  for (std::size_t i = 0; i < hex.size(); i += 2) bytes += static_cast<char>(value(hex[i]) * 16 + value(hex[i + 1]));
  return bytes;
}

}  // namespace demo::snapshot
