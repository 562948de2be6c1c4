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

}  // namespace demo
