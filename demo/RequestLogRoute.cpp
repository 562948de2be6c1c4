/*
 * Lets a client switch on the server's request keeping and read back what was kept as JSON.
 */
#include "demo/RequestLogRoute.h"

#include <nlohmann/json.hpp>

#include "demo/Server.h"

namespace demo {

void installRequestLog(Server& server) {
  // Both handlers hold the server by reference, so it must outlive them.
  server.route("POST", "/demo/requests", [&server](const Request& r) {
    if (r.field("action") != "keep") return Response::text("action must be keep", 400);
    server.keepRequests();
    return Response::json({{"result", "0"}});
  });
  server.route("GET", "/demo/requests", [&server](const Request& r) {
    const std::string path = r.field("path");
    nlohmann::json kept = nlohmann::json::array();
    for (const auto& request : server.requests()) {
      // Requests to this route are left out, so reading the log does not show up in it; an empty
      // path lets all others through.
      if (request.path == "/demo/requests" || (!path.empty() && request.path != path)) continue;
      nlohmann::json fields = request.formFields;
      // A query field replaces a form field of the same name.
      for (const auto& [key, value] : request.queryFields) fields[key] = value;
      kept.push_back({{"method", request.method}, {"path", request.path}, {"fields", fields}});
    }
    // A field need not be UTF-8 (a picture's part): its bad bytes are replaced, not refused.
    Response reply = Response::text(kept.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    reply.contentType = "application/json; charset=utf-8";
    return reply;
  });
}

}  // namespace demo
