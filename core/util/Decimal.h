#pragma once
// Exact decimal numbers for money and prices. Prices travel as texts ("12.35" in 万元); they are
// compared and computed with this type, never in binary floating point.

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace app {

// mantissa x 10^exponent with at most 37 significant digits, kept normalised (no trailing zeros
// in the mantissa), so equal values have equal representations: "1.10" == "1.1".
class Decimal {
 public:
  Decimal() = default;  // 0
  static Decimal fromInteger(int64_t value);

  // Reads [white space][sign]digits[.digits][e[sign]digits] from the start of the text (what
  // follows the number is ignored, as the platform's decimal parsing did); none when the text
  // does not start with a number or its exponent is out of range (beyond 10^±128).
  static std::optional<Decimal> parse(std::string_view text);

  Decimal operator+(const Decimal& other) const;
  Decimal operator-(const Decimal& other) const;
  Decimal operator-() const;
  Decimal operator*(int64_t factor) const;
  bool operator==(const Decimal& other) const = default;
  std::strong_ordering operator<=>(const Decimal& other) const;

  bool isGreaterThan(const Decimal& other) const { return *this > other; }
  bool isLessThan(const Decimal& other) const { return *this < other; }
  bool isGreaterThanOrEqualTo(const Decimal& other) const { return *this >= other; }
  bool isLessThanOrEqualTo(const Decimal& other) const { return *this <= other; }
  bool isEqualToDecimalNum(const Decimal& other) const { return *this == other; }

  bool isZero() const { return mantissa_ == 0; }
  bool isNegative() const { return mantissa_ < 0; }

  // Rounded to `places` decimals, halves away from zero (money rounding).
  Decimal rounded(int places) const;
  // Cut to `places` decimals towards zero.
  Decimal truncated(int places) const;

  // The platform decimal number's text: no exponent, no trailing zeros ("5.01", "1.1", "1200",
  // "-0.5", "0").
  std::string stringValue() const;
  // Exactly `places` decimals after rounding halves away from zero, like "%.2f" of a price
  // ("12.35", "5.00"); a value that rounds to zero has no minus sign.
  std::string fixedText(int places) const;

 private:
  Decimal(__int128 mantissa, int32_t exponent);
  void normalise();

  __int128 mantissa_ = 0;
  int32_t exponent_ = 0;
};

// The decimal in a price text; 0 for no text and for text that is not a number (so a bad
// price never compares as something arbitrary).
Decimal convertStringToDecimal(std::optional<std::string_view> text);

}  // namespace app
