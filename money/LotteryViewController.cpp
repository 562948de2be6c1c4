/*
 * Shows one web address in a web view that fills the page, with a thin orange strip along the
 * bottom of the navigation bar. The opening function sets the address before presenting, because
 * viewDidLoad reads it once and starts the load there. The share handler lives in the app context
 * rather than in a page, so one installation serves every lottery page.
 */
#include "money/LotteryViewController.h"

#include "KdmConfig.h"
#include "core/BackButtonHandling.h"
#include "core/NavigationBarStyle.h"
#include "core/PushLikePresentation.h"
#include "core/net/ServerAuthority.h"
#include "core/util/AppContext.h"
#include "core/util/Palette.h"
#include "platform/ui/NavigationController.h"

namespace app {

namespace {

struct LotteryShare {
  LotteryViewController::ShareHandler handler;
};
LotteryShare& lotteryShare() { return AppContext::current().shared<LotteryShare>(); }

}  // namespace

void LotteryViewController::setShareHandler(ShareHandler handler) { lotteryShare().handler = std::move(handler); }

std::string LotteryViewController::lotteryAddress() { return hostFor(kdm_config::kShareHost) + kLotteryPath; }

LotteryViewController::LotteryViewController() = default;

void LotteryViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  attachBackButton(*this);
  extendViewBehindNavBar(*this, false);
  webView_ = platform::makeView<platform::WebView>(view()->bounds());
  webView_->setAutoresizingMask(platform::AutoresizingFlexibleWidth | platform::AutoresizingFlexibleHeight);
  // Uses shared_from_this, so the page must already be owned by a shared pointer when its view
  // loads; this could not move into the constructor.
  webView_->setDelegate(std::static_pointer_cast<LotteryViewController>(shared_from_this()));
  view()->addSubview(webView_);
  // An empty address leaves the web view blank; setting one later does not start a load.
  if (!urlString_.empty()) webView_->loadRequest({urlString_});
}

void LotteryViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  // The strip is added once, however often the page appears. Without a navigation controller
  // nothing is kept, so the next appearance tries again.
  if (orangeStrip_) return;
  auto nav = navigationController();
  if (!nav) return;
  auto bar = nav->navigationBar();
  const platform::Rect frame = bar->bounds();
  // Placed in the bar's own coordinates: a bar 44 high puts the 3-high strip at y = 41, flush with
  // its lower edge.
  orangeStrip_ = platform::makeView<platform::View>(
      platform::Rect{0, frame.size.height - kStripHeight, frame.size.width, kStripHeight});
  orangeStrip_->setBackgroundColor(palette::orange());
  bar->addSubview(orangeStrip_);
}

void LotteryViewController::viewWillDisappear(bool animated) {
  BaseViewController::viewWillDisappear(animated);
  // Leaves the bar visible for whichever page comes next in the same controller.
  if (auto nav = navigationController()) nav->setNavigationBarHidden(false, animated);
}

bool LotteryViewController::shouldStartLoadWithRequest(platform::WebView&, const platform::URLRequest&,
                                                       platform::WebViewNavigationType) {
  return true;
}

void LotteryViewController::closeLotteryWebview() { dismissAsPushAndPopAnimation(*this); }

void LotteryViewController::shareToWeiXin() {
  // Does nothing until a handler is installed.
  if (lotteryShare().handler) lotteryShare().handler(urlString_);
}

void openLottoerWithUrlString(platform::ViewController& presenter, const std::string&) {
  auto page = std::make_shared<LotteryViewController>();
  page->setUrlString(LotteryViewController::lotteryAddress());
  presentAsPushAndPopAnimation(presenter, platform::NavigationController::make(page));
}

}  // namespace app
