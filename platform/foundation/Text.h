#pragma once
// Text helpers with the platform's text semantics. Texts are UTF-8 std::string; where the app
// counts characters it counts UTF-16 units, as the phone did.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace platform {

// ---- UTF-8 / UTF-16 ----------------------------------------------------------------------------

// True when the bytes are well-formed UTF-8 (no overlongs, no surrogates, nothing above U+10FFFF).
bool isValidUtf8(std::string_view text);

// Length in UTF-16 code units: a character outside the basic plane counts 2. A byte that does
// not start a well-formed sequence counts 1 (it would have been one replacement character).
std::size_t utf16Length(std::string_view text);

// Byte offset of UTF-16 unit `index`, clamped to the text. An index that falls between the two
// halves of a surrogate pair moves back to the start of that character, so a cut never splits it.
std::size_t byteOffsetOfUtf16(std::string_view text, std::size_t index);

// The characters covering UTF-16 units [location, location + length), clamped to the text; both
// ends round down to a character boundary (see byteOffsetOfUtf16).
std::string utf16Substring(std::string_view text, std::size_t location, std::size_t length);
// The first `count` UTF-16 units (a pair that would be cut in half is left out).
std::string utf16Prefix(std::string_view text, std::size_t count);
// The last `count` UTF-16 units (a pair that would be cut in half is taken whole).
std::string utf16Suffix(std::string_view text, std::size_t count);

// Ordinal comparison by UTF-16 code units (the platform's plain compare): -1, 0 or 1.
int compareOrdinal(std::string_view a, std::string_view b);

// ---- numbers read from text ----------------------------------------------------------------------
// Leading white space, an optional sign, then decimal digits; no digits gives 0; values beyond
// the type's range saturate.
int32_t intValue(std::string_view text);
int64_t integerValue(std::string_view text);
int64_t longLongValue(std::string_view text);
// Leading white space, then a decimal number with optional fraction and exponent, read in single
// precision; no number gives 0.
float floatValue(std::string_view text);
double doubleValue(std::string_view text);
// True when, after white space, an optional sign and leading zeros, the first character is one
// of Y y T t or a digit 1 to 9.
bool boolValue(std::string_view text);

// ---- pieces ---------------------------------------------------------------------------------------

// Splits at every occurrence of `separator`, keeping empty pieces: "a,,b" -> {"a", "", "b"},
// "" -> {""}. An empty separator gives the whole text as the only piece.
std::vector<std::string> split(std::string_view text, std::string_view separator);

// Removes white space and line breaks (ASCII and Unicode spaces such as U+3000) at both ends.
std::string trim(std::string_view text);

// Percent-encodes every byte except ASCII letters, digits, "-._~" and the characters in `keep`;
// escapes use upper-case hexadecimal.
std::string percentEncode(std::string_view text, std::string_view keep = {});
// Decodes "%XX" escapes; none when an escape is malformed or the result is not UTF-8. "+" stays.
std::optional<std::string> percentDecode(std::string_view text);

// Lower-/upper-cases ASCII letters only.
std::string asciiLower(std::string_view text);
std::string asciiUpper(std::string_view text);

// ---- printf-style formatting ----------------------------------------------------------------------

// One argument of format(). A missing text (std::nullopt or a null const char*) formats as "".
class FormatArg {
 public:
  using Value = std::variant<std::monostate, int64_t, uint64_t, double, std::string>;

  FormatArg(std::string_view text) : value_(std::string(text)) {}
  FormatArg(const std::string& text) : value_(text) {}
  FormatArg(const char* text) : value_(text ? std::string(text) : std::string()) {}
  FormatArg(const std::optional<std::string>& text) : value_(text.value_or(std::string())) {}
  FormatArg(std::nullopt_t) : value_(std::string()) {}
  template <class T>
    requires std::is_integral_v<T>
  FormatArg(T number) {
    if constexpr (std::is_signed_v<T>)
      value_ = static_cast<int64_t>(number);
    else
      value_ = static_cast<uint64_t>(number);
  }
  template <class T>
    requires std::is_floating_point_v<T>
  FormatArg(T number) : value_(static_cast<double>(number)) {}

  const Value& value() const { return value_; }

 private:
  Value value_;
};

// printf-style formatting with the platform's conversions: %@ and %s take a text (or a number,
// written as the platform's number text); %d %i %ld %lld %zd %u %lu %x %X %o %c take integers;
// %f %e %g (and capitals) take numbers; flags, width and precision as in printf; %% is "%".
// A missing argument formats as "" or 0; an argument of the wrong kind is converted, never
// misread. Never writes "(null)".
std::string formatArgs(std::string_view format, const std::vector<FormatArg>& args);

template <class... Args>
std::string format(std::string_view fmt, const Args&... args) {
  return formatArgs(fmt, std::vector<FormatArg>{FormatArg(args)...});
}

// The platform's text for a double: integral values without a point ("12"), others with the
// shortest digits that read back as the same double ("12.5", "0.1"), never in exponent form.
std::string doubleText(double value);

}  // namespace platform
