// The tender check answers as the tender does: open while the car's tender period runs, refused as
// ended (-3) once the period has closed, whichever way the clock got there; a price above the
// market refused (-16) by both alike, before anything is held.
#include <gtest/gtest.h>

#include "tests/demo/LiveRound.h"

namespace demo::live_round_test {
namespace {

class TenderCheckTest : public LiveRound {
 protected:
  std::string tenderCar() {
    for (const auto& lot : engine_->lots()) {
      const auto car = catalogue_->byPublishId(lot.publishId);
      if (lot.phase == "tender" && car && !car->isPartner) return lot.publishId;
    }
    return "";
  }
  // The check's and the tender's answers to `who` (the demo dealer unless named) at `hundreds`.
  std::string ask(const char* path, const std::string& car, int hundreds) { return ask(first_, path, car, hundreds); }
  std::string ask(const Dealer& who, const char* path, const std::string& car, int hundreds) {
    const json req = {{"userId", who.userId}, {"auctionId", car}, {"tenderPrice", CarCatalogue::priceText(hundreds)},
                      {"op", "tender"}, {"currTvaId", who.vendorId}};
    const json reply = post(path, {{"sessionId", who.session}, {"req", req.dump()}});
    return textOf(reply.value("data", json::object()), "result");
  }
};

TEST_F(TenderCheckTest, TheCheckRefusesAsEndedOnceThePeriodHasClosed) {
  struct Case {
    const char* name;
    bool byControl;  // the control endpoint's clock, else the ticker's
  };
  const Case cases[] = {{"the clock moved by the control endpoint", true}, {"the clock run on", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string car = tenderCar();
    ASSERT_FALSE(car.empty());
    const json page = detail(first_, "/ChannelData/GetAuctionDetail.ashx", car).value("data", json::object());
    const int left = std::stoi(textOf(page, "tenderEndTime"));
    ASSERT_GT(left, 0);
    const int price = CarCatalogue::hundreds(textOf(page, "startPrice")) + 10;
    EXPECT_EQ(ask("/AuctionBid/CheckTender.ashx", car, price), "0") << "in the period";

    if (c.byControl) {
      const json moved = post("/demo/live-auction", {{"action", "clock"}, {"seconds", std::to_string(left + 30)}});
      ASSERT_EQ(textOf(moved, "result"), "0") << moved.dump();
    } else {
      advance(left + 30);
    }
    EXPECT_EQ(ask("/AuctionBid/CheckTender.ashx", car, price), "-3") << "the check passes after the period";
    EXPECT_EQ(ask("/AuctionBid/AuctionTender.ashx", car, price), "-3");
  }
}

// The sale decides whether its car takes tenders, for the check as for the tender: a car record
// that still reads as open while its sale has closed the period is refused by both alike.
TEST_F(TenderCheckTest, TheCheckAndTheTenderTakeTheSalesWord) {
  const std::string car = waitingCar();
  ASSERT_FALSE(car.empty());
  const std::time_t closes = catalogue_->wallNow() + 600;
  catalogue_->update(car, [&](CatalogueCar& record) {
    record.state = "0";
    record.tenderEndsAt = closes;
  });
  const int price = CarCatalogue::hundreds(catalogue_->byPublishId(car)->startPrice) + 10;
  const std::string tender = ask("/AuctionBid/AuctionTender.ashx", car, price);
  EXPECT_EQ(tender, "-3");
  EXPECT_EQ(ask("/AuctionBid/CheckTender.ashx", car, price), tender);
}

// A tender above twice what the market says the car is worth is refused as above the market (-16)
// by the check and the tender alike, with another dealer leading: nothing is held, the leader
// stays. At the bound the tender is taken.
TEST_F(TenderCheckTest, ATenderAboveTheMarketIsRefusedBeforeAnythingIsHeld) {
  const std::string car = tenderCar();
  ASSERT_FALSE(car.empty());
  const CatalogueCar listed = *catalogue_->byPublishId(car);
  const int ceiling = tenderCeilingHundreds(listed, catalogue_->wallNow());
  // The market values a listed car around its reserve, so the bound is about twice that.
  EXPECT_GE(ceiling, 2 * CarCatalogue::hundreds(listed.resPrice) - 10) << listed.auctionName;
  EXPECT_LT(ceiling, 4 * CarCatalogue::hundreds(listed.resPrice)) << listed.auctionName;

  const int leading = CarCatalogue::hundreds(listed.startPrice) + 10;
  ASSERT_EQ(ask(second_, "/AuctionBid/AuctionTender.ashx", car, leading), "0");
  const std::string leader = catalogue_->byPublishId(car)->tenderHighPrice;
  ASSERT_EQ(leader, CarCatalogue::priceText(leading));
  const int64_t heldFirst = money_->frozenFen(first_.login), heldSecond = money_->frozenFen(second_.login);
  const auto available = money_->availableFen(first_.login);
  ASSERT_GT(heldSecond, 0) << "the leader's tender holds his deposit";

  struct Case {
    const char* name;
    int hundreds;
  };
  const Case above[] = {{"just above the bound", ceiling + 1}, {"far above the bound (999万)", 99900}};
  for (const auto& c : above) {
    for (const char* path : {"/AuctionBid/CheckTender.ashx", "/AuctionBid/AuctionTender.ashx"}) {
      SCOPED_TRACE(std::string(c.name) + " " + path + " at " + CarCatalogue::priceText(c.hundreds));
      EXPECT_EQ(ask(path, car, c.hundreds), "-16");
      const CatalogueCar after = *catalogue_->byPublishId(car);
      EXPECT_EQ(after.tenderHighPrice, leader) << "the leader stays";
      EXPECT_TRUE(!after.stakes.count(first_.userId) || after.stakes.at(first_.userId).myTenderPrice.empty());
      EXPECT_EQ(money_->frozenFen(first_.login), heldFirst) << "nothing held";
      EXPECT_EQ(money_->availableFen(first_.login), available);
      EXPECT_EQ(money_->frozenFen(second_.login), heldSecond);
    }
  }
  // At the bound: the check passes and the tender is taken, the highest now.
  EXPECT_EQ(ask("/AuctionBid/CheckTender.ashx", car, ceiling), "0");
  EXPECT_EQ(ask("/AuctionBid/AuctionTender.ashx", car, ceiling), "0");
  EXPECT_EQ(catalogue_->byPublishId(car)->tenderHighPrice, CarCatalogue::priceText(ceiling));
  EXPECT_GT(money_->frozenFen(first_.login), heldFirst);
}

// The tenders the marketplace carries of its own (the seeded ones) stay within the same bound.
TEST_F(TenderCheckTest, TheMarketplacesOwnTendersStayWithinTheBound) {
  int tenders = 0;  // the tenders held to the bound: none would make the check empty
  for (const auto& car : catalogue_->cars()) {
    const int ceiling = tenderCeilingHundreds(car, catalogue_->wallNow());
    EXPECT_LE(CarCatalogue::hundreds(car.tenderHighPrice), ceiling) << car.publishId << " " << car.auctionName;
    if (CarCatalogue::hundreds(car.tenderHighPrice) > 0) ++tenders;
    for (const auto& [user, stake] : car.stakes) {
      EXPECT_LE(CarCatalogue::hundreds(stake.myTenderPrice), ceiling) << car.publishId << " by " << user;
      if (CarCatalogue::hundreds(stake.myTenderPrice) > 0) ++tenders;
    }
  }
  EXPECT_GT(tenders, 0) << "the marketplace carries no tender of its own";
}

}  // namespace
}  // namespace demo::live_round_test
