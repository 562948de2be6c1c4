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

}  // namespace
}  // namespace app::test
