// What a dealer came with when the marketplace opened (a bid's hold, a prize drawn on a paid order)
// is held in his opening balance: it moves his opening top-up, not what is available. When he came
// with no such balance, or one too small to hold a prize, the move lands on what is available
// instead. Either way every yuan lands in a record, the records add up to the figures, and a
// top-up the card network paid keeps its order's amount.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "demo/CarCatalogue.h"
#include "demo/CoreEndpoints.h"
#include "demo/LiveAuctionEngine.h"
#include "demo/MoneyEndpoints.h"
#include "demo/Server.h"
#include "tests/demo/DemoFigures.h"

namespace demo::opening_balance_test {
namespace {

using nlohmann::json;

long long fen(const json& record, const char* key) {
  bool valid = false;
  const long long value = app::test::signedScaledDecimal(record.value(key, std::string()), 2, &valid);
  EXPECT_TRUE(valid) << record.dump();
  return value;
}

constexpr long long kPrizeFen = 28800;

TEST(OpeningBalance, WhatTheDealerCameWithMovesHisOpeningTopUpElseWhatIsAvailable) {
  enum class Move { SeededHold, PrizeDrawnBeforeOpening };
  struct Case {
    const char* name;
    const char* fund;        // the dealer's profile: what he came with
    long long cardTopUpFen;  // a top-up the card network paid since (0 none)
    Move move;
    bool taken;
    // What the move does to the available figure and to the oldest record's amount; the frozen figure after.
    long long availableBy, oldestBy, frozenBy;
  };
  const Case cases[] = {
      {"came with 20000: a hold", "20000", 0, Move::SeededHold, true, 0, kBidHoldFen, kBidHoldFen},
      {"came with 20000: a prize", "20000", 0, Move::PrizeDrawnBeforeOpening, true, 0, -kPrizeFen, 0},
      {"came with 100: a hold", "100", 0, Move::SeededHold, true, 0, kBidHoldFen, kBidHoldFen},
      {"came with less than the prize: paid on top", "100", 0, Move::PrizeDrawnBeforeOpening, true, kPrizeFen, 0, 0},
      {"came with nothing, a card top-up since: a hold taken from it", "0", 500000, Move::SeededHold, true,
       -kBidHoldFen, 0, kBidHoldFen},
      {"came with nothing, a card top-up since: a prize paid on top", "0", 500000, Move::PrizeDrawnBeforeOpening, true,
       kPrizeFen, 0, 0},
      {"came with nothing at all: no hold", "0", 0, Move::SeededHold, false, 0, 0, 0},
      {"came with nothing at all: a prize paid on top", "0", 0, Move::PrizeDrawnBeforeOpening, true, kPrizeFen, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Server server(Server::Options{0, {}, false});
    const auto core = installCoreEndpoints(server);
    core->addDealer({"opening", "opening2016", {{"userId", "20901"}, {"vendorId", "2901"}, {"userKey", "Op2016xx"}, {"fund", c.fund}}});
    MoneyMarket money(core);
    std::string tn;
    if (c.cardTopUpFen > 0) {
      tn = money.openOrder("opening", c.cardTopUpFen);
      ASSERT_TRUE(money.payOrder(tn));
    }
    const std::vector<json> before = money.records("opening");
    const long long available = *money.availableFen("opening");
    const long long oldest = before.empty() ? 0 : fen(before.back(), "billAmount");

    const bool taken = c.move == Move::SeededHold
                           ? money.moveHold({DepositHold::Kind::Freeze, "2901", "31001", "测试车", "2026-12-15 04:00:00", true})
                           : money.payPrize({"20901", "DD202612150001", "测试车", "288", true});
    EXPECT_EQ(taken, c.taken);

    const std::vector<json> after = money.records("opening");
    EXPECT_EQ(*money.availableFen("opening") - available, c.availableBy);
    EXPECT_EQ(money.frozenFen("opening"), c.frozenBy);
    EXPECT_EQ(after.size(), before.size() + (c.taken ? 1 : 0)) << "one record of the move";
    if (before.empty()) continue;
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(after.back().value("id", ""), before.back().value("id", "")) << "the oldest record stays the oldest";
    EXPECT_EQ(fen(after.back(), "billAmount") - oldest, c.oldestBy);
    if (!tn.empty()) {
      for (const auto& record : after) {
        if (record.value("billDetail", "").find(tn) == std::string::npos) continue;
        EXPECT_EQ(fen(record, "billAmount"), c.cardTopUpFen) << "the card's top-up is its order's";
      }
    }
    // Every record's balance is the records up to it added up, and the newest's is what is available.
    long long sum = 0;
    for (auto record = after.rbegin(); record != after.rend(); ++record) {
      sum += fen(*record, "billAmount");
      EXPECT_EQ(fen(*record, "currActiveBalance"), sum) << record->dump();
    }
    EXPECT_EQ(sum, *money.availableFen("opening"));
  }
}

}  // namespace
}  // namespace demo::opening_balance_test
