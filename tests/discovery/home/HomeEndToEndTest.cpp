// Home against the demo marketplace: a dealer signs in and sees the car count counted up, opens the
// hall, a sale and a car; takes the daily recommendations to the recommended page, opens the
// subscription editor and its car picker, saves a brand and sees only that brand's cars.
#include <gtest/gtest.h>

#include <filesystem>

#include "auction/AuctionViewController.h"
#include "auction/HallViewController.h"
#include "core/RootNavigation.h"
#include "demo/CarCatalogue.h"
#include "demo/CarDetailEndpoints.h"
#include "demo/DiscoveryEndpoints.h"
#include "demo/HallEndpoints.h"
#include "demo/PictureEndpoints.h"
#include "demo/SubscriptionEndpoints.h"
#include "demo/ValuationEndpoints.h"
#include "discovery/ChooseCarViewController.h"
#include "discovery/GuessLikePopManager.h"
#include "discovery/HomeViewController.h"
#include "discovery/YouLikeFilterSingleton.h"
#include "discovery/YouLikeFilterViewController.h"
#include "discovery/YouLikeListViewController.h"
#include "platform/render/Render.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "tests/support/LiveAppTest.h"
#include "valuation/CarValuationSelectCarModelController.h"

namespace app::test {
namespace {

// Takes a signed-in dealer through Home's flows against a demo server that runs the app's real
// requests. SetUp installs the endpoints over one shared market and car catalogue; each test then
// launches the app and waits for a page or its data before it acts on it. The home and presented
// helpers find pages through the window and the driver and give null while a page is not there, so
// they can be polled. Tests mix taps with direct calls to page methods and save pictures along the
// way.
class HomeEndToEndTest : public LiveAppTest {
 protected:
  void SetUp() override {
    LiveAppTest::SetUp();
    // The market comes from the core endpoints and goes to the others that need it, so this call
    // is first. The catalogue takes the server's base URL, so it is made after the base SetUp.
    market_ = demo::installCoreEndpoints(server());
    cars_ = std::make_shared<demo::CarCatalogue>(server().baseUrl());
    demo::installPictureEndpoints(server());
    demo::installCarDetailEndpoints(server(), market_, cars_);
    demo::installDiscoveryEndpoints(server(), market_, cars_);
    demo::installHallEndpoints(server(), market_, cars_);
    demo::installSubscriptionEndpoints(server(), market_, cars_);
    demo::installValuationEndpoints(server(), market_);
    std::filesystem::create_directories("home-pictures");
  }
  // Looks at the root page of each tab, or at the tab's page itself if it is no navigation
  // controller or an empty one. Gives null if the window's root is not a tab bar or no tab holds
  // Home.
  std::shared_ptr<HomeViewController> home() {
    auto tabs = std::dynamic_pointer_cast<platform::TabBarController>(delegate_->window()->rootViewController());
    if (!tabs) return nullptr;
    for (const auto& page : tabs->viewControllers()) {
      auto nav = std::dynamic_pointer_cast<platform::NavigationController>(page);
      auto root = nav && !nav->viewControllers().empty() ? nav->viewControllers().front() : page;
      if (auto found = std::dynamic_pointer_cast<HomeViewController>(root)) return found;
    }
    return nullptr;
  }
  // The root page of the navigation controller presented on top, as T.
  template <class T>
  std::shared_ptr<T> presented() {
    // The last presented page is the topmost. Null covers three cases: nothing is presented, the
    // top is not a navigation controller with pages, or its root is not a T.
    auto pages = driver_->presentedPages();
    if (pages.empty()) return nullptr;
    auto nav = std::dynamic_pointer_cast<platform::NavigationController>(pages.back());
    return nav && !nav->viewControllers().empty() ? std::dynamic_pointer_cast<T>(nav->viewControllers().front()) : nullptr;
  }

  std::shared_ptr<demo::CoreMarket> market_;
  std::shared_ptr<demo::CarCatalogue> cars_;
};

TEST_F(HomeEndToEndTest, CountHallSaleAndCar) {
  ASSERT_NO_FATAL_FAILURE(launchAndSignIn());
  auto page = home();
  ASSERT_TRUE(page);
  // Waits for the flag first and then runs 2.2 s more, so that the label is read after the
  // counting and not in the middle of it.
  ASSERT_TRUE(runMainUntil([&] { return page->isShowedCarCountAnimation(); }, 10)) << "the count counts up";
  runMainFor(2.2);
  EXPECT_NE(page->buttonCell()->carCountLabel()->text().find("共有"), std::string::npos);
  EXPECT_TRUE(platform::renderWindowToPng(*delegate_->window(), "home-pictures/e2e-home.png"));

  ASSERT_TRUE(driver_->tapText("拍卖场次"));
  std::shared_ptr<HallViewController> hall;
  // The assignment inside the condition yields null until the hall is presented, and the && then
  // keeps its data from being asked for.
  ASSERT_TRUE(runMainUntil([&] { return (hall = presented<HallViewController>()) && !hall->currentDataDic().empty(); }, 10));
  runMainFor(0.6);
  EXPECT_TRUE(platform::renderWindowToPng(*delegate_->window(), "home-pictures/e2e-hall.png"));
  const auto& titles = hall->headTitleArr();
  const auto today = std::find(titles.begin(), titles.end(), std::string("今日场"));
  ASSERT_NE(today, titles.end());
  // The title's position is the section: if 今日场 were third in the array, the row chosen would be
  // row 0 of section 2.
  hall->didSelectRowAtIndexPath(*hall->tableView(), platform::IndexPath::forRow(0, static_cast<int>(today - titles.begin())));
  auto nav = hall->navigationController();
  std::shared_ptr<ChooseCarViewController> list;
  // The list is looked up again on each pass, because the top page is still the hall until the
  // push is made; its rows come later still.
  ASSERT_TRUE(runMainUntil([&] {
    list = std::dynamic_pointer_cast<ChooseCarViewController>(nav->topViewController());
    return list && !list->dataArr().empty();
  }, 10)) << "the sale's cars";
  EXPECT_EQ(list->carListType(), 1);
  list->openCarAtRow(0);
  ASSERT_TRUE(runMainUntil([&] { return std::dynamic_pointer_cast<AuctionViewController>(nav->topViewController()) != nullptr; }, 5));
}

// The day's recommendations lie over the whole window; a session that expires while they show
// leaves the dealer on the login page, which must take the taps.
TEST_F(HomeEndToEndTest, AnExpiryTakesTheRecommendationsAway) {
  ASSERT_NO_FATAL_FAILURE(launchAndSignIn());
  // Enabled first, as popGuessLike is the call that brings up the recommendations and the wait
  // below needs their view.
  GuessLikePopManager::sharedInstance().setIsGuessLikeEnabled(true);
  GuessLikePopManager::sharedInstance().popGuessLike();
  ASSERT_TRUE(runMainUntil([] { return GuessLikePopManager::sharedInstance().tipsView() != nullptr; }, 10));
  runMainFor(0.3);
  // Taken before the expiry, so that the same view can be asked for its window afterwards. It must
  // be in a window now, or the last check would prove nothing.
  auto tips = GuessLikePopManager::sharedInstance().tipsView();
  ASSERT_TRUE(tips->window());
  rootNavigation()->showLoginWithNotice("请重新登录");
  runMainFor(0.3);
  EXPECT_FALSE(tips->window());
}

TEST_F(HomeEndToEndTest, RecommendationsSubscriptionAndItsEditor) {
  ASSERT_NO_FATAL_FAILURE(launchAndSignIn());
  GuessLikePopManager::sharedInstance().setIsGuessLikeEnabled(true);
  GuessLikePopManager::sharedInstance().popGuessLike();
  ASSERT_TRUE(runMainUntil([] { return GuessLikePopManager::sharedInstance().tipsView() != nullptr; }, 10));
  runMainFor(0.3);
  GuessLikePopManager::sharedInstance().tipsView()->clickConfirmButton();
  std::shared_ptr<YouLikeListViewController> page;
  // The recommended and the subscribed cars are waited for separately, since one array may fill
  // before the other.
  ASSERT_TRUE(runMainUntil([&] { return (page = presented<YouLikeListViewController>()) && !page->systemArr().empty(); }, 10));
  ASSERT_TRUE(runMainUntil([&] { return !page->menualArr().empty(); }, 10));
  // The subscription starts with no brand chosen, so the 大众 found later must come from this test's
  // own save.
  EXPECT_EQ(YouLikeFilterSingleton::sharedInstance().model()->brandAndSeriesString, "全部品牌");

  page->topButtonClicked(YouLikeListViewController::kSubscribedTag);
  page->gotoFilterView();
  auto nav = page->navigationController();
  std::shared_ptr<YouLikeFilterViewController> editor;
  ASSERT_TRUE(runMainUntil([&] { return (editor = std::dynamic_pointer_cast<YouLikeFilterViewController>(nav->topViewController())) != nullptr; }, 5));
  runMainFor(0.6);
  editor->openBrandPicker();
  std::shared_ptr<CarValuationSelectCarModelController> picker;
  // The picker must be on top and its brands loaded; being on top alone would not show that the
  // valuation endpoint answered.
  ASSERT_TRUE(runMainUntil([&] {
    picker = std::dynamic_pointer_cast<CarValuationSelectCarModelController>(nav->topViewController());
    return picker && !picker->carModelDataArray().empty();
  }, 10)) << "the valuation's picker, in its subscription mode";
  EXPECT_TRUE(picker->isGuessYoulike());
  // Leaves the picker without a choice and waits out the pop, so that the editor is the top page
  // again when it is given the answer directly below.
  nav->popViewControllerAnimated(false);
  runMainFor(0.6);
  // The picker's answer for the brand 大众, all its series.
  editor->didPick(YouLikeFilterViewController::PickedBrand{"116", "大众"}, std::nullopt);
  // Saving takes the dealer back to the page by itself, so there is no pop here and the wait is
  // for the page to be on top.
  editor->buttonClicked();
  ASSERT_TRUE(runMainUntil([&] { return nav->topViewController() == page; }, 10)) << "saved and back";
  // The loop below would pass over an empty list without checking anything, so the wait asks for
  // the new brand name and for at least one car.
  ASSERT_TRUE(runMainUntil([&] {
    return YouLikeFilterSingleton::sharedInstance().model()->brandAndSeriesString == "大众" && !page->menualArr().empty();
  }, 10));
  // The brand may stand anywhere in the title here; find needs no match at the start.
  for (const auto& car : page->menualArr()) EXPECT_NE(car->auctionTitle.value_or("").find("大众"), std::string::npos);
  runMainFor(1.2);
  EXPECT_TRUE(platform::renderWindowToPng(*delegate_->window(), "home-pictures/e2e-subscribed.png"));
}

}  // namespace
}  // namespace app::test
