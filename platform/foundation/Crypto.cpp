/*
 * Turns text into hexadecimal DES ciphertext and back, and makes hexadecimal MD5 digests, with
 * nettle doing the cipher and hash work. Encryption pads the text, encrypts it in place and prints
 * it as hex; decryption takes the same steps backwards and checks the result of each, so bad input
 * comes back as an empty optional. Each call builds its own context, so nothing is kept between
 * calls.
 */
#include "platform/foundation/Crypto.h"

#include <nettle/des.h>
#include <nettle/md5.h>

#include "platform/foundation/Text.h"

namespace platform {
namespace {

constexpr std::size_t kBlock = DES_BLOCK_SIZE;

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

des_ctx keyedContext(std::string_view key) {
  const auto bytes = desKeyFromText(key);
  des_ctx ctx;
  // des_set_key answers 0 for the handful of weak keys but sets them all the same; a weak
  // key is still a key the server shares, so it is used like any other.
  des_set_key(&ctx, bytes.data());
  return ctx;
}

std::string md5Hex(std::string_view text, bool upperCase) {
  md5_ctx ctx;
  md5_init(&ctx);
  md5_update(&ctx, text.size(), reinterpret_cast<const uint8_t*>(text.data()));
  Bytes digest(MD5_DIGEST_SIZE);
  md5_digest(&ctx, digest.size(), digest.data());
  return bytesToHex(digest, upperCase);
}

}  // namespace

std::string bytesToHex(std::string_view bytes, bool upperCase) {
  const char* digits = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const char c : bytes) {
    // Unsigned first: a negative char shifted right would index before the digits. 0xAF gives
    // digits[10] and digits[15], "AF".
    const auto b = static_cast<uint8_t>(c);
    out += digits[b >> 4];
    out += digits[b & 0x0F];
  }
  return out;
}

std::string bytesToHex(const Bytes& bytes, bool upperCase) {
  return bytesToHex(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), upperCase);
}

std::optional<Bytes> hexToBytes(std::string_view hex) {
  Bytes out;
  out.reserve(hex.size() / 2);
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    const int hi = hexValue(hex[i]);
    const int lo = hexValue(hex[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out.push_back(static_cast<uint8_t>(hi * 16 + lo));
  }
  return out;
}

std::array<uint8_t, 8> desKeyFromText(std::string_view key) {
  std::array<uint8_t, 8> bytes{};
  for (std::size_t i = 0; i < bytes.size() && i < key.size(); ++i) bytes[i] = static_cast<uint8_t>(key[i]);
  return bytes;
}

std::string encryptWithKey(std::string_view text, std::string_view key) {
  // Always 1 to 8: a 5-byte text gets three bytes of value 3, an 8-byte text a whole extra block
  // of eights, so decryption has a pad to read in every case.
  const std::size_t pad = kBlock - text.size() % kBlock;
  Bytes buffer(text.begin(), text.end());
  buffer.insert(buffer.end(), pad, static_cast<uint8_t>(pad));
  des_ctx ctx = keyedContext(key);
  des_encrypt(&ctx, buffer.size(), buffer.data(), buffer.data());
  return bytesToHex(buffer, true);
}

std::optional<std::string> decryptWithKey(std::string_view hex, std::string_view key) {
  auto bytes = hexToBytes(hex);
  // back() below needs at least one byte, and des_decrypt takes whole blocks only.
  if (!bytes || bytes->empty() || bytes->size() % kBlock != 0) return std::nullopt;
  des_ctx ctx = keyedContext(key);
  des_decrypt(&ctx, bytes->size(), bytes->data(), bytes->data());
  const uint8_t pad = bytes->back();
  // The bound comes before the loop, whose start index would otherwise wrap below zero.
  if (pad == 0 || pad > kBlock) return std::nullopt;
  for (std::size_t i = bytes->size() - pad; i < bytes->size(); ++i)
    if ((*bytes)[i] != pad) return std::nullopt;
  std::string plain(bytes->begin(), bytes->end() - pad);
  // Another key can leave a valid pad by chance, for instance a last byte of 1; this check turns
  // away such results when they are not text.
  if (!isValidUtf8(plain)) return std::nullopt;
  return plain;
}

std::string MD5Hash(std::string_view text) { return md5Hex(text, true); }

std::string md5Lower(std::string_view text) { return md5Hex(text, false); }

}  // namespace platform
