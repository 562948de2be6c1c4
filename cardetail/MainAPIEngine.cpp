/*
 * Keeps one request engine in a function-local static slot: the getter fills the slot when it is
 * empty, and the setter swaps in another engine or clears it.
 */
#include "cardetail/MainAPIEngine.h"

#include "KdmConfig.h"
#include "core/net/ServerAuthority.h"

namespace app {

namespace {

std::shared_ptr<KDMNetworkAPIEngine>& engine() {
  static std::shared_ptr<KDMNetworkAPIEngine> held;
  return held;
}

}  // namespace

std::shared_ptr<KDMNetworkAPIEngine> mainAPIEngine() {
  if (!engine()) engine() = std::make_shared<KDMNetworkAPIEngine>(hostFor(kdm_config::kMainApiHost));
  return engine();
}

void setMainAPIEngine(std::shared_ptr<KDMNetworkAPIEngine> replacement) { engine() = std::move(replacement); }

}  // namespace app
