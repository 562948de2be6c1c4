// The whole app against the demo marketplace: a signed-in dealer opens the customer managers from
// the personal centre, tips a manager, and finds the deposit 100 yuan lower back on the centre.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "account/CustomerManagerListViewController.h"
#include "account/CustomerManagerTableViewCell.h"
#include "account/MyCenterViewController.h"
#include "core/BaseTabBarController.h"
#include "core/PageClassRegistry.h"
#include "demo/Server.h"
#include "platform/render/Render.h"
#include "platform/ui/NavigationController.h"
#include "tests/support/LiveAppTest.h"

namespace app::test {
namespace {

using platform::IndexPath;

class CustomerManagerEndToEndTest : public LiveAppTest {
 protected:
  void SetUp() override {
    LiveAppTest::SetUp();
    // The marketplace's clock held: the rivals bidding against the dealer's seeded bids from the
    // opening would move the deposit shown between two looks.
    ASSERT_TRUE(demo::applySeed(server(), "default", [] { return 0.0; }));
  }
  std::shared_ptr<CustomerManagerTableViewCell> row(CustomerManagerListViewController& page, int n) {
    page.tableView()->layoutIfNeeded();
    return std::dynamic_pointer_cast<CustomerManagerTableViewCell>(
        page.tableView()->cellForRowAtIndexPath(IndexPath::forRow(n, 0)));
  }
};

TEST_F(CustomerManagerEndToEndTest, ATipLowersTheDepositShownOnTheCentre) {
  ASSERT_NO_FATAL_FAILURE(launchAndSignIn());
  auto tabs = MainNavigator::sharedInstance().mainTabbarController();
  ASSERT_TRUE(tabs);
  tabs->setSelectedIndex(1);
  std::shared_ptr<MyCenterViewController> centre;
  ASSERT_TRUE(runMainUntil([&] {
    auto nav = std::dynamic_pointer_cast<platform::NavigationController>(tabs->selectedViewController());
    centre = nav ? std::dynamic_pointer_cast<MyCenterViewController>(nav->topViewController()) : nullptr;
    return centre && centre->isViewLoaded() && centre->depositLable()->text() == "20000元\n可用保证金";
  }, 10));

  centre->customPushController(makePageOfClass("CustomerManagerListViewController"));
  std::shared_ptr<CustomerManagerListViewController> managers;
  ASSERT_TRUE(runMainUntil([&] {
    auto pages = driver_->presentedPages();
    auto nav = pages.empty() ? nullptr : std::dynamic_pointer_cast<platform::NavigationController>(pages.back());
    managers = nav ? std::dynamic_pointer_cast<CustomerManagerListViewController>(nav->topViewController()) : nullptr;
    return managers && managers->dataArr().size() == 3;
  }, 10));
  runMainFor(0.6);
  std::filesystem::create_directories("account-pictures");
  std::string error;
  EXPECT_TRUE(platform::renderWindowToPng(*delegate_->window(), "account-pictures/customer-managers-app.png", 2, &error))
      << error;
  EXPECT_EQ(row(*managers, 0)->nameLabel()->text(), "王强");
  EXPECT_EQ(row(*managers, 2)->evaluatManager()->currentTitle(), "撤销换人");
  ASSERT_TRUE(driver_->tap(*row(*managers, 0)->evaluatManager()));
  runMainFor(0.1);
  ASSERT_TRUE(driver_->tap(*row(*managers, 0)->giveMoneyButton()));
  runMainFor(0.6);
  auto tip = managers->shownTipAlert();
  ASSERT_TRUE(tip);
  ASSERT_TRUE(driver_->tap(*tip->conformButton()));
  ASSERT_TRUE(runMainUntil([&] { return managers->dataArr().size() == 3 && managers->dataArr()[0]->appraise == 1; }, 10));
  EXPECT_EQ(row(*managers, 0)->topReminderLabel()->text(), "本月已给予客户经理王强打赏100元");
  EXPECT_TRUE(row(*managers, 0)->evaluatManager()->isHidden());

  // Back on the centre, which asks for the figures again as it appears.
  managers->backButtonPressed();
  ASSERT_TRUE(runMainUntil([&] { return centre->depositLable()->text() == "19900元\n可用保证金"; }, 10))
      << centre->depositLable()->text();
}

}  // namespace
}  // namespace app::test
