/*
 * Judges typed text by its Unicode code points. Both checks walk the text through CodePoints, a
 * strict UTF-8 reader, and stop at the first character that settles the answer. Invalid bytes make
 * a text not blank but hidden, so a caller that wants them refused needs both checks.
 */
#include "core/util/FreeText.h"

#include <cstdint>
#include <optional>

namespace app {

namespace {

// The code points of `text` one at a time; none at the end or at bytes that are no UTF-8.
class CodePoints {
 public:
  explicit CodePoints(std::string_view text) : text_(text) {}
  bool atEnd() const { return at_ >= text_.size(); }
  std::optional<char32_t> next() {
    // Reads a byte without a bounds test, so atEnd must be false before each call.
    const auto lead = static_cast<unsigned char>(text_[at_]);
    int extra = 0;
    char32_t value = 0;
    if (lead < 0x80) {
      value = lead;
    } else if ((lead & 0xE0) == 0xC0 && lead >= 0xC2) {
      extra = 1;
      value = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      extra = 2;
      value = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0 && lead <= 0xF4) {
      extra = 3;
      value = lead & 0x07;
    } else {
      return std::nullopt;
    }
    // The last byte of the sequence must lie inside the text; a character cut off at the end is
    // invalid.
    if (at_ + static_cast<std::size_t>(extra) >= text_.size()) return std::nullopt;
    for (int i = 1; i <= extra; ++i) {
      const auto byte = static_cast<unsigned char>(text_[at_ + static_cast<std::size_t>(i)]);
      if ((byte & 0xC0) != 0x80) return std::nullopt;
      // Each following byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
      value = (value << 6) | (byte & 0x3F);
    }
    // Overlong forms, surrogates and values past the last code point are no UTF-8.
    static constexpr char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
    if (value < kLeast[extra] || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF) return std::nullopt;
    // The position moves on success alone, so a caller that went on after none would read the same
    // bytes forever.
    at_ += static_cast<std::size_t>(extra) + 1;
    return value;
  }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

// Zero-width characters such as U+200B count as blank here but are not hidden for
// isHiddenCharacter, so they pass inside other text.
bool isBlankCharacter(char32_t c) {
  switch (c) {
    case U' ': case U'\t': case U'\n': case U'\v': case U'\f': case U'\r':
    case 0x85: case 0xA0: case 0x1680: case 0x180E: case 0x2028: case 0x2029: case 0x202F: case 0x205F:
    case 0x3000: case 0x200B: case 0x200C: case 0x200D: case 0x2060: case 0xFEFF:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

bool isHiddenCharacter(char32_t c, bool lineBreaksAllowed) {
  // Comes first because these three lie in the control range refused below.
  if (lineBreaksAllowed && (c == U'\n' || c == U'\r' || c == U'\t')) return false;
  if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return true;
  return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

}  // namespace

bool FreeText::isBlank(std::string_view text) {
  CodePoints points(text);
  while (!points.atEnd()) {
    const auto c = points.next();
    if (!c || !isBlankCharacter(*c)) return false;
  }
  return true;
}

bool FreeText::hasHiddenCharacters(std::string_view text, bool lineBreaksAllowed) {
  CodePoints points(text);
  while (!points.atEnd()) {
    const auto c = points.next();
    if (!c || isHiddenCharacter(*c, lineBreaksAllowed)) return true;
  }
  return false;
}

}  // namespace app
