// What the pages under test sent through the scripted HTTP client: how many requests went to a
// path, and the last one's "req" as JSON.
#pragma once

#include <cstddef>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/net/ScriptedHttpClient.h"

namespace app::test {

inline std::size_t countRequests(platform::ScriptedHttpClient& http, const std::string& path) {
  std::size_t n = 0;
  for (const auto& r : http.requests())
    if (r.absoluteUrl.find(path) != std::string::npos) ++n;
  return n;
}

// Null when nothing went to the path or it carried no "req".
inline nlohmann::json lastReqOf(platform::ScriptedHttpClient& http, const std::string& path) {
  auto sent = http.lastRequest(path);
  if (!sent) return nullptr;
  for (const auto& [k, v] : sent->request.fields)
    if (k == "req") return nlohmann::json::parse(v, nullptr, false);
  return nullptr;
}

}  // namespace app::test
