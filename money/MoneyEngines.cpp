#include "money/MoneyEngines.h"

#include "core/AppDelegate.h"

namespace app {

namespace {
std::shared_ptr<KDMNetworkAPIEngine>& mainSlot() {
  static std::shared_ptr<KDMNetworkAPIEngine> engine;
  return engine;
}
std::shared_ptr<KDMNetworkAPIEngine>& paySlot() {
  static std::shared_ptr<KDMNetworkAPIEngine> engine;
  return engine;
}
}  // namespace

std::shared_ptr<KDMNetworkAPIEngine> MoneyEngines::mainApi() {
  if (mainSlot()) return mainSlot();
  auto delegate = AppDelegate::shared();
  return delegate ? delegate->enginNet() : nullptr;
}

std::shared_ptr<KDMNetworkAPIEngine> MoneyEngines::cardPayment() {
  if (paySlot()) return paySlot();
  auto delegate = AppDelegate::shared();
  return delegate ? delegate->engineUnionPay() : nullptr;
}

void MoneyEngines::setEngines(std::shared_ptr<KDMNetworkAPIEngine> mainApi,
                              std::shared_ptr<KDMNetworkAPIEngine> cardPayment) {
  mainSlot() = std::move(mainApi);
  paySlot() = std::move(cardPayment);
}

}  // namespace app
