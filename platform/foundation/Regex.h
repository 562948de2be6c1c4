#pragma once
// Whole-text pattern checks ("the text matches the pattern"), as the app's input checks use them.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// A compiled pattern in ECMAScript syntax, matched against whole texts character by character
// (code points, so a range such as [一-龥] works). ICU-only syntax, such as possessive
// quantifiers ("{0,3}+"), is not supported: make() gives none for it.
class Regex {
 public:
  static std::optional<Regex> make(std::string_view pattern);

  // True when the whole text matches; false for text that is not UTF-8.
  bool matches(std::string_view text) const;

 private:
  struct Compiled;
  explicit Regex(std::shared_ptr<const Compiled> compiled) : compiled_(std::move(compiled)) {}
  std::shared_ptr<const Compiled> compiled_;
};

// One-shot form: false when the pattern does not compile.
bool matchesWhole(std::string_view text, std::string_view pattern);

}  // namespace platform
