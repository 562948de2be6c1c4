/*
 * Measures, cuts, compares, parses, escapes and formats UTF-8 text, with positions counted in
 * UTF-16 units. The character-wise functions share decodeAt, which turns a malformed byte into
 * U+FFFD and steps over that one byte, so their loops advance on bad input and agree on lengths.
 * The number readers take a numeric prefix and yield zero when there is none. formatArgs splits a
 * format with parseSpec, converts each argument through asSigned, asDouble or asText, and leaves
 * padding and precision to snprintf in printfOne.
 */
#include "platform/foundation/Text.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace platform {
namespace {

struct Utf8Char {
  char32_t code;     // U+FFFD for a malformed byte
  std::size_t size;  // bytes consumed, at least 1
  bool valid;
};

// Decodes one character at `pos` (pos < text.size()).
Utf8Char decodeAt(std::string_view text, std::size_t pos) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(pos);
  if (lead < 0x80) return {lead, 1, true};
  // `need` counts continuation bytes and `min` is the smallest code point allowed for that length.
  // E2 82 AC builds 0x2, then 0x82, then 0x20AC, the euro sign.
  std::size_t need = 0;
  char32_t code = 0;
  char32_t min = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    need = 1, code = lead & 0x1F, min = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    need = 2, code = lead & 0x0F, min = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    need = 3, code = lead & 0x07, min = 0x10000;
  } else {
    return {0xFFFD, 1, false};
  }
  if (pos + need >= text.size()) return {0xFFFD, 1, false};
  for (std::size_t i = 1; i <= need; ++i) {
    const unsigned char b = byte(pos + i);
    if ((b & 0xC0) != 0x80) return {0xFFFD, 1, false};
    code = (code << 6) | (b & 0x3F);
  }
  // Overlong forms, surrogates and values above 0x10FFFF are malformed even when the bytes are
  // well shaped: E0 80 80 yields 0, below its minimum of 0x800.
  if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return {0xFFFD, 1, false};
  return {code, need + 1, true};
}

// Must agree with toUtf16, where a code point from 0x10000 up takes a surrogate pair. A malformed
// byte counts as one unit, the U+FFFD it becomes.
std::size_t unitsOf(const Utf8Char& c) { return c.code >= 0x10000 ? 2 : 1; }

std::vector<char16_t> toUtf16(std::string_view text) {
  std::vector<char16_t> out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const Utf8Char c = decodeAt(text, pos);
    if (c.code >= 0x10000) {
      // U+1F600 leaves 0xF600: the top ten bits, 0x3D, give D83D and the low ten, 0x200, give
      // DE00.
      const char32_t v = c.code - 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(c.code));
    }
    pos += c.size;
  }
  return out;
}

// Unicode white space, for trim; the value readers skip ASCII spaces alone. The zero width space
// U+200B lies just past the range and does not count.
bool isSpaceCode(char32_t c) {
  switch (c) {
    case 0x20: case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x85: case 0xA0:
    case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

bool isAsciiSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::size_t skipSpaces(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && isAsciiSpace(text[i])) ++i;
  return i;
}

// Reads [sign]digits with saturation to [lo, hi].
int64_t readInteger(std::string_view text, int64_t lo, int64_t hi) {
  std::size_t i = skipSpaces(text);
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    const int digit = text[i] - '0';
    if (!negative) {
      // The bound is tested before multiplying, so nothing overflows. With hi 2147483647 and digit
      // 8 the limit is 214748363, so 214748364 followed by 8 gives hi, and further digits leave it
      // there.
      value = (value > (hi - digit) / 10) ? hi : value * 10 + digit;
    } else {
      // Negative numbers are built downwards because lo has no positive counterpart: -214748364
      // and digit 8 reach -2147483648 exactly.
      value = (value < (lo + digit) / 10) ? lo : value * 10 - digit;
    }
  }
  return value;
}

// The longest prefix (after white space) that reads as a decimal number, or empty.
std::string_view numberPrefix(std::string_view text) {
  const std::size_t start = skipSpaces(text);
  std::size_t i = start;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  // Counts digits on both sides of the point, so "5." and ".5" are numbers while "." or a bare
  // sign is not.
  std::size_t digits = 0;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++digits;
  }
  if (digits == 0) return {};
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    // A second index tries the exponent, which is kept once it has a digit: "2e+" yields "2",
    // "2e+3" is taken whole.
    std::size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    if (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) {
      while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) ++j;
      i = j;
    }
  }
  return text.substr(start, i - start);
}

template <class T>
T readFloating(std::string_view text) {
  // Cutting the prefix first keeps words such as "inf" and "nan" from from_chars, which would
  // accept them; here they read as 0.
  std::string_view number = numberPrefix(text);
  if (number.empty()) return 0;
  if (number.front() == '+') number.remove_prefix(1);  // from_chars takes no plus sign
  T value = 0;
  const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
  if (result.ec == std::errc::result_out_of_range) {
    // from_chars leaves the value alone on overflow or underflow: saturate like strtod.
    const bool negative = number.front() == '-';
    const auto e = number.find_first_of("eE");
    const bool tiny = e != std::string_view::npos && number.find('-', e) != std::string_view::npos;
    value = tiny ? T(0) : std::numeric_limits<T>::infinity();
    if (negative) value = -value;
  }
  return value;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool isValidUtf8(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    const Utf8Char c = decodeAt(text, pos);
    if (!c.valid) return false;
    pos += c.size;
  }
  return true;
}

std::size_t utf16Length(std::string_view text) {
  std::size_t units = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    const Utf8Char c = decodeAt(text, pos);
    units += unitsOf(c);
    pos += c.size;
  }
  return units;
}

// Gives the last character boundary at or before UTF-16 position `index`, or the text's size when
// the index is past the end. An index inside a surrogate pair falls back to the character's start:
// in "a" followed by U+1F600, index 2 gives offset 1.
std::size_t byteOffsetOfUtf16(std::string_view text, std::size_t index) {
  std::size_t units = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const Utf8Char c = decodeAt(text, pos);
    if (units + unitsOf(c) > index) break;
    units += unitsOf(c);
    pos += c.size;
  }
  return pos;
}

std::string utf16Substring(std::string_view text, std::size_t location, std::size_t length) {
  const std::size_t begin = byteOffsetOfUtf16(text, location);
  // Keeps location + length from wrapping, so a huge length means up to the end.
  const std::size_t endUnit =
      length > std::numeric_limits<std::size_t>::max() - location ? std::numeric_limits<std::size_t>::max()
                                                                  : location + length;
  const std::size_t end = byteOffsetOfUtf16(text, endUnit);
  return end > begin ? std::string(text.substr(begin, end - begin)) : std::string();
}

std::string utf16Prefix(std::string_view text, std::size_t count) {
  return std::string(text.substr(0, byteOffsetOfUtf16(text, count)));
}

std::string utf16Suffix(std::string_view text, std::size_t count) {
  const std::size_t total = utf16Length(text);
  if (count >= total) return std::string(text);
  // A cut inside a pair moves back to its start, so the suffix can be one unit longer than count,
  // where utf16Prefix can be one shorter.
  return std::string(text.substr(byteOffsetOfUtf16(text, total - count)));
}

// Orders by UTF-16 units, not code points: U+10000 starts with D800 and so sorts before U+FFFD.
// Malformed bytes compare as U+FFFD, so a result of 0 does not prove identical bytes.
int compareOrdinal(std::string_view a, std::string_view b) {
  const auto ua = toUtf16(a);
  const auto ub = toUtf16(b);
  if (std::lexicographical_compare(ua.begin(), ua.end(), ub.begin(), ub.end())) return -1;
  if (std::lexicographical_compare(ub.begin(), ub.end(), ua.begin(), ua.end())) return 1;
  return 0;
}

int32_t intValue(std::string_view text) {
  return static_cast<int32_t>(
      readInteger(text, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

int64_t integerValue(std::string_view text) {
  return readInteger(text, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max());
}

int64_t longLongValue(std::string_view text) { return integerValue(text); }

float floatValue(std::string_view text) { return readFloating<float>(text); }

double doubleValue(std::string_view text) { return readFloating<double>(text); }

// Decides by the first character after spaces, one sign and leading zeros: "-007" is true by its
// 7, "true" by its t, while "0" and "no" are false.
bool boolValue(std::string_view text) {
  std::size_t i = skipSpaces(text);
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  while (i < text.size() && text[i] == '0') ++i;
  if (i >= text.size()) return false;
  const char c = text[i];
  return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

std::vector<std::string> split(std::string_view text, std::string_view separator) {
  std::vector<std::string> pieces;
  // An empty separator would match at `start` forever in the loop below. Otherwise n separators
  // give n + 1 pieces, empty ones included: ",a" split at "," gives "" and "a".
  if (separator.empty()) {
    pieces.emplace_back(text);
    return pieces;
  }
  std::size_t start = 0;
  for (std::size_t hit; (hit = text.find(separator, start)) != std::string_view::npos;) {
    pieces.emplace_back(text.substr(start, hit - start));
    start = hit + separator.size();
  }
  pieces.emplace_back(text.substr(start));
  return pieces;
}

std::string trim(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    const Utf8Char c = decodeAt(text, begin);
    if (!c.valid || !isSpaceCode(c.code)) break;
    begin += c.size;
  }
  std::size_t end = begin;  // end of the last character that is not a space
  // Scans forward because a character is decoded from its lead byte. Inner spaces are kept once a
  // later non-space moves `end` past them; text of spaces alone leaves `end` at `begin`, giving an
  // empty result.
  for (std::size_t pos = begin; pos < text.size();) {
    const Utf8Char c = decodeAt(text, pos);
    pos += c.size;
    if (!c.valid || !isSpaceCode(c.code)) end = pos;
  }
  return std::string(text.substr(begin, end - begin));
}

// Works on bytes, so U+00E9 becomes %C3%A9. `keep` adds plain characters from ASCII only; bytes
// from 0x80 up are escaped even if it holds them, so no character ends up half escaped.
std::string percentEncode(std::string_view text, std::string_view keep) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    const auto b = static_cast<unsigned char>(ch);
    const bool plain = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') ||
                       b == '-' || b == '.' || b == '_' || b == '~' ||
                       (b < 0x80 && keep.find(ch) != std::string_view::npos);
    if (plain) {
      out += ch;
    } else {
      out += '%';
      out += kHex[b >> 4];
      out += kHex[b & 0x0F];
    }
  }
  return out;
}

std::optional<std::string> percentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    if (i + 2 >= text.size()) return std::nullopt;
    const int hi = hexDigit(text[i + 1]);
    const int lo = hexDigit(text[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  // Checked on the whole result because one character may span several escapes, as in %C3%A9.
  if (!isValidUtf8(out)) return std::nullopt;
  return out;
}

// Bytes outside A to Z stay as they are, so multi-byte characters survive and the locale plays no
// part.
std::string asciiLower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string asciiUpper(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

std::string doubleText(double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  if (value == 0) return "0";  // also for -0.0
  // Fixed notation with the shortest digits that round-trip; a double has at most ~1100
  // characters in fixed form, so this buffer always suffices.
  char buffer[1200];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  return std::string(buffer, result.ptr);
}

namespace {

struct Spec {
  std::string flags;
  std::string width;
  std::string precision;  // including the '.'
  char conversion = 0;
};

// Parses one conversion after '%'; returns the index after it, or npos when malformed.
std::size_t parseSpec(std::string_view f, std::size_t i, Spec& spec) {
  while (i < f.size() && std::string_view("-+ #0'").find(f[i]) != std::string_view::npos) spec.flags += f[i++];
  while (i < f.size() && std::isdigit(static_cast<unsigned char>(f[i]))) spec.width += f[i++];
  if (i < f.size() && f[i] == '.') {
    spec.precision += f[i++];
    while (i < f.size() && std::isdigit(static_cast<unsigned char>(f[i]))) spec.precision += f[i++];
  }
  while (i < f.size() && std::string_view("hlqLzjt").find(f[i]) != std::string_view::npos) ++i;  // lengths
  if (i >= f.size()) return std::string_view::npos;
  // Length modifiers are skipped unstored, since formatArgs adds the one that fits the type it
  // passes. "-5.2ld" leaves flags "-", width "5", precision ".2" and conversion d.
  spec.conversion = f[i];
  return i + 1;
}

std::string printfOne(const std::string& pattern, auto value) {
  // The first call measures, the second writes with room for the terminating null, which resize
  // then drops. `pattern` must hold one conversion that fits the type of `value`.
  const int n = std::snprintf(nullptr, 0, pattern.c_str(), value);
  if (n <= 0) return {};
  std::string out(static_cast<std::size_t>(n) + 1, '\0');
  std::snprintf(out.data(), out.size(), pattern.c_str(), value);
  out.resize(static_cast<std::size_t>(n));
  return out;
}

int64_t asSigned(const FormatArg::Value& v) {
  if (const auto* i = std::get_if<int64_t>(&v)) return *i;
  if (const auto* u = std::get_if<uint64_t>(&v)) return static_cast<int64_t>(*u);
  if (const auto* d = std::get_if<double>(&v)) {
    if (!std::isfinite(*d)) return 0;
    // Casting a double outside the int64_t range is undefined, so values saturate from 9.2e18,
    // slightly inside the true limit of about 9.223e18.
    if (*d >= 9.2e18) return std::numeric_limits<int64_t>::max();
    if (*d <= -9.2e18) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(*d);
  }
  if (const auto* s = std::get_if<std::string>(&v)) return integerValue(*s);
  return 0;
}

double asDouble(const FormatArg::Value& v) {
  if (const auto* i = std::get_if<int64_t>(&v)) return static_cast<double>(*i);
  if (const auto* u = std::get_if<uint64_t>(&v)) return static_cast<double>(*u);
  if (const auto* d = std::get_if<double>(&v)) return *d;
  if (const auto* s = std::get_if<std::string>(&v)) return doubleValue(*s);
  return 0;
}

std::string asText(const FormatArg::Value& v) {
  if (const auto* i = std::get_if<int64_t>(&v)) return std::to_string(*i);
  if (const auto* u = std::get_if<uint64_t>(&v)) return std::to_string(*u);
  if (const auto* d = std::get_if<double>(&v)) return doubleText(*d);
  if (const auto* s = std::get_if<std::string>(&v)) return *s;
  return {};
}

}  // namespace

std::string formatArgs(std::string_view f, const std::vector<FormatArg>& args) {
  std::string out;
  std::size_t next = 0;
  const FormatArg::Value none;
  // Takes arguments in order. Past the end `none` stands in, so a format with too many conversions
  // does not read outside the vector.
  const auto take = [&]() -> const FormatArg::Value& { return next < args.size() ? args[next++].value() : none; };
  for (std::size_t i = 0; i < f.size();) {
    if (f[i] != '%') {
      out += f[i++];
      continue;
    }
    if (i + 1 < f.size() && f[i + 1] == '%') {
      out += '%';
      i += 2;
      continue;
    }
    Spec spec;
    const std::size_t after = parseSpec(f, i + 1, spec);
    if (after == std::string_view::npos) {  // a lone '%' at the end: written as it is
      out += f.substr(i);
      break;
    }
    std::string pattern = "%" + spec.flags + spec.width + spec.precision;
    switch (spec.conversion) {
      case 'd': case 'i':
        out += printfOne(pattern + "lld", static_cast<long long>(asSigned(take())));
        break;
      case 'u': case 'x': case 'X': case 'o':
        // A uint64_t keeps its bits through asSigned and the cast back restores it; a signed -1
        // under %u prints 18446744073709551615.
        out += printfOne(pattern + "ll" + spec.conversion, static_cast<unsigned long long>(asSigned(take())));
        break;
      case 'c':
        out += printfOne(pattern + "c", static_cast<int>(static_cast<unsigned char>(asSigned(take()))));
        break;
      case 'f': case 'F': case 'e': case 'E': case 'g': case 'G': case 'a': case 'A':
        out += printfOne(pattern + spec.conversion, asDouble(take()));
        break;
      case '@': case 's': {
        const std::string text = asText(take());
        out += printfOne(pattern + "s", text.c_str());
        break;
      }
      default:  // not a conversion we know: keep the text as written
        // take() is not called here, so the pending argument goes to the next known conversion.
        out += f.substr(i, after - i);
        break;
    }
    i = after;
  }
  return out;
}

}  // namespace platform
