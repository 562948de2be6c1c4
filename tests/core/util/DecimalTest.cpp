/*
 * Pins how exact decimal numbers are read, compared, calculated, rounded and printed, with money
 * amounts as the main use. Values start as text and most results are checked as text, so a binary
 * rounding error or a stray trailing zero shows at once. Conversion from text gives 0 for anything
 * that is not a number, while Decimal::parse reports it as nullopt.
 */
#include "core/util/Decimal.h"

#include <gtest/gtest.h>

namespace app::test {
namespace {

// Unreadable text becomes 0 instead of failing, so a mistyped number in a test would silently be
// compared as 0.
Decimal d(std::string_view text) { return convertStringToDecimal(text); }

TEST(Decimal, ParsesAndPrintsLikeThePlatformDecimalNumber) {
  struct Case {
    std::optional<std::string> text;
    std::string printed;
  };
  // Reading stops at the first character that does not belong to the number, so "12.5万" gives
  // 12.5. The 40-digit text keeps its first 37 digits and gets three zeros; the dropped 8 does not
  // round the 7 before it up.
  const Case cases[] = {
      {"5", "5"},           {"1.10", "1.1"},       {"12.35", "12.35"},     {"0.05", "0.05"},
      {"-0.50", "-0.5"},    {"1200", "1200"},      {"  +3.0", "3"},        {".5", "0.5"},
      {"5.", "5"},          {"1e3", "1000"},       {"2.5E-2", "0.025"},    {"007.00", "7"},
      {"12.5万", "12.5"},   {"0", "0"},            {"-0", "0"},
      // Not a number, or no text at all: 0, never something arbitrary.
      {std::nullopt, "0"},  {"", "0"},             {"abc", "0"},           {".", "0"},
      {"-", "0"},           {"e5", "0"},           {"1e999", "0"},
      // More digits than the type keeps: the lowest are dropped, the value stays close.
      {"1234567890123456789012345678901234567890", "1234567890123456789012345678901234567000"},
  };
  for (const auto& c : cases) EXPECT_EQ(convertStringToDecimal(c.text).stringValue(), c.printed) << c.text.value_or("<none>");
  EXPECT_EQ(Decimal::parse("abc"), std::nullopt);
  EXPECT_EQ(Decimal::parse("0.00"), Decimal());
}

TEST(Decimal, ComparesExactly) {
  struct Case {
    const char* a;
    const char* b;
    int order;  // sign of a - b
  };
  // Digits cannot be compared before the scales match: 5.01 has the digits 501 and 5.1 only 51,
  // yet 5.01 is smaller. The pair 0.1 and 0.10000000000000001 would be equal as doubles.
  const Case cases[] = {
      {"1.10", "1.1", 0},   {"5.01", "5.1", -1},   {"12.35", "12.3", 1},   {"-1", "0.5", -1},
      {"-2", "-1.5", -1},   {"0", "-0.00", 0},     {"100", "99.99", 1},    {"0.1", "0.10000000000000001", -1},
      {"1e30", "999999999999999999999999999999.5", 1}, {"abc", "0", 0},
  };
  for (const auto& c : cases) {
    const Decimal a = d(c.a), b = d(c.b);
    EXPECT_EQ(a.isGreaterThan(b), c.order > 0) << c.a << " vs " << c.b;
    EXPECT_EQ(a.isLessThan(b), c.order < 0) << c.a << " vs " << c.b;
    EXPECT_EQ(a.isEqualToDecimalNum(b), c.order == 0) << c.a << " vs " << c.b;
    EXPECT_EQ(a.isGreaterThanOrEqualTo(b), c.order >= 0) << c.a << " vs " << c.b;
    EXPECT_EQ(a.isLessThanOrEqualTo(b), c.order <= 0) << c.a << " vs " << c.b;
  }
}

TEST(Decimal, ArithmeticIsExact) {
  EXPECT_EQ((d("5") + d("0.01")).stringValue(), "5.01");
  EXPECT_EQ((d("0.1") + d("0.2")).stringValue(), "0.3");  // not 0.30000000000000004
  EXPECT_EQ((d("12.35") - d("12.3")).stringValue(), "0.05");
  EXPECT_EQ((d("1") - d("1.5")).stringValue(), "-0.5");
  EXPECT_EQ((d("0.05") * 10000).stringValue(), "500");  // one bid step in yuan
  EXPECT_EQ((d("12.34") * -3).stringValue(), "-37.02");
  EXPECT_EQ((d("1.5") * 0).stringValue(), "0");
  EXPECT_EQ((d("") + d("0.01")).stringValue(), "0.01");  // a missing start price
  // Far-apart magnitudes keep the larger exactly.
  EXPECT_EQ((d("1e30") + d("1e-30")).stringValue(), "1000000000000000000000000000000");
  // A product beyond the 37 digits stays close instead of overflowing.
  const Decimal big = d("9999999999999999999999999999999999999") * INT64_MAX;
  // 37 nines times about 9.22e18 is about 9.22e55, so the bound of 9e55 sits just below the true
  // product.
  EXPECT_TRUE(big.isGreaterThan(d("9e55")));
}

TEST(Decimal, RoundsAndFormatsMoney) {
  struct Case {
    const char* text;
    std::string fixed2, rounded2, truncated2;
  };
  // fixedText pads to two places, while the other two print without trailing zeros. Truncation
  // cuts toward zero, so -0.125 gives -0.12 where rounding gives -0.13. A result of zero loses its
  // minus sign.
  const Case cases[] = {
      {"5", "5.00", "5", "5"},
      {"12.345", "12.35", "12.35", "12.34"},
      {"12.344", "12.34", "12.34", "12.34"},
      {"0.125", "0.13", "0.13", "0.12"},  // halves round away from zero, exactly
      {"-0.125", "-0.13", "-0.13", "-0.12"},
      {"-0.001", "0.00", "0", "0"},
      {"1.005", "1.01", "1.01", "1"},  // binary floating point would print 1.00
      {"abc", "0.00", "0", "0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(d(c.text).fixedText(2), c.fixed2) << c.text;
    EXPECT_EQ(d(c.text).rounded(2).stringValue(), c.rounded2) << c.text;
    EXPECT_EQ(d(c.text).truncated(2).stringValue(), c.truncated2) << c.text;
  }
  // With no decimal places the half still rounds away from zero, and no decimal point is printed.
  EXPECT_EQ(d("1234.5").fixedText(0), "1235");
  EXPECT_EQ(d("0.5").truncated(0).stringValue(), "0");
}

}  // namespace
}  // namespace app::test
