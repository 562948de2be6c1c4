// The request engines the money pages start their requests in: the main API host and the
// card-payment host, each made once for the host its role goes to; tests put engines of their own.
#pragma once

#include <memory>

#include "core/net/NetworkAPIEngine.h"

namespace app {

class MoneyEngines {
 public:
  static std::shared_ptr<KDMNetworkAPIEngine> mainApi();
  static std::shared_ptr<KDMNetworkAPIEngine> cardPayment();
  // Empty engines fall back on the application's again.
  static void setEngines(std::shared_ptr<KDMNetworkAPIEngine> mainApi,
                         std::shared_ptr<KDMNetworkAPIEngine> cardPayment);
};

}  // namespace app
