// A round is a listing whose result stays: a round ended below the reserve waits for its seller,
// who answers by the rule after three minutes (or at once through the control endpoint); the
// answer reaches the car page open on the listing by a deal push and every later read of it, and a
// car left unsold comes round again as a new listing of the same car, followed by its followers.
// The reserve a car page shows is the one its round is judged by. The deposit a bid holds is the
// bidder's own: frozen while he holds the highest price, released when it passes or the round
// ends without a deal for him, charged toward his order when he wins; each dealer's figures are
// what its own records say. A follower who joins a round late is told the round as it stands.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "tests/demo/LiveRound.h"

namespace demo::live_round_test {
namespace {

// A connection of the auction channel that keeps what it is sent.
class RecordingSession : public SocketSession {
 public:
  std::uint64_t id() const override { return 1; }
  void send(const std::string& text) override {
    std::lock_guard lock(mutex_);
    sent_.push_back(text);
  }
  void close(int, const std::string&) override {}
  void drop() override {}
  std::vector<std::string> texts() const {
    std::lock_guard lock(mutex_);
    return sent_;
  }
  // The pushes of one kind ("uType") received, in order.
  std::vector<json> pushes(const std::string& kind) const {
    std::lock_guard lock(mutex_);
    std::vector<json> pushes;
    for (const auto& text : sent_) {
      const json push = json::parse(text, nullptr, false);
      if (textOf(push, "uType") == kind) pushes.push_back(push);
    }
    return pushes;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> sent_;
};

constexpr long long kHold = 200000;  // the 2000 yuan a highest price holds, in fen

class RoundListing : public LiveRound {
 protected:
  json deal(const Dealer& who, const std::string& car) {
    return post("/ChannelData/GetStatesEnd.ashx", {{"sessionId", who.session}, {"req", car}});
  }
  json myBid(const Dealer& who, const std::string& car) {
    return detail(who, "/ChannelData/GetMyBidCarDetail.ashx", car).value("data", json::object());
  }
  bool control(const std::map<std::string, std::string>& fields) {
    return textOf(post("/demo/live-auction", fields), "result") == "0";
  }
  // A car waiting for its bidding that nobody has bid or tendered on, whose first bid stays more
  // than 5% below its reserve.
  std::string freshCar() {
    for (const auto& lot : engine_->lots()) {
      const auto car = catalogue_->byPublishId(lot.publishId);
      const bool room = (CarCatalogue::hundreds(car->startPrice) + kStep) * 100 < CarCatalogue::hundreds(car->resPrice) * 95;
      if (lot.phase == "waiting" && lot.bidCount == 0 && room && !car->isPartner &&
          !car->stakes.count(first_.userId))
        return lot.publishId;
    }
    return "";
  }
  // The listing of the same car (its source id) that is on sale now, other than `car`.
  std::optional<CatalogueCar> nextListingOf(const CatalogueCar& car) {
    for (const auto& other : catalogue_->cars())
      if (other.carSourceId == car.carSourceId && other.publishId != car.publishId && onSale(other)) return other;
    return std::nullopt;
  }
  // The deposit as its page tells it, in yuan texts, and the records.
  json deposit(const Dealer& who) {
    return post("/Deposit/Detail.ashx", {{"sessionId", who.session}}).value("data", json::object());
  }
  std::vector<json> records(const Dealer& who) {
    const json req = {{"currentPage", "1"}, {"pageSize", "50"}, {"splitPoint", ""}};
    const json reply = post("/Deposit/UsedRecord.ashx", {{"sessionId", who.session}, {"req", req.dump()}});
    return reply.value("data", json::object()).value("record", std::vector<json>());
  }
  // The records of one car, oldest first, as "kind amount" texts.
  std::vector<std::string> movesOn(const Dealer& who, const std::string& title) {
    std::vector<std::string> moves;
    for (const auto& record : records(who))
      if (textOf(record, "billDetail").find(title) != std::string::npos)
        moves.insert(moves.begin(), textOf(record, "guaFundBillType") + " " + textOf(record, "billAmount"));
    return moves;
  }
};

// A round ended below its reserve with the dealer's bid highest reads 等待成交 (wire "1") on every
// page of the listing until the seller answers; the answer, by the control endpoint or by the rule
// three minutes on, is pushed to the page open on the listing and stays there, and the bid stays
// on the dealer's list. An accepted round is the dealer's deal with its order; a declined one is
// unsold, and its car comes round again as a new listing the dealer follows.
TEST_F(RoundListing, ABelowReserveRoundWaitsForItsSellerAndItsResultStays) {
  struct Case {
    const char* name;
    bool nearReserve;             // the high price within 5% of the reserve
    const char* answer;           // through the control endpoint; "" by the rule
    const char* returnType;       // after the answer
  };
  const Case cases[] = {
      {"accepted at once", false, "accept", "3"},
      {"declined at once", true, "decline", "2"},
      {"accepted by the rule: within 5% of the reserve", true, "", "3"},
      {"declined by the rule: further below", false, "", "2"},
  };
  for (const Case& road : cases) {
    SCOPED_TRACE(road.name);
    const std::string car = freshCar();
    ASSERT_FALSE(car.empty());
    ASSERT_TRUE(engine_->startBidding(car));
    ASSERT_TRUE(engine_->setSeconds(car, 30));
    const int reserve = CarCatalogue::hundreds(catalogue_->byPublishId(car)->resPrice);
    if (road.nearReserve) {
      while (CarCatalogue::hundreds(engine_->lot(car)->price) + 2 * kStep < reserve) ASSERT_TRUE(engine_->placeBid(car));
    }
    bid(first_, car);
    const std::string price = engine_->lot(car)->price;
    ASSERT_LT(CarCatalogue::hundreds(price), reserve);
    ASSERT_EQ(CarCatalogue::hundreds(price) * 100 >= reserve * 95, road.nearReserve) << price << " of " << reserve;
    RecordingSession page;
    engine_->onOpen(page);
    engine_->onMessage(page, "Login&" + first_.session);
    engine_->onMessage(page, "AuctionDetail&" + car + "|" + first_.vendorId);

    advance(31);  // the round ended a second ago
    ASSERT_EQ(engine_->lot(car)->phase, "ended");
    for (double waited : {0.0, 178.0}) {
      if (waited > 0 && !*road.answer) advance(waited);
      SCOPED_TRACE("waited " + std::to_string(waited));
      EXPECT_EQ(textOf(deal(first_, car), "returnType"), "1");
      EXPECT_EQ(textOf(myBid(first_, car), "returnType"), "1");
      EXPECT_EQ(textOf(rowOf(list(first_, "/MyBookmarked/MyCarBid.ashx"), car), "auctionStatus"), "2");
      EXPECT_FALSE(nextListingOf(*catalogue_->byPublishId(car))) << "the car waits for its seller";
    }
    if (*road.answer) {
      ASSERT_TRUE(control({{"action", "answer"}, {"publishId", car}, {"answer", road.answer}}));
    } else {
      advance(1);
    }
    EXPECT_FALSE(control({{"action", "answer"}, {"publishId", car}, {"answer", "accept"}})) << "answered once";
    ASSERT_FALSE(page.pushes("deal").empty());
    EXPECT_EQ(textOf(page.pushes("deal").back(), "returnType"), road.returnType) << "pushed to the open page";
    engine_->onClose(page);

    const bool accepted = std::string(road.returnType) == "3";
    const auto listing = *catalogue_->byPublishId(car);
    const auto next = nextListingOf(listing);
    EXPECT_EQ(next.has_value(), !accepted) << "a dealt car never comes round again; a declined one does";
    if (next) {
      // The same car under a new publish id, fresh, followed by the dealer who followed it.
      EXPECT_EQ(next->licenseNumber, listing.licenseNumber);
      EXPECT_EQ(next->vin, listing.vin);
      EXPECT_EQ(next->photoCount, listing.photoCount);
      EXPECT_EQ(catalogue_->photoUrl(*next, 1), catalogue_->photoUrl(listing, 1));
      EXPECT_EQ(next->reportVersion, listing.reportVersion);
      EXPECT_EQ(next->startPrice, listing.startPrice);
      EXPECT_EQ(next->resPrice, listing.resPrice);
      EXPECT_EQ(next->highPrice, next->startPrice);
      EXPECT_EQ(next->auctionCount, 0);
      const json nextPage = detail(first_, "/ChannelData/GetAuctionDetail.ashx", next->publishId)["data"];
      EXPECT_EQ(textOf(nextPage, "myPrice"), "");
      EXPECT_TRUE(rowOf(list(first_, "/MyBookmarked/MyAttention.ashx"), next->publishId).is_object()) << "followed";
      EXPECT_FALSE(rowOf(list(first_, "/MyBookmarked/MyCarBid.ashx"), next->publishId).is_object()) << "no bid on it yet";
    }

    // Hours later, as the car's next listing has had its own round, the listing tells the same
    // result.
    for (int i = 0; i < 8; ++i) advance(900);
    const json told = deal(first_, car);
    EXPECT_EQ(textOf(told, "returnType"), road.returnType);
    EXPECT_EQ(textOf(told, "highPrice"), price);
    const json mine = myBid(first_, car);
    EXPECT_EQ(textOf(mine, "returnType"), road.returnType);
    EXPECT_EQ(textOf(mine, "myHighPrice"), price);
    EXPECT_TRUE(rowOf(list(first_, "/MyBookmarked/MyCarBid.ashx"), car).is_object()) << "still among the cars bid on";
    EXPECT_FALSE(engine_->startBidding(car)) << "an ended listing never bids again";
    const json bought = rowOf(list(first_, "/MyBookmarked/MyCarBuy.ashx", json{{"after", "0"}}), car);
    EXPECT_EQ(bought.is_object(), accepted) << "among the cars bought";
    if (accepted) {
      EXPECT_EQ(textOf(detail(first_, "/ChannelData/GetEndAuctionDetail.ashx", car)["data"], "carPrice"), price);
    }
  }
}

// A car nobody bid on comes round at once as a new listing with a fresh tender period.
TEST_F(RoundListing, AnUnsoldCarComesRoundAsANewListing) {
  const std::string car = freshCar();
  ASSERT_FALSE(car.empty());
  ASSERT_TRUE(engine_->startBidding(car));
  ASSERT_TRUE(engine_->setSeconds(car, 10));
  advance(11);
  EXPECT_EQ(textOf(deal(first_, car), "returnType"), "2");
  const auto next = nextListingOf(*catalogue_->byPublishId(car));
  ASSERT_TRUE(next);
  EXPECT_EQ(next->state, "0") << "open for tenders";
  EXPECT_GT(next->tenderEndsAt, catalogue_->wallNow());
  EXPECT_EQ(engine_->lot(next->publishId)->phase, "tender");
  EXPECT_EQ(engine_->lot(car)->phase, "ended");
}

// Every car of the sales is judged by the reserve its page shows: the start price for a car whose
// start price is labelled as the reserve ("isOut" "2"), else the reserve price; the round's own
// reserve is the one its first push tells ("resPrice", in yuan). (A round the marketplace opened
// with as ended, waiting for its seller, bids no more.)
TEST_F(RoundListing, EveryCarIsJudgedByTheReserveItsPageShows) {
  int checked = 0;
  for (const auto& lot : engine_->lots()) {
    if (lot.phase == "ended") continue;
    const json page = detail(first_, "/ChannelData/GetAuctionDetail.ashx", lot.publishId)["data"];
    SCOPED_TRACE(lot.publishId + " " + textOf(page, "auctionName"));
    const std::string shown = textOf(page, textOf(page, "isOut") == "2" ? "startPrice" : "resPrice");
    RecordingSession follower;
    engine_->onOpen(follower);
    engine_->onMessage(follower, "Login&" + first_.session);
    engine_->onMessage(follower, "AuctionDetail&" + lot.publishId + "|" + first_.vendorId);
    ASSERT_TRUE(engine_->startBidding(lot.publishId));
    engine_->onClose(follower);
    const auto pushes = follower.pushes("add");
    ASSERT_EQ(pushes.size(), 1u);
    EXPECT_EQ(std::stoll(textOf(pushes.front(), "resPrice")), CarCatalogue::hundreds(shown) * 100LL) << shown;
    ++checked;
  }
  EXPECT_GT(checked, 20);
}

// A follower who joins a round late (its car page's detail came slowly) is told the round as it
// stands: the push of the move that took it there, as a follower who was there all along was told
// it, with the seconds left now; the start's while nobody has bid, and nothing before the bidding.
TEST_F(RoundListing, AFollowerWhoJoinsLateIsToldTheRoundAsItStands) {
  const std::string car = freshCar();
  ASSERT_FALSE(car.empty());
  const auto join = [&](RecordingSession& session) {
    engine_->onOpen(session);
    engine_->onMessage(session, "Login&" + first_.session);
    engine_->onMessage(session, "AuctionDetail&" + car + "|" + first_.vendorId);
  };
  RecordingSession there;
  join(there);
  struct Step {
    const char* name;
    std::function<void()> move;
    const char* told;  // "" for nothing
  };
  const Step steps[] = {
      {"waiting for its bidding", [] {}, ""},
      {"bidding begun", [&] { ASSERT_TRUE(engine_->startBidding(car)); }, "add"},
      {"time added before any bid", [&] { ASSERT_TRUE(engine_->setSeconds(car, 200)); }, "add"},
      {"a rival's bid", [&] { ASSERT_TRUE(engine_->placeBid(car)); }, "update"},
      {"the dealer's bid", [&] { ASSERT_NO_FATAL_FAILURE(bid(first_, car)); }, "update"},
      {"ten seconds on", [&] { advance(10); }, "update"},
      {"the end, waiting for the seller", [&] { ASSERT_TRUE(engine_->end(car)); }, "deal"},
      {"the seller's answer", [&] { ASSERT_TRUE(engine_->answer(car, false)); }, "deal"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    ASSERT_NO_FATAL_FAILURE(step.move());
    RecordingSession late;
    join(late);
    engine_->onClose(late);
    const auto told = late.texts();
    ASSERT_FALSE(told.empty()) << "no answer to the login";
    if (!*step.told) {
      EXPECT_EQ(told.size(), 1u) << told.back();
      continue;
    }
    ASSERT_EQ(told.size(), 2u);
    json expected = json::parse(there.texts().back());
    expected["uType"] = step.told;
    if (expected.contains("restTime")) expected["restTime"] = std::to_string(engine_->lot(car)->secondsLeft);
    EXPECT_EQ(json::parse(told.back()), expected);
  }
  engine_->onClose(there);
}

// A car back in its sale with the round that ended before it, as a state kept before each round
// was a listing of its own holds it, shows the wait for its next round: a page that opens it
// joins no deal, which would end that wait on the page, while the end-of-round request (asked by a
// page that watched the last round run out) still tells that round's deal.
TEST_F(RoundListing, ACarBackInItsSaleTellsItsLastDealOnlyWhenAskedForIt) {
  const std::string car = freshCar();
  ASSERT_FALSE(car.empty());
  json state = engine_->snapshot();
  ASSERT_TRUE(engine_->startBidding(car));
  ASSERT_NO_FATAL_FAILURE(bid(first_, car));
  ASSERT_TRUE(engine_->end(car, DealOutcome::Deal));
  json ended = engine_->snapshot();
  const auto lotAt = [&car](const json& kept) {
    const json& lots = kept.at("lots");
    std::size_t at = 0;
    while (at < lots.size() && textOf(lots[at].at("seed"), "publishId") != car) ++at;
    return at;
  };
  const std::size_t waitingAt = lotAt(state), endedAt = lotAt(ended);
  ASSERT_LT(waitingAt, state["lots"].size());
  ASSERT_LT(endedAt, ended["lots"].size());
  json& lastRound = ended["lots"][endedAt];
  lastRound.erase("seed");
  state["lots"][waitingAt]["lastRound"] = lastRound;
  engine_->restore(state);
  ASSERT_EQ(engine_->lot(car)->phase, "waiting");
  ASSERT_EQ(textOf(detail(first_, "/ChannelData/GetAuctionDetail.ashx", car).value("data", json()), "state"), "1");

  const json told = deal(first_, car);
  EXPECT_EQ(textOf(told, "result"), "5") << told.dump();
  EXPECT_EQ(textOf(told, "publishId"), car);
  EXPECT_EQ(textOf(told, "dealTvaid"), first_.vendorId) << told.dump();

  RecordingSession page;
  engine_->onOpen(page);
  engine_->onMessage(page, "Login&" + first_.session);
  engine_->onMessage(page, "AuctionDetail&" + car + "|" + first_.vendorId);
  engine_->onClose(page);
  const auto texts = page.texts();
  ASSERT_FALSE(texts.empty()) << "no answer to the login";
  EXPECT_EQ(texts.size(), 1u) << texts.back();
}

// Each dealer's deposit is its own: a dealer who signs up has none and no records; the seeded
// dealers start with their own opening and only the holds of their own highest prices; a bid
// that leads freezes 2000, being outbid releases it, a round won charges it toward the order;
// and the figures shown are what the records add up to.
TEST_F(RoundListing, EachDealersDepositIsWhatItsOwnRecordsSay) {
  // Worked out from the records alone: available and frozen, in fen.
  const auto fromRecords = [](const std::vector<json>& records) {
    long long available = 0, frozen = 0;
    for (auto record = records.rbegin(); record != records.rend(); ++record) {
      const std::string amount = textOf(*record, "billAmount");
      const long long fen = (amount.starts_with("-") ? -1 : 1) * app::test::scaledDecimal(amount.substr(amount.starts_with("-")), 2);
      const std::string kind = textOf(*record, "guaFundBillType");
      if (kind == "1" || kind == "2" || kind == "3") available += fen;
      if (kind == "2" || kind == "3") frozen -= fen;
      if (kind == "7") frozen += fen;
      EXPECT_EQ(app::test::scaledDecimal(textOf(*record, "currActiveBalance"), 2), available) << record->dump();
    }
    return std::pair{available, frozen};
  };
  const auto expectFollows = [&](const Dealer& who) {
    SCOPED_TRACE(who.login);
    const json shown = deposit(who);
    const auto [available, frozen] = fromRecords(records(who));
    EXPECT_EQ(app::test::scaledDecimal(textOf(shown, "currActiveBalance"), 2), available);
    EXPECT_EQ(app::test::scaledDecimal(textOf(shown, "currFreezeBalance"), 2), frozen);
    return std::pair{available, frozen};
  };

  // A dealer who signs up, as the sign-up adds one: nothing.
  market_->addDealer({"13912345678", "246810",
                      {{"userId", "29999"}, {"userName", "新车商"}, {"vendorId", "39999"}, {"userKey", "a1b2c3d4"},
                       {"fund", "0"}, {"cityId", "201"}, {"userPhone", "13912345678"}}});
  const Dealer newcomer = signIn("13912345678", "246810");
  EXPECT_EQ(expectFollows(newcomer), (std::pair{0LL, 0LL}));
  EXPECT_TRUE(records(newcomer).empty());
  // The seeded dealers: their own openings, the demo dealer's leads frozen, lowfund's nothing.
  const auto [demoAvailable, demoFrozen] = expectFollows(first_);
  EXPECT_EQ(demoAvailable, 2000000) << "the demo dealer's balance as it came";
  EXPECT_EQ(demoFrozen % kHold, 0);
  EXPECT_GT(demoFrozen, 0) << "the demo dealer leads in seeded rounds";
  const auto [lowAvailable, lowFrozen] = expectFollows(second_);
  EXPECT_EQ(lowFrozen, 0);
  EXPECT_EQ(lowAvailable, 5000000) << "lowfund's own opening";
  for (const auto& record : records(second_)) EXPECT_EQ(textOf(record, "guaFundBillType"), "1") << record.dump();

  // One round: the demo dealer leads, lowfund passes him, he passes back and wins.
  const std::string car = freshCar();
  ASSERT_FALSE(car.empty());
  openRound(car, 60, 2);
  const std::string title = catalogue_->byPublishId(car)->auctionName;
  bid(first_, car);
  EXPECT_EQ(movesOn(first_, title), (std::vector<std::string>{"2 -2000"}));
  EXPECT_EQ(expectFollows(first_).second, demoFrozen + kHold);
  bid(second_, car);
  EXPECT_EQ(movesOn(first_, title), (std::vector<std::string>{"2 -2000", "3 2000"}));
  EXPECT_EQ(movesOn(second_, title), (std::vector<std::string>{"2 -2000"}));
  bid(first_, car);
  EXPECT_EQ(movesOn(second_, title), (std::vector<std::string>{"2 -2000", "3 2000"}));
  advance(61);
  ASSERT_EQ(textOf(deal(first_, car), "returnType"), "3");
  EXPECT_EQ(movesOn(first_, title), (std::vector<std::string>{"2 -2000", "3 2000", "2 -2000", "3 2000"}));
  EXPECT_EQ(movesOn(second_, title), (std::vector<std::string>{"2 -2000", "3 2000"}));
  const auto [afterAvailable, afterFrozen] = expectFollows(first_);
  EXPECT_EQ(afterAvailable, demoAvailable) << "the hold is released at the deal: the order is paid whole";
  EXPECT_EQ(afterFrozen, demoFrozen);
  EXPECT_EQ(expectFollows(second_), (std::pair{lowAvailable, 0LL}));
}

}  // namespace
}  // namespace demo::live_round_test
