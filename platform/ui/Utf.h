// Private to platform/ui: UTF-8 decoding into code points for text measurement (UTF-16 counting
// lives in platform/foundation/Text.h). Malformed bytes decode as U+FFFD one byte at a time, so bad
// input never stops a walk.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform::utf {

struct CodePoint {
  char32_t value;
  std::size_t byteOffset;
  std::size_t byteLength;
};

// The code point starting at byte `at` (< text.size()); a walk goes on at at + byteLength.
CodePoint decodeAt(std::string_view text, std::size_t at);
std::vector<CodePoint> decode(std::string_view text);
inline std::size_t utf16Units(char32_t cp) { return cp >= 0x10000 ? 2 : 1; }
void append(std::string& out, char32_t cp);

}  // namespace platform::utf
