/*
 * Checks regular expression matching against whole texts. One table runs patterns and texts
 * through matchesWhole, and a second test covers patterns that do not compile and text that is not
 * UTF-8. Failure shows as an empty optional from make or a plain false from matching.
 */
#include "platform/foundation/Regex.h"

#include <gtest/gtest.h>

namespace app::test {
using namespace ::platform;
namespace {

TEST(Regex, PatternsInUseMatchWholeTexts) {
  struct Case {
    const char* pattern;
    const char* text;
    bool match;
  };
  // Inside the negated class, \D bars every non-digit, so 15 must be followed by a digit other
  // than 4.
  const char* kMobile = "^((13[0-9])|(15[^4,\\D])|(18[0,0-9]))\\d{8}$";
  // "1234" fails both branches: the first needs a dot, the second takes at most three digits.
  const char* kPrice = "^((\\d{1,3}\\.\\d{0,2}))$|^((\\d{0,3}))$";
  const Case cases[] = {
      {kMobile, "13812345678", true},
      {kMobile, "15912345678", true},
      {kMobile, "15412345678", false},  // 154 is excluded
      {kMobile, "15,12345678", false},
      {kMobile, "1381234567", false},
      {kMobile, "138123456789", false},
      {"^[1]\\d{10}$", "19912345678", true},
      {"^[1]\\d{10}$", "1991234567８", false},  // a full-width digit is not \d
      {"^[A-Za-z][A-Za-z0-9]{5}", "a12345", true},
      {"^[A-Za-z][A-Za-z0-9]{5}", "a123456", false},  // whole text, not a prefix
      {"^[1-9][0-9]{16}[0-9xX]$", "11010519491231002X", true},
      {"^[A-Za-z0-9]{15}$", "ABCDEFGHIJ12345", true},
      {kPrice, "12.5", true},
      {kPrice, "123.45", true},
      {kPrice, "1234", false},
      {kPrice, "", true},
      {"^[一-龥]+$", "北京", true},  // CJK ranges work by code point
      {"^[一-龥]+$", "北京a", false},
  };
  for (const auto& c : cases) EXPECT_EQ(matchesWhole(c.text, c.pattern), c.match) << c.pattern << " / " << c.text;
}

TEST(Regex, UnsupportedOrBrokenPatternsAndTextsNeverMatch) {
  EXPECT_FALSE(Regex::make("^\\d{0,3}+$").has_value());  // ICU possessive quantifier
  EXPECT_FALSE(Regex::make("([a-").has_value());
  EXPECT_FALSE(matchesWhole("1", "([a-"));
  const auto digits = Regex::make("^\\d+$");
  ASSERT_TRUE(digits.has_value());
  EXPECT_TRUE(digits->matches("0123"));
  // The byte 0xff cannot occur in UTF-8, so the text is refused.
  EXPECT_FALSE(digits->matches("12\xff"));
}

}  // namespace
}  // namespace app::test
