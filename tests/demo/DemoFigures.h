// Reading the demo marketplace's replies in its own tests: a key's text whatever its JSON type, a
// decimal text as an exact whole number of its smallest unit, and a local time as seconds.
#pragma once

#include <nlohmann/json.hpp>

#include <ctime>
#include <regex>
#include <string>

namespace app::test {

// A string as it is, a number as JSON prints it, anything else "".
inline std::string valueText(const nlohmann::json& value) {
  return value.is_string() ? value.get<std::string>() : value.is_number() ? value.dump() : "";
}

// The text of `object[key]` as above; "" for a missing key.
inline std::string textOf(const nlohmann::json& object, const char* key) {
  if (!object.is_object() || !object.contains(key)) return "";
  return valueText(object[key]);
}

// "12.3" with `places` 2 is 1230: the decimal in units of 10^-places, exactly; -1 when the text is
// not digits with at most `places` decimals.
inline long long scaledDecimal(const std::string& text, int places) {
  static const std::regex number(R"((\d{1,9})(?:\.(\d{1,9}))?)");
  std::smatch parts;
  if (!std::regex_match(text, parts, number)) return -1;
  std::string fraction = parts[2].str();
  if (fraction.size() > static_cast<std::size_t>(places)) return -1;
  fraction.append(static_cast<std::size_t>(places) - fraction.size(), '0');
  long long scale = 1;
  for (int i = 0; i < places; ++i) scale *= 10;
  return std::stoll(parts[1].str()) * scale + (fraction.empty() ? 0 : std::stoll(fraction));
}

// As scaledDecimal, with a leading "-" for a negative amount ("-2000" with `places` 2 is -200000);
// `valid`, when given, tells whether the text was such a number (else the value is -1).
inline long long signedScaledDecimal(const std::string& text, int places, bool* valid = nullptr) {
  const bool negative = !text.empty() && text[0] == '-';
  const long long value = scaledDecimal(negative ? text.substr(1) : text, places);
  if (valid) *valid = value >= 0;
  return negative && value >= 0 ? -value : value;
}

// "2026-12-12 20:05:00" on the local clock as seconds since the epoch; -1 when not that form.
inline std::time_t secondsOfLocal(const std::string& text) {
  std::tm parts{};
  const char* end = strptime(text.c_str(), "%Y-%m-%d %H:%M:%S", &parts);
  if (!end || *end != '\0') return -1;
  parts.tm_isdst = -1;
  return std::mktime(&parts);
}

}  // namespace app::test
