#include "money/MoneyEngines.h"

#include "KdmConfig.h"
#include "core/net/ServerAuthority.h"

namespace app {

namespace {

struct Slots {
  std::shared_ptr<KDMNetworkAPIEngine> mainApi, cardPayment;  // set by tests
  std::shared_ptr<KDMNetworkAPIEngine> ownMain, ownPay;       // made here, per host
};

Slots& slots() {
  static Slots s;
  return s;
}

// One engine per host, made again only when the host the role goes to changes.
std::shared_ptr<KDMNetworkAPIEngine> engineFor(std::shared_ptr<KDMNetworkAPIEngine>& own, const char* configured) {
  const std::string host = hostFor(configured);
  if (!own || own->hostName() != host) own = std::make_shared<KDMNetworkAPIEngine>(host);
  return own;
}

}  // namespace

std::shared_ptr<KDMNetworkAPIEngine> MoneyEngines::mainApi() {
  if (slots().mainApi) return slots().mainApi;
  return engineFor(slots().ownMain, kdm_config::kMainApiHost);
}

std::shared_ptr<KDMNetworkAPIEngine> MoneyEngines::cardPayment() {
  if (slots().cardPayment) return slots().cardPayment;
  return engineFor(slots().ownPay, kdm_config::kPayHost);
}

void MoneyEngines::setEngines(std::shared_ptr<KDMNetworkAPIEngine> mainApi,
                              std::shared_ptr<KDMNetworkAPIEngine> cardPayment) {
  slots().mainApi = std::move(mainApi);
  slots().cardPayment = std::move(cardPayment);
}

}  // namespace app
