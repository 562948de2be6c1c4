// The home page against scripted replies: the car count shown at once and counted up once, a
// second later, only while home is the root page; the banners' paging and taps; row heights by
// screen; the recommendation badge; the emission disclaimer; the city chooser; the buttons' press
// feedback. Pictures go to home-pictures/ in the build folder.
#include <gtest/gtest.h>

#include <limits>

#include <filesystem>

#include "auction/HallViewController.h"
#include "core/BackButtonHandling.h"
#include "core/BaseTabBarController.h"
#include "core/KDMWebViewController.h"
#include "core/RootNavigation.h"
#include "core/session/UserManager.h"
#include "discovery/ChooseCarViewController.h"
#include "discovery/HomeViewController.h"
#include "discovery/LocationManager.h"
#include "discovery/LocationSelectViewController.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/render/Render.h"
#include "platform/ui/ListDriver.h"
#include "platform/ui/NavigationController.h"
#include "tests/support/PageTestBase.h"
#include "ui/ThemedAlertView.h"
#include "tests/support/RecordingRootNavigation.h"

namespace app::test {
namespace {

using nlohmann::json;

// Drives a HomeViewController in the page-test harness: a scripted city-info reply goes in, the
// shared city model posts its update, and the checks read the labels, the row heights and the
// pages presented. cityInfo builds that reply, so a test states just a car count and a number of
// banners. Tests that use home_ must call open first, since it sets the reply and then creates the
// page; update feeds in later replies. Time moves only by hand through advance, which makes the
// one-second delay and the count-up exact to check.
std::string cityInfo(int64_t cars, int banners = 0) {
  json list = json::array();
  // Title and address both carry the index, so an opened page can be traced to its banner: i = 0
  // gives 活动0, the title the tap test looks for. With no banners the reply holds an empty array,
  // not a missing key.
  for (int i = 0; i < banners; ++i) {
    list.push_back({{"bannerTitel", "活动" + std::to_string(i)},
                    {"picURL", "http://127.0.0.1:9/banner-" + std::to_string(i) + ".jpg"},
                    {"action", "1"},
                    {"data", "http://127.0.0.1:9/activity/" + std::to_string(i)}});
  }
  // The count is written as a JSON integer, so a 64-bit value reaches the page with every digit.
  return json{{"result", "0"},
              {"data", {{"cityName", "北京"}, {"auctioningCarNum", cars}, {"unReadMsgNum", 0}, {"innerBanner", list}}}}
      .dump();
}

class HomePageTest : public PageTestBase {
 protected:
  explicit HomePageTest(platform::ScreenMetrics screen = {375, 667, 2})
      : PageTestBase({.scriptedHttp = true, .dataFolderPrefix = "kdm-home", .screen = screen}) {}
  // The base comes first because it sets up the scripted replies used here. The zero-car reply is
  // in place before the city is saved, so a city-info request made at that point has an answer.
  void SetUp() override {
    PageTestBase::SetUp();
    registerDiscoveryPages();
    setRootNavigation(&root_);
    reply("GetBannerList.ashx", cityInfo(0));
    // With a city saved, home appears without opening the chooser over itself, which would add a
    // presented page and upset the counts in the tests.
    LocationManager::saveSelectedCityNames({"北京"});
    runUntilIdle();
    std::filesystem::create_directories("home-pictures");
  }
  void TearDown() override {
    // The base closes down while root_ is still registered, and the global pointer is cleared
    // before the member it points to is destroyed.
    PageTestBase::TearDown();
    setRootNavigation(nullptr);
  }
  void open(const std::string& info) {
    // The reply must be set before the page exists, because the request goes out as the page comes
    // up.
    reply("GetBannerList.ashx", info);
    home_ = std::make_shared<HomeViewController>();
    present(platform::NavigationController::make(home_));
    runUntilIdle();
  }
  // Answers the next city-info request with `info` and lets the model post its update.
  void update(const std::string& info) {
    reply("GetBannerList.ashx", info);
    // The request is made on the shared model and not through home_, so the page has to react to a
    // change it did not ask for itself.
    LocationManager::sharedInstance().centerCityModel().requestCenterCityInfo();
    runUntilIdle();
  }
  // Closes the page presented on top, as its back button would.
  void closeTop() {
    advance(1);  // the slide in ends first
    // The page presented last is the one on top. A failed ASSERT in a helper returns from the
    // helper only, so the calling test would carry on.
    auto top = std::dynamic_pointer_cast<platform::NavigationController>(driver().presentedPages().back());
    ASSERT_TRUE(top);
    backButtonPressed(*top->viewControllers().front());
    // The slide out has to end before a test counts the presented pages again.
    advance(1);
  }
  std::string countText() { return home_->buttonCell()->carCountLabel()->text(); }
  bool countShown() { return !home_->buttonCell()->carCountLabel()->isHidden(); }

  RecordingRootNavigation root_;
  std::shared_ptr<HomeViewController> home_;
};

TEST_F(HomePageTest, TheCountShowsAtOnceAndCountsUpOnceASecondLater) {
  open(cityInfo(1234));
  EXPECT_FALSE(LocationSelectViewController::showing()) << "a city is selected";
  EXPECT_EQ(countText(), "共有1234辆车");
  EXPECT_FALSE(home_->isShowedCarCountAnimation());
  advance(1.0);
  EXPECT_TRUE(home_->isShowedCarCountAnimation());
  // The label restarts from 0 in the same step that sets the flag, before the animation has moved
  // on.
  EXPECT_EQ(countText(), "共有0辆车");
  advance(1.0);
  const auto halfway = home_->buttonCell()->carCountLabel()->currentValue();
  // One second into a count of about two seconds, an even pace gives 1234 / 2 = 617, so 500 to 700
  // leaves room for the size of a step.
  EXPECT_GT(halfway, 500);
  EXPECT_LT(halfway, 700);
  // This brings the count-up to 2.1 seconds after its start, just past its end, so the text must
  // be the exact total again.
  advance(1.1);
  EXPECT_EQ(countText(), "共有1234辆车");
  EXPECT_FALSE(home_->buttonCell()->carCountLabel()->isCounting());

  // Later updates only change the text.
  update(cityInfo(1300));
  EXPECT_EQ(countText(), "共有1300辆车");
  // Longer than the one-second delay, so a second count-up would have started by now and would
  // show in the text.
  advance(1.5);
  EXPECT_EQ(countText(), "共有1300辆车");
  EXPECT_FALSE(home_->buttonCell()->carCountLabel()->isCounting());
}

// The largest count a reply can carry is shown as it is, before and after the count-up.
TEST_F(HomePageTest, TheLargestCountShowsWhole) {
  // A double cannot hold this value: it rounds up to 9223372036854775808. The text therefore has
  // to come from the integer, both at first and when the count-up ends.
  open(cityInfo(std::numeric_limits<int64_t>::max()));
  EXPECT_EQ(countText(), "共有9223372036854775807辆车");
  advance(3.5);
  EXPECT_EQ(countText(), "共有9223372036854775807辆车");
}

TEST_F(HomePageTest, EachScheduleCancelsTheLastAndOnlyHomeAsRootCounts) {
  // The root type is set before the page opens, so the count's arrival meets a root page other
  // than home from the start.
  root_.type = kMainPageTypeLogin;
  open(cityInfo(80));
  EXPECT_EQ(countText(), "共有80辆车");
  advance(2);
  EXPECT_FALSE(home_->isShowedCarCountAnimation()) << "not while another root page shows";
  root_.setType(kMainPageTypeHome);
  // Measured from the switch to home, the update lands at 0.6 and moves the start to 1.6. A start
  // planned at the switch would have fired by the first check at 1.2; the second check, at 1.7,
  // finds the moved one under way.
  advance(0.6);
  update(cityInfo(90));
  advance(0.6);
  EXPECT_FALSE(home_->isShowedCarCountAnimation()) << "the update moved the count-up on";
  advance(0.5);
  EXPECT_TRUE(home_->isShowedCarCountAnimation());
  EXPECT_TRUE(home_->buttonCell()->carCountLabel()->isCounting());
}

TEST_F(HomePageTest, NoCarsHideTheCountAndScheduleNothing) {
  open(cityInfo(0));
  EXPECT_FALSE(countShown());
  update(cityInfo(5));
  EXPECT_TRUE(countShown());
  // A negative count is treated like zero. It comes before a second has passed since the update
  // with 5 cars, so there is still a planned start to cancel.
  update(cityInfo(-3));
  EXPECT_FALSE(countShown());
  advance(2);
  EXPECT_FALSE(home_->isShowedCarCountAnimation()) << "the count-up is cancelled by the update without cars";
}

TEST_F(HomePageTest, BannersPageWhenThereAreSeveralAndATapOpensTheirAddress) {
  open(cityInfo(10, 0));
  auto carousel = home_->bannerCell()->scrollView();
  EXPECT_FALSE(carousel->isScrollEnabled());
  EXPECT_EQ(carousel->visiblePages().size(), 1u) << "one placeholder page";
  // The click is delivered as the carousel's callback with no page view, so the index alone
  // decides what opens.
  home_->didClickPage(*carousel, nullptr, 0);
  runUntilIdle();
  // The one page is home's own navigation controller. This number is the baseline for the last
  // check of the test.
  const auto shown = driver().presentedPages().size();
  EXPECT_EQ(shown, 1u) << "a tap with no banners opens nothing";

  update(cityInfo(10, 1));
  // A single banner has nothing to page to, so scrolling stays off until there are at least two.
  EXPECT_FALSE(carousel->isScrollEnabled());
  home_->didClickPage(*carousel, nullptr, 0);
  runUntilIdle();
  auto pages = driver().presentedPages();
  ASSERT_EQ(pages.size(), 2u);
  auto nav = std::dynamic_pointer_cast<platform::NavigationController>(pages.back());
  ASSERT_TRUE(nav);
  auto web = std::dynamic_pointer_cast<KDMWebViewController>(nav->viewControllers().front());
  ASSERT_TRUE(web);
  EXPECT_EQ(web->title(), "活动0");
  closeTop();

  update(cityInfo(10, 3));
  EXPECT_TRUE(carousel->isScrollEnabled());
  EXPECT_EQ(carousel->numberOfPages(), 3);
  // An index past the banners shows the first banner's picture.
  auto page = std::dynamic_pointer_cast<platform::ImageView>(home_->pageAtIndex(*carousel, 7));
  ASSERT_TRUE(page);
  // With three banners the valid indexes are 0 to 2. For 7 the picture falls back to the first
  // banner, but the tap does not.
  home_->didClickPage(*carousel, nullptr, 7);
  runUntilIdle();
  EXPECT_EQ(driver().presentedPages().size(), shown) << "a tap at another index does nothing";
}

TEST(HomeRowHeightTest, ByScreenHeight) {
  struct Case {
    // The table height is the height the list has on that screen, 69 less than the screen in each
    // case. The last two numbers are the expected row heights.
    double screen, table, banner, buttons;
  };
  // The taller screens give the buttons what the banner leaves, less 64: 598 - 196 - 64 = 338 and
  // 667 - 213 - 64 = 390. The same sum gives 187 and 275 on the short ones, where the row stays at
  // 324.
  const Case cases[] = {{480, 411, 160, 324}, {568, 499, 160, 324}, {667, 598, 196, 338}, {736, 667, 213, 390}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.screen);
    EXPECT_EQ(HomeViewController::bannerRowHeight(c.screen), c.banner);
    EXPECT_EQ(HomeViewController::buttonsRowHeight(c.screen, c.table), c.buttons);
  }
  EXPECT_STREQ(HomeButtonsCell::layoutNameForScreenHeight(667), "HomeButtonsCellFor6");
  EXPECT_STREQ(HomeButtonsCell::layoutNameForScreenHeight(736), "HomeButtonsCellFor6p");
  EXPECT_STREQ(HomeButtonsCell::layoutNameForScreenHeight(568), "HomeButtonsCell");
}

// On the smallest screen the second row of buttons starts under the tab bar: a drag up brings the
// whole of it above the bar, as home sits in the app's tabs.
class HomeOnTheSmallestScreenTest : public HomePageTest {
 protected:
  HomeOnTheSmallestScreenTest() : HomePageTest({320, 480, 1}) {}
};

TEST_F(HomeOnTheSmallestScreenTest, ADragBringsTheSecondRowOfButtonsAboveTheTabBar) {
  // This test does not use open, because home has to be created by the tab controller. The reply
  // is set first for the same reason as there.
  reply("GetBannerList.ashx", cityInfo(10));
  auto tabs = std::make_shared<BaseTabBarController>();
  tabs->view();
  tabs->configTabBarWithViewControllerArray({"HomeViewController"});
  windowPtr()->setRootViewController(tabs);
  runUntilIdle();
  auto nav = std::dynamic_pointer_cast<platform::NavigationController>(tabs->viewControllers().front());
  ASSERT_TRUE(nav);
  auto home = std::dynamic_pointer_cast<HomeViewController>(nav->viewControllers().front());
  ASSERT_TRUE(home);
  std::shared_ptr<platform::View> bar = tabs->customTabbar();
  // The bar's top edge must come from the bar that is really on screen, so the plain tab bar is
  // measured when the custom one is absent or hidden.
  if (!bar || bar->isHidden()) bar = tabs->tabBar();
  // A null target converts to window coordinates, which lets the bar and the buttons be compared
  // although they sit in different views.
  const double barTop = bar->convertRectToView(bar->bounds(), nullptr).minY();
  const auto& cell = *home->buttonCell();
  const std::shared_ptr<HomeButtonContainer> secondRow[] = {cell.evaluateContainer(), cell.illegalContainer(),
                                                            cell.emissionContainer(), cell.serviceContainer()};
  auto bottomOf = [](const platform::View& v) { return v.convertRectToView(v.bounds(), nullptr).maxY(); };
  ASSERT_GT(bottomOf(*secondRow[0]), barTop) << "the row starts in sight: nothing to scroll for";

  // By the row heights above, 160 + 324 = 484 overflows a 411-high table by 73, so a drag of 400
  // runs to the end of the list. The wait lets the scrolling settle.
  ASSERT_TRUE(platform::ListDriver::drag(*home->tableView(), 0, -400));
  advance(2);
  for (const auto& button : secondRow) {
    SCOPED_TRACE(button->titleLabel()->text());
    // Half a point is allowed for rounding in the layout.
    EXPECT_LE(bottomOf(*button), barTop + 0.5);
    EXPECT_TRUE(platform::TestDriver::isVisible(*button));
  }
}

TEST_F(HomePageTest, TheBadgeGoesForGoodOnceTheLikedCarsAreOpenedFromHome) {
  open(cityInfo(10));
  EXPECT_FALSE(home_->buttonCell()->recommendBadgeImageView()->isHidden());
  home_->clickAuctionButton();
  runUntilIdle();
  EXPECT_FALSE(home_->buttonCell()->recommendBadgeImageView()->isHidden()) << "other buttons leave it";
  closeTop();
  home_->clickCouponButton();
  runUntilIdle();
  EXPECT_TRUE(home_->buttonCell()->recommendBadgeImageView()->isHidden());
  auto nav = std::dynamic_pointer_cast<platform::NavigationController>(driver().presentedPages().back());
  ASSERT_TRUE(nav);
  auto list = std::dynamic_pointer_cast<ChooseCarViewController>(nav->viewControllers().front());
  ASSERT_TRUE(list);
  EXPECT_EQ(list->tabType(), 1);
  EXPECT_TRUE(platform::UserDefaults::standard().boolForKey(kHomeRecommendAccessKey));
  // A new home page (a restart) starts without it.
  auto again = std::make_shared<HomeViewController>();
  // Loading the view is enough: the stored key is read while the page is built, without the page
  // being presented.
  again->view();
  EXPECT_TRUE(again->buttonCell()->recommendBadgeImageView()->isHidden());
}

TEST_F(HomePageTest, TheButtonsOpenTheirPagesAtTheTap) {
  open(cityInfo(10));
  auto auction = home_->buttonCell()->auctionContainer();
  // Nothing runs between the tap and the check, so the test fails if the page's opening is put off
  // to a later turn of the run loop.
  ASSERT_TRUE(driver().tap(*auction->titleLabel()));
  auto nav = std::dynamic_pointer_cast<platform::NavigationController>(driver().presentedPages().back());
  ASSERT_TRUE(nav) << "the page opens at the tap";
  EXPECT_TRUE(std::dynamic_pointer_cast<HallViewController>(nav->viewControllers().front()));
  closeTop();

  // A cancelled touch shrinks and restores the button without opening anything.
  auto service = home_->buttonCell()->serviceContainer();
  service->touchesBegan(platform::Touch{});
  EXPECT_EQ(service->transform(), platform::AffineTransform::scale(0.95, 0.95));
  service->touchesCancelled(platform::Touch{});
  advance(0.6);
  EXPECT_EQ(service->transform(), platform::AffineTransform::identity());
  EXPECT_EQ(driver().presentedPages().size(), 1u);

  // Pages of subsystems that are not there open as plain titled pages.
  home_->clickIllegalSearchButton();
  // This page is handed to the root navigation, so it turns up in the recorder and not among the
  // driver's presented pages.
  ASSERT_EQ(root_.presented.size(), 1u);
  auto illegal = std::dynamic_pointer_cast<platform::NavigationController>(root_.presented.back());
  ASSERT_TRUE(illegal);
  EXPECT_EQ(illegal->viewControllers().front()->title(), "违章查询");
}

// The emission button's disclaimer comes at the tap: a tap on the banner in the same moment lands
// on it and opens nothing beneath it.
TEST_F(HomePageTest, TheDisclaimerComesAtTheTapAndTheBannerBesideItOpensNothing) {
  open(cityInfo(10, 1));
  advance(1);  // home's own slide in ends
  window().layoutIfNeeded();
  // The point is taken while the banner can still be reached. Once the disclaimer covers it, the
  // saved coordinates are what the second tap needs.
  const auto banner = driver().reachablePoint(*home_->bannerCell()->scrollView());
  ASSERT_TRUE(banner);
  ASSERT_TRUE(driver().tap(*home_->buttonCell()->emissionContainer()->titleLabel()));
  EXPECT_TRUE(driver().find<ThemedAlertView>()) << "the disclaimer shows at the tap";
  driver().tapAt(*banner);
  advance(1);
  EXPECT_EQ(driver().presentedPages().size(), 1u) << "a page opened beneath the disclaimer";
  driver().find<ThemedAlertView>()->dismissWithClickedButtonIndex(0);
  // Once it has gone, the banner answers a finger again.
  ASSERT_TRUE(driver().tapAt(*banner));
  advance(1);
  EXPECT_EQ(driver().presentedPages().size(), 2u);
}

TEST_F(HomePageTest, TheEmissionButtonShowsTheDisclaimerUntilItIsConfirmed) {
  open(cityInfo(10));
  // The rest depends on starting unread: cancel must leave the flag as it is, confirm sets it, and
  // the third click finds it set.
  ASSERT_FALSE(UserManager::sharedInstance().hasReadEmissionTips());
  home_->clickEmissionSearchButton();
  runUntilIdle();
  auto alert = driver().find<ThemedAlertView>();
  ASSERT_TRUE(alert);
  alert->dismissWithClickedButtonIndex(0);
  runUntilIdle();
  EXPECT_TRUE(root_.presented.empty()) << "cancel opens nothing";
  EXPECT_FALSE(UserManager::sharedInstance().hasReadEmissionTips());

  home_->clickEmissionSearchButton();
  runUntilIdle();
  alert = driver().find<ThemedAlertView>();
  ASSERT_TRUE(alert);
  alert->dismissWithClickedButtonIndex(1);
  runUntilIdle();
  ASSERT_EQ(root_.presented.size(), 1u);
  EXPECT_TRUE(UserManager::sharedInstance().hasReadEmissionTips());

  home_->clickEmissionSearchButton();
  runUntilIdle();
  EXPECT_FALSE(driver().find<ThemedAlertView>()) << "from then on the lookup opens directly";
  // One page comes from the confirmed disclaimer and one from the direct opening.
  EXPECT_EQ(root_.presented.size(), 2u);
}

TEST_F(HomePageTest, AppearingWithoutACityOpensTheChooser) {
  // This undoes the city saved in SetUp. It has to happen before open, since the page looks for a
  // city when it appears.
  LocationManager::saveSelectedCityNames({});
  runUntilIdle();
  open(cityInfo(10));
  EXPECT_TRUE(LocationSelectViewController::showing());
}

class SmallHomeTest : public HomePageTest {
 protected:
  SmallHomeTest() : HomePageTest({320, 568, 2}) {}
};

TEST_F(SmallHomeTest, RendersOnTheSmallScreen) {
  open(cityInfo(1234, 2));
  EXPECT_EQ(home_->tableView()->rectForRowAtIndexPath(platform::IndexPath::forRow(1, 0))->size.height, 324);
  // One second of delay and about two of counting are over by then, so the picture shows the final
  // number and not a moment of the animation.
  advance(3.5);
  EXPECT_TRUE(platform::renderWindowToPng(window(), "home-pictures/home-568.png"));
}

class LargeHomeTest : public HomePageTest {
 protected:
  LargeHomeTest() : HomePageTest({414, 736, 3}) {}
};

TEST_F(LargeHomeTest, RendersOnTheLargeScreen) {
  open(cityInfo(1234, 2));
  EXPECT_EQ(home_->tableView()->rectForRowAtIndexPath(platform::IndexPath::forRow(0, 0))->size.height, 213);
  advance(3.5);
  EXPECT_TRUE(platform::renderWindowToPng(window(), "home-pictures/home-736.png"));
}

}  // namespace
}  // namespace app::test
