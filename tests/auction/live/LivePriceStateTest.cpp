// The rule that admits a price push, and what an admitted "update" writes, as the dealer sees it:
// the reserve crossing once, the bar's lengths on three screen widths, the dealer's own bid.
#include <gtest/gtest.h>

#include "auction/LivePriceState.h"
#include "platform/foundation/Json.h"

namespace app::test {
namespace {

using platform::Json;

// Checks the price rules of a live car as plain functions on a state and a push, with no page,
// channel or timer. A push is built from a few default fields that a test overrides, and is then
// either judged against the state or applied to it. Applying changes the state it is given, so
// successive pushes in one test build on each other's price, bar length and reserve flag. The
// random source is passed in, which makes the bar's creep predictable.
BidReturnModel pushOf(Json fields) {
  Json base = {{"result", "0"}, {"uType", "update"}, {"publishID", "31007"}};
  base.update(fields);
  return BidReturnModel(base);
}

// The start price and the last price are equal, so a push is first judged from 10.00. Pushes whose
// finalTvaId is "2001" count as this dealer's own bids.
LivePriceState car() {
  LivePriceState state;
  state.publishID = "31007";
  state.startPrice = "10.00";
  state.currentPriceInLastOperation = "10.00";
  state.vendorId = "2001";
  return state;
}

TEST(LivePriceRule, AdmitsOnlyThisCarsPushesNotBelowTheLastAndAtMostTwoStepsAhead) {
  struct Case {
    const char* name;
    Json fields;
    const char* last;
    PushVerdict verdict;
  };
  // A step is 0.05, and the price may be at most two steps further than the bid count explains.
  // From 10.00, a price of 10.20 is four steps: with two bids it is two ahead and applies, with
  // one bid it is three ahead and is refused. The first two rows carry a price and count that
  // would pass, so only the car's id turns them away.
  const Case cases[] = {
      {"another car", {{"publishID", "31008"}, {"currPrice", "10.05"}, {"totalBidCount", "1"}}, "10.00", PushVerdict::OtherCar},
      {"no car at all", {{"publishID", nullptr}, {"currPrice", "10.05"}, {"totalBidCount", "1"}}, "10.00", PushVerdict::OtherCar},
      {"lower than the last", {{"currPrice", "10.00"}, {"totalBidCount", "0"}}, "10.05", PushVerdict::Stale},
      {"equal to the last", {{"currPrice", "10.05"}, {"totalBidCount", "1"}}, "10.05", PushVerdict::Apply},
      {"one step, one bid", {{"currPrice", "10.05"}, {"totalBidCount", "1"}}, "10.00", PushVerdict::Apply},
      {"two steps ahead of its count", {{"currPrice", "10.20"}, {"totalBidCount", "2"}}, "10.00", PushVerdict::Apply},
      {"three steps ahead", {{"currPrice", "10.20"}, {"totalBidCount", "1"}}, "10.00", PushVerdict::TooFarAhead},
      {"a count as a number", {{"currPrice", 10.2}, {"totalBidCount", 2}}, "10.00", PushVerdict::Apply},
      // Binary floating point would put 0.15 ÷ 0.05 a hair above 3.
      {"exact at the edge", {{"currPrice", "10.15"}, {"totalBidCount", "1"}}, "10.00", PushVerdict::Apply},
      {"no price is 0: below the last", {{"totalBidCount", "1"}}, "10.00", PushVerdict::Stale},
      {"a price that is no number is 0", {{"currPrice", "abc"}, {"totalBidCount", "0"}}, "10.00", PushVerdict::Stale},
      {"no count is 0", {{"currPrice", "10.15"}}, "10.00", PushVerdict::TooFarAhead},
      {"a count that is no number is 0", {{"currPrice", "10.10"}, {"totalBidCount", "n/a"}}, "10.00", PushVerdict::Apply},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LivePriceState state = car();
    // Set for each case, since staleness is measured against the last price: 10.00 after 10.05 is
    // stale, while 10.05 again still applies.
    state.currentPriceInLastOperation = c.last;
    EXPECT_EQ(checkSocketDataIsInvalidWithModel(state, pushOf(c.fields)), c.verdict);
  }
}

TEST(LivePriceRule, BarLengthsOnThreeScreens) {
  // L(f) = ⌊(W − 30) × f⌋: 320 → 130, 203, 261; 375 → 155, 241, 310; 414 → 172, 268, 345.
  struct Case {
    double width;
    int bar;
    bool over, out;
    uint32_t random;
    int want;
  };
  // Below the reserve the bar grows by the drawn digit up to L(0.45): on 320 points, 125 + 9 = 134
  // is cut to 130. Once the reserve is reached, a bar still at that length jumps to L(0.70), and a
  // bar already there creeps on up to L(0.90): on 375 points, 309 + 9 = 318 is cut to 310.
  const Case cases[] = {
      {320, 100, false, false, 7, 107},  // creeps by r below the reserve
      {320, 125, false, false, 9, 130},  // capped at 45 %
      {375, 150, false, false, 9, 155},
      {414, 170, false, false, 9, 172},
      {320, 130, true, false, 3, 203},   // reaching the reserve jumps to 70 %
      {375, 155, true, false, 3, 241},
      {414, 172, true, false, 3, 268},
      {375, 241, true, false, 4, 245},   // then creeps on
      {375, 309, true, false, 9, 310},   // to at most 90 %
      {414, 340, true, false, 9, 345},
      {320, 130, true, true, 5, 135},    // start price as reserve: no jump
      {320, 260, true, true, 5, 261},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " bar " << c.bar);
    int draws = 0;
    const int got = nextBarConstant(c.bar, c.over, c.out, c.width, [&] {
      ++draws;
      // A digit of 7 is handed over as 17, so a result of 107 from 100 proves that the tens are
      // dropped.
      return c.random + 10u;  // only the last digit counts
    });
    EXPECT_EQ(got, c.want);
    // A creep draws once and a jump not at all, so more than one draw would mean a number was
    // taken and thrown away.
    EXPECT_LE(draws, 1);
  }
  int draws = 0;
  nextBarConstant(130, true, false, 320, [&] { return static_cast<uint32_t>(++draws); });
  EXPECT_EQ(draws, 0) << "the jump to 70 % draws no number";
}

TEST(LivePriceUpdate, WritesTheStepsAsTheDealerSeesThem) {
  LivePriceState state = car();
  state.barConstant = 120;
  auto random = [] { return 4u; };
  // A rival's bid below the reserve.
  auto first = applySocketUpdate(state,
                                 pushOf({{"currPrice", "10.05"},
                                       {"totalBidCount", "1"},
                                       {"restTime", "57"},
                                       {"promotionFee", "0"},
                                       {"isOverReservationPrice", "0"},
                                       {"resPrice", "105000"},
                                       {"finalTvaId", "3101"},
                                       {"buyerAgentFee", "0.05"},
                                       {"buyerTradeFee", "0.0129"},
                                       {"buyerTotalFee", "10.1129"}}),
                                 375, random);
  EXPECT_FALSE(first.crossing);
  EXPECT_FALSE(first.promotionChanged);
  EXPECT_EQ(first.restSeconds, 57);
  const auto& u = first.update;
  EXPECT_EQ(u.guardPrice, "10.05");
  EXPECT_EQ(u.state, 2u);
  EXPECT_EQ(u.highPrice, "10.05");
  EXPECT_FALSE(u.promotionFee) << "a promotion of 0 leaves the model's";
  EXPECT_EQ(u.auctionCount, "1");
  // The push gives the reserve in yuan and the page shows it in units of 10,000: 105000 becomes
  // 10.50.
  EXPECT_EQ(u.resPrice, "10.50");
  EXPECT_FALSE(u.myPrice) << "a rival's bid";
  EXPECT_TRUE(u.judgeIsHighest);
  // The fees go the other way, from units of 10,000 to yuan: 0.05 × 10,000 = 500. The total below
  // is passed on as it came.
  EXPECT_EQ(u.buyerAgentFee, "500");
  EXPECT_EQ(u.buyerTradeFee, "129") << "exact: single precision would make 128";
  EXPECT_EQ(u.buyerTotalFee, "10.1129");
  EXPECT_EQ(u.currentPriceInLastOperation, "10.05");
  // 120 plus the drawn 4, still under the limit of 155 for a width of 375. The car's position
  // follows the bar at a fixed distance of 37.
  EXPECT_EQ(u.barConstant, 124);
  EXPECT_EQ(u.carConstant, 124 - 37);
  EXPECT_EQ(state.currentPriceInLastOperation, "10.05") << "the next push is judged against this one";

  // The dealer's own bid reaches the reserve: the bar jumps and plays its crossing once.
  auto second = applySocketUpdate(state,
                                  pushOf({{"currPrice", "10.50"}, {"totalBidCount", "10"}, {"promotionFee", "500"},
                                        {"isOverReservationPrice", "1"}, {"finalTvaId", "2001"}}),
                                  375, random);
  EXPECT_TRUE(second.crossing);
  EXPECT_TRUE(second.promotionChanged);
  EXPECT_EQ(second.update.promotionFee, "500");
  // finalTvaId equals the state's vendorId, so the pushed price becomes the dealer's own price as
  // well.
  EXPECT_EQ(second.update.myPrice, "10.50");
  EXPECT_EQ(second.update.isOverResPrice, true);
  // The jump ignores both the 124 reached before and the random 4: (375 − 30) × 0.70 = 241.5, cut
  // to 241.
  EXPECT_EQ(second.update.barConstant, 241);
  EXPECT_EQ(second.restSeconds, 0) << "no restTime reads as 0";
  EXPECT_EQ(second.update.buyerAgentFee, "0") << "a missing fee is 0";

  auto third = applySocketUpdate(state, pushOf({{"currPrice", "10.55"}, {"totalBidCount", "11"},
                                              {"isOverReservationPrice", "1"}}),
                                 375, random);
  // The flag is still "1" in this push, but the state remembers it from the previous one. The bar
  // therefore creeps from 241 by 4 instead of jumping.
  EXPECT_FALSE(third.crossing) << "only the push that reaches the reserve crosses it";
  EXPECT_EQ(third.update.barConstant, 245);
}

TEST(LivePriceUpdate, AnEmptyVendorIdNeverClaimsABid) {
  LivePriceState state = car();
  state.vendorId = "";
  // Both ids are empty and so equal; a bare comparison would show a dealer without a vendor id as
  // the bidder.
  auto step = applySocketUpdate(state, pushOf({{"currPrice", "10.05"}, {"totalBidCount", "1"}, {"finalTvaId", ""}}), 320,
                                [] { return 0u; });
  EXPECT_FALSE(step.update.myPrice);
}

}  // namespace
}  // namespace app::test
