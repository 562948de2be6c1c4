/*
 * Shows one web address in a page and keeps the web view, the error view and the progress bar in
 * step with the web view's delegate calls. The address and options are stored first and used when
 * the view loads, so they can be given before the page is on screen. A started load sets a timer
 * creeping the bar forward; a finished or failed one ends it and chooses which of web view and
 * error view is visible. Each address is checked before loading, and a share link goes as JSON to
 * the installed handler instead of being loaded. The view tree owns the subviews and the page
 * refers to them weakly, so they are locked and tested before use.
 */
#include "core/KDMWebViewController.h"

#include <algorithm>

#include "core/NavigationBarStyle.h"
#include "core/PageTitle.h"
#include "core/PushLikePresentation.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Text.h"
#include "platform/ui/Control.h"
#include "platform/ui/Gesture.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "platform/foundation/WeakBind.h"
#include "core/util/AppContext.h"
#include "core/util/Palette.h"

namespace app {

using platform::Color;
using platform::ControlState;
using platform::Image;
using platform::Rect;

namespace {

// The share handler the app installs at start, in the app context.
struct ShareHandlerSlot {
  // Empty until setShareToWeiXinHandler runs. Calling an empty std::function throws, which is why
  // shareToWeiXin tests it first.
  ShareToWeiXinHandler handler;
};
ShareToWeiXinHandler& shareHandler() { return AppContext::current().shared<ShareHandlerSlot>().handler; }

constexpr platform::Seconds kProgressInterval = 0.02;
constexpr platform::Seconds kProgressEndDuration = 0.5;

}  // namespace

void setShareToWeiXinHandler(ShareToWeiXinHandler handler) { shareHandler() = std::move(handler); }

// The text before the "#" must equal the share address exactly. For example, a fragment that
// decodes to "{\"a\":1}", outer quotes included, comes out as {"a":1}.
std::optional<std::string> shareContentFromLink(const std::string& url) {
  const auto parts = platform::split(url, "#");
  if (parts.size() < 2 || parts[0] != kShareToWeiXinLink) return std::nullopt;
  const auto decoded = platform::percentDecode(parts[1]);
  if (!decoded) return std::nullopt;
  const std::size_t length = platform::utf16Length(*decoded);
  // Two units are at most the pair of quotes with nothing between them. The test also keeps the
  // unsigned length - 2 below from wrapping round to a huge count.
  if (length <= 2) return std::nullopt;
  std::string content = platform::utf16Substring(*decoded, 1, length - 2);
  // The object arrives as a quoted string, so its inner quotes carry backslashes that would stop
  // it from parsing as JSON. Text made only of backslashes is empty after this, hence the second
  // check.
  std::erase(content, '\\');
  if (content.empty()) return std::nullopt;
  return content;
}

KDMWebViewController::KDMWebViewController() = default;

KDMWebViewController::~KDMWebViewController() {
  // The timer repeats until it is invalidated, so it is stopped here rather than left ticking
  // after the page has gone.
  if (progressTimer_) progressTimer_->invalidate();
}

void KDMWebViewController::openURL(const std::string& url) {
  url_ = url;
  if (webView()) loadURL();
}

void KDMWebViewController::parseParams(const std::optional<platform::Json>& params) {
  const platform::Json none;
  const auto& dict = params ? *params : none;
  const auto title = platform::stringForKey(dict, kKDMWebViewParamsTitleKey).value_or("");
  // updateTitle reads this flag after each finished load, so a title given here is not overwritten
  // by the document's.
  isAutoDisplayTitle_ = title.empty();
  if (!title.empty()) setTitle(title);
  // Only viewDidLoad reads this, so the parameters must be parsed before the view loads for the
  // button to appear. A missing key counts as 0.
  shouldShowCloseButton_ = platform::integerForKey(dict, kKDMWebViewParamsShouldShowCloseButtonKey) != 0;
}

// Builds the views back to front: the web view, the error view covering it, and the progress bar
// above both, so the bar stays visible whichever of the two is showing.
void KDMWebViewController::loadView() {
  const Rect screen = platform::screenBounds();
  auto root = platform::makeView<platform::View>(screen);
  root->setBackgroundColor(Color::white());

  auto web = platform::makeView<platform::WebView>(Rect::make(0, 0, screen.width(), screen.height()));
  web->setAutoresizingMask(platform::AutoresizingFlexibleWidth | platform::AutoresizingFlexibleHeight);
  root->addSubview(web);

  auto error = platform::makeView<platform::View>(web->frame());
  error->setAutoresizingMask(platform::AutoresizingFlexibleWidth | platform::AutoresizingFlexibleHeight);
  error->setBackgroundColor(Color::white());
  // Centred across the screen: at a width of 320 the left edge is 160 - 40 = 120. The picture ends
  // at 200, which leaves 15 points above the hint.
  auto picture = platform::makeView<platform::ImageView>(Rect::make(screen.width() / 2 - 40, 120, 80, 80));
  picture->setImage(Image::named("common_network_error"));
  error->addSubview(picture);
  auto hint = platform::makeView<platform::Label>(Rect::make(0, 215, screen.width(), 20));
  hint->setText("网络不给力呀");
  hint->setFont(platform::Font::system(15));
  hint->setTextColor(palette::plainText());
  hint->setTextAlignment(platform::TextAlignment::Center);
  error->addSubview(hint);
  error->setHidden(true);
  root->addSubview(error);

  auto progress = platform::makeView<platform::ProgressView>();
  progress->setFrame(Rect::make(0, 0, screen.width(), 2));
  progress->setAutoresizingMask(platform::AutoresizingFlexibleWidth);
  progress->setProgressTintColor(navigationBarTintColor());
  progress->setTrackTintColor(Color::clear());
  progress->setHidden(true);
  root->addSubview(progress);

  // These members are weak; the root view keeps the three alive, and setView hands the root to the
  // page.
  webView_ = web;
  networkErrorView_ = error;
  progressView_ = progress;
  setView(root);
}

void KDMWebViewController::viewDidLoad() {
  ViewController::viewDidLoad();
  attachBackButton(*this);
  if (shouldShowCloseButton_) attachCloseButton();
  // Keeps the content below the navigation bar; otherwise the bar would cover the progress bar at
  // the top of the view.
  extendViewBehindNavBar(*this, false);
  auto web = webView();
  if (web) {
    // The page itself is the web view's delegate, without owning itself.
    web->setDelegate(std::shared_ptr<platform::WebViewDelegate>(shared_from_this(), this));
    web->scrollView()->setShowsVerticalScrollIndicator(false);
    // The delegate is already set, so the first load's start and finish reach this page. An
    // existing request means a load was already asked for, and it is not repeated.
    if (!web->request() && !url_.empty()) loadURL();
  }
  if (auto error = networkErrorView()) {
    auto tap = std::make_shared<platform::TapGestureRecognizer>();
    // The page's view tree holds the recognizer, so the action binds the page weakly; a strong
    // reference would form a cycle and keep the page alive.
    tap->addTarget(this, platform::weakBind(this, [](KDMWebViewController& self, platform::GestureRecognizer&) {
                     self.tapNetworkErrorView();
                   }));
    error->addGestureRecognizer(tap);
  }
}

void KDMWebViewController::viewWillAppear(bool animated) {
  ViewController::viewWillAppear(animated);
  // The strip is added once and found here on later appearances. Without a navigation controller
  // nothing is made, and the next appearance tries again.
  if (navbarMaskView_) return;
  auto nav = navigationController();
  if (!nav) return;
  // A strip of the bar colour over the bar's bottom edge hides its hairline.
  auto bar = nav->navigationBar();
  // With a bar 44 points high the strip starts at 43 and is 2 high, covering the bar's last point
  // and the first one below it.
  navbarMaskView_ = platform::makeView<platform::View>(
      Rect::make(0, bar->bounds().height() - 1, platform::screenBounds().width(), 2));
  navbarMaskView_->setBackgroundColor(navigationBarTintColor());
  bar->addSubview(navbarMaskView_);
}

void KDMWebViewController::viewWillDisappear(bool animated) {
  ViewController::viewWillDisappear(animated);
  // Only the timer stops. The load goes on, and its finish or failure still completes and hides
  // the bar.
  cancelProgressTimer();
}

void KDMWebViewController::viewDidDisappear(bool animated) {
  ViewController::viewDidDisappear(animated);
  // Compares the title at this moment, so one taken from the document counts as much as one fixed
  // by the parameters.
  if (title() == kLotteryPageTitle) platform::NotificationCenter::defaultCenter().post(kLeaveLotteryPageNotification);
}

void KDMWebViewController::setTitle(const std::string& title) { setPageTitle(*this, title); }

void KDMWebViewController::backButtonPressed() {
  auto web = webView();
  if (web && web->canGoBack()) {
    web->goBack();
  } else {
    leave();
  }
}

void KDMWebViewController::attachCloseButton() {
  auto button = platform::Button::make(platform::Button::Type::Custom);
  button->setFrame(Rect::make(0, 0, 64, 28));
  button->setTitle("关闭", ControlState::Normal);
  button->titleLabel()->setFont(platform::Font::system(14));
  button->setTitleColor(Color::white(), ControlState::Normal);
  button->setTitleColor(Color::rgb(255, 204, 143), ControlState::Highlighted);
  // The outer 4 points of the image are not stretched, so its border keeps its shape at the
  // button's size.
  const platform::EdgeInsets caps{4, 4, 4, 4};
  button->setBackgroundImage(Image::named("common_button_white").resizableImage(caps), ControlState::Normal);
  button->setBackgroundImage(Image::named("common_button_white_pressed").resizableImage(caps),
                             ControlState::Highlighted);
  button->addTarget(this, platform::ControlEventTouchUpInside,
                    platform::weakBind(this, [](KDMWebViewController& self, platform::Control&) { self.clickCloseButton(); }));
  navigationItem().setRightBarButtonItem(platform::BarButtonItem::withCustomView(button));
}

void KDMWebViewController::clickCloseButton() { leave(); }

void KDMWebViewController::leave() { defaultBackButtonPressed(*this); }

void KDMWebViewController::loadURL() {
  if (auto web = webView()) web->loadRequest(platform::URLRequest{url_});
}

void KDMWebViewController::tapNetworkErrorView() {
  auto web = webView();
  if (!web) return;
  // Before any document has shown there is nothing to reload: the stored address is loaded anew.
  const auto current = web->request();
  if (hasShownDocument_ && current && !current->url.empty()) {
    web->reload();
  } else {
    loadURL();
  }
  // The web view returns before the outcome is known; if the retry fails too, didFailLoadWithError
  // swaps the two views again.
  if (auto error = networkErrorView()) error->setHidden(true);
  web->setHidden(false);
}

// Text that is not a non-empty JSON object is dropped silently, as is any share while no handler
// is installed.
void KDMWebViewController::shareToWeiXin(const std::string& text) {
  const auto content = platform::convertStringToJson(text);
  if (!content || !content->is_object() || content->empty()) return;
  auto& handler = shareHandler();
  if (!handler) return;
  // The callback may come long after the share began, so it does nothing once the page has gone.
  // It loads the stored address, not the document the user has since browsed to.
  handler(1, *content, platform::weakBind(this, [](KDMWebViewController& self) {
            if (!self.url_.empty()) self.loadURL();
          }));
}

bool KDMWebViewController::shouldStartLoadWithRequest(platform::WebView& w, const platform::URLRequest& request,
                                                      platform::WebViewNavigationType type) {
  (void)w, (void)type;
  const auto content = shareContentFromLink(request.url);
  if (!content) return true;
  shareToWeiXin(*content);
  // The link is a message, not a place to go: the web view stays on its document even when
  // shareToWeiXin drops the content.
  return false;
}

void KDMWebViewController::webViewDidStartLoad(platform::WebView& w) {
  (void)w;
  startProgressAnimation();
}

void KDMWebViewController::webViewDidFinishLoad(platform::WebView& w) {
  // Later failures do not clear this, so from now on a tap on the error view reloads the web
  // view's own request rather than the stored address.
  hasShownDocument_ = true;
  if (auto error = networkErrorView()) error->setHidden(true);
  w.setHidden(false);
  updateTitle();
  endProgressAnimation();
}

void KDMWebViewController::didFailLoadWithError(platform::WebView& w, const platform::WebError& error) {
  (void)error;
  if (auto errorView = networkErrorView()) errorView->setHidden(false);
  w.setHidden(true);
  endProgressAnimation();
}

void KDMWebViewController::updateTitle() {
  if (!isAutoDisplayTitle_) return;
  if (auto web = webView()) setTitle(web->stringByEvaluatingJavaScriptFromString("document.title"));
}

void KDMWebViewController::startProgressAnimation() {
  if (progressTimer_ && progressTimer_->isValid()) return;  // one timer across redirects
  auto progress = progressView();
  if (!progress) return;
  progress->setProgress(0);
  progress->setHidden(false);
  progressTimer_ = platform::Timer::scheduled(
      kProgressInterval, true,
      platform::weakBind(this, [](KDMWebViewController& self, platform::Timer&) { self.progressTimerFired(); }));
}

void KDMWebViewController::progressTimerFired() {
  auto progress = progressView();
  if (!progress) return;
  const double p = progress->progress();
  // The steps shrink so that the bar slows down while real progress is unknown. At 50 ticks a
  // second it takes about 0.5 seconds to reach 0.5 and 0.6 more to reach 0.8; the rest would take
  // some 40 seconds, so a slow load still seems to move.
  progress->setProgress(p + (p < 0.5 ? 0.02 : p < 0.8 ? 0.01 : 0.0001));
}

void KDMWebViewController::endProgressAnimation() {
  // The timer goes first, so that no tick sets a smaller value while the bar is filling.
  cancelProgressTimer();
  auto progress = progressView();
  if (!progress) return;
  platform::View::animate(kProgressEndDuration, [&] { progress->setProgress(1, true); });
  std::weak_ptr<platform::ProgressView> weakProgress = progress;
  // The wait equals the animation's length, so the bar is seen full before it is emptied and
  // hidden. The weak reference lets the view go in the meantime.
  platform::after(kProgressEndDuration, platform::mainQueue(), [weakProgress] {
    if (auto bar = weakProgress.lock()) {
      bar->setProgress(0);
      bar->setHidden(true);
    }
  });
}

void KDMWebViewController::cancelProgressTimer() {
  if (progressTimer_) progressTimer_->invalidate();
  // With the pointer cleared, the next startProgressAnimation finds no running timer and starts a
  // new one.
  progressTimer_.reset();
}

void openURL(platform::ViewController& page, const std::string& url, const std::optional<platform::Json>& params) {
  auto web = std::make_shared<KDMWebViewController>();
  // Options and address are set before presentation. The web view does not exist yet, so openURL
  // only stores the address and viewDidLoad starts the load.
  web->parseParams(params);
  web->openURL(url);
  presentAsPushAndPopAnimation(page, platform::NavigationController::make(web));
}

}  // namespace app
