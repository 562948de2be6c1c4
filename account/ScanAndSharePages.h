// The scanner and sharing pages the app knows by class name, and the web pages' share requests
// handed to the messaging-app share.
#pragma once

namespace app {

// Makes "QRCodeAppleOwnViewController", "ScanViewController", "RecommendToFriendController" and
// "ScanCarDetailViewController" known by class name.
void registerScanAndSharePages();
// Web pages (type 1 with the link's content and a reload after the reward) and the lottery page
// (type 1 without content) share through WXShareInstance from now on.
void installShareHandlers();

}  // namespace app
