// The coupon page ("代金券"): under the navigation bar a header with the activity banner, the log-in
// coupon box laid over the banner's lower edge, a grey strip and the tabs "未使用" / "已使用" /
// "已过期"; under the header the coupon list of the chosen tab. The box shows how far the dealer has
// come in the log-in coupon activity and takes the coupon with its button, without alerts; it is
// asked again whenever "getCouponSuccess" is posted. "使用帮助" opens the coupon help page.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/BaseViewController.h"
#include "money/ActivityScrollView.h"
#include "money/CouponListViewController.h"
#include "money/KDMCouponActivityAPI.h"
#include "money/KDMLoginGetCouponAPI.h"
#include "platform/foundation/Observable.h"
#include "platform/ui/Control.h"
#include "platform/ui/Label.h"
#include "ui/SharedViews.h"

namespace app {

class CouponViewController : public BaseViewController, public ActivityScrollViewDelegate {
 public:
  static constexpr char kLayoutName[] = "CouponViewController";
  static constexpr char kHelpPath[] = "HtmlPage/CommonProblemsVoucher.html";
  static constexpr char kHelpTitle[] = "代金券使用帮助";
  static constexpr char kNetworkWeakText[] = "网络不给力呀";
  static constexpr char kTakeRefusedText[] = "服务器返回异常";

  // The selected centre cities' ids for the banner request; the car-discovery code installs it
  // when the app starts. Without it the banners of every city ("0") are asked for.
  using CityIdsSource = std::function<std::vector<std::string>()>;
  static void setCityIdsSource(CityIdsSource source);
  static void registerLayout();

  CouponViewController();
  ~CouponViewController() override;
  std::string className() const override { return "CouponViewController"; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;

  void requestActivityList();
  void updateActivityScrollView(const std::vector<std::shared_ptr<CouponActivityModel>>& banners);
  void requestLoginGetCouponInfo(int64_t codeIndex, const std::string& aid);
  void handleGetCouponReponseForCouponInfo(const KDMLoginGetCouponResponse& reply);
  void handleGetCouponReponse(const KDMLoginGetCouponResponse& reply);
  void setLoginGetCouponLabelCanGet(bool canGet, const std::string& loginDays, int64_t needed,
                                    const std::string& totalMoney);
  void getCouponButton();
  void refreshCouponView();
  void switchBarButtons(long index);
  void toActivityIndex(long index) override;
  void helpButtonClicked();
  void updatePageControllCouponViewHidden(bool hidden);

  // Header geometry for the current screen.
  static double bannerHeight();
  static double stripHeight();
  static double barHeight();
  static double couponBoxHeight();
  static double headerHeight() { return bannerHeight() + stripHeight() + barHeight(); }

  const std::string& aid() const { return aid_; }
  bool isGetting() const { return isGetting_; }
  std::shared_ptr<platform::View> couponInfoView() const { return couponInfoView_.lock(); }
  std::shared_ptr<platform::Label> loginDaysLabel() const { return loginDaysLabel_.lock(); }
  std::shared_ptr<platform::Label> moneyLabel() const { return moneyLabel_.lock(); }
  std::shared_ptr<platform::Label> continueGetCouponLabel() const { return continueGetCouponLabel_.lock(); }
  std::shared_ptr<platform::Button> takeButton() const { return getCouponButton_.lock(); }
  std::shared_ptr<platform::View> headerView() const { return headerView_; }
  std::shared_ptr<ActivityScrollView> scrollView() const { return scrollView_; }
  std::shared_ptr<KDMBarButtonView> barView() const { return barView_; }
  // The lists of tabs 0, 1 and 2.
  std::shared_ptr<CouponListViewController> listOfTab(long index) const;
  const std::shared_ptr<KDMCouponActivityAPI>& activityApi() const { return activityApi_; }
  const std::shared_ptr<KDMLoginGetCouponAPI>& loginGetCouponApi() const { return loginGetCouponApi_; }

 private:
  void initializeUIAndData();
  void createHeaderView();
  void addBannerView();
  void addLineView();
  void addBarView();
  void addGetCOuponView();
  void couponHelper();
  void createTables();
  void setTakeRunning(bool running);
  // Cancels the last box request; a take cut short frees the take button.
  void cancelBoxRequest();

  std::weak_ptr<platform::View> couponInfoView_;
  std::weak_ptr<platform::Label> loginDaysLabel_;
  std::weak_ptr<platform::Label> moneyLabel_;
  std::weak_ptr<platform::Label> continueGetCouponLabel_;
  std::weak_ptr<platform::Button> getCouponButton_;
  std::shared_ptr<platform::View> headerView_;
  std::shared_ptr<ActivityScrollView> scrollView_;
  std::shared_ptr<KDMBarButtonView> barView_;
  std::shared_ptr<CouponListViewController> notUsedController_;
  std::shared_ptr<CouponListViewController> usedController_;
  std::shared_ptr<CouponListViewController> expriedController_;
  std::shared_ptr<KDMCouponActivityAPI> activityApi_;
  std::shared_ptr<KDMLoginGetCouponAPI> loginGetCouponApi_;
  std::string aid_ = "0";
  bool isGetting_ = false;
  bool isFirstIn_ = true;
  platform::Subscription couponTakenObserver_;
};

}  // namespace app
