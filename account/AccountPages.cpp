#include "account/AccountPages.h"

#include <memory>

#include "account/MoreViewController.h"
#include "account/MyCenterViewController.h"
#include "core/PageClassRegistry.h"

namespace app {

void registerAccountPages() {
  registerPageClass("MyCenterViewController", [] { return std::make_shared<MyCenterViewController>(); });
  registerPageClass("MoreViewController", [] { return std::make_shared<MoreViewController>(); });
}

}  // namespace app
