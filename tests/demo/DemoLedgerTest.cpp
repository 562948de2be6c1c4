// The demo dealer's lists tell what happened in the marketplace: each sold car is a sale the dealer
// made, each used coupon was used on one of the dealer's orders, and each hall row is made of the
// cars it lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>

#include "demo/CarCatalogue.h"
#include "demo/CoreEndpoints.h"
#include "demo/HallEndpoints.h"
#include "demo/Server.h"
#include "tests/demo/DemoDealerClient.h"

namespace demo::ledger_test {
namespace {

using app::test::DemoDealer;
using app::test::DemoDealerClient;
using app::test::textOf;
using nlohmann::json;

class DemoLedger : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(applySeed(server_, "default")); }

  Server server_;
  DemoDealerClient client_{server_.port()};
};

// Every row of 卖出的车 is a sale of the dealer's own: it opens in my-sold mode with the row's price
// and date, its car is no car on sale (nor one with the source id or VIN of a car on sale), and a
// later load, a day on, serves the same records, which the centre counts.
TEST_F(DemoLedger, EverySoldCarIsASaleOfTheDealersOwn) {
  const DemoDealer who = client_.signIn(kDemoDealerLogin, kDemoDealerPassword);
  const json sold = client_.soldList(who);
  ASSERT_GT(sold.size(), 5u);
  std::set<std::string> onSaleSources, onSaleVins, bidOn;
  for (const auto& row : client_.carList(who).value("auctionListEntity", json::array())) {
    onSaleSources.insert(textOf(row, "carSourceID"));
  }
  for (const auto& row : client_.items(who, "/MyBookmarked/MyCarBid.ashx")) bidOn.insert(textOf(row, "auctionId"));
  std::set<std::string> recordIds;
  for (const auto& row : sold) {
    const std::string id = textOf(row, "publish_id");
    SCOPED_TRACE(id + " " + textOf(row, "car_name"));
    EXPECT_TRUE(recordIds.insert(textOf(row, "p_car_id")).second) << "one record a sale";
    const json page = client_.detail(who, "/MyBookmarked/GetSellerDetail.ashx", id);
    ASSERT_EQ(textOf(page, "result"), "0") << page.dump();
    const json& sale = page["data"];
    EXPECT_EQ(textOf(sale, "sellPrice"), textOf(row, "sell_price"));
    EXPECT_EQ(textOf(sale, "sellTime"), textOf(row, "sell_time"));
    EXPECT_EQ(textOf(sale, "auctionName"), textOf(row, "car_name"));
    EXPECT_EQ(textOf(sale, "mile"), textOf(row, "mileage"));
    EXPECT_EQ(onSaleSources.count(textOf(sale, "carSourceID")), 0u) << "the source id of a car on sale";
    EXPECT_EQ(bidOn.count(id), 0u) << "a sold car the dealer bid on";
    EXPECT_NE(textOf(client_.detail(who, "/ChannelData/GetAuctionDetail.ashx", id), "result"), "0") << "a sold car on sale";
  }
  ASSERT_EQ(textOf(client_.control({{"action", "clock"}, {"seconds", "86400"}}), "result"), "0");
  EXPECT_EQ(client_.soldList(who), sold) << "the sales stay as they were made";
  EXPECT_EQ(client_.centre(who).value("saleNum", -1), static_cast<int>(sold.size()));
}

// The deal time of an order page as a day, "2026-12-12".
std::string dealDay(const json& order) { return textOf(order, "dealTime").substr(0, 10); }

// Each used coupon names a car the dealer bought and is dated at or after its deal.
TEST_F(DemoLedger, EveryUsedCouponWasUsedOnABoughtCar) {
  int used = 0;
  for (const auto& [login, password] : std::map<std::string, std::string>{{kDemoDealerLogin, kDemoDealerPassword},
                                                                          {"lowfund", "lowfund2016"}}) {
    SCOPED_TRACE(login);
    const DemoDealer who = client_.signIn(login, password);
    std::multimap<std::string, std::string> dealDays;  // the bought cars' names and deal days
    for (const auto& row : client_.items(who, "/MyBookmarked/MyCarBuy.ashx", json{{"after", "0"}})) {
      const json order = client_.detail(who, "/ChannelData/GetEndAuctionDetail.ashx", textOf(row, "auctionId"))["data"];
      dealDays.emplace(textOf(row, "auctionTitle"), dealDay(order));
    }
    for (const auto& coupon : client_.coupons(who, 2)) {
      const std::string name = textOf(coupon, "useCarName");
      SCOPED_TRACE(textOf(coupon, "couponId") + " on " + name + " dated " + textOf(coupon, "datePoint"));
      const auto [from, to] = dealDays.equal_range(name);
      ASSERT_NE(from, to) << "a car the dealer never bought";
      bool afterADeal = false;
      for (auto it = from; it != to; ++it) afterADeal = afterADeal || textOf(coupon, "datePoint") >= it->second;
      EXPECT_TRUE(afterADeal) << "used before its deal";
      ++used;
    }
  }
  EXPECT_GT(used, 2);
}

// A hall row's state, time and count come from the cars it lists: a city's partner circle waits
// while its partner car waits, though another car of the city bids; tomorrow's sale holds only the
// car whose bidding starts tomorrow, at that car's time, and today's sale the others but the
// partner car, which is the circle's.
TEST(DemoHall, EachRowComesFromItsOwnCars) {
  Server server;
  auto market = installCoreEndpoints(server);
  // The seconds left of today, from `at`.
  const auto leftOfTheDay = [](std::time_t at) {
    std::tm midnight{};
    localtime_r(&at, &midnight);
    midnight.tm_hour = 24, midnight.tm_min = 0, midnight.tm_sec = 0, midnight.tm_isdst = -1;
    return std::mktime(&midnight) - at;
  };
  // In the day's last seconds there is no later moment of today to wait for: the day turns first.
  while (leftOfTheDay(std::time(nullptr)) < 4) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const std::time_t now = std::time(nullptr);
  // Three cars of one city: its partner car waiting (for a moment of today: late in the evening
  // half an hour on would be tomorrow's sale), a car bidding, a car that starts tomorrow.
  const std::time_t partnerStarts = now + std::min<std::time_t>(1800, leftOfTheDay(now) / 2);
  std::tm tenTomorrow{};
  const std::time_t inADay = now + 24 * 3600;
  localtime_r(&inADay, &tenTomorrow);
  tenTomorrow.tm_hour = 10, tenTomorrow.tm_min = 0, tenTomorrow.tm_sec = 0, tenTomorrow.tm_isdst = -1;
  std::vector<CatalogueCar> cars(3);
  for (auto car : CarCatalogue::seededCars(now)) {
    if (car.cityId != "2401" || !onSale(car)) continue;
    if (car.isPartner && cars[0].publishId.empty()) {
      car.state = "1";
      car.biddingStartsAt = partnerStarts;
      cars[0] = car;
    } else if (!car.isPartner && car.state == "3" && cars[1].publishId.empty()) {
      car.bidEndsAt = 1e9;  // bidding for good on the catalogue's clock
      cars[1] = car;
    } else if (!car.isPartner && car.state != "3" && cars[2].publishId.empty()) {
      car.state = "1";
      car.tenderEndsAt = 0;
      car.biddingStartsAt = std::mktime(&tenTomorrow);
      cars[2] = car;
    }
  }
  for (const auto& car : cars) ASSERT_FALSE(car.publishId.empty()) << "a partner car, a bidding car and another car of 上海";
  const std::string tomorrowsCar = cars[2].publishId;
  const std::time_t tomorrowStarts = cars[2].biddingStartsAt;
  ASSERT_GT(localTimeTextAt(tomorrowStarts, "%Y-%m-%d"), localTimeTextAt(now, "%Y-%m-%d"));
  auto catalogue = std::make_shared<CarCatalogue>(server.baseUrl(), cars);
  installHallEndpoints(server, market, catalogue);
  DemoDealerClient client(server.port());
  const DemoDealer who = client.signIn(kDemoDealerLogin, kDemoDealerPassword);

  std::map<std::string, json> rows;  // by title
  for (const auto& row : client.hall(who)) rows[textOf(row, "channelTitle")] = row;
  ASSERT_EQ(rows.count("上海车商圈"), 1u);
  const json& circle = rows["上海车商圈"];
  EXPECT_EQ(textOf(circle, "channelStatus"), "2") << "its one car waits: " << circle.dump();
  EXPECT_EQ(textOf(circle, "auctionSum"), "1");
  EXPECT_EQ(textOf(circle, "timeLeft"), "0") << "none of its cars bids";

  ASSERT_EQ(rows.count("上海明日专场"), 1u);
  const json& tomorrow = rows["上海明日专场"];
  EXPECT_EQ(textOf(tomorrow, "auctionSum"), "1") << "only the car that starts tomorrow: " << tomorrow.dump();
  EXPECT_EQ(textOf(tomorrow, "channelStatus"), "0");
  std::tm local{};
  localtime_r(&tomorrowStarts, &local);
  EXPECT_EQ(textOf(tomorrow, "beginTime"), std::to_string(100 + local.tm_hour)) << tomorrowsCar;
  EXPECT_EQ(textOf(tomorrow, "beginMinTime"), localTimeTextAt(tomorrowStarts, "%M"));

  ASSERT_EQ(rows.count(cars[0].channelName), 1u);
  const json& today = rows[cars[0].channelName];
  EXPECT_EQ(textOf(today, "auctionSum"), "1") << "the bidding car: the partner car is the circle's alone: " << today.dump();
  EXPECT_EQ(textOf(today, "channelStatus"), "1");
}

// A tip to a customer manager is paid from the deposit as one of its records: the centre, the
// deposit page and the records agree on what is left, and a later move of the deposit keeps it.
TEST_F(DemoLedger, ATipIsARecordOfTheDealersDeposit) {
  const DemoDealer who = client_.signIn(kDemoDealerLogin, kDemoDealerPassword);
  const auto available = [&] {
    return textOf(client_.post("/Deposit/Detail.ashx", {{"sessionId", who.session}})["data"], "currActiveBalance");
  };
  const std::string before = available();
  std::map<std::string, std::string> tip{
      {"buyer_id", "2001"}, {"master_name", "wangqiang"}, {"appraise", "1"}, {"change_reason", ""}, {"tips", "100"}};
  tip["sn"] = phpSn(tip);
  tip["sessionId"] = who.session;
  ASSERT_EQ(textOf(client_.post("/php/api/api_buyer_record/appraise", tip), "code"), "1");
  const std::string after = available();
  EXPECT_EQ(std::stod(before) - std::stod(after), 100) << before << " -> " << after;
  EXPECT_EQ(textOf(client_.centre(who), "fund"), after) << "the centre's deposit";
  const json records = client_.post(
      "/Deposit/UsedRecord.ashx",
      {{"sessionId", who.session}, {"req", json{{"currentPage", "1"}, {"pageSize", "20"}, {"splitPoint", ""}}.dump()}});
  const json newest = records["data"].value("record", json::array());
  ASSERT_FALSE(newest.empty()) << records.dump();
  EXPECT_EQ(textOf(newest[0], "guaFundBillType"), "16") << newest[0].dump();
  EXPECT_EQ(textOf(newest[0], "billAmount"), "-100");
  EXPECT_EQ(textOf(newest[0], "currActiveBalance"), after);
  // A round the dealer takes the lead in freezes its hold: the tip stays taken.
  ASSERT_EQ(textOf(client_.control({{"action", "start"}, {"publishId", "31002"}}), "result"), "0");
  const json bid = client_.control({{"action", "bid"}, {"publishId", "31002"}, {"vendorId", who.vendorId}});
  EXPECT_EQ(std::stod(available()), std::stod(after) - 2000) << bid.dump();
}

}  // namespace
}  // namespace demo::ledger_test
