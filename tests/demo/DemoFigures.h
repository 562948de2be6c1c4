// Reading the demo marketplace's replies in its own tests: a key's text whatever its JSON type, and
// a decimal text as an exact whole number of its smallest unit.
#pragma once

#include <nlohmann/json.hpp>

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

}  // namespace app::test
