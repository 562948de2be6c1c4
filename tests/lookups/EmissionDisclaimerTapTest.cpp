// The emission disclaimer comes at the tap on 排放标准, over the whole window: a tap on the home
// banner in the same moment opens nothing beneath it; 同意并继续 opens the lookup, and back from it
// is home again, where the banner opens its page.
#include <gtest/gtest.h>

#include <memory>

#include "app/MainNavigator.h"
#include "core/BackButtonHandling.h"
#include "core/KDMWebViewController.h"
#include "core/session/UserManager.h"
#include "demo/Server.h"
#include "discovery/HomeBannerCell.h"
#include "discovery/HomeButtonContainer.h"
#include "discovery/HomeButtonsCell.h"
#include "discovery/HomeViewController.h"
#include "lookups/EmissionHomeViewController.h"
#include "lookups/HomeEmissionTipsAlertView.h"
#include "platform/ui/NavigationController.h"
#include "tests/support/LiveAppTest.h"

namespace app::test {
namespace {

class EmissionDisclaimerTapTest : public LiveAppTest {
 protected:
  void SetUp() override {
    LiveAppTest::SetUp();
    ASSERT_TRUE(demo::applySeed(server(), "default"));
  }
};

TEST_F(EmissionDisclaimerTapTest, TheDisclaimerComesAtTheTapAndATapBesideItOpensNothing) {
  launchAndSignIn();
  auto home = std::dynamic_pointer_cast<HomeViewController>(MainNavigator::sharedInstance().topViewController());
  ASSERT_TRUE(home);
  ASSERT_FALSE(UserManager::sharedInstance().hasReadEmissionTips());
  ASSERT_TRUE(runMainUntil([&] { return !home->banners().empty(); })) << "the banners never came";
  runMainFor(0.6);
  delegate_->window()->layoutIfNeeded();  // as the screen's next frame lays it out
  auto banner = driver_->reachablePoint(*home->bannerCell()->scrollView());
  ASSERT_TRUE(banner);
  auto button = home->buttonCell()->emissionContainer();
  ASSERT_TRUE(button);

  // Two taps in one moment of the main queue: the button, then the banner.
  ASSERT_TRUE(driver_->tap(*button->titleLabel()));
  EXPECT_TRUE(driver_->find<HomeEmissionTipsAlertView>()) << "the disclaimer shows at the tap";
  driver_->tapAt(*banner);
  runMainFor(1);
  EXPECT_TRUE(driver_->presentedPages().empty()) << "a page opened beneath the disclaimer";
  auto alert = driver_->find<HomeEmissionTipsAlertView>();
  ASSERT_TRUE(alert);

  ASSERT_TRUE(driver_->tap(*alert->confirmButton()));
  auto lookup = waitForTop<EmissionHomeViewController>();
  ASSERT_TRUE(lookup);
  EXPECT_TRUE(UserManager::sharedInstance().hasReadEmissionTips());
  backButtonPressed(*lookup);
  ASSERT_TRUE(runMainUntil([&] { return driver_->presentedPages().empty(); }));
  runMainFor(0.6);
  EXPECT_EQ(MainNavigator::sharedInstance().topViewController(), home) << "back returns home";

  // Home answers again: the banner opens its page.
  ASSERT_TRUE(driver_->tapAt(*banner));
  EXPECT_TRUE(waitForTop<KDMWebViewController>());
}

}  // namespace
}  // namespace app::test
