// Reading the parts of an HTTP request the handlers see. Private to the demo server.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "demo/Server.h"

namespace demo {

// Percent-decoding with "+" as a space; a malformed escape is kept as it is.
std::string percentDecode(const std::string& text);
// "a=1&b=2" -> {a:1, b:2}; a later key replaces an earlier one.
std::map<std::string, std::string> parseUrlEncoded(const std::string& text);
// The value of `name` in a header like `multipart/form-data; boundary=xyz`; "" when absent.
std::string headerParameter(const std::string& header, const std::string& name);
// Parts of a multipart/form-data body; a malformed body gives the parts read before the fault.
std::vector<Part> parseMultipart(const std::string& body, const std::string& boundary);
// Fills the fields of `request` from its target, headers and body.
void decodeRequest(Request& request);

// A field's text read as a JSON object; none when it is not JSON or not an object.
std::optional<nlohmann::json> jsonObject(const std::string& text);
// The text member `key` of `object`; none when it is absent or not text.
std::optional<std::string> textMember(const nlohmann::json& object, const char* key);
// Whether `text` is exactly `count` decimal digits.
bool isDigits(const std::string& text, std::size_t count);

// The one reader of a request's numbers: each number a handler reads is taken here, into the range
// its arithmetic takes, so no text or size of a request reaches a sum that cannot hold it.
// A whole number written in decimal digits with an optional "-" ("0", "-1", "2147483647"), from
// `low` to `high`; none for anything else ("", "1e3", "1.5", " 1", a number out of range).
std::optional<long long> wholeIn(const std::string& text, long long low, long long high);
// An amount with at most two decimals ("12", "12.5", "12.34", no sign), in hundredths, of at
// most `mostHundredths`; none for anything else.
std::optional<long long> hundredthsIn(const std::string& text, long long mostHundredths);
// A finite decimal number ("116.40", "-39.9") from `low` to `high`; none for anything else ("nan",
// "1e300", "").
std::optional<double> decimalIn(const std::string& text, double low, double high);
// The same of a member of a JSON request ("req"), written as a text or as a JSON number.
std::optional<long long> wholeIn(const nlohmann::json& value, long long low, long long high);
// The whole number a JSON number holds, when a long long can hold it; none for anything else
// (a text, 1.5, 1e300).
std::optional<long long> wholeOf(const nlohmann::json& value);
// Yuan with at most two decimals and an optional "-" ("-280", "1234.5", "0.05"), in hundredths;
// none for anything else.
std::optional<long long> hundredthsOf(const std::string& text);

}  // namespace demo
