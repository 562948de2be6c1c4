#include "account/WXShareInstance.h"

#include "KdmConfig.h"
#include "core/util/AppContext.h"

namespace app {

WXShareInstance& WXShareInstance::sharedInstance() { return AppContext::current().shared<WXShareInstance>(); }

void WXShareInstance::registerWXApp() { platform::messagingShareSdk().registerApp(kdm_config::kWxAppId); }

void WXShareInstance::onResponse(const platform::MessagingResponse& response) { (void)response; }

}  // namespace app
