// The car page's bid, bought and sold modes against the demo marketplace, as a signed-in dealer
// meets them: a bought car's lottery drawn on its web page and the prize back on the order row, a
// resale price marked and the car then in the sold list, each outcome of a bid from the bid list,
// and each fault of the detail and report requests. Pictures of each mode go to
// carpage-pictures/ (and to $KDM_KEEP_PICTURES when set).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "auction/AuctionViewController.h"
#include "cardetail/CarDetailMyBoughtCell.h"
#include "cardetail/ShowPicGuideViewController.h"
#include "core/KDMWebViewController.h"
#include "core/NavigationBarStyle.h"
#include "demo/AuctionEndpoints.h"
#include "demo/CarCatalogue.h"
#include "demo/CarDetailEndpoints.h"
#include "demo/CarPageSeeds.h"
#include "demo/DiscoveryEndpoints.h"
#include "demo/MyCarsEndpoints.h"
#include "demo/PictureEndpoints.h"
#include "mycars/InputSoldPriceViewController.h"
#include "mycars/MyBoughtCarInfoCell.h"
#include "mycars/MyCarViewController.h"
#include "mycars/MySoldCarInfoCell.h"
#include "mycars/SoldoutCarItem.h"
#include "mycars/CarListPost_BidCarItem.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/render/Render.h"
#include "platform/ui/NavigationController.h"
#include "tests/support/LiveAppTest.h"
#include "ui/TaviProgressHUD.h"

namespace app::test {
namespace {

// Drives the running app, signed in against the demo marketplace, through the car page's bid,
// bought and sold modes, and checks titles, rows and pictures. The endpoints share market_ and
// cars_, so a test can change or read the seed behind the app's back and see the app follow.
// signedIn() comes first in a test; then a page or list goes on navigation_, which is presented
// over home, and the main loop runs until the page has loaded. Tests that open several cars pop
// each page before the next.
class CarPageEndToEndTest : public LiveAppTest {
 protected:
  void SetUp() override {
    LiveAppTest::SetUp();
    // market_ and cars_ have to exist before the installs below, which take them and so serve one
    // common state.
    market_ = demo::installCoreEndpoints(server());
    cars_ = std::make_shared<demo::CarCatalogue>(server().baseUrl());
    demo::installPictureEndpoints(server());
    demo::installCarDetailEndpoints(server(), market_, cars_);
    demo::installCarPageEndpoints(server(), market_, cars_);
    demo::installDiscoveryEndpoints(server(), market_, cars_);
    demo::installAuctionEndpoints(server(), market_, cars_);
    demo::installMyCarsEndpoints(server(), market_, cars_);
    // Relative to the working directory; render() writes here and does not create the folder
    // itself.
    std::filesystem::create_directories("carpage-pictures");
  }

  // A fatal failure in a helper ends just the helper, so callers wrap this in
  // ASSERT_NO_FATAL_FAILURE to stop the test too.
  void signedIn() {
    ASSERT_NO_FATAL_FAILURE(launchAndSignIn());
    // Marks the picture guide as already shown, so the car pages open as they do for a dealer who
    // has seen it.
    platform::UserDefaults::standard().setBool(true, kHaveShownPicGuideKey);
  }

  // A navigation controller presented over home with `root` in it.
  std::shared_ptr<platform::NavigationController> presentOverHome(const std::shared_ptr<platform::ViewController>& root) {
    auto home = MainNavigator::sharedInstance().topViewController();
    if (!home) return nullptr;
    auto navigation = platform::NavigationController::make(root);
    applyNavigationBarStyle(*navigation->navigationBar());
    // Presented without animation, so the controller can be used right after the call.
    home->presentViewController(navigation, false);
    return navigation;
  }

  // The car page in `mode` for a car, pushed as a list pushes it; waits until its table shows.
  std::shared_ptr<AuctionViewController> openCar(const std::string& publishId, unsigned long mode,
                                                  bool oldData = false) {
    // Made on first use and then kept, so later cars of a test go on the same stack. A test that
    // set navigation_ itself, as the bid list does, has its cars pushed there.
    if (!navigation_) navigation_ = presentOverHome(std::make_shared<platform::ViewController>());
    auto page = std::make_shared<AuctionViewController>();
    // Id, mode and old-data flag are set before the push, so they are in place when the page
    // loads.
    page->setAuctionId(publishId);
    page->setControllerType(mode);
    page->setIsOldData(oldData);
    navigation_->pushViewController(page, false);
    // Not fatal: the caller gets the page even when its table never showed, and the message names
    // the car and the mode.
    EXPECT_TRUE(shown(*page)) << "car " << publishId << " in mode " << mode;
    return page;
  }
  // The result is taken before the extra half second, which runs either way and lets the page
  // settle for the row checks and pictures that follow.
  bool shown(AuctionViewController& page) {
    const bool ok = runMainUntil([&] { return page.mainTableView() && !page.mainTableView()->isHidden(); }, 10);
    runMainFor(0.5);
    return ok;
  }

  // Row 0 of a section, as the cell class asked for, or null when another class is there. The
  // tests use section 1 for the header and section 2 for the order, outcome or sale row.
  template <class Cell>
  std::shared_ptr<Cell> row(AuctionViewController& page, int section) {
    return std::dynamic_pointer_cast<Cell>(page.mainTableView()->cellForRowAtIndexPath({section, 0}));
  }

  // Draws the whole window, so overlays and dialogs are in the picture along with the page.
  void render(const std::string& name) {
    const auto file = std::filesystem::path("carpage-pictures") / (name + ".png");
    std::string error;
    EXPECT_TRUE(platform::renderWindowToPng(*delegate_->window(), file.string(), 2, &error)) << error;
    // getenv gives null when the variable is unset, and the copy is then skipped. An older picture
    // of the same name is replaced, so the folder can be used for many runs.
    if (const char* keep = std::getenv("KDM_KEEP_PICTURES")) {
      std::filesystem::create_directories(keep);
      std::filesystem::copy_file(file, std::filesystem::path(keep) / file.filename(),
                                 std::filesystem::copy_options::overwrite_existing);
    }
  }

  // The first seeded car of the demo dealer's that `match` picks.
  demo::CatalogueCar car(const std::function<bool(const demo::CatalogueCar&)>& match) {
    // Returns a copy. Changes made later in the catalogue don't reach it, so tests read the car
    // again with byPublishId.
    for (const auto& c : cars_->cars())
      if (match(c)) return c;
    // Fails the test but goes on with an empty car, since a function with a return value can't use
    // a fatal assertion.
    ADD_FAILURE() << "no such car in the seed";
    return {};
  }

  std::shared_ptr<demo::CoreMarket> market_;
  std::shared_ptr<demo::CarCatalogue> cars_;
  // Null until the first page is presented; openCar() looks at that to decide whether to make one.
  std::shared_ptr<platform::NavigationController> navigation_;
};

TEST_F(CarPageEndToEndTest, ABoughtCarsLotteryIsDrawnOnItsPageAndThePrizeComesBack) {
  ASSERT_NO_FATAL_FAILURE(signedIn());
  // Needs an order whose lottery can still be drawn ("1") and with an arbitration amount of 300,
  // which gives the arbitration row checked below.
  const auto bought = car([](const auto& c) {
    return c.order && c.order->canLottery == "1" && c.order->arbitrationBargainAmount == "300";
  });
  auto page = openCar(bought.publishId, 2);
  EXPECT_EQ(page->title(), "拍到的车");
  auto cell = row<MyBoughtCarInfoCell>(*page, 2);
  ASSERT_TRUE(cell);
  // The cast in row() accepts subclasses, so the exact class is checked by name.
  EXPECT_EQ(cell->className(), "MyBoughtCarArbitrationCompleteInfoCell");
  EXPECT_EQ(cell->lotteryButton()->currentTitle(), "点击抽奖");
  EXPECT_FALSE(cell->disputeButton()->isHidden());
  render("bought-arbitration-complete");

  cell->clickLotteryButton();
  std::shared_ptr<KDMWebViewController> web;
  // The web page sits inside a navigation controller of its own, presented from navigation_. The
  // lookup runs again on each turn until both are there, and leaves the page in `web`.
  ASSERT_TRUE(runMainUntil([&] {
    auto presented = std::dynamic_pointer_cast<platform::NavigationController>(navigation_->presentedViewController());
    web = presented ? std::dynamic_pointer_cast<KDMWebViewController>(presented->topViewController()) : nullptr;
    return web != nullptr;
  }));
  EXPECT_NE(web->url().find(demo::kLotteryPagePath), std::string::npos);
  EXPECT_EQ(web->title(), "幸运大抽奖");
  runMainFor(0.5);
  // The dealer draws on the web page (the demo's switch does what its button does), then leaves.
  ASSERT_TRUE(cars_->drawLottery(bought.publishId));
  // Read after the draw and from the catalogue, because `bought` was copied before it.
  const std::string prize = cars_->byPublishId(bought.publishId)->order->lotteryAmount;
  web->clickCloseButton();
  // Leaving the web page makes the car page ask for its detail again. The row is fetched anew on
  // each turn, since the reload may put another cell in place of the old one; a prize of 288 would
  // read 中奖288元.
  ASSERT_TRUE(runMainUntil([&] {
    auto now = row<MyBoughtCarInfoCell>(*page, 2);
    return now && now->lotteryButton()->currentTitle() == "中奖" + prize + "元";
  }));
  // The refresh works behind the visible table, so the dealer doesn't see the page go blank.
  EXPECT_FALSE(page->mainTableView()->isHidden());
  runMainFor(0.5);
  render("bought-after-lottery");
}

TEST_F(CarPageEndToEndTest, AResoldCarJoinsTheSoldListAndOpensInSoldMode) {
  ASSERT_NO_FATAL_FAILURE(signedIn());
  // Needs a finished deal whose lottery is no longer open. The id is text, so atoi turns it into a
  // number for the comparison: 31901 passes, 31900 does not.
  const auto bought = car([](const auto& c) {
    return c.order && c.order->publishStatus == "3" && c.order->tstBuyerResult == "1" && c.order->canLottery == "2" &&
           std::atoi(c.publishId.c_str()) > 31900;
  });
  auto page = openCar(bought.publishId, 2);
  render("bought-common-complete");
  auto header = row<CarDetailMyBoughtCell>(*page, 1);
  ASSERT_TRUE(header);
  EXPECT_EQ(header->functionButton()->currentTitle(), "我已卖出");
  // Tapped through the driver, so the button has to be reachable on screen, not just wired up.
  ASSERT_TRUE(driver_->tap(*header->functionButton()));
  std::shared_ptr<InputSoldPriceViewController> dialog;
  // The dialog is presented straight from navigation_, without a navigation controller around it,
  // unlike the lottery page.
  ASSERT_TRUE(runMainUntil([&] {
    dialog = std::dynamic_pointer_cast<InputSoldPriceViewController>(navigation_->presentedViewController());
    return dialog != nullptr;
  }));
  runMainFor(0.5);
  ASSERT_TRUE(driver_->tap(*dialog->priceField()));
  ASSERT_TRUE(driver_->type(*dialog->priceField(), "13.2"));
  render("resale-dialog-editing");
  // Return ends the editing, so the next picture shows the dialog at rest and the confirm button
  // can then be tapped.
  dialog->priceField()->pressReturn();
  runMainFor(0.5);
  render("resale-dialog");
  ASSERT_TRUE(driver_->tap(*dialog->confirmButton()));
  // The page leaves the stack once the price is accepted, so a new top controller is the sign of
  // success.
  ASSERT_TRUE(runMainUntil([&] { return navigation_->topViewController() != page; })) << "the page closes";
  // The dealer typed 13.2; the marketplace stores it with two decimals, and the sold page below
  // shows 13.20 as well.
  EXPECT_EQ(cars_->byPublishId(bought.publishId)->sale->sellPrice, "13.20");

  // The sold list now begins with it, and opens it in sold mode.
  auto list = std::make_shared<MyCarViewController>();
  list->setType(3);
  navigation_->pushViewController(list, false);
  // Waits for rows and for the request to end, so the first row is read from a finished load.
  ASSERT_TRUE(runMainUntil([&] { return !list->dataArr().empty() && !list->soldCarApi()->isRequesting(); }));
  auto first = std::dynamic_pointer_cast<SoldoutCarItem>(list->dataArr().front());
  ASSERT_TRUE(first);
  // Compares the row's publish id with the car just resold, which shows that the new sale goes to
  // the top.
  EXPECT_EQ(first->publish_id.value_or(""), bought.publishId);
  list->openRow(0);
  ASSERT_TRUE(runMainUntil([&] { return navigation_->topViewController() != list; }));
  auto sold = std::dynamic_pointer_cast<AuctionViewController>(navigation_->topViewController());
  ASSERT_TRUE(sold);
  ASSERT_TRUE(shown(*sold));
  EXPECT_EQ(sold->title(), "卖出的车");
  auto figures = row<MySoldCarInfoCell>(*sold, 2);
  ASSERT_TRUE(figures);
  // The label holds attributed text, because its digits are coloured, so the plain string is taken
  // from there.
  EXPECT_EQ(figures->sellPriceLabel()->attributedText()->string(), "卖出价格: 13.20万元");
  render("sold");
}

TEST_F(CarPageEndToEndTest, TheBidListOpensEachOutcome) {
  ASSERT_NO_FATAL_FAILURE(signedIn());
  auto list = std::make_shared<MyCarViewController>();
  list->setType(1);
  // The list is the root of the presented controller, so popping a car page comes back to it.
  navigation_ = presentOverHome(list);
  ASSERT_TRUE(runMainUntil([&] { return !list->dataArr().empty() && !list->isPullingDown(); }));
  // The seeded cars and the outcome row each must show. The three "high price" rows differ by how
  // the deal went; the last four cars share the one row for a bid that was not the highest.
  const struct {
    const char* publishId;
    const char* row;
  } outcomes[] = {
      {"31909", "FinishBidIsHighPriceWaitDealCell"}, {"31910", "FinishBidIsHighPriceUnSoldCell"},
      {"31911", "FinishBidIsHighPriceDealCell"},     {"31912", "FinishBidNotHighPriceCell"},
      {"31913", "FinishBidNotHighPriceCell"},        {"31914", "FinishBidNotHighPriceCell"},
      {"31915", "FinishBidNotHighPriceCell"},
  };
  for (const auto& outcome : outcomes) {
    SCOPED_TRACE(outcome.publishId);
    // Down the list until the row is in (the list pages as it scrolls).
    std::size_t at = list->dataArr().size();
    ASSERT_TRUE(runMainUntil([&] {
      for (std::size_t i = 0; i < list->dataArr().size(); ++i) {
        auto item = std::dynamic_pointer_cast<CarListPost_BidCarItem>(list->dataArr()[i]);
        if (item && item->auctionId.value_or("") == outcome.publishId) at = i;
      }
      // The condition runs on every turn of the loop, so a new page is asked for just when no load
      // is on its way. bidCarApi() may be null and is checked before use.
      const bool loading = list->isPullingDown() || (list->bidCarApi() && list->bidCarApi()->isRequesting());
      if (at == list->dataArr().size() && !loading) list->loadMore();
      return at < list->dataArr().size();
    }));
    list->openRow(at);
    ASSERT_TRUE(runMainUntil([&] { return navigation_->topViewController() != list; }));
    auto page = std::dynamic_pointer_cast<AuctionViewController>(navigation_->topViewController());
    ASSERT_TRUE(page);
    ASSERT_TRUE(shown(*page));
    EXPECT_EQ(page->title(), "出价的车");
    // Taken as a plain cell, since the class differs from outcome to outcome and is compared by
    // name.
    auto cell = page->mainTableView()->cellForRowAtIndexPath({2, 0});
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->className(), outcome.row);
    if (std::string(outcome.publishId) == "31909") render("bid-wait-deal");
    if (std::string(outcome.publishId) == "31913") render("bid-not-highest-unsold");
    // Back to the list before the next outcome: the wait above looks for a top controller other
    // than the list and would otherwise end at once on the old page.
    navigation_->popViewControllerAnimated(false);
    runMainFor(0.3);
  }
  // A car still on auction turns into the live page.
  const auto live = car([](const auto& c) {
    // The dealer may have no stake in a car, so the iterator is compared with end() before the
    // price is read.
    auto stake = c.stakes.find(demo::kDemoDealerUserId);
    return c.state == "3" && stake != c.stakes.end() && !stake->second.myPrice.empty() && !c.order;
  });
  auto page = openCar(live.publishId, 1);
  // Opened as 1, the bid mode, and now 0: the page changed its own mode after the detail came.
  EXPECT_EQ(page->controllerType(), 0u);
  EXPECT_NE(page->title(), "出价的车") << "the live page titles itself";
}

TEST_F(CarPageEndToEndTest, EachOrderRowAndOldDataAsTheDealerSeesThem) {
  ASSERT_NO_FATAL_FAILURE(signedIn());
  // One seeded car for each order row to be seen, with the old-data flag as the list would pass it
  // on.
  const struct {
    const char* publishId;
    bool oldData;
    const char* row;
    const char* picture;
  } cases[] = {
      {"31901", false, "MyBoughtCarCommonSimpleInfoCell", "bought-common-simple"},
      {"31905", false, "MyBoughtCarArbitrationSimpleInfoCell", "bought-arbitration-simple"},
      {"31906", false, "MyBoughtCarCommonCompleteInfoCell", "bought-failed-centre"},
      {"31908", true, "MyBoughtCarCommonCompleteInfoCell", "bought-old-data"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.publishId);
    auto page = openCar(c.publishId, 2, c.oldData);
    auto cell = page->mainTableView()->cellForRowAtIndexPath({2, 0});
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->className(), c.row);
    if (c.oldData) {
      // With old data nothing follows the order row in section 3, where the report would otherwise
      // begin.
      EXPECT_EQ(page->mainTableView()->numberOfRowsInSection(3), 0);
    }
    render(c.picture);
    navigation_->popViewControllerAnimated(false);
    runMainFor(0.3);
  }
  // The missing dispute flag shows the dispute button.
  auto page = openCar("31901", 2);
  auto cell = row<MyBoughtCarInfoCell>(*page, 2);
  ASSERT_TRUE(cell);
  // Checked on the car's page opened afresh, after the loop has popped the others.
  EXPECT_FALSE(cell->disputeButton()->isHidden());
}

TEST_F(CarPageEndToEndTest, FaultsOfTheDetailAndReportRequestsLeaveAClearPage) {
  ASSERT_NO_FATAL_FAILURE(signedIn());
  // Each row names the request to break and the mode and car that lead to it. Both detail and
  // report requests are covered; an empty id means the sold car looked up below.
  const struct {
    unsigned long mode;
    const char* publishId;
    const char* path;
  } requests[] = {
      {1, "31909", "/ChannelData/GetMyBidCarDetail.ashx"}, {2, "31904", "/ChannelData/GetEndAuctionDetail.ashx"},
      {2, "31902", "/AuctionBid/GetPubInfoFor3Report.ashx"}, {3, "", "/MyBookmarked/GetSellerDetail.ashx"},
      {1, "31910", "/AuctionBid/GetPubInfo.ashx"},
  };
  // Six faults for five requests give 30 rounds: a server error, two bodies of the wrong shape,
  // "data" absent or of the wrong type, and a dropped connection.
  const demo::Fault faults[] = {demo::Fault::of(demo::Fault::Kind::Http500), demo::Fault::of(demo::Fault::Kind::NotJson),
                                demo::Fault::of(demo::Fault::Kind::JsonArray), demo::Fault::missing("data"),
                                demo::Fault::mistyped("data"), demo::Fault::of(demo::Fault::Kind::Drop)};
  const auto soldCar = car([](const auto& c) { return c.sale && c.sale->sellerUserId == demo::kDemoDealerUserId; });
  navigation_ = presentOverHome(std::make_shared<platform::ViewController>());
  for (const auto& r : requests) {
    for (const auto& fault : faults) {
      SCOPED_TRACE(std::string(r.path) + " fault " + std::to_string(static_cast<int>(fault.kind)));
      // Set before the page is pushed, because the push starts the load.
      server().setFault(r.path, fault);
      auto page = std::make_shared<AuctionViewController>();
      // Looks at the first character: the empty id of the sold request begins with the terminating
      // zero, so the sold car's id is used.
      page->setAuctionId(*r.publishId ? r.publishId : soldCar.publishId);
      page->setControllerType(r.mode);
      navigation_->pushViewController(page, false);
      // Until the loading overlay has gone or given way to a message.
      runMainUntil([] {
        // Ends when the overlay is gone or shows something other than the loading text. The result
        // is not checked, so after the time limit the round goes on to the checks below.
        return !TaviProgressHUD::isVisible() ||
               TaviProgressHUD::sharedView()->stringLabel()->text() != "努力加载中...";
      }, 5);
      runMainFor(0.3);
      // Whatever came back, the page is still there and says nothing it should not.
      EXPECT_EQ(navigation_->topViewController(), page);
      if (TaviProgressHUD::isVisible()) {
        // A missing message must not reach the dealer as the text of a null value.
        EXPECT_NE(TaviProgressHUD::sharedView()->stringLabel()->text(), "(null)");
      }
      // Fault, page and overlay are cleared away in turn; the overlay is shared by the pages, so
      // one left up would be read in the next round.
      server().clearFault(r.path);
      navigation_->popViewControllerAnimated(false);
      TaviProgressHUD::dismiss();
      runMainFor(0.3);
    }
  }
}

}  // namespace
}  // namespace app::test
