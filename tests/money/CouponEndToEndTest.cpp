// The whole app against the demo marketplace: a signed-in dealer opens the coupon list by class
// name, as the console does while the coupon page is not there, finds the seeded unused coupons
// signed and paged by the PHP host, and pages them to the end.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/MainNavigator.h"
#include "core/PageClassRegistry.h"
#include "demo/CoreEndpoints.h"
#include "demo/CentreEndpoints.h"
#include "demo/CouponEndpoints.h"
#include "demo/PictureEndpoints.h"
#include "account/MyCenterViewController.h"
#include "money/CouponListViewController.h"
#include "money/CouponViewController.h"
#include "money/LoginGetCoupon.h"
#include "ui/KDMAlertView.h"
#include "ui/TaviProgressHUD.h"
#include "platform/render/Render.h"
#include "platform/services/ServiceStandIns.h"
#include "platform/ui/NavigationController.h"
#include "tests/support/LiveAppTest.h"
#include "ui/LumoRefreshControl.h"
#include "ui/ScrollViewRefresh.h"

namespace app::test {
namespace {

// Drives the running app against demo endpoints that share state: the core market is installed
// first, the coupon market is built on it, and the personal centre gets both. A coupon taken
// through the app therefore shows in the market, in the centre's count and on the coupon page. The
// tests act on the app's pages and then run the main loop until a condition holds. A list counts
// as loaded when it has the expected number of rows and its request has ended.
class CouponEndToEndTest : public LiveAppTest {
 protected:
  void SetUp() override {
    // The base SetUp runs first because the endpoints below are installed on its server().
    LiveAppTest::SetUp();
    core_ = demo::installCoreEndpoints(server());
    coupons_ = demo::installCouponEndpoints(server(), core_);
    demo::installCentreEndpoints(server(), core_, coupons_);
    demo::installPictureEndpoints(server());
  }
  // Both halves matter: the row count can match while a request is still out, and an ended request
  // does not tell how many rows came. couponListApi() is dereferenced here, so the list must
  // already have its request object.
  bool settled(const CouponListViewController& page, std::size_t rows) const {
    return page.dataArr().size() == rows && !page.couponListApi()->isRequesting();
  }

  std::shared_ptr<demo::CoreMarket> core_;
  std::shared_ptr<demo::CouponMarket> coupons_;
  platform::ServiceStandIns services_;
};

TEST_F(CouponEndToEndTest, TheUnusedCouponsOpenedByNameComeAPageAtATime) {
  ASSERT_NO_FATAL_FAILURE(launchAndSignIn());
  auto page = std::dynamic_pointer_cast<CouponListViewController>(makePageOfClass("CouponListViewController"));
  ASSERT_TRUE(page);
  MainNavigator::sharedInstance().presentViewController(platform::NavigationController::make(page));
  // couponListApi() is tested first, so settled() is not reached while the page has no request
  // object yet.
  ASSERT_TRUE(runMainUntil([&] { return page->couponListApi() && settled(*page, 20); }));
  EXPECT_EQ(page->title(), CouponListViewController::kAloneTitle);
  EXPECT_EQ(page->dataArr().front()->couponId, "DJQ100001");
  refreshControl(*page->tableView())->loadMoreButtonClciked();
  ASSERT_TRUE(runMainUntil([&] { return settled(*page, 40); }));
  refreshControl(*page->tableView())->loadMoreButtonClciked();
  // The 45 coupons come as 20 + 20 + 5. The last page is short of 20, and the footer then reports
  // that there is no more data.
  ASSERT_TRUE(runMainUntil([&] { return settled(*page, 45); }));
  EXPECT_TRUE(refreshControl(*page->tableView())->noMoreDataForLoaded());
  runMainFor(0.6);
  std::filesystem::create_directories("money-pictures");
  std::string error;
  EXPECT_TRUE(platform::renderWindowToPng(*delegate_->window(), "money-pictures/e2e-coupons.png", 2, &error)) << error;
}

// Signed in as a dealer whose third log-in day this is: the check offers the coupon, the dealer
// takes it from the alert, then finds it among the unused coupons of the coupon page opened from
// the personal centre, and pages the expired ones.
TEST_F(CouponEndToEndTest, ADealerWhoLoggedInOnEnoughDaysTakesTheLogInCouponAndFindsItUnused) {
  launch();
  ASSERT_TRUE(waitOutSplash());
  ASSERT_NO_FATAL_FAILURE(signIn(demo::kCouponReadyDealer, demo::kCouponDealerPassword));
  ASSERT_TRUE(runMainUntil([] { return MainNavigator::sharedInstance().currentPageType() == kMainPageTypeHome; }, 10));
  closeCityChooser();
  std::shared_ptr<KDMAlertView> alert;
  // The alert is polled for, as it comes up some time after the home page does. Each poll sets
  // alert anew, and the shared pointer keeps the view found for the checks below.
  ASSERT_TRUE(runMainUntil(
      [&] {
        auto alerts = driver_->findAll<KDMAlertView>();
        alert = alerts.empty() ? nullptr : alerts.front();
        return alert != nullptr;
      },
      10));
  EXPECT_EQ(alert->messageLabel()->text(), "您已登录3天啦！\n可以领取50元的代金券！");
  auto take = button("立即领取");
  ASSERT_TRUE(take);
  ASSERT_TRUE(driver_->tap(*take));
  ASSERT_TRUE(runMainUntil([] { return !LoginGetCoupon::sharedInstance().isGetting(); }, 10));
  EXPECT_TRUE(driver_->findByText("成功获得50元代金券！"));
  // Asks the market itself, by the dealer's vendor id, so the success text is backed by a coupon
  // that exists on the host's side.
  EXPECT_EQ(coupons_->coupons("2011", demo::CouponMarket::Kind::Unused).size(), 1u);

  auto tabs = MainNavigator::sharedInstance().mainTabbarController();
  ASSERT_TRUE(tabs);
  tabs->setSelectedIndex(1);
  std::shared_ptr<MyCenterViewController> centre;
  ASSERT_TRUE(runMainUntil([&] {
    auto nav = std::dynamic_pointer_cast<platform::NavigationController>(tabs->selectedViewController());
    // centre goes back to null on each poll that finds another page on top, so the wait ends only
    // on a personal centre whose view is loaded.
    centre = nav ? std::dynamic_pointer_cast<MyCenterViewController>(nav->topViewController()) : nullptr;
    return centre && centre->isViewLoaded();
  }));
  runMainFor(0.6);
  // rfind from position 0 is a prefix test: a text that starts with "1张" passes whatever follows,
  // while "11张" does not.
  ASSERT_TRUE(runMainUntil([&] { return centre->couponLable()->text().rfind("1张", 0) == 0; }))
      << "the centre counts the coupon just taken: " << centre->couponLable()->text();
  // The take's message has had its time.
  ASSERT_TRUE(runMainUntil([this] { return driver_->overlays().empty(); }));
  ASSERT_TRUE(driver_->tap(*centre->couponButton()));
  auto page = waitForTop<CouponViewController>();
  ASSERT_TRUE(page);
  auto unused = page->listOfTab(0);
  ASSERT_TRUE(runMainUntil([&] { return settled(*unused, 1); }));
  EXPECT_EQ(unused->dataArr().front()->getMethod, "登录有礼");
  EXPECT_EQ(unused->dataArr().front()->faceValue, "50");
  ASSERT_TRUE(runMainUntil([&] { return !page->loginGetCouponApi()->isRequesting(); }));
  EXPECT_TRUE(page->couponInfoView()->isHidden()) << "the dealer's one coupon is taken";
  ASSERT_TRUE(runMainUntil([&] { return !page->activityApi()->isRequesting(); }));
  EXPECT_EQ(page->scrollView()->activityArr().size(), 3u) << "every centre city's banners";

  delegate_->window()->layoutIfNeeded();
  auto expiredTab = page->barView()->segmentAtIndex(2);
  ASSERT_TRUE(expiredTab);
  ASSERT_TRUE(driver_->tap(*expiredTab));
  auto expired = page->listOfTab(2);
  // Changing the tab hides the unused list's view and shows the expired one; the unused list
  // object itself lives on in this test.
  EXPECT_FALSE(expired->view()->isHidden());
  EXPECT_TRUE(unused->view()->isHidden());
  ASSERT_TRUE(runMainUntil([&] { return settled(*expired, 20); }));
  refreshControl(*expired->tableView())->loadMoreButtonClciked();
  // This dealer's 25 expired coupons come as 20 + 5, so one pull is enough to reach the end.
  ASSERT_TRUE(runMainUntil([&] { return settled(*expired, 25); }));
  EXPECT_TRUE(refreshControl(*expired->tableView())->noMoreDataForLoaded());
  runMainFor(0.6);
  std::string error;
  EXPECT_TRUE(platform::renderWindowToPng(*delegate_->window(), "money-pictures/e2e-coupon-page.png", 2, &error)) << error;
}

}  // namespace
}  // namespace app::test
