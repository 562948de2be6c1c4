// The road of a bid against the demo marketplace in-process: a dealer signs in, opens a car of a
// live sale in its tender period and tenders, watches the bidding start and rival pushes move the
// price and the bar, bids and sees the taken price, then the deal on its result row: won in one
// run and lost in another. And the roads around it: a tender whose reply was lost, a dealer whose
// deposit is too low, sent from the car to top up and back to bid, and a page that joins a round
// late, on a slow network, while the round moves on.
// Pictures go to live-bid-pictures/ in the build folder (and $KDM_KEEP_PICTURES when set).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "app/MainNavigator.h"
#include "auction/AuctionViewController.h"
#include "auction/BidButtonView.h"
#include "auction/BiddingCell.h"
#include "auction/FinishBidIsHighPriceDealCell.h"
#include "auction/FinishBidNotHighPriceCell.h"
#include "auction/TenderAlertViewController.h"
#include "auction/channel/BidFinishDealModel.h"
#include "auction/channel/KDMSocketConnection.h"
#include "core/BackButtonHandling.h"
#include "core/SettingManager.h"
#include "core/session/UserManager.h"
#include "demo/AuctionBidEndpoints.h"
#include "demo/AuctionEndpoints.h"
#include "demo/CarCatalogue.h"
#include "demo/CarDetailEndpoints.h"
#include "demo/CoreEndpoints.h"
#include "demo/DiscoveryEndpoints.h"
#include "demo/LiveAuctionEngine.h"
#include "demo/MoneyEndpoints.h"
#include "demo/PictureEndpoints.h"
#include "money/DepositCurrentMoneyCell.h"
#include "money/DepositViewController.h"
#include "money/PayMarginViewController.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/render/Render.h"
#include "platform/services/CallLog.h"
#include "platform/services/CardPaymentSheetPlugin.h"
#include "platform/ui/NavigationController.h"
#include "cardetail/ShowPicGuideViewController.h"
#include "tests/auction/live/LiveMarketFixture.h"
#include "ui/TaviProgressHUD.h"

namespace app::test {
namespace {

constexpr char kNetworkAlertText[] = "当前您的网络状况不稳定\n请刷新重试";
constexpr char kDepositAlertText[] = "您当前可用保证金不足，\n无法对本车出价！";

class LiveBidEndToEndTest : public LiveMarketTest {
 protected:
  void SetUp() override {
    LiveMarketTest::SetUp();
    money_ = demo::installMoneyEndpoints(server(), market_);
    std::filesystem::create_directories("live-bid-pictures");
  }

  void picture(const std::string& name) {
    const std::string path = "live-bid-pictures/" + name + ".png";
    EXPECT_TRUE(platform::renderWindowToPng(*delegate_->window(), path));
    if (const char* keep = std::getenv("KDM_KEEP_PICTURES")) {
      std::filesystem::create_directories(keep);
      std::filesystem::copy_file(path, std::filesystem::path(keep) / (name + ".png"),
                                 std::filesystem::copy_options::overwrite_existing);
    }
  }

  // Opens the car as a car list does, on the home tab, and waits until it shows.
  std::shared_ptr<AuctionViewController> open(const std::string& publishId) {
    auto page = pushCarPage(publishId);
    if (!page) return nullptr;
    EXPECT_TRUE(runMainUntil([&] { return page->mainTableView() && !page->mainTableView()->isHidden(); }, 10))
        << "car " << publishId << " did not show";
    // Subscribed: the marketplace counts the page among the car's followers.
    EXPECT_TRUE(runMainUntil([&] { return live_->subscriberCount(publishId) == 1; }, 10));
    return page;
  }

  void close(const std::shared_ptr<AuctionViewController>& page) {
    if (auto navigation = page->navigationController()) navigation->popViewControllerAnimated(false);
    runMainFor(0.3);
  }

  // The live car at `index` of the sales, waiting for its bidding: opened for tenders or started now.
  std::string liveCar(std::size_t index, bool (demo::LiveAuctionEngine::*step)(const std::string&)) {
    const auto lots = live_->lots();
    if (index >= lots.size()) return "";
    const std::string id = lots[index].publishId;
    EXPECT_TRUE(((*live_).*step)(id));
    return id;
  }
  std::string tenderCar(std::size_t index) { return liveCar(index, &demo::LiveAuctionEngine::openTender); }
  std::string startedCar(std::size_t index) { return liveCar(index, &demo::LiveAuctionEngine::startBidding); }
  // The index of the first live car that carries no earlier bid, so its bidding opens at its start price.
  std::size_t unbidCar() {
    const auto lots = live_->lots();
    for (std::size_t i = 0; i < lots.size(); ++i)
      if (lots[i].bidCount == 0) return i;
    ADD_FAILURE() << "every live car carries a bid";
    return lots.size();
  }

  // Signs the dealer whose deposit is below the bidding threshold in, and waits for home.
  void launchAndSignInLowFund() {
    launch();
    ASSERT_TRUE(waitOutSplash());
    ASSERT_NO_FATAL_FAILURE(signIn("lowfund", "lowfund2016"));
    ASSERT_TRUE(runMainUntil([] { return MainNavigator::sharedInstance().currentPageType() == kMainPageTypeHome; }, 10));
    closeCityChooser();
    ASSERT_TRUE(runMainUntil([this] { return driver_->overlays().empty(); }, 5));
  }

  bool depositAlertShows() const { return driver_->findByText(kDepositAlertText) != nullptr; }

  // Taps the button with `title` that shows on the screen.
  bool tapShownButton(const std::string& title) {
    for (auto& view : driver_->findAllByText(title)) {
      auto shown = std::dynamic_pointer_cast<platform::Button>(view);
      if (shown && platform::TestDriver::isVisible(*shown)) return driver_->tap(*shown);
    }
    return false;
  }

  // The check on the page as the dealer starts it, then the confirm on the sheet it brings.
  void confirmTender(AuctionViewController& page, const std::string& price, const char* pictureName = nullptr) {
    page.checkTenderPriceWithPrice(price);
    std::shared_ptr<TenderAlertViewController> sheet;
    ASSERT_TRUE(runMainUntil([&] {
      for (const auto& shown : driver_->presentedPages())
        if (auto found = std::dynamic_pointer_cast<TenderAlertViewController>(shown)) sheet = found;
      return sheet && !sheet->isBeingPresented();
    }));
    runMainFor(0.5);
    if (pictureName) picture(pictureName);
    ASSERT_TRUE(driver_->tap(*sheet->confirmButton()));
  }

  // Tenders `price` on the page as the dealer does, and sees it taken.
  void tender(AuctionViewController& page, const std::string& price, const char* pictureName = nullptr) {
    ASSERT_NO_FATAL_FAILURE(confirmTender(page, price, pictureName));
    ASSERT_TRUE(runMainUntil([&] { return page.carDetailModel()->isPart; }));
    EXPECT_EQ(page.carDetailModel()->myTenderPrice, price);
    EXPECT_EQ(page.judgeAuctionCurrentState(), 3);
  }

  // The bid area's row once it is of class `Row`.
  template <class Row>
  std::shared_ptr<Row> bidAreaRow(AuctionViewController& page) {
    std::shared_ptr<Row> row;
    EXPECT_TRUE(runMainUntil([&] {
      row = std::dynamic_pointer_cast<Row>(page.mainTableView()->cellForRowAtIndexPath({2, 0}));
      return row != nullptr;
    })) << "no " << Row::kLayoutName;
    return row;
  }


  std::shared_ptr<demo::MoneyMarket> money_;
};

TEST_F(LiveBidEndToEndTest, ADealerTendersThenBidsAndWins) {
  ASSERT_NO_FATAL_FAILURE(launchAndSignIn());

  // The tender period of a car of a live sale: check, confirm on the sheet, the tendered row.
  const std::string carId = tenderCar(unbidCar());
  auto page = open(carId);
  ASSERT_TRUE(page);
  auto& detail = *page->carDetailModel();
  ASSERT_EQ(page->judgeAuctionCurrentState(), 2);
  const int start = demo::CarCatalogue::hundreds(detail.startPrice);
  const std::string tendered = demo::CarCatalogue::priceText(start + 30);
  ASSERT_NO_FATAL_FAILURE(tender(*page, tendered, "tender-sheet"));
  EXPECT_EQ(cars_->byPublishId(carId)->stakes.at(demo::kDemoDealerUserId).myTenderPrice, tendered);

  // The bidding starts: the page turns to the bidding row, the tender still in the detail.
  ASSERT_TRUE(live_->startBidding(carId));
  ASSERT_TRUE(runMainUntil([&] { return page->judgeAuctionCurrentState() == 5 && page->biddingCell(); }));
  ASSERT_TRUE(runMainUntil([&] { return detail.myTenderPrice == tendered && detail.isPart; }))
      << "the reloaded detail lost the tender";

  // Rivals move the price and the bar.
  const std::string startPrice = detail.highPrice;
  ASSERT_TRUE(live_->placeBid(carId));
  ASSERT_TRUE(live_->placeBid(carId));
  const std::string rival = live_->lot(carId)->price;
  ASSERT_TRUE(runMainUntil([&] { return detail.highPrice == rival; })) << detail.highPrice << " vs " << rival;
  EXPECT_GT(detail.barConstant, 0);
  EXPECT_EQ(detail.auctionCount, "2");
  runMainFor(0.5);
  picture("bidding-row-mid-auction");

  // The dealer bids on the price shown: taken, then the marketplace's push confirms it.
  page->bidWithAuctionId(detail.publishID, detail.highPrice);
  ASSERT_TRUE(runMainUntil([&] { return live_->lot(carId)->bidCount == 3; }));
  const std::string mine = live_->lot(carId)->price;
  ASSERT_TRUE(runMainUntil([&] { return detail.myPrice == mine && detail.highPrice == mine; }));
  EXPECT_TRUE(detail.isAttention);
  EXPECT_NE(mine, startPrice);

  // The deal: won at the tender, which no bid reached; the result row shows its price.
  ASSERT_TRUE(live_->end(carId, demo::DealOutcome::Deal));
  ASSERT_TRUE(runMainUntil([&] { return detail.state == 3 && page->dealModel(); }));
  EXPECT_TRUE(page->dealModel()->isHighPrice());
  EXPECT_EQ(page->dealModel()->highPriceSource(), "投标");
  EXPECT_EQ(page->judgeAuctionCurrentState(), 8);
  auto row = bidAreaRow<FinishBidIsHighPriceDealCell>(*page);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->carPriceLabel()->text(), tendered);
  EXPECT_EQ(row->statusLabel()->text(), "成交");
  runMainFor(0.5);
  picture("result-won");
  close(page);
}

TEST_F(LiveBidEndToEndTest, ARivalOutbidsTheDealerAndWins) {
  ASSERT_NO_FATAL_FAILURE(launchAndSignIn());
  const std::string carId = tenderCar(1);
  auto page = open(carId);
  ASSERT_TRUE(page);
  auto& detail = *page->carDetailModel();
  const int start = demo::CarCatalogue::hundreds(detail.startPrice);
  const std::string tendered = demo::CarCatalogue::priceText(start + 25);
  ASSERT_NO_FATAL_FAILURE(tender(*page, tendered));
  ASSERT_TRUE(live_->startBidding(carId));
  ASSERT_TRUE(runMainUntil([&] { return page->judgeAuctionCurrentState() == 5 && page->biddingCell(); }));

  page->bidWithAuctionId(detail.publishID, detail.highPrice);
  ASSERT_TRUE(runMainUntil([&] { return live_->lot(carId)->bidCount == 1; }));
  const std::string mine = live_->lot(carId)->price;
  ASSERT_TRUE(runMainUntil([&] { return detail.myPrice == mine && detail.highPrice == mine; }));
  // Rivals go past the tender.
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(live_->placeBid(carId));
  ASSERT_TRUE(runMainUntil([&] { return !detail.isHighest && detail.highPrice == live_->lot(carId)->price; }));

  // The channel drops: one reconnect alert; "刷新重试" follows the car again on a new channel.
  live_->dropConnections();
  ASSERT_TRUE(runMainUntil([&] { return driver_->findByText(kNetworkAlertText) != nullptr; }));
  runMainFor(0.5);
  picture("reconnect-alert");
  ASSERT_TRUE(driver_->tapText("刷新重试"));
  ASSERT_TRUE(runMainUntil([&] { return live_->subscriberCount(carId) == 1; }));

  // The deal: lost; the row tells the winning price and the dealer's best, the tender.
  ASSERT_TRUE(live_->end(carId, demo::DealOutcome::Deal));
  ASSERT_TRUE(runMainUntil([&] { return detail.state == 3 && page->dealModel(); }));
  EXPECT_FALSE(page->dealModel()->isHighPrice());
  EXPECT_EQ(page->judgeAuctionCurrentState(), 10);
  auto row = bidAreaRow<FinishBidNotHighPriceCell>(*page);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->statusLabel()->text(), "成交");
  EXPECT_EQ(row->descriptionLabel()->text(), "您不是拍卖最高价，未竞得此车！");
  EXPECT_EQ(row->highPriceLabel()->attributedText()->string(),
            "拍卖最高价：" + live_->lot(carId)->price + "万元 (竞价)");
  EXPECT_EQ(row->myPriceLabel()->attributedText()->string(), "您最高出价：" + tendered + "万元 (投标)");
  runMainFor(0.5);
  picture("result-lost");
  close(page);
}

// Pushes on the channel's queues, the countdown on the global queue and bid replies on the main
// queue, all at once: the page ends on the marketplace's last price (run under ThreadSanitizer
// too, where it shows that the model and the counters are never touched from two threads).
TEST_F(LiveBidEndToEndTest, PushesTicksAndRepliesTogether) {
  ASSERT_NO_FATAL_FAILURE(launchAndSignIn());
  const std::string carId = startedCar(3);
  auto page = open(carId);
  ASSERT_TRUE(page);
  auto& detail = *page->carDetailModel();
  ASSERT_TRUE(live_->startLoad(carId, 1000, 400));
  for (int i = 0; i < 20; ++i) {
    page->bidWithAuctionId(detail.publishID, detail.highPrice);
    runMainFor(0.02);
  }
  ASSERT_TRUE(runMainUntil([&] { return !live_->loadRunning(); }, 20));
  const auto last = live_->lot(carId);
  // A bid's reply may set the high price before the channel's last push lands with the count and
  // the last operation's price: the page is settled once it holds all three.
  EXPECT_TRUE(runMainUntil(
      [&] {
        return detail.highPrice == last->price && detail.auctionCount == std::to_string(last->bidCount) &&
               detail.currentPriceInLastOperation == last->price;
      },
      10));
  EXPECT_EQ(detail.highPrice, last->price);
  EXPECT_EQ(detail.auctionCount, std::to_string(last->bidCount));
  EXPECT_EQ(detail.currentPriceInLastOperation, last->price);
  EXPECT_GT(page->bidLeftSecond(), 0);
  close(page);
}

TEST_F(LiveBidEndToEndTest, ADealerWithLittleDepositIsSentToTopUp) {
  ASSERT_NO_FATAL_FAILURE(launchAndSignInLowFund());

  const std::string carId = startedCar(2);
  auto page = open(carId);
  ASSERT_TRUE(page);
  ASSERT_TRUE(runMainUntil([&] { return driver_->findByText(kDepositAlertText) != nullptr; }));
  picture("deposit-alert");
  ASSERT_TRUE(driver_->tapText("取消"));
  runMainFor(0.3);

  // A bid anyway: the marketplace refuses it for the deposit, and the alert comes again.
  page->bidWithAuctionId(page->carDetailModel()->publishID, page->carDetailModel()->highPrice);
  ASSERT_TRUE(runMainUntil([&] { return driver_->findByText(kDepositAlertText) != nullptr; }));
  EXPECT_EQ(live_->lot(carId)->bidCount, 0);
  ASSERT_TRUE(driver_->tapText("立即充值"));
  ASSERT_TRUE(runMainUntil([&] {
    auto top = page->navigationController() ? page->navigationController()->topViewController() : nullptr;
    return top && top->className() == "DepositViewController";
  }));
  EXPECT_EQ(live_->subscriberCount(carId), 1u) << "the deposit page goes over the car page, which keeps running";
}

// The top-up made from the car page counts at once: back on the car the dealer bids with no
// alert and the bid is taken, and the next car opens without the alert too.
TEST_F(LiveBidEndToEndTest, ADealerToppedUpFromTheCarPageBidsWithNoAlert) {
  // The card network pays the order at the marketplace, as the console's does.
  auto previousPlugin = platform::setCardPaymentPlugin(std::make_shared<platform::CardPaymentSheetPlugin>(
      [money = money_](const std::string& tn, std::function<void(bool)> done) {
        const bool paid = money->payOrder(tn);
        platform::mainQueue().async([done, paid] { done(paid); });
      }));
  struct Restore {
    std::shared_ptr<platform::CardPaymentPlugin> plugin;
    ~Restore() { platform::setCardPaymentPlugin(plugin); }
  } restore{previousPlugin};
  ASSERT_NO_FATAL_FAILURE(launchAndSignInLowFund());

  const std::string carId = startedCar(2);
  auto page = open(carId);
  ASSERT_TRUE(page);
  ASSERT_TRUE(runMainUntil([&] { return depositAlertShows(); }));
  ASSERT_TRUE(driver_->tapText("立即充值"));
  auto deposit = waitForTop<DepositViewController>();
  ASSERT_TRUE(deposit);
  auto available = [&] {
    auto table = deposit->mainTableView();
    auto cell = table ? std::dynamic_pointer_cast<DepositCurrentMoneyCell>(table->visibleCellAt({0, 0})) : nullptr;
    return cell ? cell->depositeMoneyItemLable()->text() : "";
  };
  ASSERT_TRUE(runMainUntil([&] { return available() == "1500元"; })) << available();
  ASSERT_TRUE(runMainUntil([this] { return driver_->overlays().empty(); }));

  // 充值 > 1000元 > 确认充值 > 确认付款 on the card network's sheet.
  ASSERT_TRUE(tapShownButton("充值"));
  auto topUp = waitForTop<PayMarginViewController>();
  ASSERT_TRUE(topUp);
  ASSERT_TRUE(tapShownButton("1000元"));
  ASSERT_TRUE(tapShownButton("确认充值"));
  ASSERT_TRUE(runMainUntil([&] { return driver_->findByText("确认付款") != nullptr; }));
  ASSERT_TRUE(tapShownButton("确认付款"));
  ASSERT_TRUE(runMainUntil([] {
    return TaviProgressHUD::isVisible() && TaviProgressHUD::sharedView()->stringLabel()->text() == "充值成功";
  }));
  EXPECT_EQ(money_->availableFen("lowfund"), 250000);
  ASSERT_TRUE(runMainUntil([] { return UserManager::sharedInstance().currentUser()->fund == "2500"; }))
      << "the confirmed top-up did not reach the dealer's stored figure";

  // Back to the deposit page, which shows the new balance, and back to the car.
  backButtonPressed(*topUp);
  topUp.reset();
  ASSERT_TRUE(runMainUntil([&] { return available() == "2500元"; })) << available();
  backButtonPressed(*deposit);
  deposit.reset();
  ASSERT_EQ(waitForTop<AuctionViewController>(), page);
  EXPECT_FALSE(depositAlertShows());

  // The bid is taken: no alert, the marketplace counts it, the page shows it as the dealer's.
  auto& detail = *page->carDetailModel();
  page->bidWithAuctionId(detail.publishID, detail.highPrice);
  ASSERT_TRUE(runMainUntil([&] { return live_->lot(carId)->bidCount == 1; })) << "the bid was not taken";
  const std::string mine = live_->lot(carId)->price;
  ASSERT_TRUE(runMainUntil([&] { return detail.myPrice == mine; }));
  EXPECT_FALSE(depositAlertShows());
  runMainFor(0.5);
  picture("topped-up-bid-taken");
  close(page);

  auto next = open(startedCar(3));
  ASSERT_TRUE(next);
  runMainFor(0.5);
  EXPECT_FALSE(depositAlertShows()) << "the next car judged an old figure";
  close(next);
}

// The tender's reply lost: the marketplace holds the tender, and the page, reloading the car,
// shows it. A retry is refused as already placed and the page still shows the tender.
TEST_F(LiveBidEndToEndTest, ATenderWhoseReplyWasLostShowsTheTenderThatStands) {
  ASSERT_NO_FATAL_FAILURE(launchAndSignIn());
  const std::string carId = tenderCar(unbidCar());
  auto page = open(carId);
  ASSERT_TRUE(page);
  auto& detail = *page->carDetailModel();
  const int start = demo::CarCatalogue::hundreds(detail.startPrice);
  const std::string tendered = demo::CarCatalogue::priceText(start + 20);

  server().setFault("/AuctionBid/AuctionTender.ashx", demo::Fault::of(demo::Fault::Kind::Drop));
  ASSERT_NO_FATAL_FAILURE(confirmTender(*page, tendered));
  ASSERT_TRUE(runMainUntil([&] { return detail.isPart && detail.myTenderPrice == tendered; }))
      << "the page does not show the tender the marketplace holds";
  EXPECT_EQ(cars_->byPublishId(carId)->stakes.at(demo::kDemoDealerUserId).myTenderPrice, tendered);
  EXPECT_EQ(page->judgeAuctionCurrentState(), 3);
  EXPECT_TRUE(page->attentionButton()->isSelected());
  EXPECT_FALSE(driver_->findByText(kNetworkAlertText));

  server().clearFaults();
  ASSERT_TRUE(runMainUntil([&] { return !page->isTenderBusy(); })) << "the sheet stays";
  TaviProgressHUD::dismiss();
  page->checkTenderPriceWithPrice(demo::CarCatalogue::priceText(start + 40));
  ASSERT_TRUE(runMainUntil([] {
    return TaviProgressHUD::isVisible() &&
           TaviProgressHUD::sharedView()->stringLabel()->text() == "投标失败!\n超过投标次数";
  })) << "shown: " << TaviProgressHUD::sharedView()->stringLabel()->text();
  runMainFor(0.5);
  EXPECT_EQ(detail.myTenderPrice, tendered);
  EXPECT_EQ(page->judgeAuctionCurrentState(), 3);
  close(page);
}

// A tender above the market, checked or placed, shows the refusal's text; the dealer's detail
// and the car stay as they were, and a price at the bound is then taken.
TEST_F(LiveBidEndToEndTest, ATenderAboveTheMarketShowsTheRefusal) {
  ASSERT_NO_FATAL_FAILURE(launchAndSignIn());
  const std::string carId = tenderCar(unbidCar());
  auto page = open(carId);
  ASSERT_TRUE(page);
  auto& detail = *page->carDetailModel();
  const int ceiling = demo::tenderCeilingHundreds(*cars_->byPublishId(carId), cars_->wallNow());
  struct Case {
    const char* name;
    bool check;  // the check, else the tender itself
    int hundreds;
  };
  const Case cases[] = {{"the check of 999万", true, 99900}, {"the check just above the bound", true, ceiling + 1},
                        {"the tender just above the bound", false, ceiling + 1}, {"the tender of 999万", false, 99900}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TaviProgressHUD::dismiss();
    const std::string price = demo::CarCatalogue::priceText(c.hundreds);
    if (c.check) {
      page->checkTenderPriceWithPrice(price);
    } else {
      page->tenderWithPrice(price);
    }
    ASSERT_TRUE(runMainUntil([] {
      return TaviProgressHUD::isVisible() &&
             TaviProgressHUD::sharedView()->stringLabel()->text() == "投标失败!\n您的出价不能高于市场行情。";
    })) << "shown: " << TaviProgressHUD::sharedView()->stringLabel()->text();
    ASSERT_TRUE(runMainUntil([&] { return !page->isTenderBusy(); }));
    EXPECT_TRUE(detail.myTenderPrice.empty());
    EXPECT_FALSE(detail.isPart);
    EXPECT_EQ(page->judgeAuctionCurrentState(), 2);
    EXPECT_FALSE(cars_->byPublishId(carId)->stakes.count(demo::kDemoDealerUserId) &&
                 !cars_->byPublishId(carId)->stakes.at(demo::kDemoDealerUserId).myTenderPrice.empty());
  }
  TaviProgressHUD::dismiss();
  ASSERT_NO_FATAL_FAILURE(tender(*page, demo::CarCatalogue::priceText(ceiling)))
      << "shown: " << TaviProgressHUD::sharedView()->stringLabel()->text();
  close(page);
}

// ---- a page that joins a round late ------------------------------------------------------------

constexpr char kDetailRoute[] = "/ChannelData/GetAuctionDetail.ashx";
constexpr char kBeep[] = "sound.play(\"beep.mp3\")";

// The channel's texts as the marketplace sends them, for a case that asks what a page was told.
std::mutex sentMutex;
std::vector<std::string> sentTexts;
void keepSent(std::uint64_t, const std::string& text) {
  std::lock_guard lock(sentMutex);
  sentTexts.push_back(text);
}

class LateJoinTest : public LiveBidEndToEndTest {
 protected:
  enum class When { BeforeTheDetail, BetweenTheDetailAndTheSubscription, AfterTheSubscription };

  void SetUp() override {
    LiveBidEndToEndTest::SetUp();
    // The network is slow for every car detail the page asks for.
    server().setFault(kDetailRoute, demo::Fault::slow(0.5));
    SettingManager::sharedInstance().setIsAbleSound(true);
    SettingManager::sharedInstance().setIsAbleShake(true);
  }
  void TearDown() override {
    demo::Server::setSendProbe(nullptr);
    LiveBidEndToEndTest::TearDown();
  }

  // The live cars that wait for their bidding with no bid: one for each case.
  std::vector<std::string> waitingCars() {
    std::vector<std::string> ids;
    for (const auto& lot : live_->lots())
      if (lot.phase == "waiting" && lot.bidCount == 0) ids.push_back(lot.publishId);
    return ids;
  }

  // Opens the car as a car list does and runs the app until `when`: the page has taken its detail
  // and has not yet followed the car (the main queue, which sends the subscription, waits while
  // the case goes on), or it follows the car and shows it.
  std::shared_ptr<AuctionViewController> openUntil(const std::string& carId, When when) {
    auto page = pushCarPage(carId);
    if (!page) return nullptr;
    if (live_->lot(carId)->phase == "ended") {
      // A car whose round has ended is not shown: the page says so and goes.
      EXPECT_TRUE(runMainUntil([] { return hudText() == "当前拍品已结束"; })) << hudText();
      EXPECT_TRUE(runMainUntil([&] { return home_->topViewController() != page; })) << "the ended car stays";
      return nullptr;
    }
    if (when == When::BetweenTheDetailAndTheSubscription) {
      EXPECT_TRUE(runMainUntil([&] { return page->carDetailModel()->publishID == carId; }))
          << "car " << carId << " never took its detail";
      EXPECT_EQ(live_->subscriberCount(carId), 0u) << "followed before the case could move the round";
      return page;
    }
    EXPECT_TRUE(runMainUntil([&] {
      return live_->subscriberCount(carId) == 1 && page->mainTableView() && !page->mainTableView()->isHidden();
    })) << "car " << carId << " did not show";
    return page;
  }

  // Whether the page shows the round as the marketplace has it: the price on the bidding row, the
  // leader's look of its bid button, and the seconds left within one; or, once the round ended,
  // the deal at its price.
  bool showsTheRound(AuctionViewController& page, const std::string& carId) {
    const auto lot = live_->lot(carId);
    if (!lot) return false;
    if (lot->phase == "ended") {
      auto deal = page.dealModel();
      const auto told = live_->dealFor(carId, demo::kDemoDealerVendorId);
      return page.carDetailModel()->state == 3 && deal && told && deal->highPrice() == told->value("highPrice", "");
    }
    auto row = page.biddingCell();
    if (page.judgeAuctionCurrentState() != 5 || !row) return false;
    const auto look = row->bidButtonView()->bidButton()->backgroundImageForState(platform::ControlState::Normal);
    const bool leads = dealerLeads(carId);
    const long long seconds = platform::integerValue(row->secondLabel()->text());
    return row->currentPriceLabel()->text() == lot->price && look &&
           look->name() == (leads ? "bg_bid_ishigh" : "bg_bid_button") && std::llabs(seconds - lot->secondsLeft) <= 1;
  }

  // Whether the dealer holds the highest price: the last bid is his, and no sealed tender the car
  // shows stands above it.
  bool dealerLeads(const std::string& carId) {
    const auto lot = live_->lot(carId);
    const auto car = cars_->byPublishId(carId);
    if (!lot || !car || lot->finalVendorId != demo::kDemoDealerVendorId) return false;
    return demo::CarCatalogue::hundreds(lot->price) > demo::CarCatalogue::hundreds(car->tenderHighPrice);
  }

  std::string shown(AuctionViewController& page, const std::string& carId) {
    const auto lot = live_->lot(carId);
    auto row = page.biddingCell();
    std::string text = "marketplace: " + (lot ? lot->phase + " " + lot->price + " by " + lot->finalVendorId + ", " +
                                                    std::to_string(lot->secondsLeft) + " s"
                                              : std::string("none"));
    if (dealerLeads(carId)) text += ", the dealer leads";
    text += "; page: state " + std::to_string(page.judgeAuctionCurrentState());
    if (row) text += " " + row->currentPriceLabel()->text() + ", " + row->secondLabel()->text() + " s";
    if (page.carDetailModel()->isHighest) text += ", leads";
    return text;
  }

  // Taps 出价 as a finger does, once one reaches it and it answers (what covered the page gone, the
  // button enabled): the bid area's row scrolled to the top, the button hit-tested.
  bool tapBid(AuctionViewController& page) {
    return bidButtonReached(page) && driver_->tap(*page.biddingCell()->bidButtonView()->bidButton());
  }
  // Whether 出价 answers where a finger reaches it, once the page's work lets it (within a while).
  bool bidButtonReached(AuctionViewController& page) {
    return runMainUntil([&] {
      page.mainTableView()->scrollToRowAtIndexPath({2, 0}, platform::TableViewScrollPosition::Top, false);
      delegate_->window()->layoutIfNeeded();
      auto row = page.biddingCell();
      auto button = row ? row->bidButtonView()->bidButton() : nullptr;
      return button && button->isEnabled() && driver_->reachablePoint(*button);
    }, 5);
  }

  // The next 出价 on the bidding row, as the dealer taps it: taken by the marketplace, on the
  // price shown.
  void bidsOnThePriceShown(AuctionViewController& page, const std::string& carId) {
    auto row = page.biddingCell();
    ASSERT_TRUE(row);
    const int bids = live_->lot(carId)->bidCount;
    const std::string price = row->currentShowPrice();
    TaviProgressHUD::dismiss();
    ASSERT_TRUE(tapBid(page)) << "no finger reaches 出价";
    ASSERT_TRUE(runMainUntil([&] {
      const auto lot = live_->lot(carId);
      return lot->bidCount == bids + 1 && lot->finalVendorId == demo::kDemoDealerVendorId;
    })) << "the bid on " << price << " was not taken: " << hudText();
    EXPECT_TRUE(runMainUntil([&] { return page.carDetailModel()->highPrice == live_->lot(carId)->price; }));
  }

  static std::string hudText() {
    return TaviProgressHUD::isVisible() ? TaviProgressHUD::sharedView()->stringLabel()->text() : "";
  }

  static std::size_t announcements() {
    std::size_t count = 0;
    for (const auto& call : platform::serviceCallLog().texts())
      if (call == kBeep || call.rfind("vibration.", 0) == 0) ++count;
    return count;
  }

  // The round let go, and the dealer's deposit with it.
  void closeAndEnd(const std::shared_ptr<AuctionViewController>& page, const std::string& carId) {
    close(page);
    live_->end(carId, demo::DealOutcome::Unsold);
  }
};

TEST_F(LateJoinTest, APageThatJoinsLateShowsTheRoundAsItStandsAndBidsOnIt) {
  ASSERT_NO_FATAL_FAILURE(launchAndSignIn());
  enum class Meanwhile { ANewLeader, TimeAdded, TheRoundStarts, TheRoundEnds, TheDealersBidFromAnotherPhone };
  const std::pair<When, const char*> whens[] = {
      {When::BeforeTheDetail, "rivals bid before the detail"},
      {When::BetweenTheDetailAndTheSubscription, "rivals bid between the detail and the subscription"},
      {When::AfterTheSubscription, "rivals bid after the subscription"},
  };
  const std::pair<Meanwhile, const char*> meanwhiles[] = {
      {Meanwhile::ANewLeader, "a rival takes the lead from the dealer"},
      {Meanwhile::TimeAdded, "time is added"},
      {Meanwhile::TheRoundStarts, "the round starts"},
      {Meanwhile::TheRoundEnds, "the round ends"},
      {Meanwhile::TheDealersBidFromAnotherPhone, "the dealer bids from another phone"},
  };
  auto cars = waitingCars();
  ASSERT_GE(cars.size(), std::size(whens) * std::size(meanwhiles));
  for (const auto& [when, whenName] : whens) {
    for (const auto& meanwhile : meanwhiles) {
      const Meanwhile what = meanwhile.first;
      const char* whatName = meanwhile.second;
      const std::string carId = cars.back();
      cars.pop_back();
      SCOPED_TRACE(std::string(whenName) + ", " + whatName + " (car " + carId + ")");
      if (what != Meanwhile::TheRoundStarts) {
        ASSERT_TRUE(live_->startBidding(carId));
      }
      if (what == Meanwhile::ANewLeader) {
        ASSERT_TRUE(live_->placeBid(carId, demo::kDemoDealerVendorId));
      }
      auto moveTheRound = [&] {
        if (what == Meanwhile::TheRoundStarts) {
          ASSERT_TRUE(live_->startBidding(carId));
        }
        ASSERT_TRUE(live_->placeBid(carId));
        ASSERT_TRUE(live_->placeBid(carId));
        if (what == Meanwhile::TimeAdded) {
          ASSERT_TRUE(live_->setSeconds(carId, live_->lot(carId)->secondsLeft + 200));
        }
        if (what == Meanwhile::TheDealersBidFromAnotherPhone) {
          ASSERT_TRUE(live_->placeBid(carId, demo::kDemoDealerVendorId));
        }
        if (what == Meanwhile::TheRoundEnds) {
          ASSERT_TRUE(live_->end(carId));
        }
      };
      if (when == When::BeforeTheDetail) {
        ASSERT_NO_FATAL_FAILURE(moveTheRound());
      }
      auto page = openUntil(carId, when);
      if (when == When::BeforeTheDetail && what == Meanwhile::TheRoundEnds) {
        EXPECT_FALSE(page);
        continue;
      }
      ASSERT_TRUE(page);
      if (when != When::BeforeTheDetail) {
        ASSERT_NO_FATAL_FAILURE(moveTheRound());
      }
      EXPECT_TRUE(runMainUntil([&] { return showsTheRound(*page, carId); }, 5)) << shown(*page, carId);
      if (what != Meanwhile::TheRoundEnds) {
        EXPECT_NO_FATAL_FAILURE(bidsOnThePriceShown(*page, carId));
      }
      closeAndEnd(page, carId);
    }
  }
}

// The page's channel misses the rivals' bids (it has left the car, as a poor network loses
// pushes): the 出价 on the old price is refused as outbid, the page loads the car again, and the
// next 出价 is on the price that stands.
TEST_F(LateJoinTest, ABidRefusedAsOutbidLoadsTheStandingPrice) {
  ASSERT_NO_FATAL_FAILURE(launchAndSignIn());
  server().clearFault(kDetailRoute);
  const std::string carId = waitingCars().front();
  ASSERT_TRUE(live_->startBidding(carId));
  auto page = openUntil(carId, When::AfterTheSubscription);
  ASSERT_TRUE(page);
  ASSERT_TRUE(runMainUntil([&] { return showsTheRound(*page, carId); }, 5)) << shown(*page, carId);
  // The page stops following the car and two rivals bid. A channel that reconnects meanwhile (on a
  // busy machine) follows the car again and tells it the price: then the page leaves it again and
  // the rivals bid again, until 出价 is tapped on a price that has moved on.
  std::string old;
  int bids = 0;
  bool stale = false;
  for (int attempt = 0; attempt < 3 && !stale; ++attempt) {
    page->socketConnection()->sendMessage("LeaveAuctionDetail&" + carId);
    ASSERT_TRUE(runMainUntil([&] { return live_->subscriberCount(carId) == 0; }));
    old = page->biddingCell()->currentShowPrice();
    ASSERT_TRUE(live_->placeBid(carId));
    ASSERT_TRUE(live_->placeBid(carId));
    bids = live_->lot(carId)->bidCount;
    ASSERT_TRUE(bidButtonReached(*page)) << "no finger reaches 出价";
    stale = live_->subscriberCount(carId) == 0 && page->biddingCell()->currentShowPrice() == old;
  }
  ASSERT_TRUE(stale) << "the page learned every price the rivals bid";
  ASSERT_TRUE(driver_->tap(*page->biddingCell()->bidButtonView()->bidButton()));
  ASSERT_TRUE(runMainUntil([] { return hudText() == "加价失败！\n您的加价已被他人抢出！"; })) << hudText();
  EXPECT_EQ(live_->lot(carId)->bidCount, bids);
  EXPECT_TRUE(runMainUntil([&] { return showsTheRound(*page, carId); }, 5)) << "still on " << old << ": " << shown(*page, carId);
  EXPECT_NO_FATAL_FAILURE(bidsOnThePriceShown(*page, carId));
  closeAndEnd(page, carId);
}

// Joining tells the page the round as it stands; when that is what its detail showed, nothing is
// announced. A rival's bid after it is.
TEST_F(LateJoinTest, AJoinWithNothingNewIsNotAnnounced) {
  ASSERT_NO_FATAL_FAILURE(launchAndSignIn());
  const std::string carId = waitingCars().front();
  ASSERT_TRUE(live_->startBidding(carId));
  ASSERT_TRUE(live_->placeBid(carId));
  {
    std::lock_guard lock(sentMutex);
    sentTexts.clear();
  }
  demo::Server::setSendProbe(&keepSent);
  platform::serviceCallLog().clear();
  auto page = openUntil(carId, When::AfterTheSubscription);
  ASSERT_TRUE(page);
  ASSERT_TRUE(runMainUntil([&] {
    std::lock_guard lock(sentMutex);
    return std::any_of(sentTexts.begin(), sentTexts.end(),
                       [&](const std::string& text) { return text.find("\"publishID\":\"" + carId + "\"") != std::string::npos; });
  })) << "the page was not told the round as it stands";
  ASSERT_TRUE(runMainUntil([&] { return showsTheRound(*page, carId); }, 5)) << shown(*page, carId);
  // The channel keeps its order: once the rival's price shows, the join's push has been taken.
  ASSERT_TRUE(live_->placeBid(carId));
  ASSERT_TRUE(runMainUntil([&] { return showsTheRound(*page, carId); }, 5)) << shown(*page, carId);
  ASSERT_TRUE(runMainUntil([] { return announcements() >= 2; })) << "the rival's bid was not announced";
  EXPECT_EQ(announcements(), 2u) << "a sound and a vibration for the rival's bid alone";
  closeAndEnd(page, carId);
}

}  // namespace
}  // namespace app::test
