/*
 * Checks the functions that sign requests and hash passwords against digests worked out elsewhere,
 * and the small helpers that turn server values and bar-separated replies into text. The signing
 * functions are called directly with string maps or JSON objects, so there is no engine, scheduler
 * or fixture. No test leaves state for another, so their order does not matter.
 */
#include "core/net/Signatures.h"

#include <gtest/gtest.h>

#include "platform/foundation/Crypto.h"

namespace app::test {
namespace {

using platform::Json;

// Expected digests computed independently (Python hashlib) from the texts in the comments.
TEST(Signatures, CrmSnSortsPairsOrdinallyWithNothingAppended) {
  // "a=1&b=2"
  EXPECT_EQ(crmTokenWithParams(std::map<std::string, std::string>{{"b", "2"}, {"a", "1"}}),
            "ed04c91cf6f6ab5a01a31c0295c5da34");
  // "A=x&Z=y&_k=1&a=2.5&b=&c=1": capitals, then "_", then lower case; numbers, null and
  // true written as their texts.
  const Json fields = {{"c", true}, {"a", 2.5}, {"_k", 1}, {"Z", "y"}, {"A", "x"}, {"b", nullptr}};
  // A null keeps its key with nothing after the equals sign, and true becomes 1. Dropping the
  // empty pair would give another digest.
  EXPECT_EQ(crmTokenWithParams(fields), "071758623860a88d5e980be535efb96b");
  // "city=北京&n=12"
  EXPECT_EQ(crmTokenWithParams(Json{{"n", 12}, {"city", "北京"}}), "bf2efa46fd500fb0d6ddd6ab078022d3");
}

TEST(Signatures, PhpSnAppendsTheKeyToTheSortedPairs) {
  // "aid=5&type=9Tz7WpXc2HsLf9AvJ"
  EXPECT_EQ(generatePhpSnDic(std::map<std::string, std::string>{{"type", "9"}, {"aid", "5"}}),
            "67fe656e07fe0df01c8e794e3b8e910a");
  // The JSON number 9 must sign like the text "9", so both overloads agree.
  EXPECT_EQ(generatePhpSnDic(Json{{"type", 9}, {"aid", "5"}}), "67fe656e07fe0df01c8e794e3b8e910a");
  // No fields: the key alone.
  EXPECT_EQ(generatePhpSnDic(std::map<std::string, std::string>{}), "db3180577928edbb3bb46a6dea23f810");
  EXPECT_EQ(generatePhpSnDic(Json::object()), "db3180577928edbb3bb46a6dea23f810");
}

TEST(Signatures, TokenHashesTheSaltWithOnePercentSign) {
  EXPECT_EQ(kTokenSaltText, "dorvantel_#!QWZKP%S");
  EXPECT_EQ(saltedToken({}), "4635064ac9070f99766efd5e94c950f2");
  EXPECT_EQ(saltedToken({"123", "20"}), "91b5015398318cfa9ff9e5a324e6394c");
  // Both sides join to "12320", because no separator marks where one value ends.
  EXPECT_EQ(saltedToken({"1", "2320"}), saltedToken({"12", "320"}));  // values run together
}

TEST(Signatures, LoginPasswordHashUsesTheDrawnDigits) {
  // Each draw gives its last decimal digit: 4294967291 gives 1 and 11 gives 1, hence 314159. The
  // large draw does not fit a signed 32-bit integer, so signed arithmetic would pick another
  // digit.
  std::vector<uint32_t> script = {3, 4294967291u, 4, 11, 5, 9};
  std::size_t next = 0;
  const RandomSource random = [&] { return script[next++ % script.size()]; };
  const std::string code = getRandomCode(random);
  EXPECT_EQ(code, "314159");
  EXPECT_EQ(encryptionPasswordWithRandomCode(std::string("secret"), code), "fbeb361e89caf7a22ca7fa134769e949");
  // No password means no hash, not a hash of the digits alone.
  EXPECT_EQ(encryptionPasswordWithRandomCode(std::string(), code), std::nullopt);
  EXPECT_EQ(encryptionPasswordWithRandomCode(std::nullopt, code), std::nullopt);
  EXPECT_EQ(getRandomCodeWithLength(8, random).size(), 8u);
  EXPECT_EQ(getRandomCodeWithLength(0, random), "");
}

TEST(Signatures, DesSignUsesTheStoredKeyOrZeroBytes) {
  EXPECT_EQ(desSign("", std::string("abcdefgh")), "241BC91E5E55B3D6");
  EXPECT_EQ(desSign("", std::nullopt), "7E422822773666C0");
  EXPECT_EQ(platform::decryptWithKey(desSign("order=9", std::string("userKey1")), "userKey1"), "order=9");
}

TEST(TextHelpers, ServerStringsAndChannelReplies) {
  EXPECT_EQ(dealWithServerString(std::nullopt), "");
  EXPECT_EQ(dealWithServerString(Json()), "");
  EXPECT_EQ(dealWithServerString(Json("3.2.1")), "3.2.1");
  EXPECT_EQ(dealWithServerString(Json(12)), "12");
  // The first cut drops everything up to the first bar and leaves later bars alone; the second
  // drops the next part too. A text without a bar and one ending in its only bar both give an
  // empty text.
  EXPECT_EQ(cutSocketReturnString("8|ws://h:8001|x"), "ws://h:8001|x");
  EXPECT_EQ(secondCutSocketReturnString("8|ws://h:8001|x"), "x");
  EXPECT_EQ(cutSocketReturnString("no bar"), "");
  EXPECT_EQ(cutSocketReturnString("end|"), "");
}

}  // namespace
}  // namespace app::test
