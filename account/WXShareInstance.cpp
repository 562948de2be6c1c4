/*
 * Shares a web page through the messaging SDK and reports a successful share to the back end.
 * shareType() stores the kind, the order and the refresh block, then sendMessage() sends the page,
 * after loading a thumbnail if there is an address for one. The messaging app's answer comes back
 * separately through onResponse(), which reads that stored state to build the report. There is one
 * set of this state, so a new share replaces that of an earlier one still waiting for its answer.
 */
#include "account/WXShareInstance.h"

#include "KdmConfig.h"
#include "core/net/KDMNetworkEngines.h"
#include "core/session/UserManager.h"
#include "core/util/AppContext.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/ui/Image.h"
#include "ui/TaviProgressHUD.h"

namespace app {

namespace {

// Tests the start of the text only and is case-sensitive; an empty text is no address.
bool isThumbnailAddress(const std::string& text) { return text.rfind("http://", 0) == 0 || text.rfind("https://", 0) == 0; }

}  // namespace

KDMParams KDMShareBackAPI::params() const {
  // Stays empty when nobody is signed in; the session then goes out as "".
  std::optional<std::string> session;
  if (auto user = UserManager::sharedInstance().currentUser()) session = user->sessionId;
  return {{"orderId", order_.value_or("")}, {"sessionid", session.value_or("")}};
}

WXShareInstance& WXShareInstance::sharedInstance() { return AppContext::current().shared<WXShareInstance>(); }

void WXShareInstance::registerWXApp() { platform::messagingShareSdk().registerApp(kdm_config::kWxAppId); }

void WXShareInstance::shareType(int64_t type, const platform::Json& content, std::function<void()> refreshBlock) {
  auto& sdk = platform::messagingShareSdk();
  // Both checks come before any state is stored, so a share refused here leaves the kind, order
  // and block of the previous one in place.
  if (!sdk.isInstalled()) {
    TaviProgressHUD::showInfoWithStatus(kShareNotInstalledText);
    return;
  }
  if (!sdk.isApiSupported()) {
    TaviProgressHUD::showInfoWithStatus(kShareTooOldText);
    return;
  }
  // Stored before the message is sent, because onResponse() gets no order or block with the answer
  // and relies on these.
  refreshBlock_ = std::move(refreshBlock);
  shareType_ = type;
  order_ = platform::stringForKey(content, "orderId").value_or("");

  platform::WebPageMessage message;
  message.title = platform::stringForKey(content, "title").value_or("");
  message.description = platform::stringForKey(content, "content").value_or("");
  message.link = platform::stringForKey(content, "link").value_or("");
  sendMessage(std::move(message), platform::stringForKey(content, "icon").value_or(""));
}

void WXShareInstance::sendMessage(platform::WebPageMessage message, const std::string& iconURL) {
  if (!isThumbnailAddress(iconURL)) {
    platform::messagingShareSdk().sendWebPageToTimeline(message);
    return;
  }
  // The picture loads off the main thread, within a time limit; whatever the outcome, the message
  // goes out once, on the main queue.
  platform::HttpRequest request;
  request.method = "GET";
  request.url = iconURL;
  request.timeout = kThumbnailTimeout;
  request.maxReplyBytes = kThumbnailMaxBytes;
  // Both callbacks need the message though one of them sends it, so they share a single copy that
  // outlives this call.
  auto pending = std::make_shared<platform::WebPageMessage>(std::move(message));
  platform::HttpCallbacks callbacks;
  callbacks.completion = [pending](const platform::HttpResponse& response) {
    // The bytes are attached only if they decode as a picture; an error page sent in its place
    // leaves the thumbnail empty.
    if (platform::Image::fromData(response.body)) pending->thumbnail.assign(response.body.begin(), response.body.end());
    platform::messagingShareSdk().sendWebPageToTimeline(*pending);
  };
  callbacks.error = [pending](const platform::HttpError&) { platform::messagingShareSdk().sendWebPageToTimeline(*pending); };
  platform::httpClient().start(std::move(request), std::move(callbacks));
}

void WXShareInstance::onResponse(const platform::MessagingResponse& response) {
  if (response.kind != platform::MessagingResponse::Kind::SendMessage) return;
  if (response.errCode != 0) {
    TaviProgressHUD::showInfoWithStatus(kShareFailedText);
    return;
  }
  // Only shares of the two kinds are reported; none is running at -1.
  if (static_cast<uint64_t>(shareType_) > 1) return;
  // Cleared before the report starts, so a second answer to the same share is not reported again:
  // the unsigned cast above turns -1 into the largest 64-bit value, which is over 1.
  shareType_ = -1;
  shareBackApi_ = std::make_shared<KDMShareBackAPI>(order_);
  // A copy, so that a share started while the report runs cannot change which block this one
  // calls.
  auto refresh = refreshBlock_;
  shareBackApi_->setSuccessBlock([refresh](const std::shared_ptr<KDMNetworkResponseBase>& reply) {
    if (reply && reply->result() == 0) {
      TaviProgressHUD::showInfoWithStatus(kShareRewardedText);
      if (refresh) refresh();
    } else {
      TaviProgressHUD::showInfoWithStatus(kShareReportFailedText);
    }
  });
  shareBackApi_->setFailBlock([](const std::optional<platform::HttpError>&) {
    TaviProgressHUD::showInfoWithStatus(kShareReportFailedText);
  });
  shareBackApi_->startInEngine(KDMNetworkEngines::engineForRole(KDMNetworkEngines::Role::WXBack));
}

}  // namespace app
