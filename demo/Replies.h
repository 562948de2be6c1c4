// The two reply envelopes several endpoint families share. Private to the demo server.
#pragma once

#include <string>

#include "demo/Server.h"

namespace demo {

// {"result":"0","message":message,"data":data}: the main server's acceptance.
Response accepted(nlohmann::json data, const std::string& message = "");
// {"code":code,"message":message,"data":data}: the PHP service's reply, whichever way it went.
Response phpReply(const std::string& code, const std::string& message, nlohmann::json data = nlohmann::json::array());

}  // namespace demo
