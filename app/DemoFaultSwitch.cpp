/*
 * Turns one typed console command into one HTTP request to the marketplace's fault address and the
 * response into text for the console. `perform` splits the words and picks the form fields for
 * listing, clearing or switching on; malformed input gets the usage text and sends nothing. A
 * completed response of whichever command goes through `describeFaultList`, so a switch or a clear
 * also ends by showing the list that came back.
 */
#include "app/DemoFaultSwitch.h"

#include <cmath>
#include <memory>
#include <sstream>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "KdmConfig.h"
#include "core/net/ServerAuthority.h"
#include "platform/foundation/Json.h"
#include "platform/net/HttpClient.h"

namespace app {

namespace {

constexpr const char* kFaultUsage = "usage: fault [list] | fault PATH KIND [key=K] [delay=S] [message=M] [replacement=JSON] | fault clear [PATH]\n";

// A value as a person typed it: a text bare, a whole number of seconds without ".0".
std::string faultValueText(const nlohmann::json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_number_float()) {
    const double d = value.get<double>();
    // The finite and size tests run before the cast, which is undefined for a double that long
    // long can't hold. 3.0 prints as 3, while 2.5 falls through to `dump()`.
    if (std::isfinite(d) && std::floor(d) == d && std::abs(d) < 1e9) return std::to_string(static_cast<long long>(d));
  }
  return value.dump();
}

// The list the marketplace answers, one switched-on fault a line.
std::string describeFaultList(const std::string& body) {
  const auto reply = platform::parseJsonValue(body);
  // The pointer refers into `reply`, which must stay alive until the loop ends. `contains` comes
  // first because `[]` on a const object requires the key to exist.
  const auto* faults = reply && reply->is_object() && reply->contains("faults") ? &(*reply)["faults"] : nullptr;
  if (!faults || !faults->is_array()) return "the demo marketplace's answer is not a fault list\n";
  if (faults->empty()) return "no faults are switched on\n";
  std::string text = "faults switched on:\n";
  for (const auto& fault : *faults) {
    if (!fault.is_object()) continue;
    text += "  " + platform::stringForKey(fault, "path").value_or("?") + " " + platform::stringForKey(fault, "kind").value_or("?");
    for (const char* name : {"key", "delay", "message", "replacement"}) {
      if (!fault.contains(name)) continue;
      const auto& value = fault[name];
      text += std::string(" ") + name + "=" + faultValueText(value);
    }
    text += "\n";
  }
  return text;
}

}  // namespace

const char* DemoFaultSwitch::usage() {
  return "fault [list] | fault PATH KIND [key=K] [delay=S]... | fault clear [PATH]   switch the demo marketplace's faults";
}

void DemoFaultSwitch::perform(const std::string& args, std::function<void(const std::string& text)> answer) {
  std::istringstream words(args);
  std::vector<std::string> word;
  // Splitting at whitespace means an option's value can't hold a space: `message=try later` leaves
  // the word `later`, which has no `=` and gets the usage text.
  for (std::string w; words >> w;) word.push_back(w);

  platform::HttpRequest request;
  request.url = hostFor(kdm_config::kMainApiHost) + "demo/faults";
  request.timeout = 10;
  if (word.empty() || (word.size() == 1 && word[0] == "list")) {
    request.method = "GET";
  } else if (word[0] == "clear" && word.size() <= 2) {
    request.fields = word.size() == 1 ? platform::HttpFields{{"action", "clearall"}}
                                      : platform::HttpFields{{"action", "clear"}, {"path", word[1]}};
  } else if (word.size() >= 2 && word[0].front() == '/') {
    request.fields = {{"path", word[0]}, {"kind", word[1]}};
    for (std::size_t i = 2; i < word.size(); ++i) {
      // Only the first `=` splits, so a value may contain more of them. With none, `equals` is
      // npos and `equals + 1` would wrap to 0, hence the check before the value is taken.
      const auto equals = word[i].find('=');
      const std::string name = word[i].substr(0, equals);
      if (equals == std::string::npos || (name != "key" && name != "delay" && name != "message" && name != "replacement")) {
        return answer(kFaultUsage);
      }
      request.fields.emplace_back(name, word[i].substr(equals + 1));
    }
  } else {
    return answer(kFaultUsage);
  }

  // Copied now because `request` is moved away below, while the error text still needs the
  // address.
  const std::string where = request.url;
  auto shared = std::make_shared<std::function<void(const std::string&)>>(std::move(answer));
  platform::HttpCallbacks callbacks;
  callbacks.completion = [shared](const platform::HttpResponse& response) { (*shared)(describeFaultList(response.body)); };
  callbacks.error = [shared, where](const platform::HttpError& error) {
    if (error.kind == platform::HttpError::Kind::HttpStatus && error.code == 400) {
      // The marketplace says what was wrong with the switch.
      std::string why = error.response.body;
      if (why.empty() || why.back() != '\n') why += "\n";
      return (*shared)("the demo marketplace refused: " + why);
    }
    (*shared)("the demo marketplace at " + where + " did not answer: " + error.text + "\n");
  };
  platform::httpClient().start(std::move(request), std::move(callbacks));
}

}  // namespace app
