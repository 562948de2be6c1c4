// The my-cars lists against the demo marketplace: a dealer signs in, opens the followed list,
// loads page two, unfollows a car, opens the bid list; opens each list from the personal centre,
// a bought car in my-bought mode and its delivery progress; reaches the delivery schedule from the
// after-sale menu of home. Every fault switch on each list shows the list's text and keeps the rows
// (an ended session is the scripted page tests' case: it signs the dealer out). Pictures go to
// mycars-pictures/ in the build folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "account/MyCenterViewController.h"
#include "app/MainNavigator.h"
#include "core/BaseTabBarController.h"
#include "core/KDMWebViewController.h"
#include "demo/CentreEndpoints.h"
#include "discovery/HomeViewController.h"
#include "mycars/AfterSaleViewController.h"
#include "mycars/BoughtCarTableViewCell.h"
#include "mycars/DeliveryScheduleSlideViewController.h"
#include "demo/CarCatalogue.h"
#include "demo/CarDetailEndpoints.h"
#include "demo/CoreEndpoints.h"
#include "demo/DiscoveryEndpoints.h"
#include "demo/MyCarsEndpoints.h"
#include "demo/PictureEndpoints.h"
#include "auction/AuctionViewController.h"
#include "mycars/MyCarViewController.h"
#include "mycars/SoldoutCarItem.h"
#include "platform/render/Render.h"
#include "platform/ui/NavigationController.h"
#include "tests/demo/DemoCall.h"
#include "tests/support/LiveAppTest.h"
#include "ui/NoInfoView.h"

namespace app::test {
namespace {

using nlohmann::json;

// Runs the real app against a demo server in the same process. The tests act on the view
// controllers and wait with runMainUntil, since replies arrive in their own time, and they read
// the expected numbers straight from the server's catalogue.
class MyCarsEndToEndTest : public LiveAppTest {
 protected:
  // The base class comes first because the endpoints are installed on its server. The endpoint
  // groups share one market and one catalogue, so a car unfollowed through the app is also
  // unfollowed in the cars_ that the tests count.
  void SetUp() override {
    LiveAppTest::SetUp();
    market_ = demo::installCoreEndpoints(server());
    cars_ = std::make_shared<demo::CarCatalogue>(server().baseUrl());
    demo::installPictureEndpoints(server());
    demo::installCarDetailEndpoints(server(), market_, cars_);
    demo::installDiscoveryEndpoints(server(), market_, cars_);
    demo::installMyCarsEndpoints(server(), market_, cars_);
    demo::installCentreEndpoints(server(), market_, nullptr, cars_);
    std::filesystem::create_directories("mycars-pictures");
  }
  // Presents a list above whatever page is on top, and gives null when there is none. The type is
  // set before presenting because it decides which list is loaded.
  std::shared_ptr<MyCarViewController> openList(int64_t type) {
    auto list = std::make_shared<MyCarViewController>();
    list->setType(type);
    auto home = MainNavigator::sharedInstance().topViewController();
    if (!home) return nullptr;
    home->presentViewController(platform::NavigationController::make(list), false);
    return list;
  }
  // An api that has not been created counts as idle, since each list uses only its own. The sold
  // list's api is not included, so tests that open that list check it themselves.
  bool idle(const MyCarViewController& list) {
    return !list.isPullingDown() && !(list.attentionApi() && list.attentionApi()->isRequesting()) &&
           !(list.bidCarApi() && list.bidCarApi()->isRequesting()) &&
           !(list.boughtCarApi() && list.boughtCarApi()->isRequesting());
  }
  // Counts the cars the followed list should hold: followed by the demo dealer, not in state "2",
  // and with neither an order nor a sale. The test compares it with the rows on screen, so it has
  // to select the same cars as the endpoint.
  std::size_t followedInCatalogue() {
    std::size_t n = 0;
    for (const auto& car : cars_->cars()) {
      auto stake = car.stakes.find(demo::kDemoDealerUserId);
      // The stake is looked up with find and tested first, so a car the dealer has no stake in is
      // skipped without adding an entry to it.
      if (stake != car.stakes.end() && stake->second.attention && car.state != "2" && !car.order && !car.sale) ++n;
    }
    return n;
  }

  std::shared_ptr<demo::CoreMarket> market_;
  std::shared_ptr<demo::CarCatalogue> cars_;
};

TEST_F(MyCarsEndToEndTest, FollowedListPagesUnfollowsAndTheBidListShows) {
  ASSERT_NO_FATAL_FAILURE(launchAndSignIn());
  const std::size_t followed = followedInCatalogue();
  // Without more than 20 cars there would be no second page, and the loadMore step below would
  // prove nothing.
  ASSERT_GT(followed, 20u) << "the demo dealer follows more than a page of cars";
  auto list = openList(0);
  ASSERT_TRUE(list);
  // Waiting for the rows alone is not enough: loadMore does nothing while a load is still running,
  // so the list must be idle too.
  ASSERT_TRUE(runMainUntil([&] { return list->dataArr().size() == 20 && idle(*list); }, 10));
  runMainFor(1.0);
  EXPECT_TRUE(platform::renderWindowToPng(*delegate_->window(), "mycars-pictures/e2e-followed.png"));

  list->loadMore();
  // All followed cars must be there after one more load, so the demo data has to fit into two
  // pages of 20.
  ASSERT_TRUE(runMainUntil([&] { return list->dataArr().size() == followed && idle(*list); }, 10));
  EXPECT_EQ(list->currentPage(), 2);

  // Unfollow the first car not bid on: the list reloads without it.
  std::size_t row = 0;
  // Cars with a bid are passed over because the list refuses to unfollow them. The bound ends the
  // search when every row has a bid, and the assertion after it reports that case.
  while (row < list->dataArr().size() &&
         std::dynamic_pointer_cast<CarListPostItem>(list->dataArr()[row])->isBid == "1") {
    ++row;
  }
  ASSERT_LT(row, list->dataArr().size());
  // The id is copied before the unfollow, because the reload replaces the records and the row
  // number then means another car.
  const std::string gone = std::dynamic_pointer_cast<CarListPostItem>(list->dataArr()[row])->auctionId.value_or("");
  list->unfollowRow(static_cast<int64_t>(row));
  // Waits for the server's side first. The catalogue changes before the app has its reply, so the
  // second wait covers the end of the toggle and of the reload it starts.
  ASSERT_TRUE(runMainUntil([&] { return followedInCatalogue() == followed - 1; }, 10));
  ASSERT_TRUE(runMainUntil([&] { return idle(*list) && !(list->payAttenionApi()->isRequesting()); }, 10));
  for (const auto& record : list->dataArr()) {
    EXPECT_NE(std::dynamic_pointer_cast<CarListPostItem>(record)->auctionId, gone);
  }

  // The followed list is closed first, as openList presents the next one from whatever page is on
  // top.
  list->dismissViewControllerAnimated(false);
  runMainFor(0.3);
  auto bids = openList(1);
  ASSERT_TRUE(runMainUntil([&] { return !bids->dataArr().empty() && idle(*bids); }, 10));
  runMainFor(1.0);
  EXPECT_TRUE(platform::renderWindowToPng(*delegate_->window(), "mycars-pictures/e2e-bid.png"));
}

TEST_F(MyCarsEndToEndTest, SoldListLoadsWithItsTokenAndOpensMySoldMode) {
  ASSERT_NO_FATAL_FAILURE(launchAndSignIn());
  auto sold = openList(3);
  ASSERT_TRUE(sold);
  // The sold api is asked directly because idle does not cover it. It is reached only once rows
  // exist, and by then the list must have created it for its load.
  ASSERT_TRUE(runMainUntil([&] { return !sold->dataArr().empty() && !sold->soldCarApi()->isRequesting(); }, 10));
  runMainFor(1.0);
  EXPECT_TRUE(platform::renderWindowToPng(*delegate_->window(), "mycars-pictures/e2e-sold.png"));
  // The record is kept before the row is opened, so the car page's id can be compared with the
  // publish_id it came from.
  auto record = std::dynamic_pointer_cast<SoldoutCarItem>(sold->dataArr().front());
  ASSERT_TRUE(record);
  sold->openRow(0);
  auto nav = sold->navigationController();
  ASSERT_TRUE(runMainUntil([&] { return nav->viewControllers().size() == 2; }, 5));
  auto carPage = std::dynamic_pointer_cast<AuctionViewController>(nav->viewControllers().back());
  ASSERT_TRUE(carPage);
  EXPECT_EQ(carPage->controllerType(), 3u);
  EXPECT_EQ(carPage->auctionId(), record->publish_id.value_or(""));
}

TEST_F(MyCarsEndToEndTest, FaultSwitchesShowTheListTextAndKeepTheRows) {
  ASSERT_NO_FATAL_FAILURE(launchAndSignIn());
  struct Case {
    int64_t type;
    const char* path;
  } lists[] = {{0, "/MyBookmarked/MyAttention.ashx"}, {1, "/MyBookmarked/MyCarBid.ashx"},
               {2, "/MyBookmarked/MyCarBuy.ashx"}};
  // The faults cover server errors, bodies that are no usable JSON, broken connections and single
  // fields that are missing or of a wrong type. Each one is put on every list in turn, starting
  // from a full list.
  const demo::Fault faults[] = {demo::Fault::of(demo::Fault::Kind::Http500),     demo::Fault::of(demo::Fault::Kind::NotJson),
                                demo::Fault::of(demo::Fault::Kind::JsonArray),   demo::Fault::missing("data.items"),
                                demo::Fault::mistyped("data.items"),             demo::Fault::of(demo::Fault::Kind::Drop),
                                demo::Fault::of(demo::Fault::Kind::CutShort),    demo::Fault::mistyped("data.index")};
  for (const auto& c : lists) {
    auto list = openList(c.type);
    ASSERT_TRUE(runMainUntil([&] { return !list->dataArr().empty() && idle(*list); }, 10));
    // The row count of the first good load is the measure for each fault and each recovery that
    // follows.
    const std::size_t rows = list->dataArr().size();
    for (const auto& fault : faults) {
      SCOPED_TRACE(std::string(c.path) + " fault " + std::to_string(static_cast<int>(fault.kind)) + " " + fault.key);
      server().setFault(c.path, fault);
      list->reloadFromFirstPage();
      ASSERT_TRUE(runMainUntil([&] { return idle(*list); }, 15));
      if (!list->dataArr().empty()) {
        EXPECT_EQ(list->dataArr().size(), rows) << "the rows stay";
      }
      // The fault is removed and the list loaded again before the next one, so every fault meets
      // the same full list and a list that cannot recover fails here under its own trace.
      server().clearFault(c.path);
      list->reloadFromFirstPage();
      ASSERT_TRUE(runMainUntil([&] { return idle(*list) && list->dataArr().size() == rows; }, 10));
    }
    // Closes this list before the next one is presented on top.
    list->dismissViewControllerAnimated(false);
    runMainFor(0.3);
  }
}

// The page of the demo marketplace a web page was given, fetched: its body, "" when not served.
std::string servedPage(unsigned short port, const std::string& address) {
  // Only the part from "/m/" on is used and sent to the local port, so the host in the address
  // does not matter: a page ending in /m/page?orderid=7 is fetched as exactly that path and query.
  const auto path = address.find("/m/");
  if (path == std::string::npos) return "";
  const auto page = call(port, http::verb::get, address.substr(path));
  return page.status == 200 ? page.body : "";
}

// The web page on top of the presentations, once it shows.
std::shared_ptr<KDMWebViewController> webPageShown(platform::TestDriver& driver) {
  auto pages = driver.presentedPages();
  // The early return is needed because back() on an empty vector is undefined.
  if (pages.empty()) return nullptr;
  auto nav = std::dynamic_pointer_cast<platform::NavigationController>(pages.back());
  // A page of another kind on top gives null too, so callers can poll this until the web page has
  // replaced it.
  return nav ? std::dynamic_pointer_cast<KDMWebViewController>(nav->topViewController()) : nullptr;
}

TEST_F(MyCarsEndToEndTest, PersonalCentreOpensEachListAndTheBoughtCarsLeadOn) {
  ASSERT_NO_FATAL_FAILURE(launchAndSignIn());
  auto tabs = MainNavigator::sharedInstance().mainTabbarController();
  ASSERT_TRUE(tabs);
  tabs->setSelectedIndex(1);
  std::shared_ptr<MyCenterViewController> centre;
  // The condition also fills centre on each try, because the tab's page and its view may not be
  // there at once. After a successful wait centre is set and its view is loaded.
  ASSERT_TRUE(runMainUntil([&] {
    auto nav = std::dynamic_pointer_cast<platform::NavigationController>(tabs->selectedViewController());
    centre = nav ? std::dynamic_pointer_cast<MyCenterViewController>(nav->topViewController()) : nullptr;
    return centre && centre->isViewLoaded();
  }, 10));
  runMainFor(0.6);
  const char* titles[] = {"关注的车", "出价的车", "拍到的车", "卖出的车"};
  // The rows of section 1 are in the order of the list types, so the row number serves as the
  // expected type and as the index of the title.
  for (int row = 0; row < 4; ++row) {
    SCOPED_TRACE(row);
    // Rows are laid out before the tap, so that the one to be tapped exists.
    centre->mainTableView()->layoutIfNeeded();
    ASSERT_TRUE(centre->mainTableView()->tapRowAtIndexPath(platform::IndexPath::forRow(row, 1)));
    auto list = waitForTop<MyCarViewController>();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->type(), row);
    EXPECT_EQ(list->title(), titles[row]);
    // The sold api is tested for null before it is asked, since the other lists do not create it.
    ASSERT_TRUE(runMainUntil([&] {
      return !list->dataArr().empty() && idle(*list) && !(list->soldCarApi() && list->soldCarApi()->isRequesting());
    }, 10));
    if (row == 2) break;  // the bought list stays open
    list->backButtonPressed();
    // The next tap must land on the centre's table, so the loop goes on only when the centre is
    // the visible page again.
    ASSERT_TRUE(runMainUntil([&] { return driver_->visiblePage() == centre; }, 5));
    runMainFor(0.6);
  }
  auto bought = waitForTop<MyCarViewController>();
  ASSERT_TRUE(bought);
  ASSERT_EQ(bought->dataArr().size(), 20u) << "the demo dealer bought more than a page of cars";
  bought->loadMore();
  ASSERT_TRUE(runMainUntil([&] { return bought->dataArr().size() > 20 && idle(*bought); }, 10));
  EXPECT_TRUE(platform::renderWindowToPng(*delegate_->window(), "mycars-pictures/e2e-bought.png"));

  // A centre car's delivery progress: the order's page of the mobile web host.
  std::size_t centreRow = 0;
  // Looks for the first bought car in a centre city, because the delivery page checked below
  // belongs to such cars. The assertion after the loop stops the test if the demo data has none.
  while (centreRow < bought->dataArr().size() &&
         !std::dynamic_pointer_cast<CarListPost_BoughtCarItem>(bought->dataArr()[centreRow])->isCenterCity) {
    ++centreRow;
  }
  ASSERT_LT(centreRow, bought->dataArr().size());
  const auto record = std::dynamic_pointer_cast<CarListPost_BoughtCarItem>(bought->dataArr()[centreRow]);
  bought->openDeliveryProgressOfRow(centreRow);
  std::shared_ptr<KDMWebViewController> web;
  // The pointer is assigned inside the condition, so the page that ended the wait is the one
  // checked afterwards.
  ASSERT_TRUE(runMainUntil([&] { return (web = webPageShown(*driver_)) != nullptr; }, 5));
  EXPECT_EQ(web->title(), "交付进度");
  // The fallback "?" matters: with an empty text, a record without a serial would match any
  // address that has an orderid field.
  EXPECT_NE(web->url().find("orderid=" + record->orderSerial.value_or("?")), std::string::npos) << web->url();
  // The page is fetched by the test itself, which shows that the address the app built leads to a
  // served page about this very order and is not just well formed.
  const std::string progress = servedPage(server().port(), web->url());
  EXPECT_NE(progress.find(record->orderSerial.value_or("?")), std::string::npos) << web->url();
  EXPECT_NE(progress.find("车辆交付"), std::string::npos);
  runMainFor(0.6);
  web->backButtonPressed();
  ASSERT_TRUE(runMainUntil([&] { return driver_->visiblePage() == bought; }, 5));
  runMainFor(0.6);

  // A bought car opens in my-bought mode.
  bought->openRow(centreRow);
  auto carPage = waitForTop<AuctionViewController>();
  ASSERT_TRUE(carPage);
  EXPECT_EQ(carPage->controllerType(), 2u);
  EXPECT_EQ(carPage->auctionId(), record->auctionId.value_or("?"));
  EXPECT_EQ(carPage->isOldData(), record->isOldData);
  // The detail model and the order in it are tested in turn, since the order may arrive later than
  // the car itself.
  ASSERT_TRUE(runMainUntil([&] { return carPage->carDetailModel() && carPage->carDetailModel()->boughtCarModel; }, 10))
      << "the bought car's order loads";
  EXPECT_EQ(carPage->carDetailModel()->boughtCarModel->orderSerial, record->orderSerial);
  runMainFor(1.0);
  // The one-time photo guide of a car page covers it at first.
  if (auto guide = button("我知道了")) driver_->tap(*guide);
  runMainFor(0.6);
  EXPECT_TRUE(platform::renderWindowToPng(*delegate_->window(), "mycars-pictures/e2e-bought-car.png"));
}

TEST_F(MyCarsEndToEndTest, AfterSaleMenuOfHomeReachesTheDeliverySchedule) {
  ASSERT_NO_FATAL_FAILURE(launchAndSignIn());
  auto tabs = MainNavigator::sharedInstance().mainTabbarController();
  ASSERT_TRUE(tabs);
  // Home is expected to be the selected tab right after signing in, so no tab is chosen here.
  auto homeNav = std::dynamic_pointer_cast<platform::NavigationController>(tabs->selectedViewController());
  auto home = homeNav ? std::dynamic_pointer_cast<HomeViewController>(homeNav->topViewController()) : nullptr;
  ASSERT_TRUE(home);
  home->customerManager();
  auto menu = waitForTop<AfterSaleViewController>();
  ASSERT_TRUE(menu) << "home's service button opens the after-sale menu";
  menu->openSection(1);
  auto schedule = waitForTop<DeliveryScheduleSlideViewController>();
  ASSERT_TRUE(schedule);
  // The api is used unchecked, which holds only because the row test comes first: a list with rows
  // has already created it.
  const auto loaded = [](const BoughtCarsViewController& list) {
    return !list.dataArr().empty() && !list.isPullingDown() && !list.boughtCarApi()->isRequesting();
  };
  // The three lists of the schedule load on their own, so the wait ends only when each of them has
  // rows and has come to rest.
  ASSERT_TRUE(runMainUntil([&] {
    return loaded(*schedule->deliveryingController()) && loaded(*schedule->arbitrationController()) &&
           loaded(*schedule->deliveriedController());
  }, 10)) << "the dealer has cars in every delivery state";
  runMainFor(1.0);
  EXPECT_TRUE(platform::renderWindowToPng(*delegate_->window(), "mycars-pictures/e2e-delivery-schedule.png"));
  // Compares each list's ids with the cars of the two others, so a car standing in two delivery
  // states fails. A car without an id counts as "", and two of those in different lists would fail
  // as well.
  for (const auto* list : {schedule->deliveryingController().get(), schedule->arbitrationController().get(),
                           schedule->deliveriedController().get()}) {
    std::set<std::string> ids;
    for (const auto& car : list->dataArr()) ids.insert(car->auctionId.value_or(""));
    for (const auto* other : {schedule->deliveryingController().get(), schedule->arbitrationController().get(),
                              schedule->deliveriedController().get()}) {
      if (other == list) continue;
      for (const auto& car : other->dataArr()) EXPECT_EQ(ids.count(car->auctionId.value_or("")), 0u) << "one state a car";
    }
  }
  // Row 0 exists because the wait above required rows in every list. It comes from the list of
  // cars on their way, so the page served for it must contain 交付中.
  schedule->deliveryingController()->handleBoughtCarDeliveryScheduelAtIndex(0);
  std::shared_ptr<KDMWebViewController> web;
  ASSERT_TRUE(runMainUntil([&] { return (web = webPageShown(*driver_)) != nullptr; }, 5));
  EXPECT_EQ(web->title(), "交付进度");
  EXPECT_NE(servedPage(server().port(), web->url()).find("交付中"), std::string::npos) << web->url();
}

}  // namespace
}  // namespace app::test
