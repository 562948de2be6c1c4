/*
 * Adds pull-to-reload and load-more to a scroll view by observing its content offset and size.
 * Offset changes move the header's indicator, switch the state between Normal, Pulling, Stopped
 * and Loading, and start loads near the end of the list. Both kinds of load share the Loading
 * state, so pullDownRefreshing_ and loadMoreRefreshing_ tell them apart and are set before
 * setRefreshState() is called. The delegate chooses the features and the header and is told when
 * to load; the page then calls the matching end method, which restores the state and, after a
 * reload, the top inset.
 */
#include "ui/LumoRefreshControl.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Window.h"

namespace app {

using platform::Color;
using platform::EdgeInsets;
using platform::Rect;
using platform::ScrollView;

namespace {

constexpr double kInsetAnimationDuration = 0.3;
// Past the end by more than this shows the footer; by more than kLoadMorePull it loads at once.
constexpr double kLoadMoreShow = 50;
constexpr double kLoadMorePull = 125;
// The pull that starts moving the indicator, and the largest indicator offset.
constexpr double kIndicatorStart = 20;
constexpr double kIndicatorMax = 40;

enum HeaderKind : long { kCircle = 0, kBarIndicator = 1, kCustom = 2, kWheel = 3 };
// Behind the list the header is a sibling below the scroll view; on the list it is a subview just
// above the content.
enum Placement : long { kBehindList = 0, kOnList = 1 };

}  // namespace

// Setup runs after construction because it needs weak_from_this(), which is empty until a
// shared_ptr owns the object; the footer button's handler would otherwise never reach the control.
// Returns null for a null scroll view.
std::shared_ptr<LumoRefreshControl> LumoRefreshControl::make(const std::shared_ptr<ScrollView>& scrollView,
                                                             std::weak_ptr<LumoRefreshControlDelegate> delegate) {
  if (!scrollView) return nullptr;
  std::shared_ptr<LumoRefreshControl> control(new LumoRefreshControl(scrollView, std::move(delegate)));
  control->setup();
  return control;
}

LumoRefreshControl::LumoRefreshControl(const std::shared_ptr<ScrollView>& scrollView,
                                       std::weak_ptr<LumoRefreshControlDelegate> delegate)
    : scrollView_(scrollView), delegate_(std::move(delegate)) {}

LumoRefreshControl::~LumoRefreshControl() {
  delegate_.reset();
  // Both observers capture a bare this, so they must be cancelled before the object goes away.
  offsetSubscription_.cancel();
  sizeSubscription_.cancel();
  for (const std::shared_ptr<platform::View>& v : {std::shared_ptr<platform::View>(circleHeader_),
                                                   std::shared_ptr<platform::View>(barHeader_),
                                                   std::shared_ptr<platform::View>(wheelHeader_), customHeader_,
                                                   std::shared_ptr<platform::View>(loadMoreView_)}) {
    if (v) v->removeFromSuperview();
  }
}

// ---- answers of the delegate ----

bool LumoRefreshControl::isPullDownRefreshed() const {
  auto d = delegate();
  // The delegate is asked anew on each call, so its answer may change during the control's life.
  // No delegate, or no answer, means the default.
  return d ? d->isPullDownRefreshed().value_or(true) : true;
}
bool LumoRefreshControl::isLoadMoreRefreshed() const {
  auto d = delegate();
  return d ? d->isLoadMoreRefreshed().value_or(true) : true;
}
long LumoRefreshControl::refreshViewLayerType() const {
  auto d = delegate();
  return d ? d->refreshViewLayerType().value_or(kOnList) : kOnList;
}
long LumoRefreshControl::pullDownRefreshViewType() const {
  auto d = delegate();
  return d ? d->pullDownRefreshViewType().value_or(kCircle) : kCircle;
}
long LumoRefreshControl::autoLoadMoreRefreshedCount() const {
  auto d = delegate();
  // By default five loads start by themselves before the footer asks for a tap.
  return d ? d->autoLoadMoreRefreshedCountConverManual().value_or(5) : 5;
}
std::string LumoRefreshControl::displayAutoLoadMoreRefreshedMessage() const {
  auto d = delegate();
  return d ? d->displayAutoLoadMoreRefreshedMessage().value_or("显示下20条") : "显示下20条";
}

// ---- views ----

namespace {
Rect headerFrame(long placement, double originalTopInset) {
  return Rect::make(0, placement == kOnList ? -LumoRefreshControl::kHeaderHeight : originalTopInset,
                    platform::screenBounds().width(), LumoRefreshControl::kHeaderHeight);
}
}  // namespace

std::shared_ptr<LumoRefreshCircleContainerView> LumoRefreshControl::refreshCircleContainerView() {
  if (!circleHeader_) {
    const long placement = refreshViewLayerType();
    // The frame depends on originalTopInset_, so setup() reads the inset before the first header
    // is built.
    circleHeader_ = platform::makeView<LumoRefreshCircleContainerView>(headerFrame(placement, originalTopInset_));
    circleHeader_->setBackgroundColor(Color::clear());
    auto circle = circleHeader_->circleView();
    circle->setHeightBeginToRefresh(40);
    circle->setOffsetY(0);
    circle->setRefreshViewLayerType(placement);
  }
  return circleHeader_;
}

std::shared_ptr<LumoRefreshActivityIndicatorContainerView> LumoRefreshControl::refreshActivityIndicatorContainerView() {
  if (!barHeader_) {
    const long placement = refreshViewLayerType();
    barHeader_ =
        platform::makeView<LumoRefreshActivityIndicatorContainerView>(headerFrame(placement, originalTopInset_));
    barHeader_->setBackgroundColor(Color::clear());
    barHeader_->setRefreshViewLayerType(placement);
  }
  return barHeader_;
}

std::shared_ptr<KDMRefreshWheelContainerView> LumoRefreshControl::wheelContainerView() {
  if (!wheelHeader_) {
    wheelHeader_ = platform::makeView<KDMRefreshWheelContainerView>(headerFrame(refreshViewLayerType(), originalTopInset_));
  }
  return wheelHeader_;
}

std::shared_ptr<platform::View> LumoRefreshControl::customRefreshView() {
  if (!customHeaderAsked_) {
    // Marked before asking, so the delegate is asked once even when it returns null.
    customHeaderAsked_ = true;
    if (auto d = delegate()) customHeader_ = d->customPullDownRefreshView();
  }
  return customHeader_;
}

std::shared_ptr<LumoLoadMoreView> LumoRefreshControl::loadMoreView() {
  if (!loadMoreView_) {
    const Rect screen = platform::screenBounds();
    // Starts at the bottom of the screen; contentSizeChanged() moves it to the end of the content.
    loadMoreView_ = platform::makeView<LumoLoadMoreView>(
        Rect::make(0, screen.height() - kFooterHeight, screen.width(), kFooterHeight));
    // A custom button has to be in place before the target is added, or the tap handler would sit
    // on the button it replaced.
    if (auto d = delegate()) loadMoreView_->setupCustomLoadMoreButton(d->customLoadMoreButton());
    loadMoreView_->loadMoreButton()->addTarget(this, platform::ControlEventTouchUpInside,
                                               [weak = weak_from_this()](platform::Control&) {
                                                 // Held weakly, so a tap after the control is gone
                                                 // does nothing and the button does not keep the
                                                 // control alive.
                                                 if (auto self = weak.lock()) self->loadMoreButtonClciked();
                                               });
  }
  return loadMoreView_;
}

// May return null: for a custom header the delegate did not supply, and for an unknown kind.
std::shared_ptr<platform::View> LumoRefreshControl::headerView() {
  switch (pullDownRefreshViewType()) {
    case kCircle: return refreshCircleContainerView();
    case kBarIndicator: return refreshActivityIndicatorContainerView();
    case kCustom: return customRefreshView();
    case kWheel: return wheelContainerView();
    default: return nullptr;
  }
}

// ---- setup ----

void LumoRefreshControl::setup() {
  auto sv = scrollView();
  // Taken before any header changes the inset, as this is the value a finished reload goes back to
  // and pulls are measured from.
  originalTopInset_ = sv->contentInset().top;
  refreshState_ = LumoRefreshStateNormal;
  offsetSubscription_ = sv->observeContentOffset([this](const platform::Point& p) { contentOffsetChanged(p); });
  sizeSubscription_ = sv->observeContentSize([this](const platform::Size& s) { contentSizeChanged(s); });
  placeHeader(*sv);
  if (isLoadMoreRefreshed()) sv->addSubview(loadMoreView());
}

void LumoRefreshControl::placeHeader(ScrollView& sv) {
  const long placement = refreshViewLayerType();
  // A list with its own background would cover a header lying behind it.
  if (placement == kBehindList) sv.setBackgroundColor(Color::clear());
  if ((placement != kBehindList && placement != kOnList) || !isPullDownRefreshed()) return;
  auto header = headerView();
  if (!header) return;
  if (placement == kBehindList) {
    // A custom view arrives with its own frame, while the built-in headers got theirs when they
    // were made. On the list a custom view keeps the frame it came with.
    if (pullDownRefreshViewType() == kCustom) header->setFrame(headerFrame(placement, originalTopInset_));
    if (auto parent = sv.superview()) parent->insertSubviewBelow(header, sv);
  } else {
    sv.addSubview(header);
  }
  // Also writes the resting text into the header's state line.
  setRefreshState(LumoRefreshStateNormal);
}

// ---- following the list ----

void LumoRefreshControl::contentOffsetChanged(platform::Point offset) {
  auto sv = scrollView();
  if (!sv) return;
  const double y = offset.y;

  const double whole = std::trunc(y);
  // Offsets below 1 are skipped, so a short list at rest or pulled down does not trigger the
  // footer.
  if (isLoadMoreRefreshed() && whole >= 1) {
    // How far the visible bottom edge is past the end of the content. With a 600-high list,
    // content of 1000 and no bottom inset, offset 451 gives 51 and shows the footer, and 526 gives
    // 126 and loads at once.
    const double overshoot = whole + sv->bounds().height() + sv->contentInset().bottom - sv->contentSize().height;
    if (overshoot > kLoadMoreShow && refreshState_ != LumoRefreshStateLoading && !loadMoreRefreshing_ &&
        !noMoreDataForLoaded_) {
      if (overshoot > kLoadMorePull) {
        // A hard pull goes round the automatic-load count that startLoadMoreRefreshing() checks.
        callBeginLoadMoreRefreshing();
      } else {
        startLoadMoreRefreshing();
      }
    }
  }

  // While a load-more runs, the Loading state belongs to the footer and the header must not react.
  if (!isPullDownRefreshed() || loadMoreRefreshing_) return;

  if (refreshState_ == LumoRefreshStateLoading) {
    // Keep the header open while the dealer scrolls during a reload.
    if (!pullDownRefreshing_) return;
    const double c = y;
    // From the top of the content down to -b the top inset equals the pulled distance; further
    // down it is b, which never exceeds refreshTotalPixels(). With the content scrolled to offset
    // 0 or beyond, the top inset is 0.
    double b = c > -kHeaderHeight ? kHeaderHeight : -c;
    b = std::min(b, refreshTotalPixels());
    EdgeInsets inset = sv->contentInset();
    if (c >= -b && c < 0) {
      inset.top = -c;
    } else {
      inset.top = c < 0 ? b : 0;
    }
    sv->setContentInset(inset);
    return;
  }

  // A list at rest has offset -originalTopInset_, so this is its distance from rest. With an inset
  // of 64, offset -102 is a pull of 38; if that is less than the header height, the indicator
  // offset is 18 and the bars get 18 / 36 = 0.5.
  const double pulled = std::fabs(y + originalTopInset_);
  const double indicatorOffset = pulled < kHeaderHeight ? pulled - kIndicatorStart : kIndicatorMax;
  const long kind = pullDownRefreshViewType();
  if (pulled >= kIndicatorStart) {
    switch (kind) {
      case kCircle:
        if (!pullDownRefreshing_) refreshCircleContainerView()->circleView()->setOffsetY(indicatorOffset);
        break;
      case kBarIndicator:
        refreshActivityIndicatorContainerView()->activityIndicatorView()->setTimeOffset(indicatorOffset / 36);
        break;
      case kCustom:
        if (auto view = customRefreshView()) {
          if (auto d = delegate()) d->customPullDownRefreshViewWithPullDownOffset(*view, indicatorOffset);
        }
        break;
      case kWheel: wheelContainerView()->wheelView()->setOffsetY(indicatorOffset); break;
      default: break;
    }
  } else if (kind == kBarIndicator) {
    // A pull under kIndicatorStart clears the bars, which would otherwise keep the last offset
    // they were given.
    refreshActivityIndicatorContainerView()->activityIndicatorView()->setTimeOffset(0);
  }

  const double threshold = -(originalTopInset_ + kHeaderHeight);
  // Letting go is noticed here, at the first offset change with no finger down. It comes before
  // the threshold checks, so a list already bouncing back still reloads.
  if (!sv->isDragging() && refreshState_ == LumoRefreshStatePulling) {
    if (!pullDownRefreshing_) {
      // Set first, because the Loading state opens the header and starts the reload just when this
      // flag is true.
      pullDownRefreshing_ = true;
      setRefreshState(LumoRefreshStateLoading);
    }
    return;
  }
  // At rest a list is Normal or Stopped alike (Stopped only until the header's closing ends): a
  // finger past the threshold pulls from either, also when one move took it there.
  if (y < threshold && sv->isDragging() &&
      (refreshState_ == LumoRefreshStateStopped || refreshState_ == LumoRefreshStateNormal)) {
    setRefreshState(LumoRefreshStatePulling);
    return;
  }
  // Dragging back inside the threshold cancels the pull: Pulling becomes Stopped, and letting go
  // then starts nothing.
  if (y >= threshold && refreshState_ != LumoRefreshStateStopped) setRefreshState(LumoRefreshStateStopped);
}

void LumoRefreshControl::contentSizeChanged(platform::Size size) {
  // Once the end of the data is announced, the footer and the bottom inset stay as they are until
  // a reload clears the flag.
  if (!isLoadMoreRefreshed() || noMoreDataForLoaded_) return;
  auto footer = loadMoreView();
  Rect frame = footer->frame();
  frame.origin.y = size.height;
  footer->setFrame(frame);
  // The bottom inset makes room to scroll the footer into view below the content.
  setScrollViewContentInsetForLoadMore();
}

// ---- states ----

void LumoRefreshControl::setRefreshState(long state) {
  const long kind = pullDownRefreshViewType();
  // The bar and custom headers have no state line here, so for them this does nothing.
  auto setLine = [&](const char* circleText, const char* wheelText) {
    if (kind == kCircle) refreshCircleContainerView()->stateLabel()->setText(circleText);
    if (kind == kWheel) wheelContainerView()->stateLabel()->setText(wheelText);
  };
  // Kept because the Loading case needs to know the state being left after refreshState_ is
  // overwritten.
  const long leaving = refreshState_;
  // Stored before the effects run: the delegate's reload may end (and change the state) at once.
  refreshState_ = state;
  switch (state) {
    case LumoRefreshStatePulling: setLine("释放立即刷新", "松开后刷新"); break;
    case LumoRefreshStateNormal:
    case LumoRefreshStateStopped: setLine("下拉刷新", "下拉刷新"); break;
    case LumoRefreshStateLoading:
      // A load-more enters Loading too, with this flag false, and so leaves the header closed.
      if (pullDownRefreshing_) {
        setLine("正在加载", "正在刷新...");
        // The header opens before the delegate is called. A reload that ends at once then closes
        // it again; in the other order the opening would come last and leave it open.
        setScrollViewContentInsetForLoading();
        // Just the step from Pulling to Loading starts a reload, so entering Loading a second time
        // does not call the delegate twice.
        if (leaving == LumoRefreshStatePulling) animationRefreshCircleView();
      }
      break;
    default: break;
  }
}

// Starts the animation of whichever header is in use, then begins the reload itself, for an
// unknown kind as well.
void LumoRefreshControl::animationRefreshCircleView() {
  switch (pullDownRefreshViewType()) {
    case kCircle: {
      auto circle = refreshCircleContainerView()->circleView();
      // 40 matches the height set when the circle was made, so the arc is drawn at its full 1.9 pi
      // before it turns.
      if (circle->offsetY() != 40) circle->setOffsetY(40);
      circle->layer().removeAllAnimations();
      circle->layer().addAnimation(LumoCircleView::repeatRotateAnimation(), "rotateAnimation");
      break;
    }
    case kBarIndicator: refreshActivityIndicatorContainerView()->activityIndicatorView()->beginRefreshing(); break;
    case kCustom:
      if (auto view = customRefreshView()) {
        if (auto d = delegate()) d->customPullDownRefreshViewWillStartRefresh(*view);
      }
      break;
    case kWheel: wheelContainerView()->wheelView()->beginRefreshing(); break;
    default: break;
  }
  callBeginPullDownRefreshing();
}

void LumoRefreshControl::callBeginPullDownRefreshing() {
  // Takes the footer's space away during the reload; the next content size change brings it back.
  setScrollViewContentInsetForNoLoadMore();
  loadMoreRefreshedCount_ = 0;
  // Cleared before the delegate runs: data delivered at once changes the content size, and
  // contentSizeChanged() ignores that while this flag is set.
  noMoreDataForLoaded_ = false;
  if (auto d = delegate()) d->beginPullDownRefreshing();
}

// ---- the page's calls ----

void LumoRefreshControl::startPullDownRefreshing() {
  // A reload already under way is not started twice.
  if (!isPullDownRefreshed() || pullDownRefreshing_) return;
  pullDownRefreshing_ = true;
  setupRefreshTime();
  // Passing through Pulling is needed, since Loading reached from another state would open the
  // header without starting the reload.
  setRefreshState(LumoRefreshStatePulling);
  setRefreshState(LumoRefreshStateLoading);
}

void LumoRefreshControl::endPullDownRefreshing() {
  // An end with no reload running changes nothing: it must not close a header or disturb a
  // load-more that is under way.
  if (!isPullDownRefreshed() || !pullDownRefreshing_) return;
  setupRefreshTime();
  // Cleared before the state changes, so offset changes caused by the closing header no longer
  // count as part of a reload.
  pullDownRefreshing_ = false;
  // Stopped lasts while the header closes; the completion in resetScrollViewContentInset() turns
  // it into Normal.
  setRefreshState(LumoRefreshStateStopped);
  resetScrollViewContentInset();
  if (pullDownRefreshViewType() == kCustom) {
    if (auto view = customRefreshView()) {
      if (auto d = delegate()) d->customPullDownRefreshViewWillEndRefresh(*view);
    }
  }
}

void LumoRefreshControl::startLoadMoreRefreshing() {
  if (!isLoadMoreRefreshed()) return;
  // With the default of 5, counts 0 to 4 load by themselves; at 5 the footer shows its message and
  // waits for a tap or a harder pull.
  if (loadMoreRefreshedCount_ < autoLoadMoreRefreshedCount()) {
    callBeginLoadMoreRefreshing();
  } else {
    loadMoreView()->configuraManualStateWithMessage(displayAutoLoadMoreRefreshedMessage());
  }
}

void LumoRefreshControl::callBeginLoadMoreRefreshing() {
  // One load at a time: no second load-more, and none while a reload runs (a tap on a footer
  // left showing its message would otherwise start one).
  if (loadMoreRefreshing_ || pullDownRefreshing_ || !isLoadMoreRefreshed()) return;
  loadMoreRefreshing_ = true;
  // Tapped and hard-pulled loads are counted as well, so they use up the automatic ones.
  ++loadMoreRefreshedCount_;
  setRefreshState(LumoRefreshStateLoading);
  loadMoreView()->startLoading();
  if (auto d = delegate()) d->beginLoadMoreRefreshing();
}

// A tap skips the automatic-load count but still obeys the one-load-at-a-time rule.
void LumoRefreshControl::loadMoreButtonClciked() { callBeginLoadMoreRefreshing(); }

void LumoRefreshControl::endLoadMoreRefresing() {
  // An end with no load-more running changes nothing (a reload may own the Loading state).
  if (!isLoadMoreRefreshed() || !loadMoreRefreshing_) return;
  loadMoreRefreshing_ = false;
  // Goes straight to Normal, as no header has to close after a load-more.
  setRefreshState(LumoRefreshStateNormal);
  loadMoreView()->endLoading();
}

void LumoRefreshControl::endMoreOverWithMessage(const std::string& message) {
  // Stops loads triggered by scrolling until the next reload. It does not end a load in progress;
  // endLoadMoreRefresing() does that.
  noMoreDataForLoaded_ = true;
  loadMoreView()->configuraNothingMoreWithMessage(message);
}

void LumoRefreshControl::handleLoadMoreError() {
  // The load ends first, so the retry message is the last thing written to the footer.
  endLoadMoreRefresing();
  loadMoreView()->configuraManualStateWithMessage(displayAutoLoadMoreRefreshedMessage());
  // Raising the count to the limit stops the list from retrying by itself at every small pull past
  // the end; a tap or a pull beyond kLoadMorePull still retries.
  loadMoreRefreshedCount_ = autoLoadMoreRefreshedCount();
}

void LumoRefreshControl::setupRefreshTime() {
  auto d = delegate();
  if (!d) return;
  // With no text from the delegate the time line keeps what it shows.
  if (auto text = d->lastUpdateTimeString()) refreshCircleContainerView()->timeLabel()->setText(*text);
}

// ---- insets ----

void LumoRefreshControl::animateInset(double EdgeInsets::*edge, double value) {
  auto sv = scrollView();
  if (!sv) return;
  platform::View::animate(
      kInsetAnimationDuration, 0, platform::AnimationAllowUserInteraction | platform::AnimationBeginFromCurrentState,
      [&] {
        // The inset is read inside the block and one edge replaced, so the other edges keep their
        // current values. The edge is a member pointer, which lets one function serve top and
        // bottom.
        EdgeInsets inset = sv->contentInset();
        inset.*edge = value;
        sv->setContentInset(inset);
      },
      [weak = weak_from_this()](bool finished) {
        auto self = weak.lock();
        // Any inset animation that finishes while the state is Stopped settles it to Normal; an
        // interrupted one leaves that to a later completion.
        if (!self || !finished || self->refreshState_ != LumoRefreshStateStopped) return;
        self->setRefreshState(LumoRefreshStateNormal);
        if (self->circleHeader_) self->circleHeader_->circleView()->layer().removeAllAnimations();
      });
}

void LumoRefreshControl::setScrollViewContentInsetForLoading() { animateInset(&EdgeInsets::top, refreshTotalPixels()); }
void LumoRefreshControl::setScrollViewContentInsetForLoadMore() { animateInset(&EdgeInsets::bottom, kFooterHeight); }
void LumoRefreshControl::setScrollViewContentInsetForNoLoadMore() { animateInset(&EdgeInsets::bottom, 0); }

void LumoRefreshControl::resetScrollViewContentInset() {
  auto sv = scrollView();
  if (!sv) return;
  platform::View::animate(
      kInsetAnimationDuration,
      [&] {
        EdgeInsets inset = sv->contentInset();
        inset.top = originalTopInset_;
        sv->setContentInset(inset);
        // The content follows the closing inset, so the header really closes (a list at rest
        // above its top would otherwise keep the header on screen with no inset holding it).
        if (!sv->isDragging() && sv->contentOffset().y < -originalTopInset_) {
          // The horizontal position is kept.
          sv->setContentOffset({sv->contentOffset().x, -originalTopInset_});
        }
      },
      [weak = weak_from_this()](bool) {
        // Unlike in animateInset(), the finished flag is ignored, so an interrupted closing still
        // puts the indicator back.
        auto self = weak.lock();
        // A reload or load-more begun while the header closed keeps its state and indicator.
        if (!self || self->refreshState_ == LumoRefreshStateLoading) return;
        // A finger past the threshold while the header closed keeps its pull: letting go reloads.
        if (self->refreshState_ == LumoRefreshStatePulling) return;
        self->setRefreshState(LumoRefreshStateNormal);
        switch (self->pullDownRefreshViewType()) {
          // Indicators stop here and not in endPullDownRefreshing(), so they keep turning until
          // the header has closed. A custom header was already told there.
          case kWheel: self->wheelContainerView()->wheelView()->endRefreshing(); break;
          case kBarIndicator: self->refreshActivityIndicatorContainerView()->activityIndicatorView()->endRefreshing(); break;
          case kCircle: {
            auto circle = self->refreshCircleContainerView()->circleView();
            circle->setOffsetY(0);
            circle->layer().removeAllAnimations();
            break;
          }
          default: break;
        }
      });
}

}  // namespace app
