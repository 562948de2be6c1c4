// The scanner and sharing pages the app knows by class name, and the web pages' share requests
// handed to the messaging-app share.
#pragma once

namespace app {

// Makes "QRCodeAppleOwnViewController", "ScanViewController", "RecommendToFriendController" and
// "ScanCarDetailViewController" known by class name.
void registerScanAndSharePages();
// Web pages (and whatever else asks through the web page's share hook) share through
// WXShareInstance from now on.
void installWebPageShareHandler();

}  // namespace app
