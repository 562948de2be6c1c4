// The in-app web page: one address shown inside the app with a fake progress bar, a tappable
// error view after a failed load, the document's title as the page title unless a fixed one was
// given, an optional close button, and the share link by which web content asks for a share to
// the messaging app ("objc://shareToWeiXin#<percent-encoded, quoted JSON object>").
//
// It derives from the platform's page directly, so it reports nothing to usage analytics.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/BackButtonHandling.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/Json.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WebView.h"

namespace app {

// Keys of the parameters of openURL and parseParams.
inline constexpr char kKDMWebViewParamsTitleKey[] = "kKDMWebViewParamsTitleKey";
inline constexpr char kKDMWebViewParamsShouldShowCloseButtonKey[] = "kKDMWebViewParamsShouldShowCloseButtonKey";
// Posted (no sender) each time the lottery page goes off screen.
inline constexpr char kLeaveLotteryPageNotification[] = "LeaveLotteryPage";
inline constexpr char kLotteryPageTitle[] = "幸运大抽奖";
inline constexpr char kShareToWeiXinLink[] = "objc://shareToWeiXin";

// Hands a share request to the messaging-app share wrapper: share type, the content dictionary
// ("title", "content", "icon", "link", "orderId") and a callback to run after a reported share.
// The sharing code installs it at start; until then a share request is dropped.
using ShareToWeiXinHandler =
    std::function<void(int shareType, const platform::Json& content, std::function<void()> refresh)>;
void setShareToWeiXinHandler(ShareToWeiXinHandler handler);

// The JSON text a share link carries: the part after the first "#", percent-decoded, without its
// first and last character (the quotes) and without backslashes. None for any other address and
// for a link with nothing usable after the "#".
std::optional<std::string> shareContentFromLink(const std::string& url);

class KDMWebViewController : public platform::ViewController,
                             public platform::WebViewDelegate,
                             public BackButtonHandling {
 public:
  KDMWebViewController();
  ~KDMWebViewController() override;
  std::string className() const override { return "KDMWebViewController"; }

  const std::string& url() const { return url_; }
  // Keeps the address; loads it at once when the view exists (else when it loads).
  void openURL(const std::string& url);
  // A non-empty title fixes the page title; otherwise it follows the document. A close-button
  // value other than 0 shows the close button.
  void parseParams(const std::optional<platform::Json>& params);

  bool isAutoDisplayTitle() const { return isAutoDisplayTitle_; }
  void setIsAutoDisplayTitle(bool autoTitle) { isAutoDisplayTitle_ = autoTitle; }
  bool shouldShowCloseButton() const { return shouldShowCloseButton_; }
  void setShouldShowCloseButton(bool show) { shouldShowCloseButton_ = show; }

  std::shared_ptr<platform::WebView> webView() const { return webView_.lock(); }
  std::shared_ptr<platform::View> networkErrorView() const { return networkErrorView_.lock(); }
  std::shared_ptr<platform::ProgressView> progressView() const { return progressView_.lock(); }
  std::shared_ptr<platform::View> navbarMaskView() const { return navbarMaskView_; }
  std::shared_ptr<platform::Timer> progressTimer() const { return progressTimer_; }

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  void setTitle(const std::string& title) override;

  // Goes back in the web history while there is one, else leaves the page.
  void backButtonPressed() override;
  void attachCloseButton();
  // Leaves the page at once, whatever the web history.
  void clickCloseButton();
  // Retries the current request, or the stored address when there is none.
  void tapNetworkErrorView();
  void shareToWeiXin(const std::string& text);

  // Web-view delegate.
  bool shouldStartLoadWithRequest(platform::WebView& w, const platform::URLRequest& request,
                                  platform::WebViewNavigationType type) override;
  void webViewDidStartLoad(platform::WebView& w) override;
  void webViewDidFinishLoad(platform::WebView& w) override;
  void didFailLoadWithError(platform::WebView& w, const platform::WebError& error) override;

 private:
  void leave();
  void loadURL();
  void updateTitle();
  void startProgressAnimation();
  void progressTimerFired();
  void endProgressAnimation();
  void cancelProgressTimer();

  std::string url_;
  bool isAutoDisplayTitle_ = false;
  bool shouldShowCloseButton_ = false;
  bool hasShownDocument_ = false;
  std::weak_ptr<platform::WebView> webView_;
  std::weak_ptr<platform::View> networkErrorView_;
  std::weak_ptr<platform::ProgressView> progressView_;
  std::shared_ptr<platform::View> navbarMaskView_;
  std::shared_ptr<platform::Timer> progressTimer_;
};

// Opens `url` in a new web page, the root of its own navigation controller, presented from
// `page` with the push-like presentation. No parameters: the title follows the document and
// there is no close button.
void openURL(platform::ViewController& page, const std::string& url,
             const std::optional<platform::Json>& params = std::nullopt);

}  // namespace app
