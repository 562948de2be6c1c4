// The whole app against the demo marketplace: the real scheduler, the real HTTP client, the app
// delegate's launch sequence, and a person's taps and typing on the login page.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "account/APNsShare.h"
#include "app/AppDelegate.h"
#include "core/Application.h"
#include "core/BaseTabBarController.h"
#include "app/MainNavigator.h"
#include "app/SplashViewController.h"
#include "core/VersionService.h"
#include "core/net/ServerAuthority.h"
#include "login/LoginViewController.h"
#include "core/session/UserManager.h"
#include "demo/CoreEndpoints.h"
#include "discovery/LocationManager.h"
#include "money/LoginGetCoupon.h"
#include "platform/foundation/Environment.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/render/Render.h"
#include "platform/services/ServiceStandIns.h"
#include "platform/ui/Control.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/TextInput.h"
#include "tests/support/LiveAppTest.h"
#include "ui/ImageViewCache.h"
#include "ui/TaviProgressHUD.h"

namespace app::test {
namespace {

class AppEndToEndTest : public LiveAppTest {
 protected:
  void SetUp() override {
    LiveAppTest::SetUp();
    market_ = demo::installCoreEndpoints(server());
  }

  bool homeShowing() const {
    auto tabs = MainNavigator::sharedInstance().mainTabbarController();
    return MainNavigator::sharedInstance().currentPageType() == kMainPageTypeHome && tabs && tabs->isViewLoaded() &&
           platform::TestDriver::isVisible(*tabs->view()) && driver_->findByText("首页");
  }

  std::filesystem::path pictureDir() const {
    // The test runs in its build folder; the pictures stay there for a person to look at.
    return std::filesystem::current_path() / "app-pictures";
  }

  std::shared_ptr<demo::CoreMarket> market_;
  platform::ServiceStandIns services_;
};

TEST_F(AppEndToEndTest, SignsInThroughTheLoginPageAndLandsOnHome) {
  launch();
  ASSERT_TRUE(waitOutSplash()) << "still on page type " << MainNavigator::sharedInstance().currentPageType();
  ASSERT_TRUE(std::dynamic_pointer_cast<LoginViewController>(MainNavigator::sharedInstance().topViewController()));
  EXPECT_FALSE(MainNavigator::sharedInstance().mainTabbarController());

  signIn(demo::kDemoDealerLogin, demo::kDemoDealerPassword);
  ASSERT_TRUE(runMainUntil([this] { return homeShowing(); }, 10))
      << "page type " << MainNavigator::sharedInstance().currentPageType();
  auto user = UserManager::sharedInstance().currentUser();
  ASSERT_TRUE(user);
  ASSERT_TRUE(user->sessionId);
  EXPECT_FALSE(user->sessionId->empty());
  EXPECT_FALSE(driver_->findByText("请输入用户名"));
}

TEST_F(AppEndToEndTest, AWrongPasswordKeepsTheDealerOnTheLoginPage) {
  launch();
  ASSERT_TRUE(waitOutSplash()) << "page type " << MainNavigator::sharedInstance().currentPageType() << " splash "
                              << (SplashViewController::showingSplash() != nullptr);
  signIn(demo::kDemoDealerLogin, "not-the-password");
  ASSERT_TRUE(runMainUntil([this] { return driver_->findByText(demo::kLoginRefusedText) != nullptr; }, 10));
  EXPECT_EQ(MainNavigator::sharedInstance().currentPageType(), kMainPageTypeLogin);
  EXPECT_FALSE(UserManager::sharedInstance().currentUser());
}

TEST_F(AppEndToEndTest, TheSplashShowsTheMarketplacesStartUpPictureAndKeepsItOnDisk) {
  launch();
  auto shownPicture = [] {
    auto splash = SplashViewController::showingSplash();
    return splash ? splash->imageButton()->backgroundImageForState(platform::ControlState::Normal) : std::nullopt;
  };
  // The picture counts only while the splash shows it (2.0 s without one, then the fade).
  ASSERT_TRUE(runMainUntil([&] { return shownPicture().has_value(); },
                           SplashViewController::kShowDuration + SplashViewController::kFadeDuration + 5))
      << "the splash ended without the start-up picture";
  const auto picture = *shownPicture();
  EXPECT_TRUE(picture.hasPixels());
  EXPECT_EQ(picture.pixelWidth(), 15);
  EXPECT_EQ(picture.pixelHeight(), 27);
  EXPECT_GT(sharedImageLoader().diskBytes(), 0u);  // for the next launch
  EXPECT_TRUE(waitOutSplash());
}

TEST_F(AppEndToEndTest, TheUpdateCheckAsksTheTestsOwnServer) {
  market_->setUpdateForm(demo::UpdateForm::Optional);
  launch();
  ASSERT_TRUE(runMainUntil([this] { return driver_->findByText("发现新版本 3.1.0") != nullptr; }, 10));
  EXPECT_TRUE(VersionService::sharedInstance().isShowingAlert());
  EXPECT_TRUE(button("下次再说"));
  // The prompt lies over the login page; the splash still ends (and must, before the next test).
  EXPECT_TRUE(waitOutSplash());
}

TEST_F(AppEndToEndTest, RendersTheLoginPageAndHome) {
  const auto dir = pictureDir();
  std::filesystem::create_directories(dir);
  const auto loginPng = dir / "login.png";
  const auto homePng = dir / "home.png";
  std::filesystem::remove(loginPng);
  std::filesystem::remove(homePng);

  launch();
  ASSERT_TRUE(waitOutSplash());
  std::string error;
  ASSERT_TRUE(platform::renderWindowToPng(*delegate_->window(), loginPng.string(), 2, &error)) << error;

  signIn(demo::kDemoDealerLogin, demo::kDemoDealerPassword);
  ASSERT_TRUE(runMainUntil([this] { return homeShowing(); }, 10));
  closeCityChooser();
  // The "signing in" overlay goes once the reply is handled; the picture is of home alone.
  ASSERT_TRUE(runMainUntil([this] { return driver_->overlays().empty(); }, 5));
  ASSERT_TRUE(platform::renderWindowToPng(*delegate_->window(), homePng.string(), 2, &error)) << error;

  for (const auto& png : {loginPng, homePng}) {
    ASSERT_TRUE(std::filesystem::exists(png)) << png;
    EXPECT_GT(std::filesystem::file_size(png), 2000u) << png;
  }
}

}  // namespace
}  // namespace app::test
