// The car list's bar and tabs against the demo marketplace, driven by taps: a dealer signs in,
// opens the list from home, picks a brand and one of its series, ticks two prices, sorts by price,
// watches the list narrow, switches to 喜欢, follows a car there and finds it followed in 全部.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "app/MainNavigator.h"
#include "demo/CarCatalogue.h"
#include "demo/CarDetailEndpoints.h"
#include "demo/CoreEndpoints.h"
#include "demo/DiscoveryEndpoints.h"
#include "demo/PictureEndpoints.h"
#include "discovery/BranchViewController.h"
#include "discovery/ChooseCarViewController.h"
#include "discovery/ChooseLikeCarViewController.h"
#include "discovery/ClassifyViewController.h"
#include "discovery/FilterCircleTableViewCell.h"
#include "discovery/LocationManager.h"
#include "discovery/SortViewController.h"
#include "platform/foundation/Text.h"
#include "platform/render/Render.h"
#include "platform/ui/NavigationController.h"
#include "tests/support/LiveAppTest.h"

namespace app::test {
namespace {

using platform::IndexPath;

// Runs the whole car list against a demo server in one long scenario, where each stage starts from
// the filters the previous one left. The fixture's endpoints share one market and one catalogue,
// so the test can follow a car through the page and then read the result straight from the
// catalogue. After each choice it spins the main loop until the selection page is closed and the
// list's request is over, and only then reads the cars. The last stage clears the filters and
// pages through the list to find the followed car.
class CarListBarEndToEndTest : public LiveAppTest {
 protected:
  void SetUp() override {
    LiveAppTest::SetUp();
    // The core endpoints come first because they return the market that the detail and discovery
    // endpoints are given.
    market_ = demo::installCoreEndpoints(server());
    cars_ = std::make_shared<demo::CarCatalogue>(server().baseUrl());
    demo::installPictureEndpoints(server());
    demo::installCarDetailEndpoints(server(), market_, cars_);
    demo::installDiscoveryEndpoints(server(), market_, cars_);
    // The pictures rendered during the test are written here; a folder that already exists is no
    // error.
    std::filesystem::create_directories("discovery-pictures");
  }
  // Looks for the list as the first page of a presented navigation controller. It returns null
  // while the list is not up yet, so it can be polled.
  std::shared_ptr<ChooseCarViewController> shownList() {
    for (const auto& page : driver_->presentedPages()) {
      auto nav = std::dynamic_pointer_cast<platform::NavigationController>(page);
      if (nav && !nav->viewControllers().empty()) {
        if (auto found = std::dynamic_pointer_cast<ChooseCarViewController>(nav->viewControllers().front())) return found;
      }
    }
    return nullptr;
  }
  // The layout must run before the button is looked up, because the bar builds its buttons while
  // laying out. A missing button gives false instead of a crash.
  bool tapBar(ChooseCarViewController& list, long index) {
    list.barView()->layoutIfNeeded();
    auto button = list.barView()->buttonAtIndex(index);
    return button && driver_->tap(*button);
  }
  // Before the first request there is no api object, and that counts as not idle, so a wait cannot
  // end before loading has begun.
  bool listIdle(const ChooseCarViewController& list) { return list.api() && !list.api()->isRequesting(); }

  std::shared_ptr<demo::CoreMarket> market_;
  std::shared_ptr<demo::CarCatalogue> cars_;
};

TEST_F(CarListBarEndToEndTest, BrandSeriesPricesSortThenFollowInTheLikedTab) {
  ASSERT_NO_FATAL_FAILURE(launchAndSignIn());
  LocationManager::saveSelectedCityNames({"北京", "上海", "杭州", "广州"});
  ASSERT_TRUE(driver_->tapText("选车"));
  std::shared_ptr<ChooseCarViewController> list;
  // The assignment inside the condition keeps the controller from the poll in which it first
  // appears; the later parts then check that same object.
  ASSERT_TRUE(runMainUntil([&] { return (list = shownList()) && listIdle(*list) && !list->dataArr().empty(); }, 10));
  runMainFor(0.5);
  // This is the number of cars loaded so far, not the server's total, since the list loads page by
  // page.
  const auto everything = list->dataArr().size();

  // 品牌: the picker loads; the dealer opens 丰田 and chooses its first series.
  ASSERT_TRUE(tapBar(*list, 0));
  auto picker = list->branchViewcontroller();
  ASSERT_TRUE(runMainUntil([&] { return !picker->brandInfoArr().empty() && !picker->api()->isRequesting(); }, 10));
  auto& brands = *picker->brandTableView()->tableView();
  std::optional<IndexPath> toyota;
  // Table sections are not numbered like the brand groups, so sectionOfGroup translates the group
  // index into the section to tap.
  for (std::size_t g = 0; g < picker->brandInfoArr().size() && !toyota; ++g) {
    const auto& group = picker->brandInfoArr()[g]->brandArr;
    for (std::size_t r = 0; r < group.size(); ++r)
      if (group[r]->brandName == "丰田") toyota = IndexPath::forRow(static_cast<int>(r), picker->sectionOfGroup(g));
  }
  ASSERT_TRUE(toyota);
  brands.scrollToRowAtIndexPath(*toyota, platform::TableViewScrollPosition::Top, false);
  brands.layoutIfNeeded();
  ASSERT_TRUE(brands.tapRowAtIndexPath(*toyota));
  runMainFor(0.4);
  auto panel = picker->seriesTableView()->tableView();
  panel->layoutIfNeeded();
  EXPECT_TRUE(platform::renderWindowToPng(*delegate_->window(), "discovery-pictures/e2e-brand-series.png"));
  // The series with the most cars.
  const auto& makers = picker->seriesTableView()->model()->manufacturersArr;
  ASSERT_FALSE(makers.empty());
  const auto& seriesList = makers.front()->seriesArr;
  ASSERT_FALSE(seriesList.empty());
  // The car counts are texts and are compared as integers, since as text "9" would beat "10". A
  // missing count is 0, and of equal counts the first series wins.
  const auto most = std::max_element(seriesList.begin(), seriesList.end(), [](const auto& a, const auto& b) {
    return platform::integerValue(a->carNum.value_or("0")) < platform::integerValue(b->carNum.value_or("0"));
  });
  // Section 2 of the panel lists the series of the first maker, so the offset within that maker's
  // list is the row.
  const IndexPath seriesRow = IndexPath::forRow(static_cast<int>(most - seriesList.begin()), 2);
  ASSERT_TRUE(panel->tapRowAtIndexPath(seriesRow));
  ASSERT_TRUE(runMainUntil([&] { return !list->currentSelectionController() && listIdle(*list); }, 10));
  const std::string series = picker->model().seriesName;
  ASSERT_FALSE(list->dataArr().empty());
  EXPECT_LT(list->dataArr().size(), everything) << "the list narrows to the series";
  // rfind with position 0 only looks at the start, so this asks whether the title begins with the
  // brand.
  for (const auto& car : list->dataArr()) EXPECT_EQ(car->auctionTitle.value_or("").rfind("丰田", 0), 0u);
  list->barView()->layoutIfNeeded();
  EXPECT_EQ(list->barView()->labelAtIndex(0)->text(), series);

  // 筛选: the price band of the cheapest car shown and the band above it, then confirm.
  const auto bandOf = [](double price) { return price < 3 ? 0 : price < 5 ? 1 : price < 10 ? 2 : price < 20 ? 3 : 4; };
  const double bounds[] = {0, 3, 5, 10, 20, 1e9};
  double cheapest = 1e9;
  for (const auto& car : list->dataArr()) cheapest = std::min(cheapest, platform::doubleValue(car->pricesStart.value_or("0")));
  // Capping at 3 keeps low + 1 a valid button: a cheapest price of 25 is band 4, so bands 3 and 4
  // are ticked. A cheapest price of 6.5 is band 2, so bands 2 and 3 are ticked and prices from 5
  // to below 20 are expected.
  const int low = std::min(bandOf(cheapest), 3);
  ASSERT_TRUE(tapBar(*list, 1));
  runMainFor(0.2);
  auto filter = list->classiyfyViewController();
  filter->tableView()->layoutIfNeeded();
  auto prices = std::dynamic_pointer_cast<FilterCircleTableViewCell>(filter->tableView()->cellForRowAtIndexPath(IndexPath::forRow(0, 0)));
  ASSERT_TRUE(prices);
  ASSERT_TRUE(driver_->tap(*prices->buttonAtIndex(static_cast<std::size_t>(low))));
  ASSERT_TRUE(driver_->tap(*prices->buttonAtIndex(static_cast<std::size_t>(low + 1))));
  // The badge already counts the two ticks before the choice is confirmed.
  EXPECT_EQ(list->numberLabel()->text(), "2");
  ASSERT_TRUE(driver_->tap(*filter->finishedButton()));
  ASSERT_TRUE(runMainUntil([&] { return !list->currentSelectionController() && listIdle(*list); }, 10));
  ASSERT_FALSE(list->dataArr().empty()) << "the cheapest car is still there";
  for (const auto& car : list->dataArr()) {
    const double price = platform::doubleValue(car->pricesStart.value_or("0"));
    // Two neighbouring bands join into one unbroken range, so one lower and one upper limit are
    // enough.
    EXPECT_TRUE(price >= bounds[low] && price < bounds[low + 2]) << car->auctionTitle.value_or("") << " " << price;
  }

  // 排序: 车价由低到高.
  ASSERT_TRUE(tapBar(*list, 2));
  runMainFor(0.2);
  auto sort = list->sortViewController();
  ASSERT_TRUE(sort->tableView()->tapRowAtIndexPath(IndexPath::forRow(2, 0)));
  ASSERT_TRUE(runMainUntil([&] { return !list->currentSelectionController() && listIdle(*list); }, 10));
  std::vector<double> shown;
  for (const auto& car : list->dataArr()) shown.push_back(platform::doubleValue(car->pricesStart.value_or("0")));
  // Cars of equal price may stand in any order; only a drop in price fails.
  EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
  list->barView()->layoutIfNeeded();
  EXPECT_EQ(list->barView()->labelAtIndex(2)->text(), "由低到高");
  runMainFor(1.0);
  EXPECT_TRUE(platform::renderWindowToPng(*delegate_->window(), "discovery-pictures/e2e-narrowed.png"));

  // 喜欢: follow the first car nobody follows, then find it followed in 全部.
  ASSERT_TRUE(driver_->tap(*list->tabButton(ChooseCarViewController::kLikedTabTag)));
  auto liked = list->likeViewController();
  // The liked page makes its own request, so its api is checked for existence before it is asked
  // whether it is busy.
  ASSERT_TRUE(runMainUntil([&] { return liked->likeCarsListApi() && !liked->likeCarsListApi()->isRequesting() && !liked->dataArr().empty(); }, 10));
  std::size_t row = 0;
  while (row < liked->dataArr().size() && liked->dataArr()[row]->isAttention == "1") ++row;
  // Stops here if every loaded car is already followed, as row would then lie past the end of the
  // list.
  ASSERT_LT(row, liked->dataArr().size());
  // The car is remembered by id because its row in this tab says nothing about its row in 全部.
  const std::string publishId = liked->dataArr()[row]->Id.value_or("");
  // Following is asynchronous: the row's flag turns to "1" later, hence the wait.
  liked->payAttentionToACar(static_cast<int64_t>(row));
  ASSERT_TRUE(runMainUntil([&] { return liked->dataArr()[row]->isAttention == "1"; }, 10));
  runMainFor(1.0);
  EXPECT_TRUE(platform::renderWindowToPng(*delegate_->window(), "discovery-pictures/e2e-liked.png"));
  // Reads the server's side, which shows that the follow reached the catalogue and did not just
  // change the page. The at call throws if there is no entry under this key, where operator[]
  // would quietly add one.
  EXPECT_TRUE(cars_->byPublishId(publishId)->stakes.at("10086").attention);

  ASSERT_TRUE(driver_->tap(*list->tabButton(ChooseCarViewController::kAllTabTag)));
  runMainFor(0.2);
  EXPECT_FALSE(list->currentSelectionController());
  // The list as the dealer left it, asked again: the car is followed there too.
  list->postModel() = ChooseCarSelectionsModel{};
  // With a fresh model the series, price and sort choices no longer apply, so the followed car can
  // be served whatever its brand or price.
  list->refreshData();
  ASSERT_TRUE(runMainUntil([&] { return listIdle(*list); }, 10));
  // Loads page after page until the car turns up or the cursor is "-1", which marks the last page.
  while (std::none_of(list->dataArr().begin(), list->dataArr().end(), [&](const auto& car) { return car->Id == publishId; }) &&
         list->lastPublishId() != "-1") {
    const auto before = list->dataArr().size();
    list->loadNextPageData();
    // A page has arrived once the list has grown or the cursor has reached its end. If neither
    // happens the wait times out and fails the test, so the loop cannot run forever.
    ASSERT_TRUE(runMainUntil([&] { return listIdle(*list) && (list->dataArr().size() > before || list->lastPublishId() == "-1"); }, 10));
  }
  auto found = std::find_if(list->dataArr().begin(), list->dataArr().end(), [&](const auto& car) { return car->Id == publishId; });
  // Paging may have ended without finding the car, so this must hold before the iterator is
  // dereferenced.
  ASSERT_NE(found, list->dataArr().end());
  EXPECT_EQ((*found)->isAttention, "1");
}

}  // namespace
}  // namespace app::test
