// The engine of the main API host for the lookups' and the valuation's requests. The app shell
// installs its engine when it makes its engines (tests install their own); none before that.
#pragma once

#include <memory>

#include "core/net/NetworkAPIEngine.h"

namespace app {

std::shared_ptr<KDMNetworkAPIEngine> mainApiEngine();
void setMainApiEngine(std::shared_ptr<KDMNetworkAPIEngine> engine);

}  // namespace app
