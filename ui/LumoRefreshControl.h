// Pull-down reload and load-more for one scrolling list.
//
// The control follows the list's content offset and size, moves a header indicator and the
// load-more footer, sets the content insets so that an indicator stays visible while work runs,
// and tells its delegate when to start each kind of loading. Everything runs on the main thread.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Observable.h"
#include "platform/ui/Control.h"
#include "platform/ui/ScrollView.h"
#include "ui/KDMRefreshWheelContainerView.h"
#include "ui/LumoLoadMoreView.h"
#include "ui/LumoRefreshActivityIndicatorContainerView.h"
#include "ui/LumoRefreshCircleContainerView.h"

namespace app {

// The delegate's questions return nullopt (or null) when it has no answer; the control then uses
// its default. The optional operations do nothing unless overridden.
class LumoRefreshControlDelegate {
 public:
  virtual ~LumoRefreshControlDelegate() = default;
  virtual void beginPullDownRefreshing() = 0;
  virtual void beginLoadMoreRefreshing() = 0;

  virtual std::optional<bool> isPullDownRefreshed() { return std::nullopt; }
  virtual std::optional<bool> isLoadMoreRefreshed() { return std::nullopt; }
  virtual std::optional<long> refreshViewLayerType() { return std::nullopt; }
  virtual std::optional<long> pullDownRefreshViewType() { return std::nullopt; }
  virtual std::optional<long> autoLoadMoreRefreshedCountConverManual() { return std::nullopt; }
  virtual std::shared_ptr<platform::View> customPullDownRefreshView() { return nullptr; }
  virtual std::optional<std::string> displayAutoLoadMoreRefreshedMessage() { return std::nullopt; }

  virtual void customPullDownRefreshViewWithPullDownOffset(platform::View& view, double offset) {
    (void)view, (void)offset;
  }
  virtual void customPullDownRefreshViewWillStartRefresh(platform::View& view) { (void)view; }
  virtual void customPullDownRefreshViewWillEndRefresh(platform::View& view) { (void)view; }
  virtual std::shared_ptr<platform::Button> customLoadMoreButton() { return nullptr; }
  virtual std::optional<std::string> lastUpdateTimeString() { return std::nullopt; }
};

enum LumoRefreshState : long {
  LumoRefreshStatePulling = 0,
  LumoRefreshStateNormal = 1,
  LumoRefreshStateLoading = 2,
  LumoRefreshStateStopped = 3,
};

class LumoRefreshControl : public std::enable_shared_from_this<LumoRefreshControl> {
 public:
  static constexpr double kHeaderHeight = 60;
  static constexpr double kFooterHeight = 50;

  // Makes the control and sets it up on `scrollView`. The control refers to the list without
  // owning it: the list (through its refresh attachment) owns the control.
  static std::shared_ptr<LumoRefreshControl> make(const std::shared_ptr<platform::ScrollView>& scrollView,
                                                  std::weak_ptr<LumoRefreshControlDelegate> delegate);
  ~LumoRefreshControl();
  LumoRefreshControl(const LumoRefreshControl&) = delete;
  LumoRefreshControl& operator=(const LumoRefreshControl&) = delete;

  std::shared_ptr<platform::ScrollView> scrollView() const { return scrollView_.lock(); }
  std::shared_ptr<LumoRefreshControlDelegate> delegate() const { return delegate_.lock(); }

  double originalTopInset() const { return originalTopInset_; }
  long refreshState() const { return refreshState_; }
  bool pullDownRefreshing() const { return pullDownRefreshing_; }
  bool loadMoreRefreshing() const { return loadMoreRefreshing_; }
  bool noMoreDataForLoaded() const { return noMoreDataForLoaded_; }
  void setNoMoreDataForLoaded(bool noMore) { noMoreDataForLoaded_ = noMore; }
  long loadMoreRefreshedCount() const { return loadMoreRefreshedCount_; }

  // Asked of the delegate each time they are read.
  bool isPullDownRefreshed() const;
  bool isLoadMoreRefreshed() const;
  long refreshViewLayerType() const;
  long pullDownRefreshViewType() const;
  long autoLoadMoreRefreshedCount() const;
  std::string displayAutoLoadMoreRefreshedMessage() const;
  double getAdaptorHeight() const { return originalTopInset_; }
  double refreshTotalPixels() const { return originalTopInset_ + kHeaderHeight; }

  // Indicator views, each made on first use.
  std::shared_ptr<LumoRefreshCircleContainerView> refreshCircleContainerView();
  std::shared_ptr<LumoRefreshActivityIndicatorContainerView> refreshActivityIndicatorContainerView();
  std::shared_ptr<KDMRefreshWheelContainerView> wheelContainerView();
  std::shared_ptr<platform::View> customRefreshView();
  std::shared_ptr<LumoLoadMoreView> loadMoreView();

  void startPullDownRefreshing();
  void endPullDownRefreshing();
  void startLoadMoreRefreshing();
  void callBeginLoadMoreRefreshing();
  void loadMoreButtonClciked();
  void endLoadMoreRefresing();
  void endMoreOverWithMessage(const std::string& message);
  void handleLoadMoreError();
  void setupRefreshTime();
  void setRefreshState(long state);

 private:
  LumoRefreshControl(const std::shared_ptr<platform::ScrollView>& scrollView,
                     std::weak_ptr<LumoRefreshControlDelegate> delegate);
  void setup();
  std::shared_ptr<platform::View> headerView();
  void placeHeader(platform::ScrollView& scrollView);
  void contentOffsetChanged(platform::Point offset);
  void contentSizeChanged(platform::Size size);
  void animationRefreshCircleView();
  void callBeginPullDownRefreshing();
  void setScrollViewContentInsetForLoading();
  void setScrollViewContentInsetForLoadMore();
  void setScrollViewContentInsetForNoLoadMore();
  void resetScrollViewContentInset();
  // Animates one inset change; the completion of the three loading variants.
  void animateInset(double platform::EdgeInsets::*edge, double value);

  std::weak_ptr<platform::ScrollView> scrollView_;
  std::weak_ptr<LumoRefreshControlDelegate> delegate_;
  double originalTopInset_ = 0;
  long refreshState_ = LumoRefreshStateNormal;
  bool pullDownRefreshing_ = false;
  bool loadMoreRefreshing_ = false;
  bool noMoreDataForLoaded_ = false;
  long loadMoreRefreshedCount_ = 0;
  std::shared_ptr<LumoRefreshCircleContainerView> circleHeader_;
  std::shared_ptr<LumoRefreshActivityIndicatorContainerView> barHeader_;
  std::shared_ptr<KDMRefreshWheelContainerView> wheelHeader_;
  std::shared_ptr<platform::View> customHeader_;
  bool customHeaderAsked_ = false;
  std::shared_ptr<LumoLoadMoreView> loadMoreView_;
  platform::Subscription offsetSubscription_, sizeSubscription_;
};

}  // namespace app
