/*
 * Checks the text helpers: lengths and ranges counted in UTF-16 units over UTF-8 strings, number
 * and truth reading, splitting, trimming, percent encoding and printf-like formatting. Most tests
 * are tables of input and expected output, and no state passes between them. The edge cases matter
 * most here: ranges that meet a surrogate pair, numbers out of range, malformed bytes and missing
 * arguments each have a fixed result.
 */
#include "platform/foundation/Text.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace app::test {
using namespace ::platform;
namespace {

const std::string kEmoji = "\xF0\x9F\x9A\x97";  // U+1F697, two UTF-16 units
const std::string kCar = "车";                  // U+8F66, one unit, three bytes

TEST(Utf16, LengthCountsUnitsNotBytes) {
  struct Case {
    std::string text;
    std::size_t units;
  };
  // "\xff" "a" is written as two literals because a hex escape takes every hex digit that follows,
  // and a is one.
  const Case cases[] = {{"", 0},           {"abc", 3},          {kCar + "辆", 2},
                        {kEmoji, 2},       {"a" + kEmoji + kCar, 4}, {"\xff" "a", 2},
                        {"\xE8\xBD", 2}};  // a cut-off sequence counts per byte
  for (const auto& c : cases) EXPECT_EQ(utf16Length(c.text), c.units) << c.text;
}

// A range boundary inside a pair moves back to the start of the pair. A prefix therefore comes out
// shorter than asked, and a suffix longer.
TEST(Utf16, RangesNeverSplitASurrogatePair) {
  const std::string text = "ab" + kEmoji + kCar + "z";  // units: a b [E E] 车 z
  EXPECT_EQ(utf16Prefix(text, 2), "ab");
  EXPECT_EQ(utf16Prefix(text, 3), "ab");  // would cut the emoji: left out
  EXPECT_EQ(utf16Prefix(text, 4), "ab" + kEmoji);
  EXPECT_EQ(utf16Prefix(text, 99), text);
  EXPECT_EQ(utf16Suffix(text, 2), kCar + "z");
  EXPECT_EQ(utf16Suffix(text, 3), kEmoji + kCar + "z");  // would cut the emoji: taken whole
  EXPECT_EQ(utf16Suffix(text, 99), text);
  EXPECT_EQ(utf16Substring(text, 2, 3), kEmoji + kCar);
  // The end is counted from the start as asked, 3 + 2 = 5, so the result covers units 2 to 4:
  // three units although two were requested.
  EXPECT_EQ(utf16Substring(text, 3, 2), kEmoji + kCar);  // the start rounds down to the pair
  EXPECT_EQ(utf16Substring(text, 5, 1), "z");
  EXPECT_EQ(utf16Substring(text, 10, 3), "");
  // Adding start and length would wrap around here (1 + SIZE_MAX is 0), yet the rest of the text
  // must come back.
  EXPECT_EQ(utf16Substring(text, 1, SIZE_MAX), "b" + kEmoji + kCar + "z");
  // Unit 3 is the second half of the emoji, so the offset is that of its first byte, after "ab".
  EXPECT_EQ(byteOffsetOfUtf16(text, 3), 2u);
}

TEST(Utf16, OrdinalCompareIsByCodeUnit) {
  EXPECT_LT(compareOrdinal("B", "a"), 0);  // capitals first
  // The underscore is 0x5F, between Z (0x5A) and a (0x61), so ignoring case would change one of
  // these two results.
  EXPECT_LT(compareOrdinal("_", "a"), 0);
  EXPECT_GT(compareOrdinal("_", "Z"), 0);
  EXPECT_LT(compareOrdinal("ab", "abc"), 0);
  EXPECT_EQ(compareOrdinal("车", "车"), 0);
  // U+FF01 is above a surrogate unit, U+1F697 below it in UTF-16 although above in UTF-8.
  EXPECT_LT(compareOrdinal(kEmoji, "\xEF\xBC\x81"), 0);
}

TEST(TextNumbers, IntegerReadingFollowsThePlatform) {
  struct Case {
    std::string text;
    int64_t value;
  };
  // Reading skips leading white space, takes one sign and stops at the first character that is not
  // a digit. In "- 5" the space after the sign ends it before any digit, which gives 0. Values out
  // of range stop at the nearest limit.
  const Case cases[] = {{"15", 15},     {"  -42x", -42},  {"+7", 7},       {"1500.8", 1500},
                        {"abc", 0},     {"", 0},          {"- 5", 0},      {"\t\n12", 12},
                        {"99999999999999999999", INT64_MAX}, {"-99999999999999999999", INT64_MIN}};
  for (const auto& c : cases) EXPECT_EQ(integerValue(c.text), c.value) << c.text;
  EXPECT_EQ(longLongValue("123456789012"), 123456789012);
  // The value is clamped, not cut to its low 32 bits, which would give -1097262572.
  EXPECT_EQ(intValue("123456789012"), INT_MAX);
  EXPECT_EQ(intValue("-123456789012"), INT_MIN);
  EXPECT_EQ(intValue(" 2147483647"), INT_MAX);
}

TEST(TextNumbers, FloatIsSinglePrecision) {
  EXPECT_EQ(floatValue("1.618"), 1.618f);
  // Widening to double exposes the rounding to single precision; a value parsed and kept as double
  // would be 1.618 here.
  EXPECT_EQ(static_cast<double>(floatValue("1.618")), 1.6180000305175781);
  EXPECT_EQ(floatValue("  -2.5e2km"), -250.0f);
  EXPECT_EQ(floatValue(".5"), 0.5f);
  // An exponent without digits is left unread, so only the 1 counts.
  EXPECT_EQ(floatValue("1e"), 1.0f);
  EXPECT_EQ(floatValue("abc"), 0.0f);
  EXPECT_EQ(floatValue("."), 0.0f);
  EXPECT_EQ(floatValue("1e999"), INFINITY);
  EXPECT_EQ(doubleValue("12.3"), 12.3);
}

TEST(TextNumbers, BoolValue) {
  struct Case {
    const char* text;
    bool value;
  };
  // White space, a sign and leading zeros are skipped, then the next character decides: Y, T or a
  // digit from 1 to 9 means true. "009" reaches the 9, while "0.9" stops at the dot and is false.
  const Case cases[] = {{"true", true}, {"YES", true},  {"y", true},   {"1", true},   {"009", true},
                        {" +T", true},  {"-5", true},   {"0", false},  {"000", false}, {"N", false},
                        {"false", false}, {"", false},  {"x1", false}, {"0.9", false}};
  for (const auto& c : cases) EXPECT_EQ(boolValue(c.text), c.value) << c.text;
}

TEST(TextPieces, SplitKeepsEmptyPieces) {
  using V = std::vector<std::string>;
  EXPECT_EQ(split("a,,b", ","), (V{"a", "", "b"}));
  EXPECT_EQ(split(",a,", ","), (V{"", "a", ""}));
  // Empty text gives one empty piece, not an empty list, so a caller can rely on a first element.
  EXPECT_EQ(split("", ","), (V{""}));
  EXPECT_EQ(split("0.1,0.2|0.3,0.4", "|"), (V{"0.1,0.2", "0.3,0.4"}));
  EXPECT_EQ(split("a--b", "--"), (V{"a", "b"}));
  EXPECT_EQ(split("abc", ""), (V{"abc"}));
}

TEST(TextPieces, TrimRemovesUnicodeSpaceAtBothEnds) {
  EXPECT_EQ(trim("  a b \n"), "a b");
  EXPECT_EQ(trim("\xE3\x80\x80" "京A\xE3\x80\x80"), "京A");  // ideographic spaces
  EXPECT_EQ(trim(" \t "), "");
  EXPECT_EQ(trim(""), "");
}

TEST(TextPieces, PercentEncodingRoundTripsAndRefusesMalformedEscapes) {
  EXPECT_EQ(percentEncode("a b&c=车/~"), "a%20b%26c%3D%E8%BD%A6%2F~");
  // Characters in the second argument stay as they are; without it the slash becomes %2F.
  EXPECT_EQ(percentEncode("a/b", "/"), "a/b");
  // Hex digits may be lower case, and a plus stays a plus instead of turning into a space.
  EXPECT_EQ(percentDecode("a%20b%26c%3D%e8%bd%a6+"), "a b&c=车+");
  EXPECT_EQ(percentDecode("%7B%22k%22%3A1%7D"), "{\"k\":1}");
  // The last two are well-formed escapes, but their bytes do not make valid UTF-8.
  for (const char* bad : {"%", "%2", "%zz", "%FF", "abc%E8%BD"})
    EXPECT_EQ(percentDecode(bad), std::nullopt) << bad;
}

TEST(TextFormat, ConversionsOfThePlatform) {
  struct Case {
    std::string got, want;
  };
  const std::optional<std::string> none;
  const char* nullText = nullptr;
  // An absent object prints as nothing and a missing number as 0, while an unknown conversion or a
  // lone percent sign is copied through. In "%05.1f" the width counts the dot too, so 3.1 is
  // padded to 003.1.
  const Case cases[] = {
      {format("B0%@", std::string("123")), "B0123"},
      {format("[%@]", none), "[]"},
      {format("[%@][%s]", nullText, std::nullopt), "[][]"},
      {format("%@", 12.5), "12.5"},
      {format("%d/%ld/%zd/%i", 1, 2L, std::size_t{3}, -4), "1/2/3/-4"},
      {format("%.2f", 5.006), "5.01"},
      {format("%f", 750.0), "750.000000"},
      {format("%05.1f|%-4d|%x", 3.14159, 7, 255), "003.1|7   |ff"},
      {format("%lu%%", 50UL), "50%"},
      {format("%i/%d", 3), "3/0"},            // missing argument
      {format("%d", std::string("42")), "42"},  // text given to a number conversion
      {format("%@ %@", 7), "7 "},
      {format("%y and %"), "%y and %"},
      {format("看车地点：%@", std::string("北京")), "看车地点：北京"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(TextFormat, DoubleTextIsShortestWithoutExponent) {
  EXPECT_EQ(doubleText(12.5), "12.5");
  // The sum differs from 0.3 in its last bits, so 17 digits are needed to read back the same
  // double.
  EXPECT_EQ(doubleText(0.1 + 0.2), "0.30000000000000004");
  EXPECT_EQ(doubleText(1e20), "100000000000000000000");
  EXPECT_EQ(doubleText(-3.0), "-3");
  EXPECT_EQ(doubleText(1.5e-7), "0.00000015");
}

}  // namespace
}  // namespace app::test
