// A request to one of the demo's routes signed as the client signs it, from what the server's own
// route list says of the route (RouteShape::signing): the session, a PHP "sn" or a "token" (each
// with the session beside it, as the client sends). For
// the demo's tests and its fuzz target, which ask every route as the client does.
#pragma once

#include <map>
#include <string>

#include "demo/CoreEndpoints.h"
#include "demo/CouponEndpoints.h"
#include "demo/Server.h"
#include "platform/foundation/Crypto.h"

namespace app::test {

// Signs `fields` as the route's requests are signed; `session` is a live session of the dealer
// who asks. A signature the fields already carry is replaced, a session given is kept.
inline void signFor(const demo::Signing& signing, const std::string& session, std::map<std::string, std::string>& fields) {
  using Kind = demo::Signing::Kind;
  switch (signing.kind) {
    case Kind::None:
      return;
    case Kind::Session:
      fields.try_emplace("sessionId", session);
      return;
    case Kind::PhpSn: {
      fields.erase("sn");
      std::map<std::string, std::string> signedFields;
      if (signing.fields.empty()) {
        signedFields = fields;
        signedFields.erase("sessionId");
      } else {
        for (const auto& name : signing.fields)
          if (fields.count(name)) signedFields[name] = fields[name];
      }
      fields["sn"] = demo::phpSn(signedFields);
      // The client sends its session beside the signed fields: the routes of one dealer's data
      // answer only him.
      fields.try_emplace("sessionId", session);
      return;
    }
    case Kind::CrmSn: {
      std::map<std::string, std::string> sorted;
      for (const auto& name : signing.fields) sorted[name] = fields[name];
      std::string text;
      for (const auto& [name, value] : sorted) text += (text.empty() ? "" : "&") + name + "=" + value;
      fields["sn"] = platform::md5Lower(text);
      return;
    }
    case Kind::Token: {
      std::string values;
      for (const auto& name : signing.fields) values += fields[name];
      fields["token"] = platform::md5Lower(std::string(demo::kTokenSalt) + values);
      fields.try_emplace("sessionId", session);
      return;
    }
    case Kind::PageToken:
      // A web page's address carries no session, only a token bound to it and to what it shows.
      fields["t"] = demo::CoreMarket::pageToken(session, signing.fields.empty() ? "" : fields[signing.fields.front()]);
      return;
  }
}

// A request of the route with its fields encoded (`encoded`): a GET's in its query, a POST's in an
// url-encoded body.
inline demo::Request requestOf(const std::string& method, const std::string& path, const std::string& encoded) {
  demo::Request request;
  request.method = method == "*" ? "POST" : method;
  request.target = path;
  if (request.method == "GET") {
    if (!encoded.empty()) request.target += "?" + encoded;
  } else {
    request.headers["content-type"] = "application/x-www-form-urlencoded";
    request.body = encoded;
  }
  return request;
}

}  // namespace app::test
