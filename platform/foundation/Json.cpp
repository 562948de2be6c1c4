/*
 * Reads, queries and writes JSON values; malformed text and missing keys come back as empty
 * results or defaults. Incoming text is scanned for nesting before it is parsed, because the
 * writer here recurses once per level. The keyed getters share one lookup and then convert by the
 * type they find. The pretty and the compact writer are the same recursive routine with a flag,
 * and numberText() gives integers the same digits there as in stringForKey() and jsonValueText().
 */
#include "platform/foundation/Json.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "platform/foundation/Text.h"

namespace platform {
namespace {

// The pointer looks into `dict` itself, so it holds only while `dict` lives unchanged. A member
// whose value is null is found too, and the callers must sort it out by type.
const Json* member(const Json& dict, std::string_view key) {
  if (!dict.is_object()) return nullptr;
  const auto it = dict.find(key);
  return it == dict.end() ? nullptr : &*it;
}

bool isKind(const Json& value, JsonKind kind) {
  switch (kind) {
    case JsonKind::Text: return value.is_string();
    case JsonKind::Number: return value.is_number() || value.is_boolean();
    case JsonKind::Array: return value.is_array();
    case JsonKind::Dictionary: return value.is_object();
  }
  return false;
}

// A text written as a JSON string, with the platform's escaping of "/".
void writeString(std::string& out, const std::string& text) {
  // dump() adds the quotes and the required escapes but leaves "/" alone, so the loop only has to
  // put a backslash before each one: a/b becomes "a\/b".
  const std::string quoted =
      Json(text).dump(-1, ' ', false, Json::error_handler_t::replace);
  for (const char c : quoted) {
    if (c == '/') out += '\\';
    out += c;
  }
}

void writeScalar(std::string& out, const Json& value) {
  if (value.is_string()) {
    writeString(out, value.get_ref<const std::string&>());
  } else if (value.is_boolean()) {
    // Written as words here; numberText() would give 1 or 0.
    out += value.get<bool>() ? "true" : "false";
  } else if (value.is_number_float()) {
    const double d = value.get<double>();
    out += std::isfinite(d) ? doubleText(d) : "null";  // JSON has no text for inf or nan
  } else if (value.is_number()) {
    // Only integers are left at this point, so numberText() has a value to dereference.
    out += *numberText(value);
  } else {
    out += "null";  // null, and the binary or discarded kinds, which we never make
  }
}

void writeValue(std::string& out, const Json& value, bool pretty, int depth) {
  const bool isObject = value.is_object();
  if (!isObject && !value.is_array()) {
    writeScalar(out, value);
    return;
  }
  const auto newline = [&](int level) {
    if (!pretty) return;
    out += '\n';
    out.append(static_cast<std::size_t>(level) * 2, ' ');
  };
  out += isObject ? '{' : '[';
  if (value.empty()) {
    if (pretty) out += "\n\n";
    // `pretty` multiplies as 1 or 0, so compact output gets no indent. An empty array at depth 1
    // becomes "[", two line breaks, two spaces and "]".
    out.append(static_cast<std::size_t>(depth) * 2 * pretty, ' ');
    out += isObject ? '}' : ']';
    return;
  }
  bool first = true;
  for (auto it = value.begin(); it != value.end(); ++it) {
    if (!first) out += ',';
    first = false;
    newline(depth + 1);
    // Only an object's iterator has a key; asking an array's iterator for one throws.
    if (isObject) {
      writeString(out, it.key());
      out += pretty ? " : " : ":";
    }
    writeValue(out, it.value(), pretty, depth + 1);
  }
  newline(depth);
  out += isObject ? '}' : ']';
}

}  // namespace

std::optional<std::string> numberText(const Json& value) {
  if (value.is_boolean()) return value.get<bool>() ? "1" : "0";
  // The library counts unsigned numbers as integers too, so unsigned is tested first:
  // 18446744073709551615 read as int64_t would come out as -1.
  if (value.is_number_unsigned()) return std::to_string(value.get<uint64_t>());
  if (value.is_number_integer()) return std::to_string(value.get<int64_t>());
  if (value.is_number_float()) return doubleText(value.get<double>());
  return std::nullopt;
}

std::optional<Json> objectForKey(const Json& dict, std::string_view key, JsonKind kind) {
  const Json* v = member(dict, key);
  if (v == nullptr || !isKind(*v, kind)) return std::nullopt;
  return *v;
}

std::optional<std::string> stringForKey(const Json& dict, std::string_view key) {
  const Json* v = member(dict, key);
  if (v == nullptr) return std::nullopt;
  if (v->is_string()) return v->get<std::string>();
  return numberText(*v);
}

std::optional<Json> arrayForKey(const Json& dict, std::string_view key) {
  return objectForKey(dict, key, JsonKind::Array);
}

std::optional<Json> dictionaryForKey(const Json& dict, std::string_view key) {
  return objectForKey(dict, key, JsonKind::Dictionary);
}

int64_t saturatingInteger(double value) {
  if (std::isnan(value)) return 0;
  // As a double this literal rounds up to 2^63, one past the largest int64_t, so >= is needed to
  // catch it. The next double below is 2^63 - 1024, which the cast can hold.
  if (value >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
  if (value <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(value);
}

int64_t integerForKey(const Json& dict, std::string_view key) {
  const Json* v = member(dict, key);
  if (v == nullptr) return 0;
  if (v->is_string()) return integerValue(v->get_ref<const std::string&>());
  if (v->is_boolean()) return v->get<bool>() ? 1 : 0;
  // Tested before the signed case, which would also match. 9223372036854775808 is one too many for
  // int64_t and gives 9223372036854775807.
  if (v->is_number_unsigned()) {
    const uint64_t u = v->get<uint64_t>();
    return u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) ? std::numeric_limits<int64_t>::max()
                                                                           : static_cast<int64_t>(u);
  }
  if (v->is_number_integer()) return v->get<int64_t>();
  if (v->is_number_float()) return saturatingInteger(v->get<double>());
  return 0;
}

double floatForKey(const Json& dict, std::string_view key) {
  const Json* v = member(dict, key);
  if (v == nullptr) return 0;
  if (v->is_string()) return static_cast<double>(floatValue(v->get_ref<const std::string&>()));
  if (v->is_boolean()) return v->get<bool>() ? 1.0 : 0.0;
  // The trip through float drops digits on purpose: 0.1 comes back as 0.10000000149011612.
  if (v->is_number()) return static_cast<double>(static_cast<float>(v->get<double>()));
  return 0;
}

bool boolForKey(const Json& dict, std::string_view key) {
  const Json* v = member(dict, key);
  if (v == nullptr) return false;
  if (v->is_string()) return boolValue(v->get_ref<const std::string&>());
  if (v->is_boolean()) return v->get<bool>();
  // Compared as a double, since 0.5 read as an integer would be 0 and so false.
  if (v->is_number_float()) return v->get<double>() != 0.0;
  if (v->is_number()) return v->get<int64_t>() != 0;
  return false;
}

std::string convertJsonToString(const Json& value) {
  std::string out;
  writeValue(out, value, true, 0);
  return out;
}

std::string compactJsonText(const Json& value) {
  std::string out;
  writeValue(out, value, false, 0);
  return out;
}

std::size_t jsonNestingDepth(std::string_view text, std::size_t limit) {
  // Every reply is scanned before it is parsed, and most of a reply is the inside of its texts:
  // a text is passed over from quote to quote with memchr rather than a byte at a time.
  std::size_t depth = 0;
  std::size_t deepest = 0;
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p < end) {
    switch (*p++) {
      case '"':
        // To the closing quote: the next one not escaped by an odd run of backslashes.
        for (;;) {
          const char* quote = static_cast<const char*>(std::memchr(p, '"', static_cast<std::size_t>(end - p)));
          if (quote == nullptr) return deepest;
          std::size_t slashes = 0;
          // Counts the backslashes right before the quote, back to p at most. In \" the run is 1,
          // so the quote belongs to the text and the search goes on; in \\" it is 2, an escaped
          // backslash, and the text ends there.
          for (const char* b = quote; b > p && b[-1] == '\\'; --b) ++slashes;
          p = quote + 1;
          if (slashes % 2 == 0) break;
        }
        break;
      case '[':
      case '{':
        if (++depth > deepest) {
          deepest = depth;
          // With a limit of 2, "[[[" answers 3 at the third bracket and the rest is not read.
          if (deepest > limit) return limit + 1;
        }
        break;
      case ']':
      case '}':
        // Bracket kinds are not matched against each other, which is left to the parser. The test
        // keeps a stray closing bracket from wrapping the unsigned count.
        if (depth > 0) --depth;
        break;
      default:
        break;
    }
  }
  return deepest;
}

std::optional<Json> parseJsonValue(std::string_view text) {
  if (jsonNestingDepth(text) > kMaxJsonNesting) return std::nullopt;
  // With exceptions off, a syntax error gives a discarded value, which the next line turns into
  // none.
  Json parsed = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (parsed.is_discarded()) return std::nullopt;
  return parsed;
}

std::optional<Json> convertStringToJson(std::optional<std::string_view> text) {
  if (!text) return std::nullopt;
  auto parsed = parseJsonValue(*text);
  if (!parsed || !(parsed->is_object() || parsed->is_array())) return std::nullopt;
  return parsed;
}

std::string jsonValueText(const Json& value) {
  if (value.is_string()) return value.get<std::string>();
  // A bare true gives "1" here, but within an array it goes through compactJsonText(), so [true]
  // gives "[true]".
  if (auto number = numberText(value)) return *number;
  if (value.is_array() || value.is_object()) return compactJsonText(value);
  return {};
}

}  // namespace platform
