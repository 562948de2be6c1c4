#include "demo/Server.h"

namespace demo {

bool applySeed(Server& server, const std::string& name) {
  (void)server;
  // The business endpoints and their data join the "default" seed as the client gains requests.
  return name == "default";
}

}  // namespace demo
