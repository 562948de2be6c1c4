/*
 * Decides what a scanned text means. classify tries the web link, then the twelve digits, then a
 * JSON object whose "type" selects coupon or lottery, and returns at the first match; the two text
 * tests can also be called alone.
 */
#include "account/ScannedCode.h"

#include <algorithm>
#include <cctype>

namespace app {

namespace {

// The cast is needed because isalnum is undefined for negative char values, which bytes of
// non-ASCII text can be.
bool isScanWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-'; }

// The length of the run of word characters from `from`.
std::size_t scanWordRun(const std::string& text, std::size_t from) {
  // A start at or past the end gives 0, which isWebLink relies on when the dot is the last
  // character.
  std::size_t end = from;
  while (end < text.size() && isScanWordChar(text[end])) ++end;
  return end - from;
}

}  // namespace

bool ScannedCode::isWebLink(const std::string& text) {
  static constexpr std::string_view kScheme = "http://";
  if (text.size() < kScheme.size()) return false;
  for (std::size_t i = 0; i < kScheme.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != kScheme[i]) return false;
  }
  // One label, a dot and another label are enough: the rest of the address is optional.
  const std::size_t first = scanWordRun(text, kScheme.size());
  if (first == 0) return false;
  const std::size_t dot = kScheme.size() + first;
  return dot < text.size() && text[dot] == '.' && scanWordRun(text, dot + 1) > 0;
}

bool ScannedCode::verificationBarCodeInfo(const std::string& text) {
  return text.size() == 12 && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

ScannedCode ScannedCode::classify(const std::optional<std::string>& text) {
  ScannedCode code;
  if (!text) {
    code.kind = Kind::Nothing;
    return code;
  }
  if (isWebLink(*text)) {
    code.kind = Kind::WebLink;
    code.text = *text;
    return code;
  }
  if (verificationBarCodeInfo(*text)) {
    code.kind = Kind::CarCode;
    code.text = *text;
    return code;
  }
  const auto object = platform::parseJsonValue(*text);
  // The kind is still its default here, Unrecognised.
  if (!object || !object->is_object()) return code;
  const auto type = platform::stringForKey(*object, "type");
  if (type == std::optional<std::string>("1")) {
    const auto aid = object->find("aid");
    // An aid that is null, a boolean, an array or an object counts as missing.
    if (aid != object->end() && (aid->is_string() || aid->is_number())) {
      code.kind = Kind::Coupon;
      code.text = platform::jsonValueText(*aid);
    } else {
      code.kind = Kind::CouponWithoutAid;
    }
  } else if (type == std::optional<std::string>("dorvantel")) {
    code.kind = Kind::Lottery;
    code.object = *object;
  }
  return code;
}

}  // namespace app
