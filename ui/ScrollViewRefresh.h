// Pull-down reload and load-more for any scroll view of the app, through a few calls on the list.
//
// A page hands its list two callbacks; the list keeps a LumoRefreshControl that always shows the
// wheel header on the list and a manual load-more footer ("显示更多"), and the page ends each kind
// of loading with the calls below. The page never talks to the control directly.
//
// The control, the callbacks and the control's answers live in a hidden attachment view among
// the list's subviews, so they are released with the list. The attachment also notices when the
// list leaves its superview (and with it the window) and then cancels a pending delayed end.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/ProgressView.h"
#include "platform/ui/ScrollView.h"
#include "ui/LumoRefreshControl.h"

namespace app {

// Per-list refresh state, answering the control's questions the same way for every list.
class KDMRefreshViewProperties : public platform::View, public LumoRefreshControlDelegate {
 public:
  static constexpr int kCustomProgressTag = 100;
  // The pause before a reload's end closes the header.
  static constexpr platform::Seconds kEndRefreshDelay = 1.0;

  KDMRefreshViewProperties();
  ~KDMRefreshViewProperties() override;
  std::string className() const override { return "KDMRefreshViewProperties"; }

  std::shared_ptr<LumoRefreshControl> refreshControl() const { return refreshControl_; }
  // Releases the control kept before (and its pending delayed end).
  void setRefreshControl(std::shared_ptr<LumoRefreshControl> control);
  const std::function<void()>& refreshHandler() const { return refreshHandler_; }
  void setRefreshHandler(std::function<void()> h) { refreshHandler_ = std::move(h); }
  const std::function<void()>& loadMoreHandler() const { return loadMoreHandler_; }
  void setLoadMoreHandler(std::function<void()> h) { loadMoreHandler_ = std::move(h); }

  // Cancels the delayed end still pending for the control.
  void cancelDelayedEnd();

  // LumoRefreshControlDelegate
  void beginPullDownRefreshing() override;
  void beginLoadMoreRefreshing() override;
  std::optional<bool> isPullDownRefreshed() override { return static_cast<bool>(refreshHandler_); }
  std::optional<bool> isLoadMoreRefreshed() override { return static_cast<bool>(loadMoreHandler_); }
  std::optional<long> pullDownRefreshViewType() override { return 3; }
  std::optional<long> refreshViewLayerType() override { return 1; }
  std::optional<long> autoLoadMoreRefreshedCountConverManual() override { return 0; }
  std::optional<std::string> displayAutoLoadMoreRefreshedMessage() override { return "显示更多"; }
  std::shared_ptr<platform::View> customPullDownRefreshView() override;
  void customPullDownRefreshViewWithPullDownOffset(platform::View& view, double offset) override;
  void customPullDownRefreshViewWillStartRefresh(platform::View& view) override;
  void customPullDownRefreshViewWillEndRefresh(platform::View& view) override;

  // The list leaving its superview while in a window: the list's own superview is gone by now.
  void didMoveToWindow() override;

 private:
  std::shared_ptr<LumoRefreshControl> refreshControl_;
  std::function<void()> refreshHandler_;
  std::function<void()> loadMoreHandler_;
};

// The attachment of `scrollView`, or null when it has none.
std::shared_ptr<KDMRefreshViewProperties> refreshViewProperties(const platform::ScrollView& scrollView);
std::shared_ptr<LumoRefreshControl> refreshControl(const platform::ScrollView& scrollView);

// Stores both callbacks (an empty one switches that gesture off) and gives the list a new
// control, releasing one kept before. Call once the list has its final top inset.
void addPullToRefreshHandler(platform::ScrollView& scrollView, std::function<void()> refreshHandler,
                             std::function<void()> loadMoreHandler);
// Releases the control and both callbacks.
void removeRefreshControl(platform::ScrollView& scrollView);
// Opens the header and runs the reload callback, as if the dealer had pulled.
void startPullDownRefreshing(platform::ScrollView& scrollView);
// Ends a reload one second later (the header then closes).
void endPullDownRefreshing(platform::ScrollView& scrollView);
void endPullDownRefreshingWithDelay(platform::ScrollView& scrollView, bool delay);
void endLoadMoreRefreshing(platform::ScrollView& scrollView);
// Ends at once either way: no caller needs a delay.
void endLoadMoreRefreshingWithDelay(platform::ScrollView& scrollView, bool delay);
// No further load-more until a reload or resetLoadMoreDataOver; the footer hides.
void endLoadMoreDataOverWithMessage(platform::ScrollView& scrollView, const std::string& message);
void endLoadMoreDataOverWithMessage(platform::ScrollView& scrollView, const std::string& message, bool delay);
void resetLoadMoreDataOver(platform::ScrollView& scrollView);

}  // namespace app
