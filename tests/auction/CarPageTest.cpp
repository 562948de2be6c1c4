// The car page against the demo marketplace: opened by a car's publish id as a car list opens it,
// it loads the car's detail and then its report and shows them in the live mode; a listing the
// marketplace does not offer says so and goes back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "auction/AuctionViewController.h"
#include "auction/TenderCell.h"
#include "cardetail/CarDetailInBiddingCell.h"
#include "cardetail/CarPhotoCell.h"
#include "cardetail/CarPhotoCellV3.h"
#include "cardetail/ShowPicGuideViewController.h"
#include "cardetail/KDMDamagePointImageBrowserViewController.h"
#include "cardetail/KDMImageBrowserViewController.h"
#include "cardetail/MapViewController.h"
#include "core/NavigationBarStyle.h"
#include "core/PushLikePresentation.h"
#include "core/net/KDMNetworkEngines.h"
#include "core/session/UserManager.h"
#include "demo/CarCatalogue.h"
#include "demo/CarDetailEndpoints.h"
#include "demo/AuctionEndpoints.h"
#include "demo/CoreEndpoints.h"
#include "demo/DiscoveryEndpoints.h"
#include "demo/LiveAuctionEngine.h"
#include "demo/PictureEndpoints.h"
#include "platform/foundation/Environment.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/CurlHttpClient.h"
#include "platform/render/Render.h"
#include "platform/ui/Label.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Window.h"
#include "tests/support/LiveServerTestBase.h"
#include "ui/TaviProgressHUD.h"

namespace app::test {
namespace {

// Runs the app's real car page against a demo server in the same test, over HTTP, and checks both
// sides: what the page shows and what the marketplace holds afterwards. SetUp() signs in the demo
// dealer and puts a bare list page at the root of a navigation stack. A test picks a car with
// openCar(), opens it with open() or openCarPage(), acts on the page, then reads its cells, its
// detail model, the overlay or the catalogue. Failures are injected per endpoint path and must be
// cleared before the next case. Tests that loop over cases end each one back at the list, because
// the stack and the server live for the whole test.
class CarPageTest : public LiveServerTestBase {
 protected:
  // The order matters: the base comes first because the steps below use server(), and the core
  // endpoints create the market that the other endpoints, the live engine and the dealer's session
  // share. The window comes last, so no page exists before there is an engine, a user and a server
  // to answer it.
  void SetUp() override {
    LiveServerTestBase::SetUp();
    platform::environment().setScreen({375, 667, 2});
    // The client is set for the whole process. The call hands back the one it replaces, which is
    // kept so that TearDown() can restore it for later tests.
    previousClient_ = platform::setHttpClient(std::make_shared<platform::CurlHttpClient>());
    market_ = demo::installCoreEndpoints(server());
    catalogue_ = std::make_shared<demo::CarCatalogue>(server().baseUrl());
    demo::installCarDetailEndpoints(server(), market_, catalogue_);
    demo::installPictureEndpoints(server());
    demo::installDiscoveryEndpoints(server(), market_, catalogue_);
    demo::installAuctionEndpoints(server(), market_, catalogue_);
    // The live page follows its car on the auction channel.
    live_ = std::make_shared<demo::LiveAuctionEngine>(market_, demo::liveSalesFrom(*catalogue_),
                                                      demo::LiveAuctionEngine::Options{false}, catalogue_);
    demo::installLiveAuction(server(), live_);
    // Points the app's own network engine at the test server's address, so requests made through
    // the Net role end at the endpoints installed above.
    engine_ = std::make_shared<KDMNetworkAPIEngine>(server().baseUrl());
    KDMNetworkEngines::setEngineForRole(KDMNetworkEngines::Role::Net, engine_);
    auto user = std::make_shared<KDMUser>();
    // The same id keys the dealer's entry in a car's stakes and the buyer of an order, so the
    // tests can look up at the marketplace what this user did in the page.
    user->userId = demo::kDemoDealerUserId;
    user->sessionId = market_->openSession(demo::kDemoDealerLogin);
    UserManager::sharedInstance().setUser(user);
    // The one-time picture guide has been seen: the pictures show the page itself.
    platform::UserDefaults::standard().setBool(true, kHaveShownPicGuideKey);

    window_ = platform::Window::make();
    // A plain controller stands for the car list. The tests recognise "back at the list" by
    // comparing the top controller with this object.
    list_ = std::make_shared<platform::ViewController>();
    navigation_ = platform::NavigationController::make(list_);
    setupNavigationBarStyle();
    applyNavigationBarStyle(*navigation_->navigationBar());
    window_->setRootViewController(navigation_);
    window_->makeKeyAndVisible();
    runMainFor(0.05);
  }
  void TearDown() override {
    // Gives delayed work, such as a running transition or a timed pop, a chance to finish while
    // the controllers and the engine still exist. The live engine is then stopped before the base
    // tears down the server.
    runMainFor(0.6);
    navigation_.reset();
    list_.reset();
    window_.reset();
    engine_.reset();
    live_->stop();
    platform::setHttpClient(previousClient_);
    LiveServerTestBase::TearDown();
  }

  // Takes the first car in catalogue order that matches, leaving out state "2"; toSee picks either
  // the cars graded "需看车" or all the others. The result is a copy, so later updates in the
  // catalogue do not show in it. With no match the test is marked failed and an empty car comes
  // back, since a fatal assertion cannot be used in a function that returns a value.
  demo::CatalogueCar openCar(int reportVersion, bool toSee = false) {
    for (const auto& c : catalogue_->cars())
      if (c.reportVersion == reportVersion && c.state != "2" && (c.conditionGrade == "需看车") == toSee) return c;
    ADD_FAILURE() << "no open car with a version " << reportVersion << " report in the seed";
    return {};
  }

  // The browser the page presents (through its navigation controller), once its pictures are in.
  std::shared_ptr<platform::ViewController> presentedBrowser() {
    // Filled in by the wait below through the captured reference. It stays null when the time runs
    // out or when what is presented is not a navigation controller, so callers must check the
    // result before using it.
    std::shared_ptr<platform::ViewController> top;
    const bool shown = runMainUntil([&] {
      auto presented = std::dynamic_pointer_cast<platform::NavigationController>(navigation_->presentedViewController());
      top = presented ? presented->topViewController() : nullptr;
      return top != nullptr;
    });
    EXPECT_TRUE(shown) << "no browser was presented";
    runMainFor(1.5);  // the photos download
    return top;
  }

  std::shared_ptr<AuctionViewController> page() const {
    // Null whenever another kind of page is on top, such as the list or the map. Callers use that
    // to tell that the car page has gone.
    return std::dynamic_pointer_cast<AuctionViewController>(navigation_->topViewController());
  }

  // Opens the car as a list row does and waits (bounded) until its table shows.
  std::shared_ptr<AuctionViewController> open(const std::string& carId) {
    openCarPage(*navigation_, carId);
    // The page is looked up afresh on each turn, and its table may be missing or still hidden
    // while the car loads. A timeout only records a failure and the return value may then be null,
    // which is why each test asserts on it before going on.
    const bool shown = runMainUntil([this] {
      auto p = page();
      return p && p->mainTableView() && !p->mainTableView()->isHidden();
    });
    EXPECT_TRUE(shown) << "the car page did not show car " << carId;
    runMainFor(0.5);
    return page();
  }

  // Checks only that the window can be drawn and written; the picture is not compared with a
  // stored one. With KDM_KEEP_PICTURES set, its value is taken as a folder that receives a copy,
  // and a picture left there by an earlier run is replaced.
  void render(const std::string& name) {
    const auto folder = dataFolder() / "car-page-pictures";
    std::filesystem::create_directories(folder);
    std::string error;
    EXPECT_TRUE(platform::renderWindowToPng(*window_, (folder / (name + ".png")).string(), 2, &error)) << error;
    if (const char* keep = std::getenv("KDM_KEEP_PICTURES")) {
      std::filesystem::create_directories(keep);
      std::filesystem::copy_file(folder / (name + ".png"), std::filesystem::path(keep) / (name + ".png"),
                                 std::filesystem::copy_options::overwrite_existing);
    }
  }

  // Whether the marketplace has the demo dealer following the car.
  bool followedAtTheMarketplace(const std::string& publishId) const {
    // Reads the catalogue directly, not through a request, so it confirms a change independently
    // of what the page believes. An unknown car and a car without an entry for the dealer both
    // count as not followed.
    auto car = catalogue_->byPublishId(publishId);
    if (!car) return false;
    auto stake = car->stakes.find(demo::kDemoDealerUserId);
    return stake != car->stakes.end() && stake->second.attention;
  }

  std::string overlayText() const {
    // A hidden overlay gives an empty text even if its label still holds the last message, so a
    // match with a message also proves that the overlay is up.
    return TaviProgressHUD::isVisible() ? TaviProgressHUD::sharedView()->stringLabel()->text() : "";
  }

  std::shared_ptr<demo::CoreMarket> market_;
  std::shared_ptr<demo::LiveAuctionEngine> live_;
  // The object the endpoints themselves work on: an update() made by a test is what the next
  // request is answered from, and a follow sent by the page can be read back here.
  std::shared_ptr<demo::CarCatalogue> catalogue_;
  std::shared_ptr<KDMNetworkAPIEngine> engine_;
  std::shared_ptr<platform::Window> window_;
  std::shared_ptr<platform::ViewController> list_;
  std::shared_ptr<platform::NavigationController> navigation_;

 private:
  std::shared_ptr<platform::HttpClient> previousClient_;
};

TEST_F(CarPageTest, OpensACarByItsIdAndShowsItsDetailAndReport) {
  struct Case {
    int reportVersion;
    int sections;
    const char* photoRow;
  };
  // The report version decides the layout: a version 2 car must give 15 sections starting with a
  // CarPhotoCell, a version 3 car 9 sections starting with a CarPhotoCellV3.
  const Case cases[] = {{2, 15, "CarPhotoCell"}, {3, 9, "CarPhotoCellV3"}};
  for (const auto& c : cases) {
    SCOPED_TRACE("version " + std::to_string(c.reportVersion));
    const auto car = openCar(c.reportVersion);
    auto shown = open(car.publishId);
    ASSERT_TRUE(shown);
    // The sale's name, the car's place in it and the number of its cars.
    EXPECT_EQ(shown->title(), car.channelName + " " + car.currentIndex + "/" + car.channelCount);
    EXPECT_EQ(shown->controllerType(), 0u);
    EXPECT_FALSE(TaviProgressHUD::isVisible()) << "the overlay goes once the report is in";
    auto table = shown->mainTableView();
    EXPECT_EQ(table->numberOfSections(), c.sections);
    auto photos = table->cellForRowAtIndexPath({0, 0});
    ASSERT_TRUE(photos);
    EXPECT_EQ(photos->className(), c.photoRow);
    auto header = std::dynamic_pointer_cast<CarDetailInBiddingCell>(table->cellForRowAtIndexPath({1, 0}));
    ASSERT_TRUE(header);
    // The label is compared with the loaded detail, and the next line ties that text to the
    // catalogue's series name, so a detail of the wrong car would not pass merely by agreeing with
    // itself.
    EXPECT_EQ(header->carNameLabel()->text(), shown->carDetailModel()->auctionName);
    EXPECT_NE(header->carNameLabel()->text().find(car.seriesName), std::string::npos);
    render("car-page-v" + std::to_string(c.reportVersion));
    // Further down: the report.
    table->setContentOffset({0, table->rectForHeaderInSection(6)->origin.y});
    runMainFor(0.3);
    render("car-page-v" + std::to_string(c.reportVersion) + "-report");
    // Popped without animation, so the next version starts from the list and not on top of this
    // page.
    navigation_->popViewControllerAnimated(false);
    runMainFor(0.1);
  }
}

TEST_F(CarPageTest, AListingTheMarketplaceDoesNotOfferSaysSoAndGoesBack) {
  // Compares the exact text, so the loading overlay, which is also visible for a while, does not
  // count as the end message.
  auto saysItIsOver = [] {
    return TaviProgressHUD::isVisible() && TaviProgressHUD::sharedView()->stringLabel()->text() == "当前拍品已结束";
  };
  // Pushed, as a car list opens it: popped a second later.
  openCarPage(*navigation_, "999999");
  ASSERT_TRUE(runMainUntil(saysItIsOver));
  EXPECT_TRUE(runMainUntil([this] { return navigation_->topViewController() == list_; }, 3));
  // Lets the first page's message go away. If it were still up, the wait in the second half would
  // succeed at once on the old overlay.
  runMainFor(2);

  // Presented over a tab's page (the console does so on the home tab): dismissed.
  auto page = std::make_shared<AuctionViewController>();
  page->setAuctionId("999999");
  // The page is now the root of its own stack, so it cannot leave by a pop. The presentation is
  // read from navigation_, although it was started from list_, the page inside it.
  presentAsPushAndPopAnimation(*list_, platform::NavigationController::make(page));
  ASSERT_TRUE(runMainUntil(saysItIsOver));
  EXPECT_TRUE(runMainUntil([this] { return !navigation_->presentedViewController(); }, 3));
}

TEST_F(CarPageTest, AReportThatDoesNotComeOffersToLoadTheCarAgain) {
  struct Case {
    const char* name;
    int reportVersion;
    demo::Fault fault;
    const char* path;
  };
  const Case cases[] = {
      {"not JSON", 2, demo::Fault::of(demo::Fault::Kind::NotJson), "/AuctionBid/GetPubInfo.ashx"},
      {"server error", 3, demo::Fault::of(demo::Fault::Kind::Http500), "/AuctionBid/GetPubInfoFor3Report.ashx"},
  };
  platform::TestDriver driver(window_);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Set before the page opens, because opening starts the load. The path has to fit the report
    // version: version 2 reads GetPubInfo and version 3 GetPubInfoFor3Report, so a mismatched pair
    // would load without meeting the fault.
    server().setFault(c.path, c.fault);
    openCarPage(*navigation_, openCar(c.reportVersion).publishId);
    ASSERT_TRUE(runMainUntil([&] { return driver.findByText("当前您的网络状况不稳定\n请刷新重试") != nullptr; }));
    EXPECT_TRUE(page()->mainTableView()->isHidden()) << "the page stays hidden until the dealer chooses";
    // Must come before the tap: the retry asks the same endpoint again and would otherwise meet
    // the same fault.
    server().clearFaults();
    ASSERT_TRUE(driver.tapText("刷新重试"));
    EXPECT_TRUE(runMainUntil([&] { return !page()->mainTableView()->isHidden(); })) << "loaded again";
    navigation_->popViewControllerAnimated(false);
    runMainFor(0.1);
  }
}

// Whether the loading overlay ("努力加载中...") is up and takes the window's touches.
bool loadingOverlayShows() {
  // Goes from the overlay view to its label and stops at the first thing missing, since the label
  // is asked for only when there is a HUD view. Visibility alone would not do: the same shared HUD
  // also carries other messages, such as the one for an ended car, and those must not count as
  // loading.
  auto hud = TaviProgressHUD::sharedView();
  auto overlay = hud->currentOverlayView();
  auto label = hud->currentHudView() ? hud->stringLabel() : nullptr;
  return overlay && overlay->window() && TaviProgressHUD::isVisible() && label && label->text() == "努力加载中...";
}

// Crosses the three load endpoints with the six failures, 18 openings in all, on one navigation
// stack. How the page reacts may differ between failures; what must hold for each is that the
// loading overlay ends and that the list can be reached again.
TEST_F(CarPageTest, AFailedLoadNeverLeavesTheLoadingOverlayAndBackToTheListLeaves) {
  struct Endpoint {
    const char* name;
    const char* path;
    int reportVersion;
  };
  const Endpoint endpoints[] = {
      {"detail", "/ChannelData/GetAuctionDetail.ashx", 3},
      {"report", "/AuctionBid/GetPubInfo.ashx", 2},
      {"report v3", "/AuctionBid/GetPubInfoFor3Report.ashx", 3},
  };
  struct Failure {
    const char* name;
    demo::Fault fault;
    // True makes the alert a requirement. False leaves it open, and does not mean that the alert
    // must be absent.
    bool alerts = false;  // surely the alert that offers to load again
  };
  const Failure failures[] = {
      {"500", demo::Fault::of(demo::Fault::Kind::Http500)},
      {"dropped", demo::Fault::of(demo::Fault::Kind::Drop)},
      {"not JSON", demo::Fault::of(demo::Fault::Kind::NotJson)},
      {"session expired", demo::Fault::of(demo::Fault::Kind::SessionExpired)},
      // A success without its data is no car and no report: never a page of empty texts.
      {"no data", demo::Fault::missing("data"), true},
      {"data of another type", demo::Fault::mistyped("data"), true},
  };
  platform::TestDriver driver(window_);
  const std::string alertText = "当前您的网络状况不稳定\n请刷新重试";
  for (const auto& e : endpoints) {
    for (const auto& f : failures) {
      SCOPED_TRACE(std::string(e.name) + " " + f.name);
      server().setFault(e.path, f.fault);
      openCarPage(*navigation_, openCar(e.reportVersion).publishId);
      // Checked before the main loop runs again, so the page has to put its overlay up while it is
      // being opened, not on a later turn.
      ASSERT_TRUE(loadingOverlayShows()) << "the page loads under its overlay";
      // The load ends one way or another (the alert that offers to load again, the car shown, the
      // page gone again, the session over), and its overlay with it.
      EXPECT_TRUE(runMainUntil([&] { return !loadingOverlayShows(); })) << "the loading overlay stays over the page";
      // The alert may come slightly after the overlay goes; without this pause the branches below
      // could take the page for one that shows no alert.
      runMainFor(0.2);
      if (f.alerts) {
        EXPECT_TRUE(driver.findByText(alertText)) << "the page's failure alert";
      }
      // Covers three endings. With the alert up, its own button has to lead back; with the page
      // still there but no alert, the test pops it; with neither, the page has already left by
      // itself.
      if (driver.findByText(alertText)) {
        ASSERT_TRUE(driver.tapText("返回列表"));
        EXPECT_TRUE(runMainUntil([&] { return navigation_->topViewController() == list_; })) << "back to the list";
      } else if (page()) {
        navigation_->popViewControllerAnimated(false);
      }
      // Holds for each of the three endings and is what the next turn needs, since it pushes its
      // page on this same stack.
      EXPECT_TRUE(runMainUntil([&] { return navigation_->topViewController() == list_; }));
      EXPECT_FALSE(loadingOverlayShows()) << "the loading overlay stays over the list";
      server().clearFaults();
      runMainFor(0.5);
    }
  }
}

TEST_F(CarPageTest, BackToTheListClosesTheStackTheCarPageOpensAsItsFirstPage) {
  platform::TestDriver driver(window_);
  server().setFault("/AuctionBid/GetPubInfoFor3Report.ashx", demo::Fault::of(demo::Fault::Kind::Http500));
  // As a scanned code or a push opens it: the first page of a stack of its own.
  auto car = std::make_shared<AuctionViewController>();
  car->setAuctionId(openCar(3).publishId);
  // Here nothing lies under the car page in its own stack, so "返回列表" has to dismiss the whole
  // presented stack. A pop alone, which is enough for a page pushed on the list's stack, would
  // leave it standing.
  presentAsPushAndPopAnimation(*list_, platform::NavigationController::make(car));
  ASSERT_TRUE(runMainUntil([&] { return driver.findByText("当前您的网络状况不稳定\n请刷新重试") != nullptr; }));
  ASSERT_TRUE(driver.tapText("返回列表"));
  EXPECT_TRUE(runMainUntil([&] { return !navigation_->presentedViewController(); }, 3)) << "the car page's stack stays";
  EXPECT_FALSE(loadingOverlayShows());
}

TEST_F(CarPageTest, AReportThatComesMistypedLeavesTheCarsOwnRows) {
  struct Case {
    const char* name;
    int reportVersion;
    demo::Fault fault;
    const char* path;
  };
  const Case cases[] = {
      {"photo groups mistyped", 3, demo::Fault::mistyped("data.carConditionPicInfo"),
       "/AuctionBid/GetPubInfoFor3Report.ashx"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Only the photo groups inside the report are damaged; the detail comes from another endpoint
    // and stays whole. The page is therefore expected to open normally, without the failure alert.
    server().setFault(c.path, c.fault);
    auto shown = open(openCar(c.reportVersion).publishId);
    ASSERT_TRUE(shown);
    EXPECT_FALSE(TaviProgressHUD::isVisible());
    auto table = shown->mainTableView();
    auto header = std::dynamic_pointer_cast<CarDetailInBiddingCell>(table->cellForRowAtIndexPath({1, 0}));
    ASSERT_TRUE(header) << "the car's own rows show";
    EXPECT_EQ(header->carNameLabel()->text(), shown->carDetailModel()->auctionName);
    // The largest offset that still fills the table: with content 2000 high and a table 600 high
    // it would be 1400. Going there makes the table build its last rows, where a report without
    // its data would cause trouble.
    table->setContentOffset({0, table->contentSize().height - table->bounds().height()});
    runMainFor(0.3);
    EXPECT_FALSE(table->visibleCells().empty()) << "the empty report scrolls to its end";
    server().clearFaults();
    navigation_->popViewControllerAnimated(false);
    runMainFor(0.1);
  }
}

TEST_F(CarPageTest, PhotosOpenFullScreenInTheirBrowsers) {
  // Version 2: a tap on the first tile opens the photo browser on it.
  auto v2 = open(openCar(2).publishId);
  ASSERT_TRUE(v2);
  auto tiles = std::dynamic_pointer_cast<CarPhotoCell>(v2->mainTableView()->cellForRowAtIndexPath({0, 0}));
  ASSERT_TRUE(tiles);
  // Taps through the collection view, so the way from the tile to the browser is covered as well.
  // The title expected below reads as the first of 18 pictures followed by its caption.
  ASSERT_TRUE(tiles->imageCollectionView()->tapItemAtIndexPath({0, 0}));
  auto browser = std::dynamic_pointer_cast<KDMImageBrowserViewController>(presentedBrowser());
  ASSERT_TRUE(browser);
  EXPECT_EQ(browser->titleLabel()->text(), "(1/18)左前45度");
  render("photo-browser");
  // The browser is presented over the stack and the car page is pushed on it, so both have to go,
  // the browser first, before the version 3 car is opened.
  navigation_->dismissViewControllerAnimated(false);
  runMainFor(0.1);
  navigation_->popViewControllerAnimated(false);
  runMainFor(0.1);

  // Version 3: the first condition photo, right of the main photo, opens the damage-point browser.
  auto v3 = open(openCar(3).publishId);
  ASSERT_TRUE(v3);
  auto strip = std::dynamic_pointer_cast<CarPhotoCellV3>(v3->mainTableView()->cellForRowAtIndexPath({0, 0}));
  ASSERT_TRUE(strip);
  const long procedures = static_cast<long>(v3->carReportModel()->v3ProcedurePicArray.size());
  // The first condition photo with damage points.
  const auto& conditions = v3->carReportModel()->v3ConditionPicArray;
  long marked = 0;
  // The bound is tested before the element is read. If no photo has damage points, the loop ends
  // with marked equal to the size, which the assertion below reports before the index is used.
  while (marked < static_cast<long>(conditions.size()) &&
         conditions[static_cast<std::size_t>(marked)]->pointPositionArray.empty())
    ++marked;
  ASSERT_LT(marked, static_cast<long>(conditions.size())) << "the seed marks damage on some condition photo";
  // The strip holds the procedure photos, then the main photo, then the condition photos. With 4
  // procedure photos and the third condition photo marked (marked = 2), the item is 4 + 1 + 2 = 7.
  // The browser holds only condition photos, so its current page is expected to be 2, not 7.
  strip->didSelectItemAtIndexPath(*strip->imageCollectionView(), {0, static_cast<int>(procedures + 1 + marked)});
  auto damage = std::dynamic_pointer_cast<KDMDamagePointImageBrowserViewController>(presentedBrowser());
  ASSERT_TRUE(damage);
  EXPECT_EQ(damage->currentPage(), marked);
  render("damage-point-browser");
}

TEST_F(CarPageTest, TheViewingPlaceOfACarToSeeOpensTheMap) {
  auto shown = open(openCar(2, true).publishId);
  ASSERT_TRUE(shown);
  auto table = shown->mainTableView();
  // Stops here if the row is missing, because the tap further down addresses row 0 of this
  // section.
  ASSERT_EQ(table->numberOfRowsInSection(4), 1) << "a car to see shows where";
  table->setContentOffset({0, table->rectForHeaderInSection(4)->origin.y});
  runMainFor(0.5);
  render("car-page-place");
  ASSERT_TRUE(table->tapRowAtIndexPath({4, 0}));
  ASSERT_TRUE(runMainUntil([this] { return std::dynamic_pointer_cast<MapViewController>(navigation_->topViewController()) != nullptr; }));
  runMainFor(0.5);
  auto map = std::dynamic_pointer_cast<MapViewController>(navigation_->topViewController());
  // The name must have travelled from the loaded detail to the map page; reaching a map page alone
  // would not prove that it is this car's place.
  EXPECT_EQ(map->marketName(), shown->carDetailModel()->marketName);
  render("map-page");
}

}  // namespace
}  // namespace app::test

namespace app::test {
namespace {

TEST_F(CarPageTest, TheFollowButtonFollowsAndUnfollowsTheCarAtTheMarketplace) {
  const auto car = openCar(2);
  // The loop below expects its first tap to follow the car. With a car already followed, that tap
  // would unfollow it instead.
  ASSERT_FALSE(followedAtTheMarketplace(car.publishId));
  auto shown = open(car.publishId);
  ASSERT_TRUE(shown);
  auto button = shown->attentionButton();
  ASSERT_TRUE(button);
  EXPECT_EQ(shown->navigationItem().rightBarButtonItem()->customView(), button);
  EXPECT_FALSE(button->isSelected());
  EXPECT_EQ(button->titleForState(platform::ControlState::Normal), "加关注");
  EXPECT_EQ(button->titleForState(platform::ControlState::Selected), "已关注");

  for (const bool follows : {true, false}) {
    SCOPED_TRACE(follows ? "follow" : "unfollow");
    button->sendActionsForControlEvents(platform::ControlEventTouchUpInside);
    // The button is waited for, since the change needs an answer from the server. Once it has
    // turned, the page's detail and the marketplace must already agree with it, so they are
    // checked without another wait.
    EXPECT_TRUE(runMainUntil([&] { return button->isSelected() == follows; }));
    EXPECT_EQ(shown->carDetailModel()->isAttention, follows);
    EXPECT_EQ(followedAtTheMarketplace(car.publishId), follows);
    EXPECT_FALSE(shown->isTogglingAttention());
  }
  render("car-page-follow");

  // Opened again, the page shows what the marketplace holds.
  navigation_->popViewControllerAnimated(false);
  runMainFor(0.1);
  // The loop left the car unfollowed, and this change goes straight to the catalogue, past the
  // page. A selected button after reopening can thus come only from a fresh load, not from
  // something remembered of the taps.
  catalogue_->update(car.publishId, [](demo::CatalogueCar& held) { held.stakes[demo::kDemoDealerUserId].attention = true; });
  auto again = open(car.publishId);
  ASSERT_TRUE(again);
  EXPECT_TRUE(again->attentionButton()->isSelected());
}

TEST_F(CarPageTest, TapsWhileAToggleIsOnItsWayAreIgnored) {
  const auto car = openCar(3);
  // Without a bid or a tender of the dealer's, which would keep the car followed.
  catalogue_->update(car.publishId, [](demo::CatalogueCar& held) {
    auto& stake = held.stakes[demo::kDemoDealerUserId];
    stake.myPrice.clear();
    stake.myTenderPrice.clear();
  });
  auto shown = open(car.publishId);
  ASSERT_TRUE(shown);
  auto button = shown->attentionButton();
  // Read rather than assumed, because the seed may already have the dealer following this car. The
  // checks below are relative to it.
  const bool followed = button->isSelected();
  ASSERT_EQ(followedAtTheMarketplace(car.publishId), followed);
  // Holds the answer back for half a second. The three taps are sent without running the main loop
  // in between, so the second and third arrive while the first is still pending.
  server().setFault("/AuctionBid/AuctionAttention.ashx", demo::Fault::slow(0.5));
  for (int tap = 0; tap < 3; ++tap) button->sendActionsForControlEvents(platform::ControlEventTouchUpInside);
  EXPECT_TRUE(shown->isTogglingAttention());
  EXPECT_TRUE(runMainUntil([&] { return button->isSelected() != followed; }, 5));
  // Runs on after the button has changed, so that a late answer would have arrived before the two
  // states are compared.
  runMainFor(1.0);
  // One toggle at the server, and the button agrees with it.
  EXPECT_EQ(followedAtTheMarketplace(car.publishId), !followed);
  EXPECT_EQ(button->isSelected(), !followed);
  server().clearFault("/AuctionBid/AuctionAttention.ashx");
}

TEST_F(CarPageTest, AFollowThatDoesNotGoThroughChangesNothing) {
  struct Case {
    const char* name;
    bool followed;           // the car is followed as the page opens
    const char* myPrice;     // the dealer's bid in the detail
    std::optional<demo::Fault> fault;
    const char* message;
  };
  // The answer keeps its form and only its result field is replaced by "1", which the page is
  // expected to report as a refusal. That gives another message than a request that fails or an
  // answer that cannot be read.
  demo::Fault refused = demo::Fault::mistyped("result");
  refused.replacement = "1";
  const Case cases[] = {
      {"a car with the dealer's bid", true, "3.25", std::nullopt, "已出价的拍品不能进行取消关注操作"},
      {"a refused follow", false, "", refused, "关注失败，请稍后重试"},
      {"a refused unfollow", true, "", refused, "取消关注失败，请稍后重试"},
      {"no answer", false, "", demo::Fault::of(demo::Fault::Kind::Http500), "网络不给力呀"},
      {"junk for an answer", true, "", demo::Fault::of(demo::Fault::Kind::NotJson), "网络不给力呀"},
  };
  const auto car = openCar(2);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases use one car, so each sets the followed state it needs before the page opens and
    // reads it.
    catalogue_->update(car.publishId,
                       [&](demo::CatalogueCar& held) { held.stakes[demo::kDemoDealerUserId].attention = c.followed; });
    auto shown = open(car.publishId);
    ASSERT_TRUE(shown);
    // Put on the page's loaded detail after opening, while the catalogue is not told. The first
    // case sets no fault either, so its message depends on the bid that the page itself holds.
    shown->carDetailModel()->myPrice = c.myPrice;
    auto button = shown->attentionButton();
    ASSERT_EQ(button->isSelected(), c.followed);
    if (c.fault) server().setFault("/AuctionBid/AuctionAttention.ashx", *c.fault);
    button->sendActionsForControlEvents(platform::ControlEventTouchUpInside);
    EXPECT_TRUE(runMainUntil([&] { return overlayText() == c.message; })) << overlayText();
    runMainFor(0.3);
    // Button and detail are both checked, since a page that switched one of them before the answer
    // came would have to switch it back.
    EXPECT_EQ(button->isSelected(), c.followed);
    EXPECT_EQ(shown->carDetailModel()->isAttention, c.followed);
    EXPECT_FALSE(shown->isTogglingAttention());
    server().clearFault("/AuctionBid/AuctionAttention.ashx");
    // The last two cases expect the same message. An overlay left over from one would satisfy the
    // wait of the next before its own answer had come.
    TaviProgressHUD::dismiss();
    navigation_->popViewControllerAnimated(false);
    runMainFor(0.1);
  }
}

TEST_F(CarPageTest, TheFloatingPriceButtonSitsAtTheBottomRightAndBringsBackTheTop) {
  const auto car = openCar(2);
  auto shown = open(car.publishId);
  ASSERT_TRUE(shown);
  auto hover = shown->hoverButtonView();
  const auto bounds = shown->view()->bounds();
  EXPECT_EQ(hover->frame().size.width, 60);
  EXPECT_EQ(hover->frame().size.height, 81);
  // The margins are measured from the view's far edges, so the check does not depend on the height
  // that the bars take. In a view 375 wide, the button's left edge has to be at 375 - 15 - 60 =
  // 300.
  EXPECT_EQ(bounds.size.width - (hover->frame().origin.x + hover->frame().size.width), 15);
  EXPECT_EQ(bounds.size.height - (hover->frame().origin.y + hover->frame().size.height), 80);
  auto table = shown->mainTableView();
  table->setContentOffset({0, 1200});
  runMainFor(0.3);
  EXPECT_FALSE(hover->isHidden());
  render("car-page-floating-price");
  hover->button()->sendActionsForControlEvents(platform::ControlEventTouchUpInside);
  // Leaves time for an animated scroll to end; the offset is compared exactly with 0 and would
  // fail halfway.
  runMainFor(0.6);
  EXPECT_EQ(table->contentOffset().y, 0);
}

}  // namespace
}  // namespace app::test

namespace app::test {
namespace {

// The marketplace's quote of a car's fees at a price, in the units of the page's detail: whole yuan
// for the fees, the total as sent.
struct QuotedFees {
  std::string agent, trade, total;
};
QuotedFees quotedFees(const demo::CatalogueCar& car, const std::string& price) {
  // Asks the demo marketplace's own calculation, so the tests carry no fee tables of their own. A
  // price it refuses gives no fees, and the empty total returned then marks that case.
  const auto fees = demo::tenderFeesFor(car, price);
  if (!fees) return {};
  // The fees come in units of ten thousand yuan: "0.15" becomes 0.15 * 10000 = "1500". Rounding
  // keeps a product that lands just under a whole number, as floating point may give, from losing
  // a yuan.
  auto yuan = [](const std::string& tenThousands) { return std::to_string(std::llround(std::stod(tenThousands) * 10000)); };
  return {yuan(fees->agentFee), yuan(fees->tradeFee), fees->totalFee};
}

TEST_F(CarPageTest, ATenderPriceGetsTheMarketplacesFees) {
  const auto car = openCar(2);
  auto shown = open(car.publishId);
  ASSERT_TRUE(shown);
  auto& detail = *shown->carDetailModel();
  detail.promotionFee = "150";
  // A quote that offers a promotion (the car's own) puts it in place of the page's.
  const std::string promotion = std::atoi(car.promotionFee.c_str()) > 0 ? car.promotionFee : "150";
  // Carries the fees of the last accepted price. The refused "abc" must therefore follow an
  // accepted one; were it first, the empty total would stop the test at the assertion.
  QuotedFees last;
  for (const char* price : {"8.50", "12.00", "abc"}) {
    SCOPED_TRACE(price);
    // Refused by the marketplace: what the row had stays.
    const bool refused = std::string(price) == "abc";
    const QuotedFees expected = refused ? last : quotedFees(car, price);
    ASSERT_FALSE(expected.total.empty());
    detail.myInputPrice = price;
    // A marker that no quote returns, so the wait below cannot end on the previous total. It is
    // left out for the refused price, where the old total is the very thing that has to survive.
    if (!refused) detail.buyerTotalFee = "...";
    shown->requestFeesForInputPrice();
    // For a refused price the wait below is true from the start, so the time has to be given here
    // for a wrong change to show.
    if (refused) runMainFor(1.0);
    EXPECT_TRUE(runMainUntil([&] { return detail.buyerTotalFee == expected.total; })) << detail.buyerTotalFee;
    EXPECT_EQ(detail.buyerAgentFee, expected.agent);
    EXPECT_EQ(detail.buyerTradeFee, expected.trade);
    EXPECT_EQ(detail.promotionFee, promotion);
    EXPECT_FALSE(TaviProgressHUD::isVisible()) << "no message for fees";
    last = expected;
  }
}

TEST_F(CarPageTest, ADealerStepsAndTypesATenderPriceInTheTenderPeriodAndGoesBack) {
  std::optional<demo::CatalogueCar> car;
  for (const auto& c : catalogue_->cars()) {
    auto stake = c.stakes.find(demo::kDemoDealerUserId);
    // An earlier tender by the dealer rules a car out, as does a partner car, so the price row
    // starts without a price of the dealer's own.
    if (c.state == "0" && !c.isPartner && (stake == c.stakes.end() || stake->second.myTenderPrice.empty())) {
      car = c;
      break;
    }
  }
  ASSERT_TRUE(car) << "no car in its tender period in the seed";
  auto shown = open(car->publishId);
  ASSERT_TRUE(shown);
  ASSERT_EQ(shown->judgeAuctionCurrentState(), 2);
  auto row = std::dynamic_pointer_cast<TenderCell>(shown->mainTableView()->cellForRowAtIndexPath({2, 0}));
  ASSERT_TRUE(row);
  auto& detail = *shown->carDetailModel();
  const std::string floor = detail.myInputPrice;

  // The press and the release are sent as a pair, as a finger on the button would send them. The
  // placeholder is then expected at once, before an answer can have come.
  row->addButtonTouchDown();
  row->addButtonTouchUpInSide();
  EXPECT_EQ(row->heshouPriceLabel()->text(), "...");
  ASSERT_TRUE(runMainUntil([&] { return row->heshouPriceLabel()->text() != "..."; })) << "the fees came";
  EXPECT_NE(detail.myInputPrice, floor);
  EXPECT_EQ(row->heshouPriceLabel()->text(), detail.buyerTotalFee);
  // The expected fee is computed from whatever price the step reached, so the test does not fix
  // the size of a step.
  EXPECT_EQ(detail.buyerAgentFee, quotedFees(*car, detail.myInputPrice).agent);

  auto field = row->priceField();
  // Emptied first, so that typing leaves exactly "12.5" and not the stepped price with more digits
  // behind it.
  field->setText("");
  platform::TestDriver driver(window_);
  ASSERT_TRUE(driver.type(*field, "12.5"));
  const QuotedFees typed = quotedFees(*car, "12.5");
  ASSERT_TRUE(runMainUntil([&] { return detail.buyerTotalFee == typed.total; })) << detail.buyerTotalFee;
  EXPECT_EQ(detail.myInputPrice, "12.5");
  EXPECT_EQ(detail.buyerAgentFee, typed.agent);
  EXPECT_EQ(detail.buyerTradeFee, typed.trade);
  EXPECT_EQ(detail.promotionFee, car->promotionFee);
  // The detail is filled first and the row's label may follow a little later, so the label is read
  // only after a short run.
  runMainFor(0.3);
  EXPECT_EQ(row->heshouPriceLabel()->text(), typed.total);
  render("car-page-tender-typed");

  navigation_->popViewControllerAnimated(false);
  runMainFor(0.3);
  // Leaving during the tender period must let the page release what it holds, even after fee
  // requests and typing.
  EXPECT_TRUE(shown->isReleased());
}

TEST_F(CarPageTest, AResalePriceTheMarketplaceKeepsTakesThePageBack) {
  std::optional<demo::CatalogueCar> bought, other;
  // One car the dealer has bought and one without an order that is not in state "2". The second is
  // what the marketplace must refuse to price for this dealer.
  for (const auto& c : catalogue_->cars()) {
    if (c.order && c.order->buyerUserId == demo::kDemoDealerUserId && !bought) bought = c;
    if (!c.order && c.state != "2" && !other) other = c;
  }
  ASSERT_TRUE(bought && other);
  struct Case {
    const char* name;
    std::string publishId;
    const char* price;
    std::optional<demo::Fault> fault;
    const char* message;  // "" when accepted
  };
  const Case cases[] = {
      {"a car of another", other->publishId, "9.8", std::nullopt, "标价失败"},
      {"not a price", bought->publishId, "九万", std::nullopt, "标价失败"},
      {"no answer", bought->publishId, "9.8", demo::Fault::of(demo::Fault::Kind::Http500), "网络不给力呀"},
      {"accepted", bought->publishId, "9.8", std::nullopt, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto page = std::make_shared<AuctionViewController>();
    page->setAuctionId(c.publishId);
    page->setControllerType(99);
    navigation_->pushViewController(page, false);
    runMainFor(0.1);
    // The id is set by hand because the test runs the loop for only a moment after the push and
    // does not wait for a loaded detail.
    page->carDetailModel()->publishID = c.publishId;
    if (c.fault) server().setFault("/increment/partner_car/savesellprice.ashx", *c.fault);
    page->markPriceWithPrice(c.price);
    // Looks at the first character: an empty message marks the accepted case. The refused ones
    // must leave the page on top, and the test then pops it itself.
    if (*c.message) {
      EXPECT_TRUE(runMainUntil([&] { return overlayText() == c.message; })) << overlayText();
      EXPECT_EQ(navigation_->topViewController(), page) << "the page stays";
      TaviProgressHUD::dismiss();
      navigation_->popViewControllerAnimated(false);
    } else {
      EXPECT_TRUE(runMainUntil([&] { return navigation_->topViewController() != page; }));
      // The marketplace stores the price with two decimals: "9.8" sent by the page is held as
      // "9.80".
      EXPECT_EQ(catalogue_->byPublishId(c.publishId)->order->sellPrice, "9.80");
    }
    server().clearFault("/increment/partner_car/savesellprice.ashx");
    runMainFor(0.6);
  }
}

// Runs three ways of opening with two deposits each, six openings of an id the marketplace does
// not offer. How the page must leave depends on the opening: popped from a stack, or dismissed
// together with the stack of which it is the first page.
TEST_F(CarPageTest, AnEndedCarLeavesWithItsOverlayAndDepositAlertHoweverItWasOpened) {
  struct Opening {
    const char* name;
    std::function<void(const std::shared_ptr<AuctionViewController>&)> open;
  };
  const Opening openings[] = {
      {"pushed on the list's stack",
       [this](const std::shared_ptr<AuctionViewController>& car) {
         navigation_->pushViewController(car, true);
       }},
      {"pushed on a stack presented over the list",
       [this](const std::shared_ptr<AuctionViewController>& car) {
         auto myCars = platform::NavigationController::make(std::make_shared<platform::ViewController>());
         presentAsPushAndPopAnimation(*list_, myCars);
         // The list is on screen by the time the dealer opens a car from it.
         ASSERT_TRUE(runMainUntil([&] {
           auto view = myCars->viewIfLoaded();
           return view && view->window() && !myCars->isBeingPresented();
         })) << "the list's stack never showed";
         myCars->pushViewController(car, true);
       }},
      {"presented from the list as its own stack",
       [this](const std::shared_ptr<AuctionViewController>& car) {
         presentAsPushAndPopAnimation(*list_, platform::NavigationController::make(car));
       }},
  };
  const char* funds[] = {"1500", "20000"};
  platform::TestDriver driver(window_);
  const std::string depositText = "您当前可用保证金不足，\n无法对本车出价！";
  for (const auto& o : openings) {
    for (const char* fund : funds) {
      SCOPED_TRACE(std::string(o.name) + ", deposit " + fund);
      // Changed on the signed-in user before the page is made, so the page meets this deposit from
      // its start.
      UserManager::sharedInstance().user()->fund = fund;
      auto car = std::make_shared<AuctionViewController>();
      car->setAuctionId("999999");
      car->setControllerType(0);
      o.open(car);
      // The opener keeps nothing of the page, as the console does.
      std::weak_ptr<AuctionViewController> weak = car;
      // From here on, only the navigation and the page's own pending work can keep it alive. The
      // weak pointer lets the test watch it leave without holding it.
      car.reset();
      ASSERT_TRUE(runMainUntil([&] { return overlayText() == "当前拍品已结束" || driver.findByText(depositText); }))
          << "neither the end nor the deposit alert showed";
      if (driver.findByText(depositText)) {
        // One-sided on purpose: the alert on the larger deposit is a failure, but a low deposit
        // without the alert is accepted, since the end of the sale may be reported first.
        EXPECT_STREQ(fund, "1500") << "the deposit alert shows on a low deposit only";
      }
      // Left unanswered, the deposit alert goes with the page when the page leaves by itself.
      EXPECT_TRUE(runMainUntil([&] {
        // Gone means either that the page is destroyed or that its view has left the window;
        // something may still hold the object for a while after it is off screen.
        auto page = weak.lock();
        auto view = page ? page->viewIfLoaded() : nullptr;
        return !view || !view->window();
      })) << "the car page stays";
      EXPECT_TRUE(runMainUntil([&] { return !TaviProgressHUD::isVisible(); }))
          << "an overlay stays: \"" << overlayText() << "\"";
      EXPECT_EQ(driver.findByText(depositText), nullptr) << "the deposit alert stays";
      // In the second opening only the car page leaves, and the stack presented over the list
      // stays up, so it is closed here for the next run.
      if (navigation_->presentedViewController()) navigation_->dismissViewControllerAnimated(false);
      if (navigation_->topViewController() != list_) navigation_->popToRootViewControllerAnimated(false);
      // Waits until the dismissal has really ended and the list is back in the window, because the
      // next opening may present from it at once.
      ASSERT_TRUE(runMainUntil([&] {
        return !navigation_->presentedViewController() && !navigation_->isBeingDismissed() &&
               navigation_->topViewController() == list_ && list_->viewIfLoaded() && list_->viewIfLoaded()->window();
      })) << "the list did not come back";
    }
  }
}

}  // namespace
}  // namespace app::test
