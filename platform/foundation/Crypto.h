#pragma once
// The app's two ciphers: single DES (ECB, PKCS#7) in hexadecimal text, and MD5 in hexadecimal.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

using Bytes = std::vector<uint8_t>;

// Two digits per byte, first byte first.
std::string bytesToHex(const Bytes& bytes, bool upperCase);
std::string bytesToHex(std::string_view bytes, bool upperCase);
// One byte per pair of digits from the start (either case); a last odd digit is ignored, a text
// shorter than two digits gives no bytes. None when a pair is not hexadecimal.
std::optional<Bytes> hexToBytes(std::string_view hex);

// DES key of a key text: its first 8 UTF-8 bytes, zero-padded; an empty key is eight zero bytes.
// Only the first 8 bytes ever count, however long the key text is.
std::array<uint8_t, 8> desKeyFromText(std::string_view key);

// The UTF-8 bytes of `text` DES-encrypted (ECB, PKCS#7 padding) with the key text, as upper-case
// hexadecimal. Cannot fail: the empty text gives one block of padding (16 digits).
std::string encryptWithKey(std::string_view text, std::string_view key);
// The reverse: none when the hex is not hexadecimal, its bytes are not a whole number of
// blocks (or none at all), the padding is wrong, or the plain bytes are not UTF-8.
std::optional<std::string> decryptWithKey(std::string_view hex, std::string_view key);

// MD5 of the UTF-8 bytes: 32 hexadecimal digits.
std::string MD5Hash(std::string_view text);  // upper case, the platform text extension's form
std::string md5Lower(std::string_view text);  // lower case, the form every signature sends

}  // namespace platform
