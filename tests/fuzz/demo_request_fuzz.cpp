// Arbitrary bytes as a request to every handler of the demo marketplace, answered in process by
// the seeded marketplace and signed as the client signs it, so that it passes the signature and
// session checks that random bytes never would and reaches the handler's reading of its fields.
//
// The input: the first line names the route (its path as the server lists it; any other line
// picks a route by its bytes), each line after it is a field "name=value" (the value as sent,
// not encoded). The demo dealer's live session and the route's signature (RouteShape::signing)
// are put beside the fields. A handler that throws (the asker then gets the route's refusal) stops
// the run, as do a 500 and a sanitizer's report.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "demo/CoreEndpoints.h"
#include "demo/Parsing.h"
#include "demo/Server.h"
#include "tests/demo/DemoCall.h"
#include "tests/demo/RouteSigner.h"

namespace {

struct Market {
  std::unique_ptr<demo::Server> server;
  std::vector<std::pair<std::string, std::string>> routes;
  std::string session;
};

Market& market() {
  static Market* built = [] {
    auto* m = new Market;
    m->server = std::make_unique<demo::Server>();
    demo::Server::setFailureProbe([](const std::string&, const std::string&) { std::abort(); });
    // A clock held still: the sales do not move between inputs on their own.
    demo::applySeed(*m->server, "default", [] { return 3600.0; });
    for (const auto& route : m->server->routes()) {
      // The channel and the fault switch are not requests of the client.
      if (route.second != "/socket" && route.second != "/demo/faults") m->routes.push_back(route);
    }
    const auto login = app::test::loginForm(demo::kDemoDealerLogin, demo::kDemoDealerPassword);
    auto reply = m->server->answerHere(
        app::test::requestOf("POST", "/AuctionBid/Login.ashx", app::test::formEncode(login)));
    const auto json = nlohmann::json::parse(reply.body, nullptr, false);
    if (json.is_object() && json.contains("data") && json["data"].is_object()) {
      m->session = json["data"].value("sessionId", "");
    }
    return m;
  }();
  return *built;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Market& m = market();
  const std::string input(reinterpret_cast<const char*>(data), size);
  std::size_t at = input.find('\n');
  const std::string first = input.substr(0, at);
  std::size_t chosen = m.routes.size();
  for (std::size_t i = 0; i < m.routes.size(); ++i)
    if (m.routes[i].second == first) chosen = i;
  if (chosen == m.routes.size()) {
    std::size_t hash = 0;
    for (unsigned char c : first) hash = hash * 31 + c;
    chosen = hash % m.routes.size();
  }
  const auto& [method, path] = m.routes[chosen];
  std::map<std::string, std::string> fields;
  while (at != std::string::npos) {
    const std::size_t from = at + 1;
    at = input.find('\n', from);
    const std::string line = input.substr(from, at == std::string::npos ? std::string::npos : at - from);
    const auto eq = line.find('=');
    fields[line.substr(0, eq)] = eq == std::string::npos ? "" : line.substr(eq + 1);
  }
  app::test::signFor(m.server->shapeOf(method, path).signing, m.session, fields);
  // A prefix route ("/images/*") is asked for a path under it.
  std::string target = path;
  if (target.ends_with("*")) target.pop_back();
  const demo::Response reply = m.server->answerHere(app::test::requestOf(method, target, app::test::formEncode(fields)));
  if (reply.status == 500) std::abort();
  // The session may have ended (a sign-in in the input): the next input signs in again.
  if (path == "/AuctionBid/Login.ashx") {
    const auto login = app::test::loginForm(demo::kDemoDealerLogin, demo::kDemoDealerPassword);
    const auto again = m.server->answerHere(
        app::test::requestOf("POST", "/AuctionBid/Login.ashx", app::test::formEncode(login)));
    const auto json = nlohmann::json::parse(again.body, nullptr, false);
    if (json.is_object() && json.contains("data") && json["data"].is_object()) m.session = json["data"].value("sessionId", "");
  }
  return 0;
}
