// Two dealers in one live round, on a clock the test moves: each reply tells the seconds left at
// the moment it is served, each dealer's bids are that dealer's own (lists, counts, the result
// of the bid), and a deal has one winner at one price on the bid page, in the deal and in the
// orders, even when somebody tries to sell the car again.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "demo/CarCatalogue.h"
#include "demo/CarDetailEndpoints.h"
#include "demo/CentreEndpoints.h"
#include "demo/CoreEndpoints.h"
#include "demo/CouponEndpoints.h"
#include "demo/AuctionBidEndpoints.h"
#include "demo/HallEndpoints.h"
#include "demo/LiveAuctionEngine.h"
#include "demo/MyCarsEndpoints.h"
#include "demo/Server.h"
#include "platform/foundation/Crypto.h"
#include "tests/demo/DemoCall.h"
#include "tests/demo/DemoFigures.h"

namespace demo::live_round_test {
namespace {

using nlohmann::json;

constexpr int kStep = 5;  // one bid, in hundreds of yuan

using app::test::textOf;

struct Dealer {
  std::string login, password;
  std::string session, userId, vendorId;
};

// The marketplace's pieces a live round touches, with the catalogue (and so the live sales) on a
// clock of the test's own; nothing happens on its own but what the test asks.
class LiveRound : public ::testing::Test {
 protected:
  void SetUp() override {
    market_ = installCoreEndpoints(server_);
    catalogue_ = std::make_shared<CarCatalogue>(server_.baseUrl());
    catalogue_->setClock([this] { return now_.load(); });
    installCarDetailEndpoints(server_, market_, catalogue_);
    LiveAuctionEngine::Options options;
    options.ticking = false;
    engine_ = std::make_shared<LiveAuctionEngine>(market_, liveSalesFrom(*catalogue_), options, catalogue_);
    installLiveAuction(server_, engine_);
    installAuctionBidEndpoints(server_, market_, catalogue_, engine_);
    installHallEndpoints(server_, market_, catalogue_);
    installMyCarsEndpoints(server_, market_, catalogue_);
    installCentreEndpoints(server_, market_, installCouponEndpoints(server_, market_), catalogue_);
    // The second seeded dealer has topped up the deposit enough to bid.
    auto second = market_->dealerForLogin("lowfund");
    ASSERT_TRUE(second);
    second->profile["fund"] = "50000";
    market_->addDealer(*second);
    first_ = signIn(kDemoDealerLogin, kDemoDealerPassword);
    second_ = signIn("lowfund", "lowfund2016");
  }
  void TearDown() override { engine_->stop(); }

  json post(const std::string& path, const std::map<std::string, std::string>& fields) {
    const auto reply = app::test::call(server_.port(), app::test::http::verb::post, path, app::test::formEncode(fields));
    return json::parse(reply.body, nullptr, false);
  }
  Dealer signIn(const std::string& login, const std::string& password) {
    const std::string random = "654321";
    const json req = {{"userName", login}, {"password", platform::md5Lower(password + random)}, {"randomNum", random},
                      {"networkingMode", "1"}, {"mobileType", "2"}};
    const json data = post("/AuctionBid/Login.ashx", {{"req", req.dump()}}).value("data", json::object());
    Dealer dealer{login, password, textOf(data, "sessionId"), textOf(data, "userId"), textOf(data, "vendorId")};
    EXPECT_FALSE(dealer.session.empty()) << login;
    return dealer;
  }
  json detail(const Dealer& who, const std::string& path, const std::string& publishId) {
    return post(path, {{"sessionId", who.session}, {"req", publishId}});
  }
  // One of the dealer's my-cars lists: its rows and its count.
  json list(const Dealer& who, const std::string& path, json req = json::object()) {
    req["vendorId"] = who.vendorId;
    req["pageSize"] = "100";
    req["splitPoint"] = "";
    const json reply = post(path, {{"sessionId", who.session}, {"req", req.dump()}});
    EXPECT_EQ(textOf(reply, "result"), "0") << path << " " << reply.dump();
    return reply.value("data", json::object());
  }
  json rowOf(const json& page, const std::string& publishId) {
    for (const auto& row : page.value("items", json::array()))
      if (textOf(row, "auctionId") == publishId) return row;
    return nullptr;
  }
  // A dealer's bid of one step on the price the car shows now, through the bid endpoint.
  void bid(const Dealer& who, const std::string& publishId) {
    const std::string price = engine_->lot(publishId)->price;
    const json req = {{"auctionId", publishId}, {"currentPrice", price}, {"op", "auc1"}, {"pd", 500}};
    const json reply = post("/AuctionBid/AuctionBidPrice.ashx", {{"sessionId", who.session}, {"req", req.dump()}});
    ASSERT_EQ(textOf(reply.value("data", json::object()), "result"), "0") << who.login << " at " << price << " " << reply.dump();
  }
  // A car of a live sale that waits for its bidding and that both dealers may bid on.
  std::string waitingCar() {
    for (const auto& lot : engine_->lots()) {
      const auto car = catalogue_->byPublishId(lot.publishId);
      if (lot.phase == "waiting" && car && !car->isPartner) return lot.publishId;
    }
    return "";
  }
  // Starts `car` with `seconds` of bidding (rivals quiet) and lets rivals take the price to where
  // `bids` more steps reach the reserve.
  void openRound(const std::string& car, int seconds, int bids) {
    ASSERT_TRUE(engine_->startBidding(car));
    ASSERT_TRUE(engine_->setSeconds(car, seconds));
    const int reserve = CarCatalogue::hundreds(catalogue_->byPublishId(car)->resPrice);
    while (CarCatalogue::hundreds(engine_->lot(car)->price) + bids * kStep < reserve) ASSERT_TRUE(engine_->placeBid(car));
  }
  void advance(double seconds) {
    now_ = now_.load() + seconds;
    engine_->tick();
  }

  std::atomic<double> now_{1000};
  Server server_;
  std::shared_ptr<CoreMarket> market_;
  std::shared_ptr<CarCatalogue> catalogue_;
  std::shared_ptr<LiveAuctionEngine> engine_;
  Dealer first_, second_;
};

// Every reply that carries the seconds left of a round tells them from the round's end at the
// moment it is served, read twice across the round.
TEST_F(LiveRound, EveryReplyTellsTheSecondsLeftWhenItIsServed) {
  const std::string car = waitingCar();
  ASSERT_FALSE(car.empty());
  openRound(car, 60, 4);
  bid(first_, car);  // so the car has a page of the dealer's bid
  const std::string channel = catalogue_->byPublishId(car)->chanelId;
  struct Reader {
    const char* what;
    std::function<std::string()> secondsLeft;
  };
  const std::vector<Reader> readers = {
      {"the car page",
       [&] { return textOf(detail(first_, "/ChannelData/GetAuctionDetail.ashx", car).value("data", json()), "withStopTime"); }},
      {"the page of the bid",
       [&] { return textOf(detail(first_, "/ChannelData/GetMyBidCarDetail.ashx", car).value("data", json()), "withStopTime"); }},
      {"the hall's sale",
       [&] {
         const json hall = post("/ChannelData/GetChannelData.ashx", {{"sessionId", first_.session}, {"req", "0"}});
         for (const auto& sale : hall["data"].value("channelEntityList", json::array()))
           if (textOf(sale, "id") == channel && textOf(sale, "channelStatus") == "1") return textOf(sale, "timeLeft");
         return std::string("no running sale");
       }},
  };
  for (const auto& [elapsed, left] : std::vector<std::pair<double, std::string>>{{0, "60"}, {25, "35"}, {59.5, "1"}}) {
    if (elapsed > 0) {
      now_ = 1000 + elapsed;  // no tick: what is served must not wait for the sale's next step
    }
    for (const auto& reader : readers) EXPECT_EQ(reader.secondsLeft(), left) << reader.what << " after " << elapsed << " s";
  }
  advance(1);
  EXPECT_EQ(engine_->lot(car)->phase, "ended") << "the round ends when its seconds run out";
}

// Two dealers bid on one car, each twice; whichever wins, each dealer's lists, counts, the page
// of the bid, the deal and the winner's order tell the same story.
TEST_F(LiveRound, TwoDealersBidOnOneCarAndEachSeesTheirOwnResult) {
  struct Case {
    const char* name;
    bool firstWins;
  };
  for (const Case& road : {Case{"the demo dealer wins", true}, Case{"the second dealer wins", false}}) {
    SCOPED_TRACE(road.name);
    const std::string car = waitingCar();
    ASSERT_FALSE(car.empty());
    openRound(car, 120, 4);
    Dealer& winner = road.firstWins ? first_ : second_;
    Dealer& loser = road.firstWins ? second_ : first_;
    bid(loser, car);
    const std::string losersBest = engine_->lot(car)->price;
    bid(winner, car);
    bid(loser, car);
    const std::string losersLast = engine_->lot(car)->price;
    bid(winner, car);
    const std::string price = engine_->lot(car)->price;
    ASSERT_NE(losersBest, losersLast);

    // While the round runs, each dealer follows the car and finds it among the cars bid on, at
    // their own best bid.
    for (const auto& [who, best] : {std::pair{&winner, price}, std::pair{&loser, losersLast}}) {
      SCOPED_TRACE(who->login);
      EXPECT_TRUE(rowOf(list(*who, "/MyBookmarked/MyAttention.ashx"), car).is_object()) << "followed";
      const json row = rowOf(list(*who, "/MyBookmarked/MyCarBid.ashx"), car);
      ASSERT_TRUE(row.is_object()) << "among the cars bid on";
      EXPECT_EQ(textOf(row, "buyPrice"), best);
      EXPECT_EQ(textOf(detail(*who, "/ChannelData/GetAuctionDetail.ashx", car)["data"], "myPrice"), best);
    }

    advance(121);
    ASSERT_EQ(engine_->lot(car)->phase, "ended");
    for (const auto& [who, won] : {std::pair{&winner, true}, std::pair{&loser, false}}) {
      SCOPED_TRACE(who->login);
      const json deal = post("/ChannelData/GetStatesEnd.ashx", {{"sessionId", who->session}, {"req", car}});
      EXPECT_EQ(textOf(deal, "returnType"), won ? "3" : "4");
      EXPECT_EQ(textOf(deal, "isHighPrice"), won ? "1" : "0");
      EXPECT_EQ(textOf(deal, "highPrice"), price);
      EXPECT_EQ(textOf(deal, "dealTvaid"), winner.vendorId);

      const json page = detail(*who, "/ChannelData/GetMyBidCarDetail.ashx", car);
      ASSERT_EQ(textOf(page, "result"), "0") << page.dump();
      const json& mine = page["data"];
      EXPECT_EQ(textOf(mine, "returnType"), textOf(deal, "returnType"));
      EXPECT_EQ(textOf(mine, "isHighPrice"), textOf(deal, "isHighPrice"));
      EXPECT_EQ(textOf(mine, "highPrice"), price);
      EXPECT_EQ(textOf(mine, "myHighPrice"), won ? price : losersLast);

      const json bids = list(*who, "/MyBookmarked/MyCarBid.ashx");
      EXPECT_TRUE(rowOf(bids, car).is_object()) << "still among the cars bid on";
      const json bought = list(*who, "/MyBookmarked/MyCarBuy.ashx", json{{"after", "0"}});
      const json row = rowOf(bought, car);
      EXPECT_EQ(row.is_object(), won) << "among the cars bought";
      if (won) {
        EXPECT_EQ(textOf(row, "buyPrice"), price);
      }
      const json order = detail(*who, "/ChannelData/GetEndAuctionDetail.ashx", car);
      EXPECT_EQ(textOf(order, "result"), won ? "0" : "3") << order.dump();
      if (won) {
        EXPECT_EQ(textOf(order["data"], "carPrice"), price);
      }

      const json centre = post("/Activity/GetVendorInfo.ashx", {{"sessionId", who->session}}).value("data", json::object());
      EXPECT_EQ(centre.value("bidNum", -1), bids.value("count", -2));
      EXPECT_EQ(centre.value("buyNum", -1), bought.value("count", -2));
      EXPECT_EQ(centre.value("attentionNum", -1), list(*who, "/MyBookmarked/MyAttention.ashx").value("count", -2));
    }
  }
}

// A deal stands, whoever holds it: a car a rival bought never comes round again (the dealer's
// earlier bid wins nothing later), and a car left waiting for its seller starts its next round
// afresh, its result only from the bids of that round.
TEST_F(LiveRound, ADealStandsAndARoundCountsOnlyItsOwnBids) {
  // Two cars both dealers may bid on, taken before the clock moves on.
  const std::string lost = waitingCar();
  ASSERT_FALSE(lost.empty());
  ASSERT_TRUE(engine_->startBidding(lost));
  const std::string waited = waitingCar();
  ASSERT_FALSE(waited.empty());
  {
    SCOPED_TRACE("lost to a rival");
    const std::string& car = lost;
    ASSERT_TRUE(engine_->setSeconds(car, 60));
    bid(first_, car);
    const int reserve = CarCatalogue::hundreds(catalogue_->byPublishId(car)->resPrice);
    do {
      ASSERT_TRUE(engine_->placeBid(car));
    } while (CarCatalogue::hundreds(engine_->lot(car)->price) < reserve);
    const std::string price = engine_->lot(car)->price;
    advance(61);
    ASSERT_EQ(engine_->lot(car)->phase, "ended");
    // A whole afternoon later, the deal still stands.
    for (int i = 0; i < 16; ++i) advance(900);
    EXPECT_FALSE(engine_->startBidding(car)) << "a car a rival bought is not sold again";
    EXPECT_EQ(engine_->lot(car)->phase, "ended");
    EXPECT_EQ(textOf(detail(first_, "/ChannelData/GetAuctionDetail.ashx", car), "message"), "当前拍品已结束");
    const json mine = detail(first_, "/ChannelData/GetMyBidCarDetail.ashx", car)["data"];
    EXPECT_EQ(textOf(mine, "returnType"), "4");
    EXPECT_EQ(textOf(mine, "isHighPrice"), "0");
    EXPECT_EQ(textOf(mine, "highPrice"), price);
    EXPECT_FALSE(rowOf(list(first_, "/MyBookmarked/MyCarBuy.ashx", json{{"after", "0"}}), car).is_object());
  }
  {
    SCOPED_TRACE("left waiting for its seller");
    const std::string& car = waited;
    ASSERT_TRUE(engine_->startBidding(car));
    ASSERT_TRUE(engine_->setSeconds(car, 30));
    bid(first_, car);
    advance(31);
    ASSERT_EQ(textOf(post("/ChannelData/GetStatesEnd.ashx", {{"sessionId", first_.session}, {"req", car}}), "returnType"), "1");
    // The next round, nobody bids: the earlier bid is not this round's.
    while (engine_->lot(car)->phase != "bidding") advance(60);
    const std::string start = catalogue_->byPublishId(car)->startPrice;
    EXPECT_EQ(engine_->lot(car)->price, start);
    EXPECT_EQ(engine_->lot(car)->bidCount, 0);
    EXPECT_EQ(textOf(detail(first_, "/ChannelData/GetAuctionDetail.ashx", car)["data"], "myPrice"), "");
    EXPECT_FALSE(rowOf(list(first_, "/MyBookmarked/MyCarBid.ashx"), car).is_object()) << "no bid in this round";
    ASSERT_TRUE(engine_->setSeconds(car, 10));
    advance(11);
    ASSERT_EQ(engine_->lot(car)->phase, "ended");
    const json deal = post("/ChannelData/GetStatesEnd.ashx", {{"sessionId", first_.session}, {"req", car}});
    EXPECT_EQ(textOf(deal, "returnType"), "2") << "unsold: " << deal.dump();
    EXPECT_EQ(textOf(deal, "isHighPrice"), "0");
    EXPECT_FALSE(rowOf(list(first_, "/MyBookmarked/MyCarBuy.ashx", json{{"after", "0"}}), car).is_object());
  }
}

// The car page's next car is one still to be sold: the link passes over the cars of the session
// that have ended, also one that has just been dealt.
TEST_F(LiveRound, TheNextCarIsOneStillToBeSold) {
  const auto expectLinksOpen = [&] {
    for (const auto& car : catalogue_->cars()) {
      if (!onSale(car) || car.nextPublishID.empty()) continue;
      const json page = detail(first_, "/ChannelData/GetAuctionDetail.ashx", car.publishId)["data"];
      for (const char* link : {"nextPublishID", "priPublishID"}) {
        const std::string next = textOf(page, link);
        if (next == "0") continue;
        const json linked = detail(first_, "/ChannelData/GetAuctionDetail.ashx", next);
        EXPECT_EQ(textOf(linked, "result"), "0") << car.publishId << " " << link << " " << next << " " << linked.dump();
      }
    }
  };
  {
    SCOPED_TRACE("as seeded");
    expectLinksOpen();
  }
  // Deal a car in the middle of its session; the car before it moves on past it.
  std::string car;
  for (const auto& lot : engine_->lots()) {
    const auto held = catalogue_->byPublishId(lot.publishId);
    if (car.empty() && lot.phase == "waiting" && held->priPublishID != "0" && held->nextPublishID != "0") car = lot.publishId;
  }
  ASSERT_FALSE(car.empty());
  const std::string before = catalogue_->byPublishId(car)->priPublishID;
  openRound(car, 30, 1);
  bid(first_, car);
  advance(31);
  ASSERT_EQ(catalogue_->byPublishId(car)->state, "2");
  {
    SCOPED_TRACE("after the deal on " + car);
    expectLinksOpen();
    const auto previous = catalogue_->byPublishId(before);
    if (previous && onSale(*previous)) {
      EXPECT_NE(textOf(detail(first_, "/ChannelData/GetAuctionDetail.ashx", before)["data"], "nextPublishID"), car);
    }
  }
}

// One clock: a move of the catalogue's clock moves every time the demo serves, so a tender period
// runs out, and comes round again, when the clock is moved past its end, and a deal is dated by
// the moved clock.
TEST_F(LiveRound, MovingTheClockMovesEveryServedTime) {
  std::string tender;
  for (const auto& car : catalogue_->cars())
    if (car.state == "0" && car.tenderCycleSeconds > 0) tender = car.publishId;
  ASSERT_FALSE(tender.empty());
  const auto page = [&] { return detail(first_, "/ChannelData/GetAuctionDetail.ashx", tender).value("data", json()); };
  const json before = page();
  const long long left = std::stoll(textOf(before, "tenderEndTime"));
  const std::string start = textOf(before, "priceStartTime");
  const int cycle = catalogue_->byPublishId(tender)->tenderCycleSeconds;
  ASSERT_GT(left, 10);

  now_ = now_.load() + static_cast<double>(left - 10);
  json moved = page();
  EXPECT_EQ(textOf(moved, "tenderEndTime"), "10") << "the period runs out as the clock moves";
  EXPECT_EQ(textOf(moved, "priceStartTime"), start);
  const json row = rowOf(list(first_, "/MyBookmarked/MyAttention.ashx"), tender);
  if (row.is_object()) {
    EXPECT_EQ(textOf(row, "tenderStopTime"), start);
  }

  now_ = now_.load() + 20;
  moved = page();
  EXPECT_EQ(textOf(moved, "tenderEndTime"), std::to_string(cycle - 10)) << "the next period is open";
  EXPECT_EQ(textOf(moved, "priceStartTime"), localTimeTextAt(catalogue_->wallNow() + cycle - 10));

  // Two days on, a deal is dated two days on.
  const std::time_t wallBefore = catalogue_->wallNow();
  now_ = now_.load() + 2 * 24 * 3600;
  EXPECT_EQ(catalogue_->wallNow(), wallBefore + 2 * 24 * 3600);
  const std::string car = waitingCar();
  ASSERT_FALSE(car.empty());
  openRound(car, 30, 1);
  bid(first_, car);
  advance(31);
  const json order = detail(first_, "/ChannelData/GetEndAuctionDetail.ashx", car).value("data", json());
  EXPECT_EQ(textOf(order, "dealTime"), localTimeTextAt(catalogue_->wallNow())) << order.dump();
}

// A car a dealer bought is not sold again: every way of opening another round is refused, and the
// bid page, the deal and the order keep one winner at one price.
TEST_F(LiveRound, ABoughtCarKeepsItsOneDeal) {
  struct Reopen {
    const char* name;
    std::function<bool(const std::string&)> open;
  };
  const std::vector<Reopen> reopens = {
      {"a new round", [&](const std::string& car) { return engine_->startBidding(car); }},
      {"a tender period", [&](const std::string& car) { return engine_->openTender(car); }},
      {"a load of pushes", [&](const std::string& car) { return engine_->startLoad(car, 100, 3); }},
  };
  const std::string car = waitingCar();
  ASSERT_FALSE(car.empty());
  openRound(car, 120, 1);
  bid(first_, car);
  const std::string price = engine_->lot(car)->price;
  ASSERT_TRUE(engine_->end(car));
  for (const auto& reopen : reopens) {
    SCOPED_TRACE(reopen.name);
    EXPECT_FALSE(reopen.open(car));
    // Whatever a rival tries next goes nowhere.
    engine_->placeBid(car);
    engine_->end(car);
    advance(1);
    const json mine = detail(first_, "/ChannelData/GetMyBidCarDetail.ashx", car)["data"];
    EXPECT_EQ(textOf(mine, "state"), "2");
    EXPECT_EQ(textOf(mine, "isHighPrice"), "1");
    EXPECT_EQ(textOf(mine, "returnType"), "3");
    EXPECT_EQ(textOf(mine, "highPrice"), price);
    const json deal = post("/ChannelData/GetStatesEnd.ashx", {{"sessionId", first_.session}, {"req", car}});
    EXPECT_EQ(textOf(deal, "returnType"), "3");
    EXPECT_EQ(textOf(deal, "highPrice"), price);
    EXPECT_EQ(textOf(detail(first_, "/ChannelData/GetEndAuctionDetail.ashx", car)["data"], "carPrice"), price);
  }
}

}  // namespace
}  // namespace demo::live_round_test
