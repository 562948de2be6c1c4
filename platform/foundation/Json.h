#pragma once
// JSON values as the app reads and writes them: typed getters that never throw, the platform's
// number-to-text rule, the pretty writer whose text goes into "req" and a compact writer.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace platform {

using Json = nlohmann::json;

// ---- number to text ------------------------------------------------------------------------------

// The text the platform's number gave for a JSON number or bool: integers without a point,
// other numbers with the shortest digits that read back alike ("12.5", "8.5", "12.3"), true
// and false as "1" and "0". None for anything that is not a number or a bool.
std::optional<std::string> numberText(const Json& value);

// ---- typed getters on a dictionary ------------------------------------------------------------------
// Each reads member `key` of `dict`; a `dict` that is not an object counts as one without the key.

enum class JsonKind { Text, Number, Array, Dictionary };

// The member when it is of the kind (a bool counts as a number, as it did on the platform).
std::optional<Json> objectForKey(const Json& dict, std::string_view key, JsonKind kind);
// A text member as it is, a number or bool as numberText(); none otherwise (absent, null,
// array, dictionary).
std::optional<std::string> stringForKey(const Json& dict, std::string_view key);
std::optional<Json> arrayForKey(const Json& dict, std::string_view key);
std::optional<Json> dictionaryForKey(const Json& dict, std::string_view key);
// A number's integer part (saturating), a text's leading integer (integerValue), a bool as
// 1 or 0; 0 for anything else.
int64_t integerForKey(const Json& dict, std::string_view key);
// A double's integer part, saturated at the ends of the range, 0 for not-a-number: the one way a
// number from outside becomes an integer (a plain cast of one beyond the range is undefined).
int64_t saturatingInteger(double value);
// A number or a text read in single precision, widened; 0 for anything else.
double floatForKey(const Json& dict, std::string_view key);
// A number: not zero; a text: boolValue(); false for anything else.
bool boolForKey(const Json& dict, std::string_view key);

// ---- writing ----------------------------------------------------------------------------------------

// The platform's pretty-printed layout: members and elements on lines of their own, two
// spaces of indent per level, " : " between key and value, "/" written as "\/", non-ASCII
// characters as UTF-8; an empty array or object is written with an empty line inside
// ("[\n\n]"). Keys come in the writer's own order (sorted). Malformed UTF-8 in a text is
// written as U+FFFD. This is the text of every "req" field.
std::string convertJsonToString(const Json& value);
// The same values on one line, without spaces.
std::string compactJsonText(const Json& value);

// ---- reading ----------------------------------------------------------------------------------------
// Every reader below refuses text nested deeper than kMaxJsonNesting (arrays and objects inside
// each other): outside text (replies, channel frames, stored rows, update files, archives) can be
// built to exhaust the stack of whatever walks the parsed value. Real text stays below ten levels.

inline constexpr std::size_t kMaxJsonNesting = 256;

// The deepest nesting of arrays and objects in the JSON text (brackets inside strings do not
// count). The scan stops early once `limit` is passed and then answers limit + 1.
std::size_t jsonNestingDepth(std::string_view text, std::size_t limit = kMaxJsonNesting);

// The JSON object or array in the text; none for no text, for text that is not JSON and for
// text that holds only a bare value (a number, a text, true, false or null).
std::optional<Json> convertStringToJson(std::optional<std::string_view> text);
// Any JSON value, bare values included; none when the text is not JSON or is nested too deep.
// Never throws.
std::optional<Json> parseJsonValue(std::string_view text);

// The text form of any value, used where a value is written into a text (signatures, server
// strings): a text as it is, a number as numberText(), null as "", arrays and objects as
// compact JSON.
std::string jsonValueText(const Json& value);

}  // namespace platform
