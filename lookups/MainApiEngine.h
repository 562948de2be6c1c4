// The engine of the main API host, for the lookups' and the valuation's requests: the app
// delegate's, or the one a test installed; none before the app has made its engines.
#pragma once

#include <memory>

#include "core/net/NetworkAPIEngine.h"

namespace app {

std::shared_ptr<KDMNetworkAPIEngine> mainApiEngine();
// Tests: an engine that wins over the app delegate's; none goes back to the delegate's.
void setMainApiEngineForTesting(std::shared_ptr<KDMNetworkAPIEngine> engine);

}  // namespace app
