#include "demo/CoreEndpoints.h"
#include "demo/Server.h"
#include "demo/ValuationEndpoints.h"

namespace demo {

bool applySeed(Server& server, const std::string& name) {
  // The business endpoints and their data join the "default" seed as the client gains requests.
  if (name != "default") return false;
  auto market = installCoreEndpoints(server);
  installValuationEndpoints(server, market);
  return true;
}

}  // namespace demo
