// Arbitrary bytes as a request to the demo marketplace, read as its handlers read one: the first
// line is the target, the lines after it headers ("Name: value") up to an empty line, the rest the
// body (url-encoded or multipart as its Content-Type says). Every field is then read the ways the
// handlers read one: as a JSON object and its text members, and as digits.
#include <cstddef>
#include <cstdint>
#include <cctype>
#include <cstdlib>
#include <string>

#include "demo/Parsing.h"
#include "demo/Server.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  demo::Request request;
  request.method = "POST";
  std::size_t at = input.find('\n');
  request.target = input.substr(0, at);
  while (at != std::string::npos) {
    const std::size_t from = at + 1;
    at = input.find('\n', from);
    const std::string line = input.substr(from, at == std::string::npos ? std::string::npos : at - from);
    if (line.empty()) {
      request.body = at == std::string::npos ? "" : input.substr(at + 1);
      break;
    }
    const auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string name = line.substr(0, colon);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    request.headers[name] = line.substr(colon + 1);
  }
  demo::decodeRequest(request);
  // The path is what came before the query, and every part's text is among the fields.
  if (request.target.compare(0, request.path.size(), request.path) != 0) std::abort();
  for (const auto& fields : {request.queryFields, request.formFields}) {
    for (const auto& [name, value] : fields) {
      if (auto object = demo::jsonObject(value)) {
        for (const char* key : {"auctionId", "req", "op", "currentPrice"}) (void)demo::textMember(*object, key);
      }
      (void)demo::isDigits(value, 6);
      if (request.field(name).empty() && !value.empty() && !request.queryFields.count(name)) std::abort();
    }
  }
  (void)demo::percentDecode(request.body);
  return 0;
}
