// The whole app against the demo marketplace: a signed-in dealer opens the personal centre, sees
// the demo dealer's figures and the unread-notices marks, reads the unread notices and sees the
// dot and the tab badge go.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "account/MyCenterViewController.h"
#include "account/NoticeDetailController.h"
#include "account/NoticeListController.h"
#include "core/BaseTabBarController.h"
#include "core/CustomTabBar.h"
#include "core/KDMWebViewController.h"
#include "core/session/UserManager.h"
#include "demo/Server.h"
#include "discovery/LocationManager.h"
#include "platform/ui/NavigationController.h"
#include "tests/demo/DemoCall.h"
#include "tests/support/LiveAppTest.h"

namespace app::test {
namespace {

using platform::IndexPath;

class CentreNoticesEndToEndTest : public LiveAppTest {
 protected:
  void SetUp() override {
    LiveAppTest::SetUp();
    // The marketplace's clock held: the rivals bidding against the dealer's seeded bids from the
    // opening would move the deposit shown between two looks.
    ASSERT_TRUE(demo::applySeed(server(), "default", [] { return 0.0; }));
  }
  template <class Page>
  std::shared_ptr<Page> presentedPage() const {
    auto pages = driver_->presentedPages();
    if (pages.empty()) return nullptr;
    if (auto nav = std::dynamic_pointer_cast<platform::NavigationController>(pages.back())) {
      return std::dynamic_pointer_cast<Page>(nav->topViewController());
    }
    return nullptr;
  }
  void closePresented(BackButtonHandling& page) {
    auto pages = driver_->presentedPages();
    ASSERT_FALSE(pages.empty());
    auto shown = pages.back();
    runMainFor(0.6);
    page.backButtonPressed();
    ASSERT_TRUE(runMainUntil([this, shown] {
      auto now = driver_->presentedPages();
      return std::find(now.begin(), now.end(), shown) == now.end();
    }));
  }
  static int64_t unread() { return LocationManager::sharedInstance().centerCityModel().unReadMsgNum().get(); }
};

TEST_F(CentreNoticesEndToEndTest, ADealerSeesTheFiguresAndReadsTheUnreadNotices) {
  ASSERT_NO_FATAL_FAILURE(launchAndSignIn());
  auto tabs = MainNavigator::sharedInstance().mainTabbarController();
  ASSERT_TRUE(tabs);
  ASSERT_TRUE(runMainUntil([] { return unread() == 2; }, 10)) << unread();
  auto badge = tabs->customTabbar()->personBadgeView();
  ASSERT_TRUE(badge);
  EXPECT_FALSE(badge->isHidden());

  tabs->setSelectedIndex(1);
  std::shared_ptr<MyCenterViewController> centre;
  ASSERT_TRUE(runMainUntil([&] {
    auto nav = std::dynamic_pointer_cast<platform::NavigationController>(tabs->selectedViewController());
    centre = nav ? std::dynamic_pointer_cast<MyCenterViewController>(nav->topViewController()) : nullptr;
    // Before the reply the deposit already shows the figure stored at sign-in: wait for the reply's.
    return centre && centre->isViewLoaded() && centre->depositLable()->text() == "20000元\n可用保证金" &&
           centre->couponLable()->text() == "45张\n代金券";
  }, 10));
  EXPECT_EQ(centre->userLevelLable()->text(), "金牌车商");
  // The demo dealer's unused coupons, as the coupon list holds them.
  EXPECT_EQ(centre->couponLable()->text(), "45张\n代金券");
  // The bid-on figure is the number of cars the bid list holds.
  const auto bidList = call(server().port(), http::verb::post, "/MyBookmarked/MyCarBid.ashx",
                            formEncode({{"sessionId", UserManager::sharedInstance().currentUser()->sessionId.value_or("")},
                                        {"req", R"({"vendorId":"2001"})"}}));
  const auto bids = nlohmann::json::parse(bidList.body, nullptr, false);
  ASSERT_TRUE(bids.contains("data")) << bidList.body;
  EXPECT_EQ(centre->carsTypeArray()[1].carCounts, std::to_string(bids["data"].value("count", -1)));
  EXPECT_FALSE(centre->noticeRedDotImageView()->isHidden());

  centre->pushToNoticeListController();
  std::shared_ptr<NoticeListController> notices;
  // The marketplace's notices and one for each of the dealer's own trades.
  ASSERT_TRUE(runMainUntil([&] {
    notices = presentedPage<NoticeListController>();
    return notices && notices->pushNotificationListArray().size() > 11;
  }, 10));
  const auto rowOf = [&](const std::string& id) {
    const auto& list = notices->pushNotificationListArray();
    for (std::size_t row = 0; row < list.size(); ++row) {
      if (list[row]->id == id) return static_cast<int>(row);
    }
    ADD_FAILURE() << "no notice " << id;
    return 0;
  };
  // The unread text notice opens as text; the unread web notice at its address on the demo host.
  runMainFor(0.6);
  notices->mainTableView()->layoutIfNeeded();
  notices->mainTableView()->scrollToRowAtIndexPath(IndexPath::forRow(rowOf("9001"), 0), platform::TableViewScrollPosition::Middle, false);
  notices->mainTableView()->layoutIfNeeded();
  ASSERT_TRUE(notices->mainTableView()->tapRowAtIndexPath(IndexPath::forRow(rowOf("9001"), 0)));
  ASSERT_TRUE(runMainUntil([&] {
    return std::dynamic_pointer_cast<NoticeDetailController>(notices->navigationController()->topViewController()) != nullptr;
  }));
  EXPECT_EQ(unread(), 1);
  notices->navigationController()->popViewControllerAnimated(false);
  runMainFor(0.6);
  notices->mainTableView()->scrollToRowAtIndexPath(IndexPath::forRow(rowOf("9009"), 0), platform::TableViewScrollPosition::Middle, false);
  notices->mainTableView()->layoutIfNeeded();
  ASSERT_TRUE(notices->mainTableView()->tapRowAtIndexPath(IndexPath::forRow(rowOf("9009"), 0)));
  std::shared_ptr<KDMWebViewController> web;
  ASSERT_TRUE(runMainUntil([&] { return (web = presentedPage<KDMWebViewController>()) != nullptr; }));
  EXPECT_NE(web->url().find("/m/Notice/9009.html"), std::string::npos) << web->url();
  EXPECT_EQ(unread(), 0);
  EXPECT_TRUE(badge->isHidden());
  ASSERT_NO_FATAL_FAILURE(closePresented(*web));
  ASSERT_NO_FATAL_FAILURE(closePresented(*notices));
  // Back on the centre the dot has gone; the marketplace keeps the notices read.
  ASSERT_TRUE(runMainUntil([&] { return centre->noticeRedDotImageView()->isHidden(); }));
}

}  // namespace
}  // namespace app::test
