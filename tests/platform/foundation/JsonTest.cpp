/*
 * Pins how loosely typed JSON from outside is read and written. The getters look up a key in a
 * dictionary and convert the value by fixed rules, answering none, 0 or false where it does not
 * fit, so that callers need no type checks of their own. The writers produce a pretty and a
 * compact form whose layout and escapes are compared byte for byte, and the reader must turn both
 * back into the same value. Most tests are tables of input and expected result.
 */
#include "platform/foundation/Json.h"

#include <gtest/gtest.h>

#include <limits>

namespace app::test {
using namespace ::platform;
namespace {

Json parsed(const char* text) { return Json::parse(text); }

TEST(JsonNumberText, WritesNumbersAsThePlatformDid) {
  struct Case {
    const char* json;
    std::optional<std::string> text;
  };
  // Whole numbers lose their fraction and exponent, so 12.0 gives "12" and 1e3 gives "1000";
  // negative zero loses its sign. The largest unsigned 64-bit number must keep every digit, which
  // a detour through double would not allow. A text is not a number, even if it holds digits.
  const Case cases[] = {
      {"12", "12"},          {"-7", "-7"},         {"12.5", "12.5"},
      {"8.5", "8.5"},        {"12.3", "12.3"},     {"0.1", "0.1"},
      {"12.0", "12"},        {"1e3", "1000"},      {"1200", "1200"},
      {"true", "1"},         {"false", "0"},       {"18446744073709551615", "18446744073709551615"},
      {"-0.0", "0"},         {"\"12\"", std::nullopt}, {"null", std::nullopt},
      {"[]", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(numberText(parsed(c.json)), c.text) << c.json;
}

TEST(JsonGetters, StringForKeyTurnsNumbersIntoTextAndRefusesTheRest) {
  const Json dict = parsed(
      R"({"n":12,"f":12.5,"t":true,"z":null,"s":"abc","a":[1],"d":{"x":1},"e":""})");
  struct Case {
    const char* key;
    std::optional<std::string> text;
  };
  // An empty text is a value and stays apart from none, which stands for null, containers and
  // missing keys.
  const Case cases[] = {{"n", "12"},         {"f", "12.5"},        {"t", "1"},
                        {"z", std::nullopt}, {"s", "abc"},         {"a", std::nullopt},
                        {"d", std::nullopt}, {"e", ""},            {"missing", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(stringForKey(dict, c.key), c.text) << c.key;
  // Not a dictionary at all: every key is missing.
  EXPECT_EQ(stringForKey(parsed("[1,2]"), "0"), std::nullopt);
  EXPECT_EQ(stringForKey(Json(), "n"), std::nullopt);
}

TEST(JsonGetters, IntegerAndBoolFollowThePlatformsReadingOfTexts) {
  const Json dict = parsed(R"({
    "t15":"15", "t_sp":"  -42abc", "tabc":"abc", "z":null, "n2":2, "f":12.9, "big":1e300,
    "ttrue":"true", "t0":"0", "tN":"N", "tYes":"Yes", "t007":"007", "t000":"000", "b":true,
    "half":0.5, "arr":[1], "huge":"99999999999999999999"})");
  struct Case {
    const char* key;
    int64_t integer;
    bool flag;
  };
  // The flag is not derived from the integer: 0.5 has the integer 0 but is true, and "true" and
  // "Yes" read as 0 but are true. Texts give the number they start with, after spaces and a sign,
  // so "  -42abc" is -42, while "007" is true and "000" false. Values too large stop at INT64_MAX.
  const Case cases[] = {
      {"t15", 15, true},   {"t_sp", -42, true},  {"tabc", 0, false}, {"z", 0, false},
      {"n2", 2, true},     {"f", 12, true},      {"big", INT64_MAX, true},
      {"ttrue", 0, true},  {"t0", 0, false},     {"tN", 0, false},   {"tYes", 0, true},
      {"t007", 7, true},   {"t000", 0, false},   {"b", 1, true},     {"half", 0, true},
      {"arr", 0, false},   {"missing", 0, false}, {"huge", INT64_MAX, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(integerForKey(dict, c.key), c.integer) << c.key;
    EXPECT_EQ(boolForKey(dict, c.key), c.flag) << c.key;
  }
}

TEST(JsonGetters, SaturatingIntegerKeepsTheWholePartAndStopsAtTheEnds) {
  struct Case {
    double value;
    // As a double, 9223372036854775807.0 rounds up to 2^63, one more than INT64_MAX, so a plain
    // cast would be undefined. Infinities stop at the matching end, and NaN has no end to stop at
    // and gives 0.
    int64_t integer;
  } cases[] = {
      {12.9, 12},
      {-12.9, -12},
      {0.5, 0},
      {9223372036854775807.0, INT64_MAX},
      {1e300, INT64_MAX},
      {-1e300, INT64_MIN},
      {std::numeric_limits<double>::infinity(), INT64_MAX},
      {-std::numeric_limits<double>::infinity(), INT64_MIN},
      {std::numeric_limits<double>::quiet_NaN(), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(saturatingInteger(c.value), c.integer) << c.value;
}

TEST(JsonGetters, FloatIsSinglePrecisionWidened) {
  const Json dict = parsed(R"({"n":0.7,"s":"1.618","x":"x"})");
  // The comparison is exact, so returning the double 0.7 would fail: the value has to pass through
  // float, which changes its digits from about the eighth on.
  EXPECT_EQ(floatForKey(dict, "n"), static_cast<double>(0.7f));
  EXPECT_EQ(floatForKey(dict, "s"), 1.6180000305175781);
  EXPECT_EQ(floatForKey(dict, "x"), 0.0);
}

TEST(JsonGetters, ContainersOnlyByTheirKind) {
  const Json dict = parsed(R"({"a":[1,"x"],"d":{"k":"v"},"s":"[1]","n":3,"b":false})");
  EXPECT_EQ(arrayForKey(dict, "a"), parsed(R"([1,"x"])"));
  // A text that looks like an array is not parsed; the kind of the stored value decides.
  EXPECT_EQ(arrayForKey(dict, "s"), std::nullopt);
  EXPECT_EQ(arrayForKey(dict, "d"), std::nullopt);
  EXPECT_EQ(dictionaryForKey(dict, "d"), parsed(R"({"k":"v"})"));
  EXPECT_EQ(dictionaryForKey(dict, "a"), std::nullopt);
  // A boolean counts as a number here, in line with numberText writing true as "1".
  EXPECT_EQ(objectForKey(dict, "b", JsonKind::Number), Json(false));
  // objectForKey does not convert, whereas stringForKey would give "3" for the same entry.
  EXPECT_EQ(objectForKey(dict, "n", JsonKind::Text), std::nullopt);
}

TEST(JsonWriter, PrettyLayoutIsThePlatforms) {
  const Json value = parsed(R"({"userName":"张三","pageSize":20,"price":12.5,
      "url":"http://a.b/c","list":["x",1],"empty":{},"none":[],"nested":{"ok":true,"no":null}})");
  // Keys come out sorted, not in the order of the input, with a space on both sides of the colon.
  // Empty containers keep a blank line between their brackets, slashes are escaped, and Chinese
  // characters stay as they are.
  EXPECT_EQ(convertJsonToString(value),
            "{\n"
            "  \"empty\" : {\n\n  },\n"
            "  \"list\" : [\n    \"x\",\n    1\n  ],\n"
            "  \"nested\" : {\n    \"no\" : null,\n    \"ok\" : true\n  },\n"
            "  \"none\" : [\n\n  ],\n"
            "  \"pageSize\" : 20,\n"
            "  \"price\" : 12.5,\n"
            "  \"url\" : \"http:\\/\\/a.b\\/c\",\n"
            "  \"userName\" : \"张三\"\n"
            "}");
  EXPECT_EQ(convertJsonToString(Json::object()), "{\n\n}");
  EXPECT_EQ(convertJsonToString(Json::array()), "[\n\n]");
}

TEST(JsonWriter, CompactTextAndEscapes) {
  const Json value = {{"a", "q\"\\\n\t\x01"}, {"b", Json::array({1, 2.25, false})}, {"c", "/"}};
  EXPECT_EQ(compactJsonText(value), R"({"a":"q\"\\\n\t\u0001","b":[1,2.25,false],"c":"\/"})");
  // Both writers read back to the same value.
  EXPECT_EQ(convertStringToJson(compactJsonText(value)), value);
  EXPECT_EQ(convertStringToJson(convertJsonToString(value)), value);
  // Malformed UTF-8 never throws: it is written as the replacement character.
  EXPECT_EQ(compactJsonText(Json::array({std::string("a\xff")})), "[\"a\xEF\xBF\xBD\"]");
}

TEST(JsonReader, ConvertStringToJsonTakesOnlyObjectsAndArrays) {
  struct Case {
    std::optional<std::string> text;
    bool accepted;
  };
  // Single values are valid JSON but are refused, since callers expect a container. Spaces around
  // the text are allowed, other text after the value is not.
  const Case cases[] = {
      {std::nullopt, false}, {"", false},        {"not json", false}, {"{\"a\":", false},
      {"12", false},         {"\"text\"", false}, {"null", false},    {"true", false},
      {"{\"a\":1}", true},   {" [1, 2] ", true},  {"{} trailing", false},
      {"<html>200</html>", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(convertStringToJson(c.text).has_value(), c.accepted) << c.text.value_or("<none>");
  // parseJsonValue is the looser reader: it takes single values too, and still answers none for
  // broken text.
  EXPECT_EQ(parseJsonValue("12"), Json(12));
  EXPECT_EQ(parseJsonValue("{"), std::nullopt);
}

TEST(JsonValueText, NeverWritesNull) {
  // Null becomes an empty text here, where stringForKey would answer none. Texts come without
  // quotes, and containers in the compact form.
  EXPECT_EQ(jsonValueText(Json()), "");
  EXPECT_EQ(jsonValueText(Json("x")), "x");
  EXPECT_EQ(jsonValueText(Json(2.5)), "2.5");
  EXPECT_EQ(jsonValueText(Json(true)), "1");
  EXPECT_EQ(jsonValueText(parsed("[1,\"a\"]")), "[1,\"a\"]");
}

}  // namespace
}  // namespace app::test
