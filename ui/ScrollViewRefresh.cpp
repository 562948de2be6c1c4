/*
 * Each list call looks up a hidden attachment view among the list's subviews and passes the
 * request to the refresh control that it holds. Without an attachment these calls do nothing, so
 * addPullToRefreshHandler has to come first. The attachment also serves as the control's delegate,
 * running the page's stored handlers and supplying a progress-bar header. A delayed end waits on
 * the main run loop under the control's address, which ties its cancelling to the life of the
 * control.
 */
#include "ui/ScrollViewRefresh.h"

#include "core/util/Palette.h"
#include "platform/dispatch/RunLoop.h"

namespace app {

using platform::Color;
using platform::Rect;
using platform::ScrollView;

namespace {

constexpr const char* kEndPullDownSelector = "endPullDownRefreshing";

Color customHeaderOrange() { return palette::orange(); }
Color customHeaderGreen() { return Color::rgb(0, 255, 0); }

// Gives null when the header has no view with the tag or that view is of another type, so each
// caller tests the result before using it.
platform::ProgressView* customProgress(platform::View& header) {
  return dynamic_cast<platform::ProgressView*>(header.viewWithTag(KDMRefreshViewProperties::kCustomProgressTag).get());
}

}  // namespace

KDMRefreshViewProperties::KDMRefreshViewProperties() : View(Rect::make(0, 0, 0, 0)) {
  setHidden(true);
  setUserInteractionEnabled(false);
}

KDMRefreshViewProperties::~KDMRefreshViewProperties() { cancelDelayedEnd(); }

void KDMRefreshViewProperties::setRefreshControl(std::shared_ptr<LumoRefreshControl> control) {
  // Cancelling comes before the assignment because cancelDelayedEnd looks up requests by the
  // control held now. After the move it would search under the new control's address and leave the
  // old request pending.
  cancelDelayedEnd();
  refreshControl_ = std::move(control);
}

void KDMRefreshViewProperties::cancelDelayedEnd() {
  if (refreshControl_) platform::mainRunLoop().cancelPreviousPerformRequests(refreshControl_.get());
}

void KDMRefreshViewProperties::beginPullDownRefreshing() {
  if (auto handler = refreshHandler_) handler();  // a copy: the handler may replace itself
}

void KDMRefreshViewProperties::beginLoadMoreRefreshing() {
  if (auto handler = loadMoreHandler_) handler();
}

std::shared_ptr<platform::View> KDMRefreshViewProperties::customPullDownRefreshView() {
  // The header is 60 high at y -60, so it ends exactly where the list's content begins.
  auto header = platform::makeView<platform::View>(Rect::make(0, -60, 320, 60));
  header->setBackgroundColor(Color::white());
  auto progress = platform::makeView<platform::ProgressView>();
  progress->setFrame(Rect::make(0, 27, 320, 3));
  // The tag is the only link to the bar: the offset, start and end methods find it again through
  // customProgress.
  progress->setTag(kCustomProgressTag);
  progress->setProgressTintColor(customHeaderOrange());
  header->addSubview(progress);
  return header;
}

void KDMRefreshViewProperties::customPullDownRefreshViewWithPullDownOffset(platform::View& view, double offset) {
  // The bar fills in proportion to the pull: an offset of 20 gives 0.5 and 40 gives a full bar.
  if (auto* p = customProgress(view)) p->setProgress(offset / 40, false);
}

void KDMRefreshViewProperties::customPullDownRefreshViewWillStartRefresh(platform::View& view) {
  if (auto* p = customProgress(view)) {
    p->setProgress(1);
    p->setProgressTintColor(customHeaderGreen());
  }
}

void KDMRefreshViewProperties::customPullDownRefreshViewWillEndRefresh(platform::View& view) {
  if (auto* p = customProgress(view)) {
    p->setProgressTintColor(customHeaderGreen());
    p->setProgress(0, true);
  }
}

void KDMRefreshViewProperties::didMoveToWindow() {
  auto list = superview();
  // Acts only when the list itself was detached. If an ancestor left the window, the list still
  // has its superview and the pending end stays.
  if (!window() && list && !list->superview()) cancelDelayedEnd();
}

// ---- the list's calls ----

std::shared_ptr<KDMRefreshViewProperties> refreshViewProperties(const ScrollView& scrollView) {
  // Searches direct subviews only and takes the first match, so the attachment must stay an
  // immediate child of the list.
  for (auto& v : scrollView.subviews()) {
    if (auto props = std::dynamic_pointer_cast<KDMRefreshViewProperties>(v)) return props;
  }
  return nullptr;
}

std::shared_ptr<LumoRefreshControl> refreshControl(const ScrollView& scrollView) {
  auto props = refreshViewProperties(scrollView);
  return props ? props->refreshControl() : nullptr;
}

void addPullToRefreshHandler(ScrollView& scrollView, std::function<void()> refreshHandler,
                             std::function<void()> loadMoreHandler) {
  auto self = std::dynamic_pointer_cast<ScrollView>(scrollView.weak_from_this().lock());
  if (!self) return;  // only a shared list can be followed
  auto props = refreshViewProperties(scrollView);
  if (!props) {
    props = platform::makeView<KDMRefreshViewProperties>();
    scrollView.addSubview(props);
  }
  // Both handlers are stored before the control is made, since isPullDownRefreshed and
  // isLoadMoreRefreshed answer from them.
  props->setRefreshHandler(std::move(refreshHandler));
  props->setLoadMoreHandler(std::move(loadMoreHandler));
  // The old control goes first, taking its header and footer with it.
  props->setRefreshControl(nullptr);
  props->setRefreshControl(LumoRefreshControl::make(self, props));
}

void removeRefreshControl(ScrollView& scrollView) {
  auto props = refreshViewProperties(scrollView);
  if (!props) return;
  // Dropping the control first also cancels its delayed end, while the local pointer keeps the
  // attachment alive until it has left the list.
  props->setRefreshControl(nullptr);
  props->setRefreshHandler(nullptr);
  props->setLoadMoreHandler(nullptr);
  props->removeFromSuperview();
}

void startPullDownRefreshing(ScrollView& scrollView) {
  if (auto control = refreshControl(scrollView)) control->startPullDownRefreshing();
}

void endPullDownRefreshing(ScrollView& scrollView) { endPullDownRefreshingWithDelay(scrollView, true); }

void endPullDownRefreshingWithDelay(ScrollView& scrollView, bool delay) {
  auto control = refreshControl(scrollView);
  if (!control) return;
  if (!delay) {
    control->endPullDownRefreshing();
    return;
  }
  // The control is the request's target, the same key that cancelDelayedEnd uses. The lambda
  // itself holds it weakly and does nothing if the control is gone when the delay runs out.
  platform::mainRunLoop().performAfterDelay(control, kEndPullDownSelector, KDMRefreshViewProperties::kEndRefreshDelay,
                                            [weak = std::weak_ptr<LumoRefreshControl>(control)] {
                                              if (auto c = weak.lock()) c->endPullDownRefreshing();
                                            });
}

void endLoadMoreRefreshing(ScrollView& scrollView) {
  if (auto control = refreshControl(scrollView)) control->endLoadMoreRefresing();
}

void endLoadMoreRefreshingWithDelay(ScrollView& scrollView, bool delay) {
  (void)delay;
  endLoadMoreRefreshing(scrollView);
}

void endLoadMoreDataOverWithMessage(ScrollView& scrollView, const std::string& message) {
  if (auto control = refreshControl(scrollView)) control->endMoreOverWithMessage(message);
}

void endLoadMoreDataOverWithMessage(ScrollView& scrollView, const std::string& message, bool delay) {
  (void)delay;
  // Two arguments select the other overload, so this does not call itself.
  endLoadMoreDataOverWithMessage(scrollView, message);
}

void resetLoadMoreDataOver(ScrollView& scrollView) {
  if (auto control = refreshControl(scrollView)) control->setNoMoreDataForLoaded(false);
}

}  // namespace app
