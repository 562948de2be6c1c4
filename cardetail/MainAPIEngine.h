// Where the car detail and report requests run: the main API engine. Private to cardetail.
#pragma once

#include <memory>

#include "core/net/NetworkAPIEngine.h"

namespace app {

// Made on first use from the configured main API host (after the server authority override).
std::shared_ptr<KDMNetworkAPIEngine> mainAPIEngine();
// Puts `engine` in its place (a test's own marketplace); null: made again on next use.
void setMainAPIEngine(std::shared_ptr<KDMNetworkAPIEngine> engine);

}  // namespace app
