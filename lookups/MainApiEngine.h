// The engine of the main API host, for the lookups' and the valuation's requests; none before the
// app has made its engines.
#pragma once

#include <memory>

#include "core/net/NetworkAPIEngine.h"

namespace app {

std::shared_ptr<KDMNetworkAPIEngine> mainApiEngine();

}  // namespace app
