// What the demo marketplace stores has one range per value, used when the value is made and when
// it is read back: each stored value at the edge of its range opens again, and past it the file is
// refused by the value's name and left as it was; a car driven through the control to the most its
// round takes is saved and opens again with every figure as it was.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "demo/CarCatalogue.h"
#include "demo/CoreEndpoints.h"
#include "demo/Snapshot.h"
#include "tests/demo/DemoCall.h"
#include "tests/demo/StoredFile.h"
#include "tests/demo/TempFolder.h"

namespace demo::stored_ranges_test {
namespace {

using app::test::DemoDealer;
using app::test::DemoDealerClient;
using app::test::MarketRun;
using app::test::TempFolder;
using app::test::bytesOf;
using app::test::textOf;
using nlohmann::json;
namespace fs = std::filesystem;

struct StoredValue {
  const char* part;
  const char* list;  // the list kept in rows whose first record holds it; "" for the part's text
  const char* at;
  std::string name;                 // as the refusal names it
  std::vector<std::string> taken;   // at the edge of its range: the file opens, and again after its save
  std::vector<std::string> refused; // past it
};

TEST(StoredValuesOfTheTable, OpenAtTheEdgeOfTheirRangeAndPastItTheFileIsRefusedByNameAndLeftAsItWas) {
  const std::string mostBids = std::to_string(snapshot::kMostBids);
  const std::string mostPrice = std::to_string(snapshot::kMostHundreds);
  const std::string mostPhotos = std::to_string(snapshot::kMostPhotos);
  const StoredValue values[] = {
      {"core", "", "/updateForm", "update form is out of range", {"0", "2"}, {"3", "-1", "1e300", "4294967296", "4294967298"}},
      {"sales", "/lots", "/phase", "phase is out of range", {"0", "3"}, {"4", "-1", "1e300", "4294967296"}},
      {"sales", "/lots", "/outcome", "outcome is out of range", {"null", "0", "2"}, {"3", "-1", "1e300", "4294967296"}},
      {"sales", "/lots", "/bidCount", "bid count is out of range", {"1001", mostBids}, {std::to_string(snapshot::kMostBids + 1), "-1"}},
      {"sales", "/lots", "/priceHundreds", "price is out of range", {mostPrice}, {std::to_string(snapshot::kMostHundreds + 1), "-5"}},
      {"sales", "/catalogue/cars", "/auctionCount", "car's bid count is out of range", {"1001", mostBids},
       {std::to_string(snapshot::kMostBids + 1), "-1"}},
      {"sales", "/catalogue/cars", "/photoCount", "car's photo count is out of range", {mostPhotos},
       {std::to_string(snapshot::kMostPhotos + 1), "-1"}},
      // The record list pages by its records' ids, which are texts.
      {"money", "/ledgerRecords", "/id", "deposit record of", {"\"1\""}, {"7", "null", "[]"}},
  };
  TempFolder folder;
  const fs::path seeded = folder / "seeded.sqlite";
  {
    MarketRun run(seeded);
    ASSERT_TRUE(run.ok()) << run.error;
    // A top-up, so that every dealer's deposit has a record of its own.
    run.client().signIn(kDemoDealerLogin, kDemoDealerPassword);
  }
  for (const auto& value : values) {
    auto store = [&](const fs::path& file, const std::string& stored) {
      auto change = [&](json state) { return app::test::withValue(std::move(state), value.at, stored); };
      if (*value.list) {
        app::test::changeFirstRecord(file, value.part, value.list, change);
      } else {
        app::test::changePart(file, value.part, change);
      }
    };
    for (const auto& stored : value.taken) {
      SCOPED_TRACE(std::string(value.part) + value.list + value.at + " = " + stored + " (at its edge)");
      const fs::path file = folder / "edge.sqlite";
      fs::copy_file(seeded, file, fs::copy_options::overwrite_existing);
      ASSERT_NO_FATAL_FAILURE(store(file, stored));
      { MarketRun run(file); EXPECT_TRUE(run.ok()) << run.error; }
      MarketRun again(file);
      EXPECT_TRUE(again.ok()) << "saved as read, it opens again: " << again.error;
    }
    for (const auto& stored : value.refused) {
      SCOPED_TRACE(std::string(value.part) + value.list + value.at + " = " + stored + " (past its edge)");
      const fs::path file = folder / "past.sqlite";
      fs::copy_file(seeded, file, fs::copy_options::overwrite_existing);
      ASSERT_NO_FATAL_FAILURE(store(file, stored));
      const std::string before = bytesOf(file);
      std::string error;
      {
        MarketRun run(file);
        EXPECT_FALSE(run.ok());
        error = run.error;
      }
      EXPECT_NE(error.find(std::string("holds a damaged \"") + value.part + "\""), std::string::npos) << error;
      EXPECT_NE(error.find(value.name), std::string::npos) << error;
      EXPECT_TRUE(bytesOf(file) == before) << "the file is left as it was";
    }
  }
}

// Waits (at most five minutes: a load of some two hundred thousand bids on a busy sanitizer build)
// for `done`.
template <typename Done>
bool waitFor(const Done& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

// The control's load, its longest countdown and bids drive one car to the most its round takes: the
// load stops there, and a further bid through the control or the bid endpoint is refused, moving
// nothing. Stopped and started again, the marketplace opens with the car's figures as they were.
TEST(ACarDrivenToItsLimits, IsSavedAndOpensAgainWithEveryFigureAsItWas) {
  TempFolder folder;
  const fs::path file = folder / "market.sqlite";
  json driven;
  json detail;
  std::string car;
  {
    MarketRun run(file);
    ASSERT_TRUE(run.ok()) << run.error;
    const DemoDealerClient client = run.client();
    const DemoDealer dealer = client.signIn(kDemoDealerLogin, kDemoDealerPassword);
    car = app::test::biddingCar(client);
    ASSERT_FALSE(car.empty());
    EXPECT_EQ(textOf(client.control({{"action", "bid"}, {"publishId", car}, {"vendorId", dealer.vendorId}}), "result"), "0");
    EXPECT_EQ(textOf(client.control({{"action", "seconds"}, {"publishId", car}, {"seconds", "9999999"}}), "result"), "0");
    // As many bids as the control lets a load make, at the fastest rate it takes.
    EXPECT_EQ(textOf(client.control({{"action", "load"}, {"publishId", car}, {"rate", "9999999"}, {"count", "9999999"}}), "result"), "0");
    // A load that ended lets the next one start; one on a car at its most adds nothing.
    ASSERT_TRUE(waitFor([&] {
      return textOf(client.control({{"action", "load"}, {"publishId", car}, {"rate", "9999999"}, {"count", "1"}}), "result") == "0";
    })) << "the load stops where the round takes no more bids";
    ASSERT_TRUE(waitFor([&] {
      return textOf(client.control({{"action", "load"}, {"publishId", car}, {"rate", "1"}, {"count", "1"}}), "result") == "0";
    }));
    driven = app::test::lots(client)[car];
    EXPECT_GT(driven.value("bidCount", 0), 1000);
    EXPECT_LE(driven.value("bidCount", 0), snapshot::kMostBids);
    EXPECT_GT(CarCatalogue::hundreds(textOf(driven, "price")), snapshot::kMostHundreds - 5) << "the price at its most: " << driven.dump();

    const auto refused = app::test::call(run.port(), app::test::http::verb::post, "/demo/live-auction",
                                         app::test::formEncode({{"action", "bid"}, {"publishId", car}, {"vendorId", dealer.vendorId}}));
    EXPECT_EQ(refused.status, 400);
    EXPECT_NE(refused.body.find("at its most"), std::string::npos) << refused.body;
    const json bid = client.post("/AuctionBid/AuctionBidPrice.ashx",
                                 {{"sessionId", dealer.session},
                                  {"req", json{{"auctionId", car}, {"currentPrice", textOf(driven, "price")}, {"op", "auc1"}, {"pd", 500}}.dump()}});
    EXPECT_EQ(textOf(bid.value("data", json::object()), "result"), "-3") << bid.dump();
    EXPECT_EQ(app::test::lots(client)[car], driven) << "no bid landed";
    detail = client.detail(dealer, "/ChannelData/GetAuctionDetail.ashx", car).value("data", json::object());
    EXPECT_EQ(detail.value("auctionCount", json()), driven.value("bidCount", json())) << "the car's page counts every bid";
  }
  MarketRun again(file);
  ASSERT_TRUE(again.ok()) << again.error;
  const DemoDealerClient client = again.client();
  EXPECT_EQ(app::test::lots(client)[car], driven);
  const json page = client.detail(client.signIn(kDemoDealerLogin, kDemoDealerPassword), "/ChannelData/GetAuctionDetail.ashx", car);
  EXPECT_EQ(page.value("data", json::object()).value("auctionCount", json()), detail.value("auctionCount", json()));
}

}  // namespace
}  // namespace demo::stored_ranges_test
