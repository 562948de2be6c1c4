#include "lookups/MainApiEngine.h"

#include "core/AppDelegate.h"

namespace app {

namespace {
std::shared_ptr<KDMNetworkAPIEngine>& installed() {
  static std::shared_ptr<KDMNetworkAPIEngine> engine;
  return engine;
}
}  // namespace

std::shared_ptr<KDMNetworkAPIEngine> mainApiEngine() {
  if (installed()) return installed();
  auto delegate = AppDelegate::shared();
  return delegate ? delegate->enginNet() : nullptr;
}

void setMainApiEngineForTesting(std::shared_ptr<KDMNetworkAPIEngine> engine) { installed() = std::move(engine); }

}  // namespace app
