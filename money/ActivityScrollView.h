// The coupon page's activity banner: the banners' pictures side by side in a paging scroll view,
// each under a clear button that reports its index to the delegate, and the dots. With no banner
// it shows the no-activity picture. It can advance by itself every 3 seconds, but the coupon page
// never starts that: the banner moves only when swiped.
#pragma once

#include <memory>
#include <vector>

#include "money/ADCoustomPageControl.h"
#include "money/CouponActivityModel.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/ui/Control.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"

namespace app {

class ActivityScrollViewDelegate {
 public:
  virtual ~ActivityScrollViewDelegate() = default;
  virtual void toActivityIndex(long index) = 0;
};

class ActivityScrollView : public platform::View, public platform::ScrollViewDelegate {
 public:
  static constexpr int kImageTagBase = 1000;
  static constexpr int kButtonTagBase = 2000;
  static constexpr double kAdvanceInterval = 3.0;
  static constexpr double kPageControlHeight = 20;
  static constexpr char kNoActivityImage[] = "couponBannerNoActivity";
  static constexpr char kPlaceholderImage[] = "couponBannerDefaultIcon";

  static std::shared_ptr<ActivityScrollView> make(platform::Rect frame);
  explicit ActivityScrollView(platform::Rect frame);
  ~ActivityScrollView() override;
  std::string className() const override { return "ActivityScrollView"; }

  void setDelegate(std::weak_ptr<ActivityScrollViewDelegate> delegate) { delegate_ = std::move(delegate); }
  const std::vector<std::shared_ptr<CouponActivityModel>>& activityArr() const { return activityArr_; }
  void setActivityArr(std::vector<std::shared_ptr<CouponActivityModel>> banners) { activityArr_ = std::move(banners); }

  // Rebuilds the pictures and the dots for the banners.
  void updateMScrollViewHaveCoupon(bool haveCoupon);
  // Places the dots just above the log-in coupon box (`boxTop`, in the banner's coordinates) while
  // the box shows, else 20 pt above the banner's bottom.
  void pageControllerShouldUp(bool up);
  void setCouponBoxTop(double boxTop) { couponBoxTop_ = boxTop; }

  void startTimeScroll();
  void stopTimeScroll();
  void updateActivity();
  void makeScrollViewScrollToSet(long page);
  void intoDisActivity(platform::Control& sender);

  void scrollViewDidScroll(platform::ScrollView& scrollView) override;

  std::shared_ptr<platform::ScrollView> scrollView() const { return scrollView_; }
  std::shared_ptr<ADCoustomPageControl> pageControl() const { return pageControl_; }
  bool isTimerRunning() const { return timer_ != nullptr; }
  long count() const { return count_; }

 private:
  std::weak_ptr<ActivityScrollViewDelegate> delegate_;
  std::vector<std::shared_ptr<CouponActivityModel>> activityArr_;
  std::shared_ptr<platform::ScrollView> scrollView_;
  std::shared_ptr<ADCoustomPageControl> pageControl_;
  std::shared_ptr<platform::Timer> timer_;
  long count_ = 0;
  double couponBoxTop_ = 0;
};

}  // namespace app
