// Where the request engines, the update check and the channel are sent. By default each role goes
// to the host built in; an override sends every role to one authority ("127.0.0.1:PORT") instead,
// keeping each host's scheme and path, so the whole app can run against a marketplace started on
// another port (an end-to-end test's own server).
#pragma once

#include <string>

namespace app {

// "" restores the built-in hosts.
void setServerAuthorityOverride(std::string authority);
// `configured` with its authority replaced by the override, or unchanged when there is none.
std::string hostFor(const std::string& configured);

}  // namespace app
