// The tender check answers as the tender does: open while the car's tender period runs, refused as
// ended (-3) once the period has closed, whichever way the clock got there.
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
  // The check's and the tender's answers to the demo dealer at `hundreds`.
  std::string ask(const char* path, const std::string& car, int hundreds) {
    const json req = {{"userId", first_.userId}, {"auctionId", car}, {"tenderPrice", CarCatalogue::priceText(hundreds)},
                      {"op", "tender"}, {"currTvaId", first_.vendorId}};
    const json reply = post(path, {{"sessionId", first_.session}, {"req", req.dump()}});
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

}  // namespace
}  // namespace demo::live_round_test
