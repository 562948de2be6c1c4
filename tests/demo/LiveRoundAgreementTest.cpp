// Two dealers in one live round, on a clock the test moves: each reply tells the seconds left at
// the moment it is served, each dealer's bids are that dealer's own (lists, counts, the result
// of the bid), and a deal has one winner at one price on the bid page, in the deal and in the
// orders, even when somebody tries to sell the car again. The sales go on as the clock moves: a
// dealt car's turn goes to a new car, a tender period ends when it says and its tenders reach the
// bidding and the deal, and the hall counts the cars each page numbers.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <tuple>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "demo/CarCatalogue.h"
#include "demo/LiveAuctionEngine.h"
#include "demo/Sale.h"
#include "tests/demo/LiveRound.h"

namespace demo::live_round_test {
namespace {

// "2026-12-12 20:05:00" on the local clock as seconds since the epoch.
std::time_t secondsOf(const std::string& text) {
  std::tm parts{};
  if (!strptime(text.c_str(), "%Y-%m-%d %H:%M:%S", &parts)) return -1;
  parts.tm_isdst = -1;
  return std::mktime(&parts);
}

// Every reply that carries the seconds left of a round tells them from the round's end at the
// moment it is served, read twice across the round.
TEST_F(LiveRound, EveryReplyTellsTheSecondsLeftWhenItIsServed) {
  const std::string car = waitingCar();
  ASSERT_FALSE(car.empty());
  openRound(car, 60, 4);
  bid(first_, car);  // so the car has a page of the dealer's bid
  const std::string channel = Sale::of(*catalogue_->byPublishId(car)).id();  // its hall row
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
  EXPECT_NE(engine_->lot(car)->phase, "bidding") << "the round ends when its seconds run out";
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
// earlier bid wins nothing later), and a car its seller declined comes round as a new listing
// whose round starts afresh, its result only from the bids of that round, while the declined
// listing keeps the dealer's bid and its result.
TEST_F(LiveRound, ADealStandsAndARoundCountsOnlyItsOwnBids) {
  const std::string lost = waitingCar();
  ASSERT_FALSE(lost.empty());
  ASSERT_TRUE(engine_->startBidding(lost));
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
    const std::string first = waitingCar();
    ASSERT_FALSE(first.empty());
    ASSERT_TRUE(engine_->startBidding(first));
    ASSERT_TRUE(engine_->setSeconds(first, 30));
    bid(first_, first);
    const std::string mine = engine_->lot(first)->price;
    advance(31);
    ASSERT_EQ(textOf(post("/ChannelData/GetStatesEnd.ashx", {{"sessionId", first_.session}, {"req", first}}), "returnType"), "1");
    ASSERT_EQ(textOf(post("/demo/live-auction", {{"action", "answer"}, {"publishId", first}, {"answer", "decline"}}), "result"), "0");
    // The next listing of the car, nobody bids: the earlier bid is not this round's. The clock
    // goes a second at a time, so the round is caught at its start, before any rival's first bid.
    std::string car;
    const std::string source = catalogue_->byPublishId(first)->carSourceId;
    for (const auto& each : catalogue_->cars())
      if (each.carSourceId == source && onSale(each)) car = each.publishId;
    ASSERT_FALSE(car.empty());
    ASSERT_NE(car, first);
    for (int i = 0; i < 4 * 3600 && engine_->lot(car)->phase != "bidding"; ++i) advance(1);
    ASSERT_EQ(engine_->lot(car)->phase, "bidding");
    const std::string start = catalogue_->byPublishId(car)->startPrice;
    EXPECT_EQ(engine_->lot(car)->price, start);
    EXPECT_EQ(engine_->lot(car)->bidCount, 0);
    EXPECT_EQ(textOf(detail(first_, "/ChannelData/GetAuctionDetail.ashx", car)["data"], "myPrice"), "");
    EXPECT_FALSE(rowOf(list(first_, "/MyBookmarked/MyCarBid.ashx"), car).is_object()) << "no bid in this round";
    ASSERT_TRUE(engine_->setSeconds(car, 10));
    advance(11);
    ASSERT_NE(engine_->lot(car)->phase, "bidding");
    const json deal = post("/ChannelData/GetStatesEnd.ashx", {{"sessionId", first_.session}, {"req", car}});
    EXPECT_EQ(textOf(deal, "returnType"), "2") << "unsold: " << deal.dump();
    EXPECT_EQ(textOf(deal, "isHighPrice"), "0");
    EXPECT_FALSE(rowOf(list(first_, "/MyBookmarked/MyCarBuy.ashx", json{{"after", "0"}}), car).is_object());
    // The declined listing keeps the dealer's bid and its result.
    const json declined = detail(first_, "/ChannelData/GetMyBidCarDetail.ashx", first)["data"];
    EXPECT_EQ(textOf(declined, "returnType"), "2");
    EXPECT_EQ(textOf(declined, "myHighPrice"), mine);
    EXPECT_TRUE(rowOf(list(first_, "/MyBookmarked/MyCarBid.ashx"), first).is_object());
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
// runs out when the clock is moved past its end, while the bidding's start stays where it was
// told, and a deal is dated by the moved clock.
TEST_F(LiveRound, MovingTheClockMovesEveryServedTime) {
  std::string tender;
  for (const auto& car : catalogue_->cars())
    if (car.state == "0") tender = car.publishId;
  ASSERT_FALSE(tender.empty());
  const auto page = [&] { return detail(first_, "/ChannelData/GetAuctionDetail.ashx", tender).value("data", json()); };
  const json before = page();
  const long long left = std::stoll(textOf(before, "tenderEndTime"));
  const std::string start = textOf(before, "priceStartTime");
  ASSERT_GT(left, 10);

  advance(static_cast<double>(left - 10));
  json moved = page();
  EXPECT_EQ(textOf(moved, "tenderEndTime"), "10") << "the period runs out as the clock moves";
  EXPECT_EQ(textOf(moved, "priceStartTime"), start);
  const json row = rowOf(list(first_, "/MyBookmarked/MyAttention.ashx"), tender);
  if (row.is_object()) {
    EXPECT_EQ(textOf(row, "tenderStopTime"), start);
  }

  advance(20);
  moved = page();
  EXPECT_EQ(textOf(moved, "state"), "1") << "waiting for its bidding";
  EXPECT_EQ(textOf(moved, "tenderEndTime"), "0");
  EXPECT_EQ(textOf(moved, "priceStartTime"), start) << "the bidding starts when it was told";

  // Two days on, a deal is dated two days on.
  const std::time_t wallBefore = catalogue_->wallNow();
  now_ = now_.load() + 2 * 24 * 3600;
  EXPECT_EQ(catalogue_->wallNow(), wallBefore + 2 * 24 * 3600);
  const std::string car = waitingCar();
  ASSERT_FALSE(car.empty());
  openRound(car, 30, 1);
  bid(first_, car);
  advance(30);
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

// The cars on sale, as the car list of every city serves them, by city.
class SalesOnTheClock : public LiveRound {
 protected:
  std::map<std::string, std::vector<json>> carsOnSale() {
    const json req = {{"brandSearch", json::array()}, {"serialSearch", json::array()}, {"conditionSearch", json::array()},
                      {"moneySearch", json::array()}, {"yearSearch", json::array()},   {"orderNum", json::array({"0"})},
                      {"onLineSearch", json::array()}, {"citySearch", json::array({"0"})}, {"attentionSearch", "0"},
                      {"channelID", "0"},              {"lastPublishID", "0"},          {"currentPublishID", "0"},
                      {"partnerSearch", 0},            {"pageSize", 1000},              {"currentPage", 1}};
    const json reply = post("/ChannelData/GetAuctionList.ashx", {{"sessionId", first_.session}, {"req", req.dump()}});
    std::map<std::string, std::vector<json>> byCity;
    for (const auto& row : reply["data"].value("auctionListEntity", json::array())) byCity[textOf(row, "origin")].push_back(row);
    return byCity;
  }
  json page(const std::string& publishId) {
    return detail(first_, "/ChannelData/GetAuctionDetail.ashx", publishId).value("data", json::object());
  }
  // Moves the clock to `wall` (seconds since the epoch) and runs what fell due.
  void moveTo(std::time_t wall) { advance(static_cast<double>(wall - catalogue_->wallNow())); }

  // The cars of one hall row's sale, as its list serves them.
  std::vector<json> carsOf(const std::string& saleId, bool circle) {
    const json req = {{"brandSearch", json::array()}, {"serialSearch", json::array()}, {"conditionSearch", json::array()},
                      {"moneySearch", json::array()}, {"yearSearch", json::array()},   {"orderNum", json::array({"0"})},
                      {"onLineSearch", json::array()}, {"citySearch", json::array({"0"})}, {"attentionSearch", "0"},
                      {"channelID", saleId},           {"lastPublishID", "0"},          {"currentPublishID", "0"},
                      {"partnerSearch", circle ? 1 : 0}, {"pageSize", 1000},            {"currentPage", 1}};
    const json reply = post("/ChannelData/GetAuctionList.ashx", {{"sessionId", first_.session}, {"req", req.dump()}});
    const json rows = reply["data"].value("auctionListEntity", json::array());
    return {rows.begin(), rows.end()};
  }

  // Every car on sale reads on its page as its row in the list; each sale of the hall counts the
  // cars its list opens, whose pages it numbers 1 to n in the list's order, and "next" leads from
  // the first through all of them; every car on sale is in one sale.
  void expectFiguresAgree() {
    std::map<std::string, json> pages;  // publish id -> page
    for (const auto& [city, rows] : carsOnSale()) {
      for (const auto& row : rows) {
        const std::string id = textOf(row, "id");
        const json car = page(id);
        SCOPED_TRACE(city + " " + id);
        const std::map<std::string, std::string> statusOfState = {{"0", "0"}, {"1", "1"}, {"3", "2"}};
        ASSERT_TRUE(statusOfState.count(textOf(car, "state"))) << car.dump();
        EXPECT_EQ(textOf(row, "auctionStatus"), statusOfState.at(textOf(car, "state")));
        EXPECT_EQ(textOf(row, "pricesStart"), textOf(car, "startPrice"));
        EXPECT_EQ(textOf(row, "channelName"), textOf(car, "channelName"));
        pages[id] = car;
      }
    }
    const json hall = post("/ChannelData/GetChannelData.ashx", {{"sessionId", first_.session}, {"req", "0"}});
    int sales = 0;
    std::map<std::string, std::string> saleOfCar;
    for (const auto& sale : hall["data"].value("channelEntityList", json::array())) {
      const bool circle = textOf(sale, "channelType") == "1";  // the partner cars' small circle
      sales += !circle;
      const std::string saleId = textOf(sale, "id");
      SCOPED_TRACE("sale " + saleId);
      const auto cars = carsOf(saleId, circle);
      EXPECT_EQ(textOf(sale, "auctionSum"), std::to_string(cars.size()));
      std::string id = cars.empty() ? "0" : textOf(cars.front(), "id");
      for (std::size_t n = 1; n <= cars.size(); ++n) {
        ASSERT_EQ(id, textOf(cars[n - 1], "id")) << "car " << n << " of the sale";
        ASSERT_TRUE(pages.count(id)) << "car " << n << " of the sale: " << id;
        EXPECT_TRUE(saleOfCar.emplace(id, saleId).second) << id << " also in " << saleOfCar[id];
        EXPECT_EQ(textOf(pages.at(id), "channelName"), textOf(sale, "channelTitle"));
        EXPECT_EQ(textOf(pages.at(id), "currentIndex"), std::to_string(n));
        EXPECT_EQ(textOf(pages.at(id), "channelCount"), std::to_string(cars.size()));
        id = textOf(pages.at(id), "nextPublishID");
      }
      EXPECT_EQ(id, "0") << "the last car of the sale leads nowhere";
    }
    EXPECT_EQ(saleOfCar.size(), pages.size()) << "every car on sale is in a sale";
    EXPECT_GE(sales, 8);
  }
};

// However far the clock moves, each city keeps as many cars on sale as at the start, and each of
// them closes its tenders and opens its bidding when its page says.
TEST_F(SalesOnTheClock, GoOnAfterAnHourAndADay) {
  // A car whose round waits for its seller's answer is off sale for those minutes (one the
  // marketplace opened with too).
  const auto awaiting = [&] {
    std::map<std::string, std::size_t> count;
    for (const auto& lot : engine_->lots())
      if (lot.awaitingSeller) ++count[catalogue_->byPublishId(lot.publishId)->cityName];
    return count;
  };
  std::map<std::string, std::size_t> atStart = awaiting();
  for (const auto& [city, rows] : carsOnSale()) atStart[city] += rows.size();
  ASSERT_GE(atStart.size(), 8u);
  expectFiguresAgree();
  for (const auto& [name, seconds] : std::vector<std::pair<const char*, double>>{{"an hour", 3600}, {"a day", 86400}}) {
    SCOPED_TRACE(std::string("after ") + name);
    advance(seconds);
    auto cars = carsOnSale();
    auto waiting = awaiting();
    for (const auto& [city, count] : atStart) EXPECT_EQ(cars[city].size() + waiting[city], count) << city;
    expectFiguresAgree();

    // When each car's tenders close and its bidding opens, as its page tells them now.
    std::vector<std::tuple<std::time_t, std::string, std::string>> moments;  // when, car, its state from then
    std::map<std::string, std::string> starts;
    for (const auto& [city, rows] : cars) {
      for (const auto& row : rows) {
        const std::string id = textOf(row, "id");
        const json car = page(id);
        starts[id] = textOf(car, "priceStartTime");
        if (textOf(car, "state") == "0") moments.emplace_back(catalogue_->wallNow() + std::stoll(textOf(car, "tenderEndTime")), id, "1");
        if (textOf(car, "state") != "3") moments.emplace_back(secondsOf(starts[id]), id, "3");
      }
    }
    std::sort(moments.begin(), moments.end());
    ASSERT_GT(moments.size(), 8u);
    for (const auto& [when, id, state] : moments) {
      SCOPED_TRACE(id + " at " + localTimeTextAt(when));
      if (when - 1 > catalogue_->wallNow()) {
        moveTo(when - 1);
        EXPECT_NE(textOf(page(id), "state"), state) << "a second early";
      }
      moveTo(when + 1);
      const json car = page(id);
      EXPECT_EQ(textOf(car, "state"), state);
      EXPECT_EQ(textOf(car, "priceStartTime"), starts[id]) << "the bidding's start as it was told";
    }
  }
}

// Dealing every car on sale through the control endpoint leaves, a minute later, at least half as
// many cars to be sold; none of the dealt cars comes back.
TEST_F(SalesOnTheClock, DealingEveryCarLeavesCarsToBeSold) {
  std::vector<std::string> dealt;
  for (const auto& [city, rows] : carsOnSale())
    for (const auto& row : rows) dealt.push_back(textOf(row, "id"));
  ASSERT_GT(dealt.size(), 20u);
  const auto control = [&](std::map<std::string, std::string> fields) {
    return textOf(post("/demo/live-auction", fields), "result");
  };
  for (const auto& id : dealt) {
    SCOPED_TRACE(id);
    ASSERT_EQ(control({{"action", "start"}, {"publishId", id}}), "0");
    ASSERT_EQ(control({{"action", "end"}, {"publishId", id}, {"outcome", "deal"}}), "0");
  }
  ASSERT_EQ(control({{"action", "clock"}, {"seconds", "60"}}), "0");
  std::size_t onSale = 0;
  for (const auto& [city, rows] : carsOnSale()) {
    onSale += rows.size();
    for (const auto& row : rows)
      EXPECT_EQ(std::count(dealt.begin(), dealt.end(), textOf(row, "id")), 0) << textOf(row, "id") << " came back";
  }
  EXPECT_GE(onSale * 2, dealt.size());
  expectFiguresAgree();
}

// A tender given early stands through its period: the period closes at the time the page told,
// the car waits, bids from the start the page told, and the tender wins the deal no bid went past.
TEST_F(SalesOnTheClock, ATenderGivenEarlyReachesItsBiddingAndDeal) {
  std::string car;
  for (const auto& each : catalogue_->cars())
    if (car.empty() && each.state == "0" && !each.isPartner && !each.stakes.count(first_.userId)) car = each.publishId;
  ASSERT_FALSE(car.empty());
  const json before = page(car);
  const std::time_t closes = catalogue_->wallNow() + std::stoll(textOf(before, "tenderEndTime"));
  const std::string starts = textOf(before, "priceStartTime");
  const std::string startAt = textOf(before, "auctionPriceStartTime");
  const int reserve = CarCatalogue::hundreds(textOf(before, "resPrice"));
  const auto tender = [&](const Dealer& who, int hundreds) {
    const json req = {{"userId", who.userId}, {"auctionId", car}, {"tenderPrice", CarCatalogue::priceText(hundreds)},
                      {"op", "tender"}, {"currTvaId", who.vendorId}};
    const json reply = post("/AuctionBid/AuctionTender.ashx", {{"sessionId", who.session}, {"req", req.dump()}});
    return textOf(reply.value("data", json::object()), "result");
  };
  ASSERT_EQ(tender(first_, reserve + 10), "0");

  moveTo(closes - 1);
  EXPECT_EQ(textOf(page(car), "state"), "0");
  EXPECT_EQ(textOf(page(car), "tenderEndTime"), "1");
  moveTo(closes);
  EXPECT_EQ(textOf(page(car), "state"), "1") << "tenders closed; waiting for the bidding";
  EXPECT_EQ(tender(second_, reserve + 20), "-3") << "no tender after the period";
  EXPECT_EQ(textOf(page(car), "priceStartTime"), starts);
  EXPECT_EQ(textOf(page(car), "auctionPriceStartTime"), startAt);

  moveTo(secondsOf(starts) - 1);
  EXPECT_EQ(textOf(page(car), "state"), "1");
  moveTo(secondsOf(starts) + 1);
  ASSERT_EQ(textOf(page(car), "state"), "3") << "bidding from the start it told";
  EXPECT_EQ(textOf(page(car), "myTenderPrice"), CarCatalogue::priceText(reserve + 10));
  // One rival bid stays below the tender; the round runs out.
  ASSERT_TRUE(engine_->setSeconds(car, 5));
  if (CarCatalogue::hundreds(engine_->lot(car)->price) + kStep < reserve + 10) {
    ASSERT_TRUE(engine_->placeBid(car));
  }
  advance(5);
  const json deal = post("/ChannelData/GetStatesEnd.ashx", {{"sessionId", first_.session}, {"req", car}});
  EXPECT_EQ(textOf(deal, "returnType"), "3") << deal.dump();
  EXPECT_EQ(textOf(deal, "highPriceSource"), "1") << "won by the tender";
  EXPECT_EQ(textOf(deal, "highPrice"), CarCatalogue::priceText(reserve + 10));
  const json order = detail(first_, "/ChannelData/GetEndAuctionDetail.ashx", car);
  EXPECT_EQ(textOf(order.value("data", json::object()), "carPrice"), CarCatalogue::priceText(reserve + 10)) << order.dump();
}

}  // namespace
}  // namespace demo::live_round_test
