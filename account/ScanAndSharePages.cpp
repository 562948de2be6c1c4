/*
 * Connects the scanner and sharing pages to the rest of the app through callbacks. One function
 * ties class names to factories that build a new page at each call, and the other points two share
 * handlers at the single WXShareInstance.
 */
#include "account/ScanAndSharePages.h"

#include "account/QRCodeAppleOwnViewController.h"
#include "account/RecommendToFriendController.h"
#include "account/ScanCarDetailViewController.h"
#include "account/ScanViewController.h"
#include "account/WXShareInstance.h"
#include "core/KDMWebViewController.h"
#include "core/PageClassRegistry.h"
#include "money/LotteryViewController.h"

namespace app {

void registerScanAndSharePages() {
  registerPageClass("QRCodeAppleOwnViewController", [] { return std::make_shared<QRCodeAppleOwnViewController>(); });
  registerPageClass("ScanViewController", [] { return std::make_shared<ScanViewController>(); });
  registerPageClass("RecommendToFriendController", [] { return std::make_shared<RecommendToFriendController>(); });
  registerPageClass("ScanCarDetailViewController", [] { return std::make_shared<ScanCarDetailViewController>(); });
}

void installShareHandlers() {
  setShareToWeiXinHandler([](int shareType, const platform::Json& content, std::function<void()> refresh) {
    // The refresh callback is moved on, so the share instance receives it and nothing is left here
    // to call.
    WXShareInstance::sharedInstance().shareType(shareType, content, std::move(refresh));
  });
  // The handler's string is ignored, and an empty Json stands in for the content.
  LotteryViewController::setShareHandler(
      [](const std::string&) { WXShareInstance::sharedInstance().shareType(1, platform::Json()); });
}

}  // namespace app
