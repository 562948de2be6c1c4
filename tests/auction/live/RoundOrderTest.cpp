// Within one round the car page only moves forward: the detail the "add" push asks for, the
// "update" pushes and the reply to the dealer's own bid reach the page in any order, and the page
// ends at the newest phase, price, bid count and leader. A detail asked after the last move is
// the newest word, even when it shows less (the round began again).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>

#include "auction/AuctionViewController.h"
#include "auction/BiddingCell.h"
#include "demo/CarDetailEndpoints.h"
#include "tests/auction/live/LiveCarPageFixture.h"

namespace app::test {
namespace {

constexpr char kRival[] = "3101";
constexpr char kDealer[] = "2001";

class RoundOrderTest : public LiveCarPageTest {
 protected:
  std::shared_ptr<platform::HttpOperation> pending(const std::string& path) {
    for (const auto& operation : http().pending())
      if (operation->absoluteUrl().find(path) != std::string::npos) return operation;
    return nullptr;
  }

  bool answer(const std::string& path, const std::string& body) {
    auto operation = pending(path);
    if (!operation) return false;
    http().answer(operation, platform::ScriptedReply::withBody(body));
    runUntilIdle();
    return true;
  }

  // The car as the marketplace shows it at one moment of the round.
  std::string detailAt(const char* state, const char* price, int bids, const char* myPrice = "") {
    auto car = car_;
    car.state = state;
    car.highPrice = price;
    car.auctionCount = bids;
    if (*myPrice) car.stakes["10086"] = demo::DealerStake{myPrice, "", true, std::nullopt};
    return ok(demo::carDetailJson(car, "10086"));
  }

  void bidPush(const char* price, int bids, const char* vendor) {
    push({{"currPrice", price}, {"totalBidCount", std::to_string(bids)}, {"finalTvaId", vendor},
          {"isOverReservationPrice", "0"}, {"resPrice", "105000"}});
  }

  std::map<std::string, std::string> round(AuctionViewController& page) {
    // The bid area where a finger sees it.
    page.mainTableView()->scrollToRowAtIndexPath({2, 0}, platform::TableViewScrollPosition::Top, false);
    window().layoutIfNeeded();
    runUntilIdle();
    const auto& d = *page.carDetailModel();
    auto row = page.biddingCell();
    return {{"state", std::to_string(d.state)},
            {"price", d.highPrice},
            {"bids", d.auctionCount},
            {"mine", d.myPrice},
            {"leads", d.isHighest ? "yes" : "no"},
            {"row", row ? row->currentPriceLabel()->text() : "<no row>"}};
  }
};

TEST_F(RoundOrderTest, ThePageEndsAtTheNewestRoundWhateverOrderTheNewsComesIn) {
  enum Event { Detail, RivalBid, OwnBidPush, BidReply, RivalAgain };
  // What the detail the "add" push asked for shows: the moment it left the marketplace.
  struct Left {
    const char* name;
    const char* state;
    const char* price;
    int bids;
  };
  const Left moments[] = {
      {"before the start", "1", "10.00", 0},
      {"at the start", "3", "10.00", 0},
      {"after the rival's bid", "3", "10.05", 1},
      {"after the dealer's bid", "3", "10.10", 2},
  };
  // Every order of the news: the channel keeps its own order, the dealer bids on the rival's price
  // (so the bid's reply follows the rival's push), and the detail comes anywhere.
  std::array<Event, 5> order = {Detail, RivalBid, OwnBidPush, BidReply, RivalAgain};
  std::vector<std::array<Event, 5>> orders;
  do {
    auto at = [&](Event e) { return std::find(order.begin(), order.end(), e) - order.begin(); };
    if (at(RivalBid) < at(OwnBidPush) && at(OwnBidPush) < at(RivalAgain) && at(RivalBid) < at(BidReply))
      orders.push_back(order);
  } while (std::next_permutation(order.begin(), order.end()));
  ASSERT_EQ(orders.size(), 15u);

  const std::map<std::string, std::string> newest = {{"state", "2"},    {"price", "10.15"}, {"bids", "3"},
                                                      {"mine", "10.10"}, {"leads", "no"},    {"row", "10.15"}};
  const char* names[] = {"detail", "rival bid", "own bid push", "bid reply", "rival again"};
  car_.state = "1";
  for (const auto& left : moments) {
    for (const auto& news : orders) {
      std::string name = left.name;
      for (Event e : news) name += std::string(" / ") + names[e];
      SCOPED_TRACE(name);
      auto page = open();
      ASSERT_EQ(page->carDetailModel()->state, 1u);
      // From now on the detail and the bid wait for the case to answer them.
      http().clearRules();
      push({{"uType", "add"}, {"restTime", "300"}, {"promotionFee", "0"}});
      ASSERT_TRUE(pending(kDetailPath)) << "the start of the bidding loads the car again";
      page->bidWithAuctionId(car_.publishId, "10.05");
      ASSERT_TRUE(pending(kBidPath));
      for (Event e : news) {
        switch (e) {
          case Detail: ASSERT_TRUE(answer(kDetailPath, detailAt(left.state, left.price, left.bids, left.bids >= 2 ? "10.10" : ""))); break;
          case RivalBid: bidPush("10.05", 1, kRival); break;
          case OwnBidPush: bidPush("10.10", 2, kDealer); break;
          case BidReply: ASSERT_TRUE(answer(kBidPath, ok({{"result", "0"}}))); break;
          case RivalAgain: bidPush("10.15", 3, kRival); break;
        }
      }
      pass(0.2);
      EXPECT_EQ(round(*page), newest);
      // The pushes to come are judged against the newest price.
      const std::string before = page->carDetailModel()->highPrice;
      bidPush("10.10", 2, kDealer);
      EXPECT_EQ(page->carDetailModel()->highPrice, before) << "an old push was taken";
      leaveThePage();
    }
  }
}

// A detail asked after the last push is the marketplace's newest word: a round begun again (its
// "add" push, then a detail at the start price with no bids) shows as it is, and its pushes are
// judged from its own start.
TEST_F(RoundOrderTest, ADetailAskedAfterTheLastMoveIsTakenAsItIs) {
  auto page = open();
  bidPush("10.05", 1, kRival);
  bidPush("10.10", 2, kDealer);
  ASSERT_EQ(page->carDetailModel()->highPrice, "10.10");
  http().clearRules();
  push({{"uType", "add"}, {"restTime", "300"}, {"promotionFee", "0"}});
  ASSERT_TRUE(answer(kDetailPath, detailAt("3", "10.00", 0)));
  pass(0.2);
  const auto& d = *page->carDetailModel();
  EXPECT_EQ(d.state, 2u);
  EXPECT_EQ(d.highPrice, "10.00");
  EXPECT_EQ(d.auctionCount, "0");
  EXPECT_EQ(d.myPrice, "");
  EXPECT_FALSE(d.isHighest);
  bidPush("10.05", 1, kRival);
  EXPECT_EQ(d.highPrice, "10.05");
  EXPECT_EQ(d.auctionCount, "1");
}

}  // namespace
}  // namespace app::test
