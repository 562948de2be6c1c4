#include "lookups/MainApiEngine.h"

#include "core/AppDelegate.h"

namespace app {

std::shared_ptr<KDMNetworkAPIEngine> mainApiEngine() {
  auto delegate = AppDelegate::shared();
  return delegate ? delegate->enginNet() : nullptr;
}

}  // namespace app
