// GCC 12 reports a false "may be used uninitialized" inside libstdc++'s regex compiler when
// optimising; the pragma must precede <regex> to cover its instantiations.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include "platform/foundation/Regex.h"

#include <regex>

#include "platform/foundation/Text.h"

namespace platform {
namespace {

// UTF-8 to one wchar_t per code point (wchar_t is 32 bits here); none for malformed text.
std::optional<std::wstring> widen(std::string_view text) {
  if (!isValidUtf8(text)) return std::nullopt;
  std::wstring out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t size = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t code = size == 1 ? lead : size == 2 ? (lead & 0x1F) : size == 3 ? (lead & 0x0F) : (lead & 0x07);
    for (std::size_t k = 1; k < size; ++k) code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    out += static_cast<wchar_t>(code);
    i += size;
  }
  return out;
}

static_assert(sizeof(wchar_t) == 4, "patterns are matched by code point");

// ICU's possessive quantifiers ("a*+", "a{0,3}+") mean something ECMAScript cannot say, and
// std::regex would quietly read them as a second, greedy repetition: refuse them instead.
bool hasPossessiveQuantifier(std::string_view pattern) {
  bool inClass = false;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (c == '\\') {
      ++i;
    } else if (inClass) {
      inClass = c != ']';
    } else if (c == '[') {
      inClass = true;
    } else if ((c == '*' || c == '+' || c == '?' || c == '}') && i + 1 < pattern.size() && pattern[i + 1] == '+') {
      return true;
    }
  }
  return false;
}

}  // namespace

struct Regex::Compiled {
  std::wregex regex;
};

std::optional<Regex> Regex::make(std::string_view pattern) {
  const auto wide = widen(pattern);
  if (!wide || hasPossessiveQuantifier(pattern)) return std::nullopt;
  try {
    return Regex(std::make_shared<const Compiled>(Compiled{std::wregex(*wide, std::regex::ECMAScript)}));
  } catch (const std::regex_error&) {
    return std::nullopt;
  }
}

bool Regex::matches(std::string_view text) const {
  const auto wide = widen(text);
  if (!wide) return false;
  try {
    return std::regex_match(*wide, compiled_->regex);
  } catch (const std::regex_error&) {  // complexity or stack limits of the matcher
    return false;
  }
}

bool matchesWhole(std::string_view text, std::string_view pattern) {
  const auto regex = Regex::make(pattern);
  return regex && regex->matches(text);
}

}  // namespace platform
