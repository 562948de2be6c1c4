// The demo marketplace's bid, tender and deal-status endpoints, asked by the client's own requests
// over loopback: the codes a dealer can meet, what a taken bid or tender changes, and the deal.
#include <gtest/gtest.h>

#include "auction/KDMBidAPI.h"
#include "auction/KDMCheckTenderAPI.h"
#include "auction/KDMManaulDealStatusAPI.h"
#include "auction/KDMTenderAPI.h"
#include "auction/channel/BidFinishDealModel.h"
#include "core/net/KDMNetworkEngines.h"
#include "demo/AuctionBidEndpoints.h"
#include "demo/CarCatalogue.h"
#include "demo/CoreEndpoints.h"
#include "demo/LiveAuctionEngine.h"
#include "platform/net/CurlHttpClient.h"
#include "tests/support/LiveServerTestBase.h"

namespace app::test {
namespace {

// Sends the client's own bid, tender and deal-status requests over loopback to a demo server set
// up for each test. The market, the car catalogue and the rounds' engine are shared by the
// endpoints and the test, so a test moves a car through tender, bidding and end directly and then
// reads the effect both in the reply and in the catalogue or the lot. Requests go through one
// helper that blocks until the success or the fail callback has run, which keeps the steps of a
// test in order. A car must be put into bidding before a bid on it is taken, and ended before its
// deal can be read.
class LiveDemoEndpointsTest : public LiveServerTestBase {
 protected:
  void SetUp() override {
    // The base comes first, because everything below is installed on its server or built from its
    // base URL.
    LiveServerTestBase::SetUp();
    // The HTTP client is process-wide, so the one it replaces is kept and put back in TearDown;
    // otherwise later tests would inherit the curl client.
    previousClient_ = platform::setHttpClient(std::make_shared<platform::CurlHttpClient>());
    market_ = demo::installCoreEndpoints(server());
    catalogue_ = std::make_shared<demo::CarCatalogue>(server().baseUrl());
    // The engine gets the same catalogue as the bid endpoints. That is what lets a tender sent by
    // request show up in the round, and a round's change of state show up in the car's detail.
    live_ = std::make_shared<demo::LiveAuctionEngine>(market_, demo::liveSalesFrom(*catalogue_),
                                                      demo::LiveAuctionEngine::Options{false}, catalogue_);
    demo::installLiveAuction(server(), live_);
    demo::installAuctionBidEndpoints(server(), market_, catalogue_, live_);
    engine_ = std::make_shared<KDMNetworkAPIEngine>(server().baseUrl());
    KDMNetworkEngines::setEngineForRole(KDMNetworkEngines::Role::Net, engine_);
    session_ = market_->openSession(demo::kDemoDealerLogin);
  }
  void TearDown() override {
    // The rounds stop while the server, the market and the catalogue they work on still exist; the
    // base is torn down last.
    live_->stop();
    engine_.reset();
    platform::setHttpClient(previousClient_);
    LiveServerTestBase::TearDown();
  }

  // Starts `api` and waits (bounded) for its reply; none on a failure.
  template <class R>
  std::shared_ptr<R> send(const std::shared_ptr<KDMNetworkAPIBase>& api) {
    // Both callbacks write to these locals by reference, and the wait below keeps them alive until
    // one has run. A failure only sets done, so reply stays null and the caller sees a null
    // pointer.
    std::shared_ptr<KDMNetworkResponseBase> reply;
    bool done = false;
    api->setSuccessBlock([&](const std::shared_ptr<KDMNetworkResponseBase>& r) {
      reply = r;
      done = true;
    });
    api->setFailBlock([&](const std::optional<platform::HttpError>&) { done = true; });
    api->startInEngine(engine_);
    EXPECT_TRUE(runMainUntil([&] { return done; })) << "no answer";
    // The cast also gives null for a reply of another type, so a test that checks the pointer
    // checks the reply's class as well.
    return std::dynamic_pointer_cast<R>(reply);
  }

  std::shared_ptr<KDMBidResponse> bid(const std::string& car, const std::string& price, const std::string& session) {
    return send<KDMBidResponse>(std::make_shared<KDMBidAPI>(car, price, session));
  }

  demo::CatalogueCar tenderCar() {
    // A car the demo dealer already has a stake in is passed over, since an earlier tender would
    // make the check answer -10. The result is a copy: later catalogue updates don't show in it,
    // so the tests look the car up again by its publishId.
    for (const auto& car : catalogue_->cars())
      if (car.state == "0" && !car.stakes.count(demo::kDemoDealerUserId)) return car;
    ADD_FAILURE() << "no car in its tender period";
    return {};
  }

  std::shared_ptr<demo::CoreMarket> market_;
  std::shared_ptr<demo::CarCatalogue> catalogue_;
  std::shared_ptr<demo::LiveAuctionEngine> live_;
  std::shared_ptr<KDMNetworkAPIEngine> engine_;
  std::shared_ptr<platform::HttpClient> previousClient_;
  std::string session_;
};

TEST_F(LiveDemoEndpointsTest, ABidIsTakenOnTheCurrentPriceOnlyWhileTheCarBids) {
  const auto lots = live_->lots();
  ASSERT_FALSE(lots.empty());
  const std::string car = lots.front().publishId;
  const std::string start = lots.front().price;
  const int opened = lots.front().bidCount;  // bids the car carried into its round

  // The price is the right one here, so the refusal can only come from the car's state.
  auto early = bid(car, start, session_);
  ASSERT_TRUE(early);
  EXPECT_EQ(early->resultValue(), -12) << "not bidding yet";

  ASSERT_TRUE(live_->startBidding(car));
  // The same request as before, now with the car in bidding. A taken bid needs both codes at zero:
  // result() for the request and bidState() for the bid itself.
  auto taken = bid(car, start, session_);
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken->result(), 0);
  EXPECT_EQ(taken->bidState(), 0u);
  auto after = live_->lot(car);
  EXPECT_EQ(after->bidCount, opened + 1);
  EXPECT_EQ(after->finalVendorId, demo::kDemoDealerVendorId);
  EXPECT_NE(after->price, start);

  // Repeats the start price after the taken bid has raised it. The count must stay at opened + 1,
  // because a refused bid may not leave a trace on the lot.
  auto late = bid(car, start, session_);
  EXPECT_EQ(late->resultValue(), -6) << "the price has moved on";
  EXPECT_EQ(live_->lot(car)->bidCount, opened + 1);

  auto empty = bid(car, "", session_);
  EXPECT_EQ(empty->resultValue(), -2);
  // The refused bids moved nothing, so after->price is still the current price. Using it here and
  // below leaves the unknown car, the low deposit or the session as the sole reason for each
  // refusal.
  auto unknown = bid("99999", after->price, session_);
  EXPECT_EQ(unknown->resultValue(), -9);

  const std::string low = market_->openSession("lowfund");
  auto poor = bid(car, after->price, low);
  EXPECT_EQ(poor->resultValue(), -4) << "the seeded low-deposit dealer";

  // An unknown session shows in the outer result(), not in the bid's own resultValue() that
  // carries the negative codes above.
  auto noSession = bid(car, after->price, "nobody");
  EXPECT_EQ(noSession->result(), 1) << "the session is checked first";

  ASSERT_TRUE(live_->end(car));
  // Bids exactly the closing price, so that -3 stands for the ended car and not for a wrong price.
  EXPECT_EQ(bid(car, live_->lot(car)->price, session_)->resultValue(), -3);
}

TEST_F(LiveDemoEndpointsTest, DealStatusTellsTheDealOnceBiddingHasEnded) {
  const std::string car = live_->lots().front().publishId;
  ASSERT_TRUE(live_->startBidding(car));
  // Each call sends a fresh request, so the same lambda reads the status before and after the end
  // of bidding.
  auto status = [&] { return send<KDMManaulDealStatusResponse>(std::make_shared<KDMManaulDealStatusAPI>(car, session_)); };
  auto running = status();
  ASSERT_TRUE(running);
  EXPECT_FALSE(running->isDeal());

  // This bid has to be the last one before the end, as isHighPrice and myHighPrice below rely on
  // the demo dealer holding the top price.
  ASSERT_EQ(bid(car, live_->lot(car)->price, session_)->bidState(), 0u);
  ASSERT_TRUE(live_->end(car, demo::DealOutcome::Deal));
  auto dealt = status();
  ASSERT_TRUE(dealt);
  EXPECT_TRUE(dealt->isDeal());
  const BidFinishDealModel deal(dealt->originalDict());
  EXPECT_EQ(deal.publishId(), car);
  EXPECT_TRUE(deal.isHighPrice()) << "the demo dealer's bid was the last";
  EXPECT_EQ(deal.myHighPrice(), live_->lot(car)->price);
  EXPECT_EQ(deal.returnType(), 3u);

  // The deal is told from the side of the session that asks: same car and same deal, but the
  // second dealer isn't the high bidder.
  auto other = send<KDMManaulDealStatusResponse>(
      std::make_shared<KDMManaulDealStatusAPI>(car, market_->openSession("lowfund")));
  EXPECT_FALSE(BidFinishDealModel(other->originalDict()).isHighPrice()) << "another dealer lost";
}

TEST_F(LiveDemoEndpointsTest, TenderCheckThenTenderInTheTenderPeriod) {
  const auto car = tenderCar();
  // Only the price and the session vary. The user and vendor ids stay the demo dealer's, which is
  // what makes the later call with another dealer's session a mismatch.
  auto check = [&](const std::string& price, const std::string& session) {
    return send<KDMCheckTenderResponse>(std::make_shared<KDMCheckTenderAPI>(car.publishId, session, demo::kDemoDealerUserId,
                                                                            price, demo::kDemoDealerVendorId));
  };
  const int start = demo::CarCatalogue::hundreds(car.startPrice);
  // Prices are reckoned in whole hundredths to keep them exact: with a start price of 5.00 this is
  // 500 + 30, or 5.30.
  const std::string price = demo::CarCatalogue::priceText(start + 30);

  auto passed = check(price, session_);
  ASSERT_TRUE(passed && passed->checkModel());
  EXPECT_EQ(passed->apiResult(), 0u);
  EXPECT_EQ(passed->checkModel()->tenderPrice, price);
  EXPECT_TRUE(passed->checkModel()->buyerTotalFee && passed->checkModel()->buyerTradeFee);

  auto below = check(demo::CarCatalogue::priceText(start - 5), session_);
  EXPECT_EQ(below->apiResultValue(), "-15");

  auto tender = send<KDMTenderResponse>(std::make_shared<KDMTenderAPI>(car.publishId, session_, demo::kDemoDealerUserId,
                                                                       price, demo::kDemoDealerVendorId));
  ASSERT_TRUE(tender);
  EXPECT_EQ(tender->apiResult(), "0");
  EXPECT_EQ(tender->tenderModel()->tenderPrice, price);
  EXPECT_EQ(catalogue_->byPublishId(car.publishId)->stakes.at(demo::kDemoDealerUserId).myTenderPrice, price)
      << "the detail shows the tender";

  auto again = check(price, session_);
  EXPECT_EQ(again->apiResultValue(), "-10") << "one tender per dealer";

  // Another buyer's tender at the same price.
  catalogue_->update(car.publishId, [&](demo::CatalogueCar& c) {
    // The dealer's own tender has to go first, or the check would answer -10 again and never get
    // to compare the price with the other buyer's.
    c.stakes.erase(demo::kDemoDealerUserId);
    c.stakes["77"].myTenderPrice = price;
  });
  EXPECT_EQ(check(price, session_)->apiResult(), 1u);

  EXPECT_EQ(check(price, market_->openSession("lowfund"))->apiResultValue(), "-7") << "another dealer's ids in the req";
  auto ended = catalogue_->cars();
  for (const auto& c : ended) {
    // State "2" is a car whose sale is over; the first one found is enough.
    if (c.state != "2") continue;
    auto late = send<KDMCheckTenderResponse>(std::make_shared<KDMCheckTenderAPI>(c.publishId, session_, demo::kDemoDealerUserId,
                                                                                 price, demo::kDemoDealerVendorId));
    EXPECT_EQ(late->apiResultValue(), "-3");
    break;
  }
}

// A taken tender's reply carries the promotion the car page shows while the dealer confirms (the
// page puts the reply's figure in place of its own): the car's own at every price, as the fee quote
// of the price tells it; never a "0" of the reply's own.
TEST_F(LiveDemoEndpointsTest, ATakenTenderKeepsThePromotionThePageShows) {
  struct Case {
    const char* name;
    const char* carPromotion;  // yuan
    const char* price;
    const char* shown;
  };
  const Case cases[] = {
      {"no promotion", "0", "6.00", "0"},
      {"no promotion, a higher price", "0", "12.00", "0"},
      {"the car's promotion", "500", "6.00", "500"},
      {"the car's promotion, a higher price", "500", "12.00", "500"},
  };
  const auto car = tenderCar();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    catalogue_->update(car.publishId, [&](demo::CatalogueCar& each) {
      // The cases share one car and a dealer may tender once per car, so the stake of the previous
      // case is removed before the next tender.
      each.stakes.erase(demo::kDemoDealerUserId);
      // A fixed start price keeps 6.00 and 12.00 both above it, whatever price the catalogue gave
      // the car.
      each.startPrice = "5.00";
      each.promotionFee = c.carPromotion;
    });
    auto tender = send<KDMTenderResponse>(std::make_shared<KDMTenderAPI>(car.publishId, session_, demo::kDemoDealerUserId,
                                                                         c.price, demo::kDemoDealerVendorId));
    ASSERT_TRUE(tender && tender->tenderModel());
    ASSERT_EQ(tender->apiResult(), "0");
    EXPECT_EQ(tender->tenderModel()->promotionFee, c.shown);
    EXPECT_EQ(catalogue_->byPublishId(car.publishId)->promotionFee, c.carPromotion) << "the car keeps its own";
  }
}

// A car of a live sale opened for tenders: the dealer's tender is taken, stays in the car's detail
// through the bidding, and stands in the deal unless a bid went past it.
TEST_F(LiveDemoEndpointsTest, ATakenTenderIsCarriedIntoTheBiddingAndTheDeal) {
  struct Case {
    const char* name;
    int tender;       // hundreds above the start price
    int rivalBids;    // of 0.05 each
    bool dealerBids;  // once more, after the rivals
    bool highest;
    int high;  // hundreds above the start price
    const char* highSource;
    int mine;
    const char* mySource;
  };
  // One bid adds 5 hundredths. Six rival bids therefore reach 30: they only equal a tender of 30,
  // which then stands, but pass one of 25. In the fourth case the dealer's further bid makes 35,
  // so the source of both prices changes from 投标 (tender) to 竞价 (bid).
  const Case cases[] = {
      {"a tender no bid reaches", 30, 2, false, true, 30, "投标", 30, "投标"},
      {"a tender the bids only equal", 30, 6, false, true, 30, "投标", 30, "投标"},
      {"a tender outbid by a rival", 25, 6, false, false, 30, "竞价", 25, "投标"},
      {"a tender, then the dealer's own bid past it", 30, 6, true, true, 35, "竞价", 35, "竞价"},
      {"a tender and no bid at all", 40, 0, false, true, 40, "投标", 40, "投标"},
  };
  // Cars without earlier bids, so that their bidding opens at the start price.
  std::vector<std::string> fresh;
  for (const auto& lot : live_->lots())
    if (lot.bidCount == 0) fresh.push_back(lot.publishId);
  ASSERT_GE(fresh.size(), std::size(cases));
  std::size_t index = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case uses up a car, because its round is run to the end; hence the check above that
    // there are enough of them.
    const std::string car = fresh[index++];
    ASSERT_TRUE(live_->openTender(car));
    ASSERT_EQ(catalogue_->byPublishId(car)->state, "0") << "the car shows its tender period";
    const int start = demo::CarCatalogue::hundreds(catalogue_->byPublishId(car)->startPrice);
    const std::string tenderPrice = demo::CarCatalogue::priceText(start + c.tender);
    auto tender = send<KDMTenderResponse>(std::make_shared<KDMTenderAPI>(car, session_, demo::kDemoDealerUserId,
                                                                         tenderPrice, demo::kDemoDealerVendorId));
    ASSERT_TRUE(tender);
    ASSERT_EQ(tender->apiResult(), "0");

    ASSERT_TRUE(live_->startBidding(car));
    EXPECT_EQ(catalogue_->byPublishId(car)->state, "3");
    EXPECT_EQ(catalogue_->byPublishId(car)->stakes.at(demo::kDemoDealerUserId).myTenderPrice, tenderPrice)
        << "the detail keeps the tender through the bidding";
    // placeBid puts in a rival's bid straight through the engine, without a request or a session.
    for (int i = 0; i < c.rivalBids; ++i) ASSERT_TRUE(live_->placeBid(car));
    if (c.dealerBids) {
      // The lot's price is read at this moment because the rivals have just moved it; a bid at an
      // older price would be refused with -6.
      ASSERT_EQ(bid(car, live_->lot(car)->price, session_)->bidState(), 0u);
    }
    ASSERT_TRUE(live_->end(car));

    auto reply = send<KDMManaulDealStatusResponse>(std::make_shared<KDMManaulDealStatusAPI>(car, session_));
    ASSERT_TRUE(reply && reply->isDeal());
    const BidFinishDealModel deal(reply->originalDict());
    EXPECT_EQ(deal.isHighPrice(), c.highest);
    EXPECT_EQ(deal.highPrice(), demo::CarCatalogue::priceText(start + c.high));
    EXPECT_EQ(deal.highPriceSource(), c.highSource);
    // The dealer's own best price is reported even when it lost: in the outbid case the high price
    // is start + 30 while this one stays at start + 25.
    EXPECT_EQ(deal.myHighPrice(), demo::CarCatalogue::priceText(start + c.mine));
    EXPECT_EQ(deal.myHighPriceSource(), c.mySource);
    EXPECT_NE(deal.returnType(), 1u) << "a standing tender is never unsold";
  }
  EXPECT_FALSE(live_->openTender("no-such-car"));
}

TEST_F(LiveDemoEndpointsTest, FaultsReachTheClientAsFailures) {
  const std::string car = live_->lots().front().publishId;
  // The car isn't in bidding, yet without a fault that would still bring a reply with a refusal
  // code. A null pointer therefore shows that the client treated the body itself as a failure.
  server().setFault("/AuctionBid/AuctionBidPrice.ashx", demo::Fault::of(demo::Fault::Kind::NotJson));
  EXPECT_FALSE(bid(car, "1.00", session_)) << "a body that is not JSON is a failure";
  // A bid's answer is its inner result: without it nothing says how the bid went.
  for (const auto& fault : {demo::Fault::mistyped("data"), demo::Fault::missing("data"), demo::Fault::missing("data.result")}) {
    server().setFault("/AuctionBid/AuctionBidPrice.ashx", fault);
    EXPECT_FALSE(bid(car, "1.00", session_)) << fault.key;
  }
}

}  // namespace
}  // namespace app::test
