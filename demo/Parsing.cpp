/*
 * Turns the raw text of a request into fields, and field texts into checked values. A request
 * enters at decodeRequest, which splits the target, decodes the query, then lets the media type
 * choose between parseUrlEncoded and parseMultipart for the body. The number and JSON readers
 * further down work on one value at a time and answer an empty optional for input they refuse, so
 * a caller must test the result before using it. Nothing is remembered between calls.
 */
#include "demo/Parsing.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace demo {

namespace {

// Gives -1 for a character that is no hex digit, which percentDecode tests before it combines two
// digits.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string lower(std::string text) {
  // The lambda takes unsigned char because std::tolower is undefined for a negative char, as a
  // UTF-8 byte can be.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

std::string trim(const std::string& text) {
  auto begin = text.find_first_not_of(" \t");
  // Blank text ends here; substr would throw if it were given npos as its start.
  if (begin == std::string::npos) return {};
  auto end = text.find_last_not_of(" \t");
  return text.substr(begin, end - begin + 1);
}

}  // namespace

std::string percentDecode(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
      // "%4A" gives 4 * 16 + 10 = 74, the letter "J". An escape cut short by the end of the text,
      // such as "%4", fails the test above and is copied as it stands.
      out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

std::map<std::string, std::string> parseUrlEncoded(const std::string& text) {
  std::map<std::string, std::string> out;
  std::size_t start = 0;
  // With "<=" the piece after a final "&" is visited too; it is empty and skipped. The loop still
  // ends, since the last piece sets start to size + 1.
  while (start <= text.size()) {
    auto end = text.find('&', start);
    if (end == std::string::npos) end = text.size();
    std::string pair = text.substr(start, end - start);
    if (!pair.empty()) {
      // Splitting comes before decoding, so an encoded "&" or "=" stays inside its key or value.
      // Only the first "=" divides: "a=b=c" gives a the value "b=c".
      auto eq = pair.find('=');
      if (eq == std::string::npos) {
        out[percentDecode(pair)] = "";
      } else {
        out[percentDecode(pair.substr(0, eq))] = percentDecode(pair.substr(eq + 1));
      }
    }
    start = end + 1;
  }
  return out;
}

std::string headerParameter(const std::string& header, const std::string& name) {
  // The search starts at the first ";", so the leading value, such as "form-data", is never taken
  // for a parameter.
  std::size_t start = header.find(';');
  while (start != std::string::npos) {
    auto end = header.find(';', start + 1);
    std::string item = trim(header.substr(start + 1, end == std::string::npos ? std::string::npos
                                                                               : end - start - 1));
    auto eq = item.find('=');
    if (eq != std::string::npos && lower(trim(item.substr(0, eq))) == lower(name)) {
      std::string value = trim(item.substr(eq + 1));
      // The size test keeps a lone quote from counting as both the opening and the closing one.
      if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        value = value.substr(1, value.size() - 2);
      }
      return value;
    }
    start = end;
  }
  return {};
}

std::vector<Part> parseMultipart(const std::string& body, const std::string& boundary) {
  std::vector<Part> parts;
  if (boundary.empty()) return parts;
  const std::string delimiter = "--" + boundary;
  auto pos = body.find(delimiter);
  // At the top of each round pos stands on a delimiter's first dash.
  while (pos != std::string::npos) {
    pos += delimiter.size();
    if (body.compare(pos, 2, "--") == 0) break;  // the closing delimiter
    if (body.compare(pos, 2, "\r\n") != 0) break;
    pos += 2;
    auto headersEnd = body.find("\r\n\r\n", pos);
    if (headersEnd == std::string::npos) break;
    // The line break before a delimiter belongs to the delimiter, so it is searched for along with
    // it and stays out of the part's data. A part with no delimiter after it is dropped.
    auto next = body.find("\r\n" + delimiter, headersEnd + 4);
    if (next == std::string::npos) break;
    Part part;
    std::size_t lineStart = pos;
    while (lineStart < headersEnd) {
      auto lineEnd = body.find("\r\n", lineStart);
      if (lineEnd == std::string::npos || lineEnd > headersEnd) lineEnd = headersEnd;
      std::string line = body.substr(lineStart, lineEnd - lineStart);
      auto colon = line.find(':');
      if (colon != std::string::npos) {
        std::string key = lower(trim(line.substr(0, colon)));
        std::string value = trim(line.substr(colon + 1));
        if (key == "content-disposition") {
          part.name = headerParameter(value, "name");
          part.fileName = headerParameter(value, "filename");
        } else if (key == "content-type") {
          part.contentType = value;
        }
      }
      lineStart = lineEnd + 2;
    }
    part.data = body.substr(headersEnd + 4, next - headersEnd - 4);
    parts.push_back(std::move(part));
    // Steps over the line break only, leaving pos on the dashes as the loop expects.
    pos = next + 2;
  }
  return parts;
}

void decodeRequest(Request& request) {
  auto question = request.target.find('?');
  // Without a "?" the position is npos and substr takes the whole target. The path is not
  // percent-decoded, unlike the query fields.
  request.path = request.target.substr(0, question);
  request.query = question == std::string::npos ? "" : request.target.substr(question + 1);
  request.queryFields = parseUrlEncoded(request.query);
  std::string contentType = request.header("Content-Type");
  std::string mediaType = lower(trim(contentType.substr(0, contentType.find(';'))));
  if (mediaType == "application/x-www-form-urlencoded") {
    request.formFields = parseUrlEncoded(request.body);
  } else if (mediaType == "multipart/form-data") {
    request.parts = parseMultipart(request.body, headerParameter(contentType, "boundary"));
    for (const auto& part : request.parts) {
      // Parts without a file name are also offered as form fields, so a handler can read them the
      // same way for either body type; the last of several parts with one name wins.
      if (part.fileName.empty()) request.formFields[part.name] = part.data;
    }
  }
}

std::optional<nlohmann::json> jsonObject(const std::string& text) {
  // With exceptions off, malformed text comes back as a discarded value, which the next line turns
  // into none.
  nlohmann::json parsed = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (parsed.is_discarded() || !parsed.is_object()) return std::nullopt;
  return parsed;
}

std::optional<std::string> textMember(const nlohmann::json& object, const char* key) {
  auto found = object.find(key);
  if (found == object.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

bool isDigits(const std::string& text, std::size_t count) {
  if (text.size() != count) return false;
  for (char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

std::optional<long long> wholeIn(const std::string& text, long long low, long long high) {
  // The sign is set aside and applied after the digits are summed: "-12" runs through 1 and 12,
  // then becomes -12. A "-" alone has no digits and is refused.
  const std::size_t from = text.starts_with("-") ? 1 : 0;
  // 18 digits always fit in a long long; a longer number is out of any range a handler takes.
  if (text.size() == from || text.size() - from > 18) return std::nullopt;
  long long value = 0;
  for (std::size_t i = from; i < text.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
    value = value * 10 + (text[i] - '0');
  }
  if (from == 1) value = -value;
  if (value < low || value > high) return std::nullopt;
  return value;
}

std::optional<long long> hundredthsOf(const std::string& text) {
  // The sign is taken off first because it would be lost in a whole part of "0": "-0.05" must give
  // -5, not 5.
  const std::size_t at = text.starts_with("-") ? 1 : 0;
  const std::size_t point = text.find('.', at);
  const std::string whole = text.substr(at, point == std::string::npos ? std::string::npos : point - at);
  const std::string cents = point == std::string::npos ? "" : text.substr(point + 1);
  auto digits = [](const std::string& t) {
    return std::all_of(t.begin(), t.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
  };
  // 15 digits of yuan: their hundredths always fit in a long long.
  if (whole.empty() || whole.size() > 15 || !digits(whole) || cents.size() > 2 || !digits(cents) ||
      (point != std::string::npos && cents.empty())) {
    return std::nullopt;
  }
  // Padding with "0" makes one decimal count as tenths: "1234.5" gives 123400 + 50 = 123450, while
  // "0.05" keeps its "05" and gives 5.
  const long long value = std::stoll(whole) * 100 + (cents.empty() ? 0 : std::stoll((cents + "0").substr(0, 2)));
  return at ? -value : value;
}

std::optional<long long> hundredthsIn(const std::string& text, long long mostHundredths) {
  // Any leading "-" is refused, even "-0", so a value returned is never negative.
  const auto value = text.starts_with("-") ? std::nullopt : hundredthsOf(text);
  if (!value || *value > mostHundredths) return std::nullopt;
  return value;
}

std::optional<double> decimalIn(const std::string& text, double low, double high) {
  if (text.empty() || text.size() > 32) return std::nullopt;
  // This filter runs before strtod, which would itself accept leading spaces, exponents, hex and
  // "nan".
  for (char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c)) && c != '.' && c != '-') return std::nullopt;
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  // The end test refuses text that strtod reads only in part, such as "1.2.3" or "1-2".
  if (end != text.c_str() + text.size() || !std::isfinite(value) || value < low || value > high) return std::nullopt;
  return value;
}

std::optional<long long> wholeOf(const nlohmann::json& value) {
  // Unsigned values go first because is_number_integer is true for them as well, and a value above
  // the long long maximum would come out wrong from the plain conversion below.
  if (value.is_number_unsigned()) {
    const auto number = value.get<std::uint64_t>();
    if (number > static_cast<std::uint64_t>(std::numeric_limits<long long>::max())) return std::nullopt;
    return static_cast<long long>(number);
  }
  if (value.is_number_integer()) return value.get<long long>();
  if (value.is_number_float()) {
    // A float without a fraction counts as whole: 3.0 gives 3 and 1.5 gives none. The bound is
    // strict because 2^63 itself does not fit in a long long.
    const double number = value.get<double>();
    // Within ±2^63, exact as doubles.
    if (number != std::trunc(number) || !(std::fabs(number) < std::ldexp(1.0, 63))) return std::nullopt;
    return static_cast<long long>(number);
  }
  return std::nullopt;
}

std::optional<long long> wholeIn(const nlohmann::json& value, long long low, long long high) {
  // A text goes through the digit reader, so "5" and 5 give the same result while the text "5.0"
  // is refused, though the number 5.0 is taken.
  if (value.is_string()) return wholeIn(value.get<std::string>(), low, high);
  const auto number = wholeOf(value);
  if (!number || *number < low || *number > high) return std::nullopt;
  return number;
}

}  // namespace demo
