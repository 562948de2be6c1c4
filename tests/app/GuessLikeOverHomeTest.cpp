// The day's recommendation pop-up speaks of home: it comes over home only. A day that turns while
// another page stands over home (a car page, the hall, a page a push message opened, another tab)
// brings nothing over that page, not even when the app becomes active; when home is in front again
// the pop-up comes, once.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "app/AppDelegate.h"
#include "app/MainNavigator.h"
#include "core/Application.h"
#include "core/BaseViewController.h"
#include "core/PushLikePresentation.h"
#include "core/session/UserManager.h"
#include "discovery/GuessLikePopManager.h"
#include "discovery/LocationManager.h"
#include "discovery/LocationSelectViewController.h"
#include "platform/foundation/Environment.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/NavigationController.h"
#include "tests/app/TitledPage.h"
#include "tests/core/ShellFixture.h"

namespace app::test {
namespace {

constexpr char kRecommendPath[] = "Recommend.ashx";

class GuessLikeOverHomeTest : public ShellTest {
 public:  // the cases of the table reach the fixture through it
  using ShellTest::advance;
  using ShellTest::window_;

 protected:
  void SetUp() override {
    auto user = std::make_shared<KDMUser>();
    user->sessionId = "s-1";
    UserManager::sharedInstance().setUser(user);
    LocationManager::saveSelectedCityNames({"北京"});
    const nlohmann::json car = {{"auctionTitle", "大众朗逸 2015款 1.6L"}, {"year", "2015"}, {"kilometers", "3.2"}};
    reply(kRecommendPath,
          nlohmann::json{{"result", "0"}, {"message", ""}, {"data", {{"auctionListEntity", {car}}}}}.dump());
    delegate_ = std::make_shared<AppDelegate>(window_);
    Application::sharedApplication().setDelegate(delegate_);
    delegate_->didFinishLaunchingWithOptions(nlohmann::json::object());
    advance(5);  // past the splash, onto home
    if (LocationSelectViewController::showing()) LocationSelectViewController::dismiss();
    if (auto tips = GuessLikePopManager::sharedInstance().tipsView()) tips->removeFromSuperview();
  }
  void TearDown() override {
    advance(5);
    ShellTest::TearDown();
  }

  std::size_t asks() const {
    std::size_t n = 0;
    for (const auto& r : client_->requests()) n += r.absoluteUrl.find(kRecommendPath) != std::string::npos;
    return n;
  }
  static bool popUpShows() {
    auto tips = GuessLikePopManager::sharedInstance().tipsView();
    return tips && tips->window() && !tips->isHidden();
  }
  // The pop-up was shown on the day before: a new day has begun for it.
  static void turnTheDay() {
    platform::UserDefaults::standard().setDouble(platform::environment().now() - 24 * 3600,
                                                 kUserDefaultsGuessLikePopTimeKey);
  }
  static void shownToday() {
    platform::UserDefaults::standard().setDouble(platform::environment().now(), kUserDefaultsGuessLikePopTimeKey);
  }

 public:
  std::shared_ptr<platform::ViewController> home() const {
    auto tabs = MainNavigator::sharedInstance().mainTabbarController();
    auto stack = std::dynamic_pointer_cast<platform::NavigationController>(tabs->viewControllers().front());
    return stack->viewControllers().front();
  }

 protected:
  std::shared_ptr<AppDelegate> delegate_;
};

TEST_F(GuessLikeOverHomeTest, TheRecommendationsComeOverHomeOnlyOnceHomeIsInFront) {
  struct Cover {
    const char* name;
    std::function<void(GuessLikeOverHomeTest&)> cover, uncover;
  };
  const Cover covers[] = {
      {"a car page opened from home",
       [](GuessLikeOverHomeTest& t) {
         presentAsPushAndPopAnimation(*t.home(), platform::NavigationController::make(std::make_shared<TitledPage>("车辆详情")));
       },
       [](GuessLikeOverHomeTest& t) { t.home()->dismissViewControllerAnimated(true); }},
      {"the hall with a car of its sale",
       [](GuessLikeOverHomeTest& t) {
         auto hall = platform::NavigationController::make(std::make_shared<TitledPage>("拍卖大厅"));
         presentAsPushAndPopAnimation(*t.home(), hall);
         t.advance(1);
         hall->pushViewController(std::make_shared<TitledPage>("车辆详情"), true);
       },
       [](GuessLikeOverHomeTest& t) { t.home()->dismissViewControllerAnimated(true); }},
      {"a page a push message opened",
       [](GuessLikeOverHomeTest&) {
         MainNavigator::sharedInstance().presentViewController(
             platform::NavigationController::make(std::make_shared<TitledPage>("消息详情")));
       },
       [](GuessLikeOverHomeTest& t) { t.window_->rootViewController()->dismissViewControllerAnimated(true); }},
      {"a page pushed on home's stack",
       [](GuessLikeOverHomeTest& t) {
         t.home()->navigationController()->pushViewController(std::make_shared<TitledPage>("违章查询"), true);
       },
       [](GuessLikeOverHomeTest& t) { t.home()->navigationController()->popViewControllerAnimated(true); }},
      {"another tab",
       [](GuessLikeOverHomeTest&) { MainNavigator::sharedInstance().mainTabbarController()->setSelectedIndex(1); },
       [](GuessLikeOverHomeTest&) { MainNavigator::sharedInstance().mainTabbarController()->setSelectedIndex(0); }},
  };
  for (const auto& c : covers) {
    SCOPED_TRACE(c.name);
    shownToday();
    c.cover(*this);
    advance(1);
    ASSERT_FALSE(delegate_->isHomeInFront());

    const std::size_t before = asks();
    turnTheDay();
    // The push message opened brings the app to the front.
    delegate_->applicationDidBecomeActive();
    advance(2);
    EXPECT_EQ(asks(), before) << "asked with home covered";
    EXPECT_FALSE(popUpShows()) << "the pop-up over another page";

    c.uncover(*this);
    advance(2);
    ASSERT_TRUE(delegate_->isHomeInFront());
    EXPECT_EQ(asks(), before + 1);
    EXPECT_TRUE(popUpShows()) << "home in front again: the day's pop-up";

    // Once a day: becoming active again with home in front asks nothing more.
    if (auto tips = GuessLikePopManager::sharedInstance().tipsView()) tips->removeFromSuperview();
    delegate_->applicationDidBecomeActive();
    advance(2);
    EXPECT_EQ(asks(), before + 1);
    EXPECT_FALSE(popUpShows());
  }
}

// The cars come after the dealer left home: the pop-up does not come over the page he went to, and
// the day stays free, so home in front again brings it.
TEST_F(GuessLikeOverHomeTest, RecommendationsThatComeOnceHomeIsCoveredWaitForHome) {
  const nlohmann::json car = {{"auctionTitle", "大众朗逸 2015款 1.6L"}, {"year", "2015"}, {"kilometers", "3.2"}};
  platform::ScriptedReply late;
  late.body = nlohmann::json{{"result", "0"}, {"message", ""}, {"data", {{"auctionListEntity", {car}}}}}.dump();
  late.delay = 3;
  client_->replyTo(kRecommendPath, late);
  const std::size_t before = asks();
  turnTheDay();
  delegate_->applicationDidBecomeActive();
  advance(0.5);
  ASSERT_EQ(asks(), before + 1) << "home in front: asked";
  presentAsPushAndPopAnimation(*home(), platform::NavigationController::make(std::make_shared<TitledPage>("车辆详情")));
  advance(4);
  EXPECT_FALSE(popUpShows()) << "the pop-up over the car page";
  home()->dismissViewControllerAnimated(true);
  advance(5);
  ASSERT_TRUE(delegate_->isHomeInFront());
  EXPECT_TRUE(popUpShows()) << "home in front again: the day's pop-up";
}

}  // namespace
}  // namespace app::test
