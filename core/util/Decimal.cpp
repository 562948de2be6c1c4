/*
 * Keeps decimals as a 128-bit integer times a power of ten, so that prices add and compare without
 * binary rounding. Parsing and arithmetic build their results through the private constructor,
 * which normalises them to at most 37 digits with no trailing zeros; the defaulted equality
 * depends on that single form. Rounding goes through shiftDown, and both text outputs go through
 * writeOut.
 */
#include "core/util/Decimal.h"

#include <algorithm>

namespace app {
namespace {

using Int = __int128;

constexpr int kMaxDigits = 37;  // sums of two mantissas still fit in 128 bits
constexpr int32_t kMinExponent = -128;
// Limit that parse puts on the power of ten of the leading digit: "12e126" gives 126 + 2 - 1 = 127
// and passes, "12e127" gives none.
constexpr int32_t kMaxAdjustedExponent = 127;

// Holds for k up to 38, since 10^38 still fits in a signed 128-bit integer and 10^39 does not.
Int pow10(int k) {
  Int p = 1;
  for (int i = 0; i < k; ++i) p *= 10;
  return p;
}

Int absolute(Int v) { return v < 0 ? -v : v; }

int digitCount(Int m) {
  m = absolute(m);
  int n = 1;
  while (m >= 10) m /= 10, ++n;
  return n;
}

// m / 10^k, either rounding halves away from zero or cutting towards zero.
Int shiftDown(Int m, int k, bool roundHalfAway) {
  if (k <= 0) return m;
  if (k > 38) return 0;  // |m| < 10^37, less than half of 10^k
  const Int p = pow10(k);
  Int q = m / p;
  const Int r = absolute(m % p);
  // Comparing r with p - r avoids computing 2 * r, which could overflow when p is 10^38. For 125
  // and k = 1, q is 12 and r is 5, so the result is 13; -125 gives -13.
  if (roundHalfAway && r >= p - r) q += m < 0 ? -1 : 1;
  return q;
}

}  // namespace

Decimal::Decimal(Int mantissa, int32_t exponent) : mantissa_(mantissa), exponent_(exponent) { normalise(); }

void Decimal::normalise() {
  const int digits = digitCount(mantissa_);
  if (digits > kMaxDigits) {
    // Rounding 38 nines up gives 10^37, which has one digit too many; the loop at the end strips
    // its zeros and leaves 1.
    mantissa_ = shiftDown(mantissa_, digits - kMaxDigits, true);
    exponent_ += digits - kMaxDigits;
  }
  // Digits finer than 10^-128 are rounded off: 15 x 10^-129 becomes 2 x 10^-128.
  if (exponent_ < kMinExponent) {
    mantissa_ = shiftDown(mantissa_, kMinExponent - exponent_, true);
    exponent_ = kMinExponent;
  }
  // Must come before the loop, which would not end for 0. Giving zero the exponent 0 also makes
  // all zeros compare equal.
  if (mantissa_ == 0) {
    exponent_ = 0;
    return;
  }
  while (mantissa_ % 10 == 0) mantissa_ /= 10, ++exponent_;
}

Decimal Decimal::fromInteger(int64_t value) { return Decimal(value, 0); }

std::optional<Decimal> Decimal::parse(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  Int mantissa = 0;
  int64_t exponent = 0;
  int kept = 0;  // significant digits in the mantissa
  bool sawDigit = false;
  const auto isDigit = [&](std::size_t k) { return k < text.size() && text[k] >= '0' && text[k] <= '9'; };
  for (; isDigit(i); ++i) {
    sawDigit = true;
    if (kept < kMaxDigits) {
      mantissa = mantissa * 10 + (text[i] - '0');
      // Leading zeros leave the mantissa at 0 and so use up none of the 37 digits.
      kept += mantissa != 0;
    } else {
      ++exponent;  // integer digits beyond the precision only scale the value
    }
  }
  if (i < text.size() && text[i] == '.') {
    for (++i; isDigit(i); ++i) {
      sawDigit = true;
      if (kept < kMaxDigits) {
        // Each kept decimal lowers the exponent by one: "12.35" ends as 1235 and -2. Decimals
        // beyond the 37 digits are dropped without rounding.
        mantissa = mantissa * 10 + (text[i] - '0');
        kept += mantissa != 0;
        --exponent;
      }
    }
  }
  if (!sawDigit) return std::nullopt;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    // A separate index looks ahead, so an "e" with no digits after it counts as text following the
    // number: "5e" reads as 5.
    std::size_t j = i + 1;
    bool expNegative = false;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) expNegative = text[j++] == '-';
    if (isDigit(j)) {
      int64_t e = 0;
      // The cap stops a long run of exponent digits from overflowing, and is still far outside the
      // accepted range.
      for (; isDigit(j); ++j) e = std::min<int64_t>(e * 10 + (text[j] - '0'), 1'000'000);
      exponent += expNegative ? -e : e;
    }
  }
  // Tested before the range, so "0e999" is 0 and not a failure.
  if (mantissa == 0) return Decimal();
  if (exponent + digitCount(mantissa) - 1 > kMaxAdjustedExponent) return std::nullopt;
  if (exponent < kMinExponent - 2 * kMaxDigits) return Decimal();  // far below the smallest step
  return Decimal(negative ? -mantissa : mantissa, static_cast<int32_t>(exponent));
}

Decimal Decimal::operator+(const Decimal& other) const {
  // Without this, zero's exponent of 0 would hold the target at -36 or above, and adding 0 to
  // 1e-100 would round it away.
  if (isZero()) return other;
  if (other.isZero()) return *this;
  // The common exponent: the smaller one, unless scaling up to it would overflow a mantissa;
  // then the finer operand loses its lowest digits (rounded), as a 37-digit decimal must.
  const int32_t target = std::max({std::min(exponent_, other.exponent_),
                                   exponent_ - (kMaxDigits - digitCount(mantissa_)),
                                   other.exponent_ - (kMaxDigits - digitCount(other.mantissa_))});
  // For 1.5 + 0.25 the target is -2: 15 becomes 150, 25 stays, and the sum 175 x 10^-2 is 1.75.
  const auto align = [target](const Decimal& d) {
    return d.exponent_ >= target ? d.mantissa_ * pow10(d.exponent_ - target)
                                 : shiftDown(d.mantissa_, target - d.exponent_, true);
  };
  return Decimal(align(*this) + align(other), target);
}

Decimal Decimal::operator-() const { return Decimal(-mantissa_, exponent_); }

Decimal Decimal::operator-(const Decimal& other) const { return *this + (-other); }

Decimal Decimal::operator*(int64_t factor) const {
  Int m = mantissa_;
  int32_t e = exponent_;
  Int product;
  // On overflow the mantissa gives up its lowest digit, rounded, and the exponent rises to match,
  // until the product fits.
  while (__builtin_mul_overflow(m, static_cast<Int>(factor), &product)) {
    m = shiftDown(m, 1, true);
    ++e;
  }
  return Decimal(product, e);
}

std::strong_ordering Decimal::operator<=>(const Decimal& other) const {
  const int sa = (mantissa_ > 0) - (mantissa_ < 0);
  const int sb = (other.mantissa_ > 0) - (other.mantissa_ < 0);
  if (sa != sb || sa == 0) return sa <=> sb;
  // Same sign, both non-zero: the magnitude with the higher leading digit position is larger.
  const int32_t adjustedA = exponent_ + digitCount(mantissa_);
  // 1200 is stored as 12 x 10^2 and gives 4, while 999 gives 3, so 1200 is larger without any
  // scaling. For negative values the order is reversed.
  const int32_t adjustedB = other.exponent_ + digitCount(other.mantissa_);
  if (adjustedA != adjustedB) return sa > 0 ? adjustedA <=> adjustedB : adjustedB <=> adjustedA;
  // Same leading position: aligning to the finer exponent keeps both within 37 digits.
  const int32_t e = std::min(exponent_, other.exponent_);
  const Int a = mantissa_ * pow10(exponent_ - e);
  const Int b = other.mantissa_ * pow10(other.exponent_ - e);
  return a < b ? std::strong_ordering::less : a > b ? std::strong_ordering::greater : std::strong_ordering::equal;
}

Decimal Decimal::rounded(int places) const {
  places = std::clamp(places, 0, 2 * kMaxDigits);
  // With this few decimals there is nothing to cut, and below this line the shift is at least 1.
  if (exponent_ >= -places) return *this;
  // 12.345 to two places shifts 12345 by one digit to 1235, which is 12.35; truncated gives 12.34.
  return Decimal(shiftDown(mantissa_, -places - exponent_, true), -places);
}

Decimal Decimal::truncated(int places) const {
  places = std::clamp(places, 0, 2 * kMaxDigits);
  if (exponent_ >= -places) return *this;
  return Decimal(shiftDown(mantissa_, -places - exponent_, false), -places);
}

namespace {

// |m| x 10^e written out with at least `minFraction` decimals.
std::string writeOut(Int m, int32_t e, int minFraction) {
  std::string digits;
  // The empty test makes zero produce one "0" instead of no digits.
  for (Int v = absolute(m); v > 0 || digits.empty(); v /= 10) digits.insert(digits.begin(), char('0' + int(v % 10)));
  std::string whole, fraction;
  if (e >= 0) {
    whole = digits + std::string(static_cast<std::size_t>(m == 0 ? 0 : e), '0');
  } else {
    const auto fractionDigits = static_cast<std::size_t>(-e);
    // Pads so that at least one whole digit remains: 5 x 10^-2 becomes "005", split into "0" and
    // "05".
    if (digits.size() <= fractionDigits) digits.insert(0, fractionDigits - digits.size() + 1, '0');
    whole = digits.substr(0, digits.size() - fractionDigits);
    fraction = digits.substr(digits.size() - fractionDigits);
  }
  if (fraction.size() < static_cast<std::size_t>(minFraction)) fraction.append(minFraction - fraction.size(), '0');
  std::string out = (m < 0 ? "-" : "") + whole;
  if (!fraction.empty()) out += "." + fraction;
  return out;
}

}  // namespace

std::string Decimal::stringValue() const { return writeOut(mantissa_, exponent_, 0); }

std::string Decimal::fixedText(int places) const {
  places = std::clamp(places, 0, 2 * kMaxDigits);
  const Decimal r = rounded(places);
  // Normalising has stripped the zeros of a value such as 5.00, so the wanted places are passed on
  // for writeOut to pad them back.
  return writeOut(r.mantissa_, r.exponent_, places);
}

Decimal convertStringToDecimal(std::optional<std::string_view> text) {
  if (!text) return Decimal();
  return Decimal::parse(*text).value_or(Decimal());
}

}  // namespace app
