// A dealer's stake in a round that waits for its seller, as every page reads it: the live page's
// deal, the page his bid row opens and the row itself offer the leader what the deal would give him
// (the listing's promotion and lottery) until the seller answers, and a dealer whose price does not
// lead nothing; and a leader's raise is covered by the hold he already has on the car.
#include <gtest/gtest.h>

#include <string>

#include "tests/demo/LiveRound.h"

namespace demo::waiting_stake_test {
namespace {

using live_round_test::Dealer;
using live_round_test::LiveRound;
using app::test::textOf;
using nlohmann::json;

class WaitingStake : public LiveRound {
 protected:
  // A car of a live sale waiting for its bidding, with a promotion, that both dealers may bid on and
  // that no earlier case took.
  std::string promotedCar() {
    for (const auto& lot : engine_->lots()) {
      const auto car = catalogue_->byPublishId(lot.publishId);
      if (lot.phase != "waiting" || !car || car->isPartner || car->promotionFee == "0" || car->promotionFee.empty() ||
          lot.publishId == taken_)
        continue;
      taken_ = lot.publishId;
      return lot.publishId;
    }
    ADD_FAILURE() << "no waiting car with a promotion";
    return "";
  }

  // What the car offers the dealer, read from each of the pages that show it.
  struct Offer {
    std::string deal;      // the live page's deal ("promotionFee")
    std::string page;      // the page the bid row opens ("promotionFee")
    std::string pageDraw;  // its lottery ("isLottery")
    std::string row;       // the bid row ("promotions")
    std::string rowDraw;   // its lottery ("isLottery")
  };
  Offer offerTo(const Dealer& who, const std::string& car) {
    const json deal = post("/ChannelData/GetStatesEnd.ashx", {{"sessionId", who.session}, {"req", car}});
    EXPECT_EQ(textOf(deal, "uType"), "deal") << deal.dump();
    const json page = detail(who, "/ChannelData/GetMyBidCarDetail.ashx", car).value("data", json::object());
    const json row = rowOf(list(who, "/MyBookmarked/MyCarBid.ashx"), car);
    EXPECT_TRUE(row.is_object()) << who.login << " has no bid row of " << car;
    return {textOf(deal, "promotionFee"), textOf(page, "promotionFee"), textOf(page, "isLottery"),
            row.is_object() ? textOf(row, "promotions") : "", row.is_object() ? textOf(row, "isLottery") : ""};
  }

  std::string taken_;
};

// Road: the round opens, the other dealer bids, the demo dealer passes him, the round ends below
// the reserve and waits for its seller; then the seller answers. Every page tells each dealer one
// offer: the leader the listing's while it waits and once accepted, the other dealer none; nobody
// anything once it is declined.
TEST_F(WaitingStake, ARoundWaitingForItsSellerOffersTheLeaderWhatTheDealWouldGiveHim) {
  for (const bool accept : {true, false}) {
    const std::string car = promotedCar();
    ASSERT_FALSE(car.empty());
    SCOPED_TRACE(car + (accept ? ", the seller accepts" : ", the seller declines"));
    const CatalogueCar listing = *catalogue_->byPublishId(car);
    const std::string draw = listing.isLottery ? "1" : "0";
    // Three steps below the reserve; the two bids leave it one step short.
    ASSERT_NO_FATAL_FAILURE(openRound(car, 300, 3));
    ASSERT_NO_FATAL_FAILURE(bid(second_, car));
    ASSERT_NO_FATAL_FAILURE(bid(first_, car));
    ASSERT_TRUE(engine_->end(car, DealOutcome::Waiting));
    ASSERT_TRUE(engine_->lot(car)->awaitingSeller);

    struct Expected {
      const char* name;
      const Dealer& who;
      std::string promotion;
      std::string lottery;
    };
    const auto check = [&](const Expected& e) {
      SCOPED_TRACE(e.name);
      const Offer offer = offerTo(e.who, car);
      EXPECT_EQ(offer.deal, e.promotion) << "the live page's deal";
      EXPECT_EQ(offer.page, e.promotion) << "the page from 出价的车";
      EXPECT_EQ(offer.pageDraw, e.lottery) << "the page from 出价的车";
      EXPECT_EQ(offer.row, e.promotion) << "出价的车";
      EXPECT_EQ(offer.rowDraw, e.lottery) << "出价的车";
    };
    check({"waiting, leading", first_, listing.promotionFee, draw});
    check({"waiting, not leading", second_, "0", "0"});

    ASSERT_TRUE(engine_->answer(car, accept));
    if (accept) {
      // His order's: its voucher while it waits for payment; its lottery once paid, as its own
      // row among the cars bought says.
      const json bought = rowOf(list(first_, "/MyBookmarked/MyCarBuy.ashx", json{{"after", "0"}}), car);
      ASSERT_TRUE(bought.is_object()) << "the deal is his order";
      const Offer offer = offerTo(first_, car);
      EXPECT_EQ(offer.deal, listing.promotionFee);
      EXPECT_EQ(offer.page, listing.promotionFee);
      EXPECT_EQ(offer.row, textOf(bought, "promotions"));
      EXPECT_EQ(offer.row, listing.promotionFee) << "the order waits for payment: its voucher";
      EXPECT_EQ(offer.rowDraw, textOf(bought, "isLottery"));
    } else {
      check({"declined, he had led", first_, "0", "0"});
    }
    check({"answered, he had not led", second_, "0", "0"});
  }
}

// A dealer whose price leads a live round holds his deposit on it already: his raise takes no new
// hold, so his available deposit need not cover one. A first bid on another car, or a bid on a car
// he no longer leads once its hold was released, is judged on what is available.
TEST_F(WaitingStake, ALeadersRaiseIsCoveredByTheHoldHeHasOnTheCar) {
  auto low = market_->dealerForLogin("lowfund");
  ASSERT_TRUE(low);
  low->profile["fund"] = "2000";
  market_->addDealer(*low);
  // His deposit was made from what he came with when he signed in: it came with 2000 yuan.
  auto records = money_->records("lowfund");
  ASSERT_FALSE(records.empty());
  records.back()["billAmount"] = "2000";
  money_->setRecords("lowfund", records);
  ASSERT_EQ(money_->availableFen("lowfund"), 200000) << "2000 yuan available";

  const std::string led = promotedCar();
  const std::string other = promotedCar();
  ASSERT_FALSE(led.empty());
  ASSERT_FALSE(other.empty());
  ASSERT_NO_FATAL_FAILURE(openRound(led, 300, 20));
  ASSERT_NO_FATAL_FAILURE(openRound(other, 300, 20));
  ASSERT_NO_FATAL_FAILURE(bid(second_, led));
  ASSERT_EQ(money_->availableFen("lowfund"), 0) << "the lead holds all he had";

  const auto bidCode = [&](const std::string& car) {
    const json req = {{"auctionId", car}, {"currentPrice", engine_->lot(car)->price}, {"op", "auc1"}, {"pd", 500}};
    const json reply = post("/AuctionBid/AuctionBidPrice.ashx", {{"sessionId", second_.session}, {"req", req.dump()}});
    return textOf(reply.value("data", json::object()), "result");
  };
  struct Case {
    const char* name;
    const std::string& car;
    const char* code;  // "0" taken, "-4" the deposit is too low
    bool leadsAfter;
  };
  const Case cases[] = {
      {"raising his own leading bid", led, "0", true},
      {"a first bid on another car", other, "-4", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(bidCode(c.car), c.code);
    EXPECT_EQ(engine_->lot(c.car)->finalVendorId == second_.vendorId, c.leadsAfter);
    EXPECT_EQ(money_->availableFen("lowfund"), 0) << "one hold, however often he raises";
  }
  // Passed by a rival, his hold is released; he bids again on what is available.
  ASSERT_TRUE(engine_->placeBid(led));
  ASSERT_EQ(money_->availableFen("lowfund"), 200000);
  EXPECT_EQ(bidCode(led), "0");
  EXPECT_EQ(money_->availableFen("lowfund"), 0);
}

}  // namespace
}  // namespace demo::waiting_stake_test
