#include "platform/services/ServiceStandIns.h"

namespace platform {

ServiceStandIns::ServiceStandIns()
    : previousPerformanceAgent_(setPerformanceAgent(performanceAgent)),
      previousAnalytics_(setUsageAnalytics(analytics)),
      previousMapManager_(setMapManager(mapManager)),
      previousPushClient_(setPushClient(pushClient)),
      previousShareSdk_(setMessagingShareSdk(shareSdk)),
      previousPaymentPlugin_(setCardPaymentPlugin(paymentPlugin)),
      previousLocation_(setLocationService(location)),
      previousScanner_(setCodeScanner(scanner)),
      previousSound_(setSoundPlayer(sound)),
      previousVibration_(setVibration(vibration)) {
  // The destructor does not bring these cleared records back.
  serviceCallLog().clear();
}

ServiceStandIns::~ServiceStandIns() {
  setPerformanceAgent(previousPerformanceAgent_);
  setUsageAnalytics(previousAnalytics_);
  setMapManager(previousMapManager_);
  setPushClient(previousPushClient_);
  setMessagingShareSdk(previousShareSdk_);
  setCardPaymentPlugin(previousPaymentPlugin_);
  setLocationService(previousLocation_);
  setCodeScanner(previousScanner_);
  setSoundPlayer(previousSound_);
  setVibration(previousVibration_);
}

}  // namespace platform
