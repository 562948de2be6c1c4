/*
 * Pins the digest, cipher and hex helpers to known answers, so that their output stays compatible
 * with other implementations. The DES tests compare fixed cipher texts first, then use encryption
 * and decryption against each other for key lengths, padding lengths and refused input. Cipher
 * text travels as upper-case hex, and decryption answers with an optional that is empty whenever
 * the digits, the block length, the padding or the resulting UTF-8 is wrong.
 */
#include "platform/foundation/Crypto.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace app::test {
using namespace ::platform;
namespace {

TEST(Md5, MatchesRfc1321VectorsInBothCases) {
  struct Case {
    std::string text;
    std::string lower;
  };
  const Case cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(md5Lower(c.text), c.lower) << c.text;
    std::string upper = c.lower;
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char can hold.
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    EXPECT_EQ(MD5Hash(c.text), upper) << c.text;
  }
}

TEST(Des, EncryptsLikeAReferenceImplementation) {
  // Cipher texts from `openssl enc -des-ecb` (PKCS#7) with the same zero-padded key bytes.
  struct Case {
    std::string text, key, hex;
  };
  const Case cases[] = {
      {"", "abcdefgh", "241BC91E5E55B3D6"},
      {"hello world", "12345678", "28DBA02EB5F6DD475D82E3681C83BB77"},
      {"你好", "key", "D5468FB5DDD14538"},  // short key padded with zero bytes
      {"", "", "7E422822773666C0"},        // no key: eight zero bytes
  };
  for (const auto& c : cases) {
    // PKCS#7 fills up to the next multiple of eight: "hello world" has 11 bytes, gets 5 more, and
    // its 16 bytes make 32 hex digits.
    EXPECT_EQ(encryptWithKey(c.text, c.key), c.hex) << c.text;
    EXPECT_EQ(decryptWithKey(c.hex, c.key), c.text) << c.hex;
  }
  // The classic published DES example block: key 133457799BBCDFF1, 0123456789ABCDEF.
  const std::string key("\x13\x34\x57\x79\x9B\xBC\xDF\xF1", 8);
  const std::string block("\x01\x23\x45\x67\x89\xAB\xCD\xEF", 8);
  // The text is exactly one block, so padding adds a second one. The published value covers the
  // first block, which is why 16 digits are compared.
  EXPECT_EQ(encryptWithKey(block, key).substr(0, 16), "85E813540F0AB405");
}

TEST(Des, KeyCountsOnlyItsFirstEightBytesWhateverItsLength) {
  const std::string text = "sign=42&amount=0.01";
  const std::string reference = encryptWithKey(text, "ABCDEFGH");
  EXPECT_EQ(encryptWithKey(text, "ABCDEFGHsomething else"), reference);
  EXPECT_EQ(encryptWithKey(text, "ABCDEFGH" + std::string(92, 'x')), reference);  // 100 bytes
  // H (0x48) and X (0x58) differ in a bit that DES uses. A change to I (0x49) would touch just the
  // lowest bit, which DES ignores as parity, and would give the same cipher text.
  EXPECT_NE(encryptWithKey(text, "ABCDEFGX"), reference);
  // A weak key is still a key: it encrypts and decrypts.
  const std::string weak("\x01\x01\x01\x01\x01\x01\x01\x01", 8);
  EXPECT_EQ(decryptWithKey(encryptWithKey(text, weak), weak), text);
}

TEST(Des, RoundTripsTextsOfEveryPaddingLength) {
  std::string text;
  // The text grows by one letter per round, so its length equals n, from 0 to 17.
  for (int n = 0; n <= 17; ++n, text += static_cast<char>('a' + n)) {
    const std::string hex = encryptWithKey(text, "k");
    // There is at least one padding byte: 7 bytes give one block and 16 digits, 8 bytes give two
    // blocks and 32 digits.
    EXPECT_EQ(hex.size(), (text.size() / 8 + 1) * 16);
    EXPECT_EQ(decryptWithKey(hex, "k"), text);
  }
}

TEST(Des, DecryptRefusesWhatIsNotACipherText) {
  const std::string good = encryptWithKey("hello world", "12345678");
  std::string lower = good;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_EQ(decryptWithKey(lower, "12345678"), "hello world");       // either case is read
  EXPECT_EQ(decryptWithKey(good + "F", "12345678"), "hello world");  // odd last digit ignored

  struct Case {
    std::string hex, why;
  };
  // Each entry breaks one rule where it can: 30 digits are 15 whole bytes but no whole number of
  // blocks, and "G1" completes a block of the right length whose last pair cannot be read.
  const Case bad[] = {
      {"", "no bytes"},
      {"A", "shorter than one byte"},
      {good.substr(0, 30), "not whole blocks"},
      {"ZZ" + good.substr(2), "not hexadecimal"},
      {good.substr(0, 14) + "G1", "not hexadecimal at the end"},
      {encryptWithKey("\x09\x09", "k").substr(0, 16), "bad padding under another key"},
  };
  for (const auto& c : bad) EXPECT_EQ(decryptWithKey(c.hex, "12345678"), std::nullopt) << c.why;
  // A wrong key is noticed through the padding alone, and by chance a wrong key can leave valid
  // padding. This key and text are a fixed pair for which it does not.
  EXPECT_EQ(decryptWithKey(good, "87654321"), std::nullopt) << "wrong key breaks the padding";
  // Plain bytes that are not UTF-8.
  EXPECT_EQ(decryptWithKey(encryptWithKey("\xff\xfe", "k"), "k"), std::nullopt);
}

TEST(Hex, ReadsPairsAndRefusesOthers) {
  EXPECT_EQ(hexToBytes("0aFf10"), (Bytes{0x0A, 0xFF, 0x10}));
  EXPECT_EQ(hexToBytes("0aF"), (Bytes{0x0A}));
  // A lone digit gives an empty byte list, which is a value and not none; decryptWithKey answers
  // none for the same kind of input.
  EXPECT_EQ(hexToBytes("a"), Bytes{});
  EXPECT_EQ(hexToBytes("0x12"), std::nullopt);
  EXPECT_EQ(bytesToHex(Bytes{0x00, 0xAB}, false), "00ab");
  EXPECT_EQ(bytesToHex(Bytes{0x00, 0xAB}, true), "00AB");
}

}  // namespace
}  // namespace app::test
