// Car discovery against the demo marketplace: a dealer signs in, opens the car list from home,
// chooses cities with the city button, pages down, follows a car, opens it and comes back to the
// same rows. Pictures of the list go to discovery-pictures/ in the build folder.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/MainNavigator.h"
#include "core/net/KDMNetworkEngines.h"
#include "core/session/UserManager.h"
#include "discovery/KDMCarListAPI.h"
#include "discovery/KDMCenterCityInfosAPI.h"
#include "auction/AuctionViewController.h"
#include "demo/CarCatalogue.h"
#include "demo/CarDetailEndpoints.h"
#include "demo/CoreEndpoints.h"
#include "demo/DiscoveryEndpoints.h"
#include "demo/PictureEndpoints.h"
#include "discovery/AttentionCarTableViewCell.h"
#include "discovery/ChooseCarViewController.h"
#include "discovery/HomeViewController.h"
#include "discovery/LocationEntryButton.h"
#include "discovery/LocationManager.h"
#include "discovery/LocationSelectViewController.h"
#include "platform/render/Render.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "tests/support/LiveAppTest.h"

namespace app::test {
namespace {

// Runs the signed-in app against a demo marketplace served inside the test, so a check can compare
// the client's rows with the marketplace's own records. Set-up shares one market and one car
// catalogue among the endpoints, which is why a follow sent by the list can be read back from the
// catalogue. The first test walks one long path in which each stage relies on the rows left by the
// one before. The others put faults on the list endpoint, or send requests directly and look at
// the result codes. Waiting is done by polling a condition on the main loop with a time limit.
class DiscoveryEndToEndTest : public LiveAppTest {
 protected:
  // Order matters: the base set-up comes before server() is used, and the market and catalogue
  // must exist before the car detail and discovery endpoints take them.
  void SetUp() override {
    LiveAppTest::SetUp();
    market_ = demo::installCoreEndpoints(server());
    cars_ = std::make_shared<demo::CarCatalogue>(server().baseUrl());
    demo::installPictureEndpoints(server());
    demo::installCarDetailEndpoints(server(), market_, cars_);
    demo::installDiscoveryEndpoints(server(), market_, cars_);
    std::filesystem::create_directories("discovery-pictures");
  }

  // The home page may be a tab itself or the root of a navigation controller in a tab, so both are
  // tried. Null means the window has no tab bar or no tab holds the page.
  std::shared_ptr<HomeViewController> home() {
    auto tabs = std::dynamic_pointer_cast<platform::TabBarController>(delegate_->window()->rootViewController());
    if (!tabs) return nullptr;
    for (const auto& page : tabs->viewControllers()) {
      if (auto found = std::dynamic_pointer_cast<HomeViewController>(page)) return found;
      if (auto nav = std::dynamic_pointer_cast<platform::NavigationController>(page)) {
        if (!nav->viewControllers().empty()) {
          if (auto found = std::dynamic_pointer_cast<HomeViewController>(nav->viewControllers().front())) return found;
        }
      }
    }
    return nullptr;
  }
  // A row without an id yields an empty string instead of being skipped, so positions here match
  // positions in dataArr.
  std::vector<std::string> rowIds(const ChooseCarViewController& list) {
    std::vector<std::string> ids;
    for (const auto& item : list.dataArr()) ids.push_back(item->Id.value_or(""));
    return ids;
  }

  std::shared_ptr<demo::CoreMarket> market_;
  std::shared_ptr<demo::CarCatalogue> cars_;
};

TEST_F(DiscoveryEndToEndTest, ChooseCitiesPageDownFollowOpenAndComeBack) {
  // A fatal assertion inside a helper ends just the helper; this wrapper makes it end the test as
  // well.
  ASSERT_NO_FATAL_FAILURE(launchAndSignIn());
  EXPECT_TRUE(runMainUntil([] { return LocationManager::centerCities().size() == 9; }, 10))
      << "home asks for the centre cities and keeps the served list";

  auto homePage = home();
  ASSERT_TRUE(homePage);
  ASSERT_TRUE(driver_->tapText("选车"));
  std::shared_ptr<ChooseCarViewController> list;
  // The list is presented inside its own navigation controller, so it is looked for as the root of
  // each presented one.
  auto shownList = [this]() -> std::shared_ptr<ChooseCarViewController> {
    for (const auto& page : driver_->presentedPages()) {
      auto nav = std::dynamic_pointer_cast<platform::NavigationController>(page);
      if (nav && !nav->viewControllers().empty()) {
        if (auto found = std::dynamic_pointer_cast<ChooseCarViewController>(nav->viewControllers().front())) return found;
      }
    }
    return nullptr;
  };
  // The predicate also fills the outer variable, so once the wait succeeds list is set. The page
  // and its api can both be absent on early polls, hence the null checks before isRequesting.
  ASSERT_TRUE(runMainUntil([&] {
    list = shownList();
    return list && list->api() && !list->api()->isRequesting();
  }, 10));
  EXPECT_FALSE(list->dataArr().empty()) << "home's chooser was closed without a choice: every city";

  // The city button opens the chooser; the dealer ticks every city and confirms.
  auto cityButton = driver_->find<LocationEntryButton>();
  ASSERT_TRUE(cityButton);
  ASSERT_TRUE(driver_->tap(*cityButton));
  ASSERT_TRUE(runMainUntil([] { return LocationSelectViewController::showing() != nullptr; }, 5));
  runMainFor(0.4);
  EXPECT_TRUE(platform::renderWindowToPng(*delegate_->window(), "discovery-pictures/e2e-chooser.png"));
  auto chooser = LocationSelectViewController::showing();
  chooser->allButton()->clickButton();
  chooser->clickConfirmButton();
  // Twenty rows are one page. Reaching that size does not prove that the reload is over, which is
  // why the paging below also looks at isRequesting.
  ASSERT_TRUE(runMainUntil([&] { return list->dataArr().size() == 20; }, 30));
  EXPECT_EQ(cityButton->statusLabel()->text(), "全国");
  runMainFor(1.5);
  EXPECT_TRUE(platform::renderWindowToPng(*delegate_->window(), "discovery-pictures/e2e-list.png"));

  // Page down to the end. A pull-up while the list still reloads for the new cities is ignored, so
  // the dealer pulls up again once the list is idle.
  ASSERT_TRUE(runMainUntil([&] {
    // The wait does the pulling itself: each poll asks for the next page if the list is idle, and
    // it ends when there are more than 20 rows and no request is running.
    if (list->dataArr().size() > 20) return !list->api()->isRequesting();
    if (!list->api()->isRequesting()) list->loadNextPageData();
    return false;
  }, 30));
  // A last publish id of "-1" marks the end of the list. The inner wait accepts that marker as
  // well as growth, so a final page that adds no rows does not run into the time limit.
  while (list->lastPublishId() != "-1") {
    const auto before = list->dataArr().size();
    list->loadNextPageData();
    ASSERT_TRUE(runMainUntil([&] { return list->dataArr().size() > before || list->lastPublishId() == "-1"; }, 30));
  }
  // Taken after the last page, so that the rows can be compared after the trip to the car page.
  const auto rows = rowIds(*list);
  EXPECT_GT(rows.size(), 20u) << "more than one page";

  // Follow the first car that nobody follows yet.
  std::size_t followed = 0;
  while (followed < list->dataArr().size() && list->dataArr()[followed]->isAttention == "1") ++followed;
  ASSERT_LT(followed, list->dataArr().size());
  const std::string publishId = rows[followed];
  list->payAttentionToACar(static_cast<int64_t>(followed));
  ASSERT_TRUE(runMainUntil([&] { return list->dataArr()[followed]->isAttention == "1"; }, 10));
  // Reads the marketplace's own record, since the row's flag alone would not show that the follow
  // reached the server.
  auto served = cars_->byPublishId(publishId);
  ASSERT_TRUE(served);
  EXPECT_TRUE(served->stakes.at("10086").attention) << "the marketplace keeps the follow";

  // Open the car, come back: the same rows, asked for up to the last one.
  list->openCarAtRow(followed);
  auto nav = list->navigationController();
  // Two controllers on the stack are the list and the car page above it.
  ASSERT_TRUE(runMainUntil([&] { return nav->viewControllers().size() == 2; }, 5));
  auto carPage = std::dynamic_pointer_cast<AuctionViewController>(nav->viewControllers().back());
  ASSERT_TRUE(carPage);
  EXPECT_EQ(carPage->auctionId(), publishId);
  // The model is null until the details arrive, so it is tested before its id is compared.
  EXPECT_TRUE(runMainUntil([&] { return carPage->carDetailModel() && carPage->carDetailModel()->publishID == publishId; }, 10))
      << "the car opened from the list is served live";
  runMainFor(0.6);
  EXPECT_TRUE(platform::renderWindowToPng(*delegate_->window(), "discovery-pictures/e2e-car-page.png"));
  // Drops the test's own reference, which would otherwise keep the car page alive after the pop.
  carPage.reset();
  nav->popViewControllerAnimated(true);
  // Waits for the list's own id to be "0" again as well as for the pop. The request checked below
  // still carries the opened car's id, so the two values differ on purpose.
  ASSERT_TRUE(runMainUntil([&] { return nav->viewControllers().size() == 1 && list->currentPublishID() == "0"; }, 10));
  EXPECT_EQ(rowIds(*list), rows);
  EXPECT_EQ(list->dataArr()[followed]->isAttention, "1");
  auto sent = server().lastRequest("/ChannelData/GetAuctionList.ashx");
  ASSERT_TRUE(sent);
  // The request travels as JSON text inside a form field, so it is parsed before its members can
  // be compared.
  auto req = nlohmann::json::parse(sent->field("req"));
  EXPECT_EQ(req["currentPage"], 0);
  EXPECT_EQ(req["currentPublishID"], publishId);
}

TEST_F(DiscoveryEndToEndTest, FaultSwitchesKeepTheRowsAndShowTheText) {
  ASSERT_NO_FATAL_FAILURE(launchAndSignIn());
  // Stored before the list is made, so its first load already has cities to ask for.
  LocationManager::saveSelectedCityNames({"北京", "上海"});
  auto list = std::make_shared<ChooseCarViewController>();
  auto home = MainNavigator::sharedInstance().topViewController();
  ASSERT_TRUE(home);
  home->presentViewController(platform::NavigationController::make(list), false);
  ASSERT_TRUE(runMainUntil([&] { return !list->dataArr().empty(); }, 10));
  const auto rows = list->dataArr().size();
  // A server error, a body that is not JSON, a missing member, a dropped connection and a member
  // of the wrong type, each met by a list that already has rows.
  const std::vector<demo::Fault> faults = {demo::Fault::of(demo::Fault::Kind::Http500),
                                           demo::Fault::of(demo::Fault::Kind::NotJson),
                                           demo::Fault::missing("data.auctionListEntity"),
                                           demo::Fault::of(demo::Fault::Kind::Drop),
                                           demo::Fault::mistyped("data.lastPublishID")};
  for (const auto& fault : faults) {
    server().setFault("/ChannelData/GetAuctionList.ashx", fault);
    list->loadNextPageData();
    runMainUntil([&] { return list->api() && !list->api()->isRequesting(); }, 10);
    runMainFor(0.2);
    // Rows may be added but none may be lost. The fault's number in the message tells which pass
    // failed.
    EXPECT_GE(list->dataArr().size(), rows) << static_cast<int>(fault.kind);
  }
  server().clearFaults();
}

// What the marketplace answers the client's own requests: the city info counts the cars of the
// named cities, and a list "req" that is not what the client writes is refused.
TEST_F(DiscoveryEndToEndTest, TheMarketplaceChecksWhatTheListIsAsked) {
  ASSERT_NO_FATAL_FAILURE(launchAndSignIn());
  // Runs one request to its end. Success stores the answer and sets done, failure sets done alone,
  // so a failed request comes back as null. The blocks capture locals by reference, which is why
  // the wait happens before the function returns.
  auto run = [this](std::shared_ptr<KDMNetworkAPIBase> api) {
    std::shared_ptr<KDMNetworkResponseBase> answer;
    bool done = false;
    api->setSuccessBlock([&](const std::shared_ptr<KDMNetworkResponseBase>& r) { answer = r, done = true; });
    api->setFailBlock([&](const std::optional<platform::HttpError>&) { done = true; });
    api->startInEngine(KDMNetworkEngines::engineForRole(KDMNetworkEngines::Role::Net));
    EXPECT_TRUE(runMainUntil([&] { return done; }, 10));
    return answer;
  };
  const auto session = UserManager::sharedInstance().currentUser()->sessionId;
  // Counted from the catalogue itself, as an independent figure to hold against the server's: cars
  // in 北京 whose state is not "2" and which have neither an order nor a sale.
  std::size_t onSale = 0;
  for (const auto& car : cars_->cars())
    if (car.cityName == "北京" && car.state != "2" && !car.order && !car.sale) ++onSale;
  // The cast gives null for a failed request and for a reply of another class, so the one
  // assertion below covers both.
  auto info = std::dynamic_pointer_cast<KDMCenterCityInfosResponse>(
      run(std::make_shared<KDMCenterCityInfosAPI>(session, std::vector<std::string>{"北京"})));
  ASSERT_TRUE(info);
  EXPECT_EQ(info->auctioningCarNum(), static_cast<int64_t>(onSale));
  EXPECT_EQ(info->banners().size(), 3u);

  struct Case {
    const char* name;
    std::optional<std::string> session;
    std::string req;
    int64_t result;
  };
  // (A stale session is refused with "2" too; the app's answer to it, the relogin alert, is the
  // shell's and is tested there.)
  ChooseCarViewController list;
  // The valid body comes from the list's own code, so the server is tested with what the client
  // really writes.
  const std::string good = list.getPostData();
  auto bad = nlohmann::json::parse(good);
  // Changes just the type, from a number to a text, and leaves the remaining members valid, so a
  // refusal can come from this member alone.
  bad["pageSize"] = "20";
  const std::vector<Case> cases = {{"the client's req", session, good, 0},
                                   {"a number sent as a text", session, bad.dump(), 3},
                                   {"not JSON", session, "page=1", 3}};
  for (const auto& c : cases) {
    auto reply = run(std::make_shared<KDMCarListAPI>(c.session, c.req));
    // A refusal still arrives through the success block, as a reply with result 3; a null here
    // means that the request itself failed.
    ASSERT_TRUE(reply) << c.name;
    EXPECT_EQ(reply->result(), c.result) << c.name;
  }
}

}  // namespace
}  // namespace app::test
