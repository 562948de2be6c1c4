// A page of the lottery draw in a web view, opened by openLottoerWithUrlString at the lottery
// address of the share host. Nothing in the app opens it: the draw runs in the app's web page
// opened from the bought car's page. Its close and share actions are reached by nothing either;
// the share goes through a handler the app installs, since this area cannot reach the share to
// the messaging app itself.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/BaseViewController.h"
#include "platform/ui/WebView.h"

namespace app {

class LotteryViewController : public BaseViewController, public platform::WebViewDelegate {
 public:
  static constexpr char kLotteryPath[] = "LuckDraw/MobileLottery.aspx";
  static constexpr double kStripHeight = 3;

  // Shares the lottery page's address to the messaging app; installed by the app.
  using ShareHandler = std::function<void(const std::string& url)>;
  static void setShareHandler(ShareHandler handler);
  // The fixed lottery address on the share host.
  static std::string lotteryAddress();

  LotteryViewController();
  std::string className() const override { return "LotteryViewController"; }

  void setUrlString(std::string url) { urlString_ = std::move(url); }
  const std::string& urlString() const { return urlString_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  bool shouldStartLoadWithRequest(platform::WebView& webView, const platform::URLRequest& request,
                                  platform::WebViewNavigationType type) override;

  void closeLotteryWebview();
  void shareToWeiXin();

  std::shared_ptr<platform::WebView> webView() const { return webView_; }
  std::shared_ptr<platform::View> orangeStrip() const { return orangeStrip_; }

 private:
  std::string urlString_;
  std::shared_ptr<platform::WebView> webView_;
  std::shared_ptr<platform::View> orangeStrip_;
};

// Opens the lottery page at the fixed lottery address (the argument is not read), inside a
// navigation controller of its own, with the push-like presentation.
void openLottoerWithUrlString(platform::ViewController& presenter, const std::string& url);

}  // namespace app
