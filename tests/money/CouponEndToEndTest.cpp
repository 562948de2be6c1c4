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
#include "demo/CouponEndpoints.h"
#include "money/CouponListViewController.h"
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

class CouponEndToEndTest : public LiveAppTest {
 protected:
  void SetUp() override {
    LiveAppTest::SetUp();
    core_ = demo::installCoreEndpoints(server());
    coupons_ = demo::installCouponEndpoints(server(), core_);
  }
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
  ASSERT_TRUE(runMainUntil([&] { return page->couponListApi() && settled(*page, 20); }));
  EXPECT_EQ(page->title(), CouponListViewController::kAloneTitle);
  EXPECT_EQ(page->dataArr().front()->couponId, "DJQ100001");
  refreshControl(*page->tableView())->loadMoreButtonClciked();
  ASSERT_TRUE(runMainUntil([&] { return settled(*page, 40); }));
  refreshControl(*page->tableView())->loadMoreButtonClciked();
  ASSERT_TRUE(runMainUntil([&] { return settled(*page, 45); }));
  EXPECT_TRUE(refreshControl(*page->tableView())->noMoreDataForLoaded());
  runMainFor(0.6);
  std::filesystem::create_directories("money-pictures");
  std::string error;
  EXPECT_TRUE(platform::renderWindowToPng(*delegate_->window(), "money-pictures/e2e-coupons.png", 2, &error)) << error;
}

TEST_F(CouponEndToEndTest, ADealerWhoLoggedInOnEnoughDaysTakesTheLogInCoupon) {
  launch();
  ASSERT_TRUE(waitOutSplash());
  ASSERT_NO_FATAL_FAILURE(signIn(demo::kCouponReadyDealer, demo::kCouponDealerPassword));
  ASSERT_TRUE(runMainUntil([] { return MainNavigator::sharedInstance().currentPageType() == kMainPageTypeHome; }, 10));
  closeCityChooser();
  std::shared_ptr<KDMAlertView> alert;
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
  EXPECT_EQ(coupons_->coupons("2011", demo::CouponMarket::Kind::Unused).size(), 1u);
}

}  // namespace
}  // namespace app::test
