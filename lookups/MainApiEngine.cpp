/*
 * Keeps one shared engine pointer in a function-local static, empty at first; setting it replaces
 * what later callers get.
 */
#include "lookups/MainApiEngine.h"

namespace app {

namespace {
std::shared_ptr<KDMNetworkAPIEngine>& installed() {
  static std::shared_ptr<KDMNetworkAPIEngine> engine;
  return engine;
}
}  // namespace

std::shared_ptr<KDMNetworkAPIEngine> mainApiEngine() { return installed(); }

void setMainApiEngine(std::shared_ptr<KDMNetworkAPIEngine> engine) { installed() = std::move(engine); }

}  // namespace app
