#include "account/WXShareInstance.h"

#include "KdmConfig.h"

namespace app {

WXShareInstance& WXShareInstance::sharedInstance() {
  static WXShareInstance instance;
  return instance;
}

void WXShareInstance::registerWXApp() { platform::messagingShareSdk().registerApp(kdm_config::kWxAppId); }

void WXShareInstance::onResponse(const platform::MessagingResponse& response) { (void)response; }

}  // namespace app
