#include "demo/CoreEndpoints.h"
#include "demo/MoneyEndpoints.h"
#include "demo/Server.h"

namespace demo {

bool applySeed(Server& server, const std::string& name) {
  // The business endpoints and their data join the "default" seed as the client gains requests.
  if (name != "default") return false;
  auto core = installCoreEndpoints(server);
  installMoneyEndpoints(server, core);
  return true;
}

}  // namespace demo
