// The demo marketplace's orders and car pages read their figures from one record each: a bought
// car's delivery from its own order (whatever else the dealer wins), an order's total from its own
// lines, a car page's fees from the price the page shows, a bought car's model from the valuation's
// catalogue, and every time from the demo clock as it is when served.
#include <gtest/gtest.h>

#include <ctime>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "demo/CarCatalogue.h"
#include "demo/CoreEndpoints.h"
#include "demo/Server.h"
#include "demo/ValuationEndpoints.h"
#include "platform/foundation/Crypto.h"
#include "tests/demo/DemoCall.h"
#include "tests/demo/DemoDealerClient.h"
#include "tests/demo/DemoFigures.h"

namespace demo::order_figures_test {
namespace {

using nlohmann::json;

using app::test::textOf;

// A decimal text ("12.3", "0.8", "1500") in hundredths of its unit, exactly; -1 for anything else.
long long hundredths(const std::string& text) { return app::test::scaledDecimal(text, 2); }

// Ten-thousand yuan ("6.50", "30.2012") as whole yuan.
long long yuanOfTenThousands(const std::string& text) { return app::test::scaledDecimal(text, 4); }

// "2026-12-12 20:05:00" on the local clock, as seconds since the epoch; -1 when not that form.
std::time_t secondsOf(const std::string& text) {
  std::tm parts{};
  const char* end = strptime(text.c_str(), "%Y-%m-%d %H:%M:%S", &parts);
  if (!end || *end != '\0' || text.size() != 19) return -1;
  parts.tm_isdst = -1;
  return std::mktime(&parts);
}

// The tab of the bought lists an order belongs in, as the order itself says: an arbitration under
// way or a failed trade is disputed (3), a trade done is complete (2), else it is delivering (1).
std::string tabOfOrder(const json& order) {
  if (textOf(order, "isAbrStatus") == "1" || textOf(order, "tstBuyerResult") == "3") return "3";
  if (textOf(order, "publishStatus") == "3") return "2";
  return "1";
}

struct SignedIn {
  std::string session, userId, vendorId;
};

class OrderFigures : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(applySeed(server_, "default"));
    who_ = signIn();
  }

  app::test::Reply raw(const std::string& path, const std::map<std::string, std::string>& fields) {
    return app::test::call(server_.port(), app::test::http::verb::post, path, app::test::formEncode(fields));
  }
  json post(const std::string& path, const std::map<std::string, std::string>& fields) {
    return json::parse(raw(path, fields).body, nullptr, false);
  }
  std::string page(const std::string& target) {
    return app::test::call(server_.port(), app::test::http::verb::get, target).body;
  }

  SignedIn signIn() {
    const json data = post("/AuctionBid/Login.ashx", app::test::loginForm(kDemoDealerLogin, kDemoDealerPassword)).value("data", json::object());
    return {textOf(data, "sessionId"), textOf(data, "userId"), textOf(data, "vendorId")};
  }

  // The bought cars of one tab ("0" all of them).
  json bought(const std::string& after) {
    const json req = {{"vendorId", who_.vendorId}, {"pageSize", "100"}, {"splitPoint", ""}, {"after", after}};
    const json reply = post("/MyBookmarked/MyCarBuy.ashx", {{"sessionId", who_.session}, {"req", req.dump()}});
    EXPECT_EQ(textOf(reply, "result"), "0") << reply.dump();
    return reply.value("data", json::object()).value("items", json::array());
  }
  json detail(const std::string& path, const std::string& publishId) {
    const json reply = post(path, {{"sessionId", who_.session}, {"req", publishId}});
    EXPECT_EQ(textOf(reply, "result"), "0") << path << " " << publishId << " " << reply.dump();
    return reply.value("data", json::object());
  }
  json order(const std::string& publishId) { return detail("/ChannelData/GetEndAuctionDetail.ashx", publishId); }
  json control(const std::map<std::string, std::string>& fields) { return post("/demo/live-auction", fields); }

  // Each bought car's tab, by publish id, as the three tabs list them.
  std::map<std::string, std::string> tabs() {
    std::map<std::string, std::string> tabOf;
    for (const char* tab : {"1", "2", "3"})
      for (const auto& row : bought(tab)) {
        const std::string id = textOf(row, "auctionId");
        EXPECT_EQ(tabOf.count(id), 0u) << id << " is in two tabs";
        tabOf[id] = tab;
      }
    return tabOf;
  }

  // Every bought car stands in the tab its own order says; its row and its delivery page tell the
  // order's stage.
  void expectDeliveryFromOrders() {
    const auto tabOf = tabs();
    const json all = bought("0");
    EXPECT_EQ(tabOf.size(), all.size()) << "every bought car is in one tab";
    for (const auto& row : all) {
      const std::string id = textOf(row, "auctionId");
      SCOPED_TRACE(id + " " + textOf(row, "auctionTitle"));
      const json o = order(id);
      EXPECT_EQ(tabOf.count(id) ? tabOf.at(id) : "none", tabOfOrder(o)) << o.dump();
      // The row's stage: 3 failed, 2 done, 1 with 1 waiting for payment or 4 for collection.
      const std::string status = textOf(o, "publishStatus");
      const std::string result = textOf(o, "tstBuyerResult") == "3" ? "3" : status == "3" ? "2" : "1";
      EXPECT_EQ(textOf(row, "tstResult"), result);
      if (result == "1") {
        EXPECT_EQ(textOf(row, "tstStatus"), status == "2" ? "4" : "1");
      }
      EXPECT_EQ(textOf(row, "appealStatus"), textOf(o, "isAbrStatus") == "1" ? "1" : "0");
      const std::string progress = page(app::test::deliveryProgressPath(who_.session, textOf(o, "orderSerial")));
      const bool paid = status == "2" || status == "3";
      EXPECT_EQ(progress.find("竞拍成交 ✓ 已完成") != std::string::npos, true) << progress;
      EXPECT_EQ(progress.find("支付车款 ✓ 已完成") != std::string::npos, paid) << progress;
      // A failed trade stopped where it failed: nothing of it is still in progress.
      EXPECT_EQ(progress.find("进行中") != std::string::npos, result == "1") << progress;
      EXPECT_EQ(progress.find("仲裁处理中") != std::string::npos, textOf(o, "isAbrStatus") == "1") << progress;
    }
  }

  // The first live car waiting for its bidding, "" when none.
  std::string waitingLiveCar() {
    const json lots = json::parse(
        app::test::call(server_.port(), app::test::http::verb::get, "/demo/live-auction").body, nullptr, false);
    for (const auto& lot : lots.value("cars", json::array()))
      if (textOf(lot, "phase") == "waiting") return textOf(lot, "publishId");
    return "";
  }

  // The demo dealer wins a live car waiting for its bidding; its publish id.
  std::string winAnotherCar() {
    const std::string car = waitingLiveCar();
    EXPECT_FALSE(car.empty());
    EXPECT_EQ(textOf(control({{"action", "start"}, {"publishId", car}}), "result"), "0");
    EXPECT_EQ(textOf(control({{"action", "bid"}, {"publishId", car}, {"vendorId", who_.vendorId}}), "result"), "0");
    EXPECT_EQ(textOf(control({{"action", "end"}, {"publishId", car}, {"outcome", "deal"}}), "result"), "0");
    return car;
  }

  Server server_;
  SignedIn who_;
};

// A bought car's delivery is its order's: the tab, the row's stage and the delivery page agree with
// the order, and winning one more car moves no other car to another tab.
TEST_F(OrderFigures, DeliveryFollowsEachOrderAlsoAfterAnotherWin) {
  {
    SCOPED_TRACE("as seeded");
    expectDeliveryFromOrders();
  }
  const auto before = tabs();
  const std::string won = winAnotherCar();
  {
    SCOPED_TRACE("after winning " + won);
    expectDeliveryFromOrders();
  }
  const auto after = tabs();
  EXPECT_EQ(after.count(won) ? after.at(won) : "none", "1") << "a new order waits for payment, delivering";
  for (const auto& [id, tab] : before) EXPECT_EQ(after.count(id) ? after.at(id) : "none", tab) << id;
}

// An order's payable total is its car price and fees less the amount agreed in arbitration, the
// lines its page lists; what was paid never exceeds it.
TEST_F(OrderFigures, EveryOrderTotalIsItsOwnLines) {
  int bargained = 0;
  for (const auto& row : bought("0")) {
    const std::string id = textOf(row, "auctionId");
    const json o = order(id);
    SCOPED_TRACE(id + " " + o.dump());
    const long long bargain = hundredths(textOf(o, "arbitrationBargainAmount"));
    ASSERT_GE(bargain, 0);
    bargained += bargain > 0 ? 1 : 0;
    const long long linesInYuanHundredths = yuanOfTenThousands(textOf(o, "carPrice")) * 100 +
                                            hundredths(textOf(o, "tradeServiceFee")) +
                                            hundredths(textOf(o, "serviceDeliveryFee")) - bargain;
    // The total has two decimals of ten thousand yuan: the lines rounded half up to 100 yuan.
    EXPECT_EQ(yuanOfTenThousands(textOf(o, "copePayTotal")), (linesInYuanHundredths + 5000) / 10000 * 100);
    EXPECT_LE(yuanOfTenThousands(textOf(o, "payTotal")), yuanOfTenThousands(textOf(o, "copePayTotal")));
  }
  EXPECT_GT(bargained, 0) << "the seed has orders with an amount agreed in arbitration";
}

// The fees a car page serves are those of the price its row shows beside them, as the fee quote of
// that price gives them: the first tender price in a tender period, the dealer's tender once
// given, the high price while bidding.
TEST_F(OrderFigures, CarPageFeesAreThoseOfThePriceItShows) {
  const auto quote = [&](const std::string& publishId, const std::string& price) {
    const json req = {{"publishId", publishId}, {"myPrice", price}};
    return post("/AuctionBid/AuctionBidCalcPrice.ashx", {{"sessionId", who_.session}, {"req", req.dump()}})
        .value("data", json::object());
  };
  const auto expectFeesAt = [&](const json& d, const std::string& shown) {
    const json q = quote(textOf(d, "publishID"), shown);
    SCOPED_TRACE(textOf(d, "publishID") + " shown at " + shown + ", quoted " + q.dump());
    EXPECT_EQ(textOf(d, "buyerTotalFee"), textOf(q, "buyerTotalFee"));
    EXPECT_EQ(hundredths(textOf(d, "buyerTradeFee")), yuanOfTenThousands(textOf(q, "buyerTradeFee")) * 100);
    EXPECT_EQ(hundredths(textOf(d, "buyerAgentFee")), yuanOfTenThousands(textOf(q, "buyerAgentFee")) * 100);
    // The row's parts add up to its total.
    EXPECT_EQ(yuanOfTenThousands(textOf(d, "buyerTotalFee")),
              yuanOfTenThousands(shown) + hundredths(textOf(d, "buyerTradeFee")) / 100 +
                  hundredths(textOf(d, "buyerAgentFee")) / 100);
  };
  const auto carDetail = [&](const std::string& id) { return detail("/ChannelData/GetAuctionDetail.ashx", id); };
  const auto plusCents = [](const std::string& price, int cents) {
    return CarCatalogue::priceText(CarCatalogue::hundreds(price) + cents);
  };

  int tenderRows = 0;
  std::string untendered;
  for (const auto& car : CarCatalogue::seededCars()) {
    if (!onSale(car)) continue;
    const json d = carDetail(car.publishId);
    const std::string state = textOf(d, "state");
    if (state == "0" && textOf(d, "myTenderPrice").empty()) {
      expectFeesAt(d, plusCents(textOf(d, "startPrice"), 1));
      ++tenderRows;
      if (untendered.empty()) untendered = car.publishId;
    } else if (state == "0" || (state == "1" && !textOf(d, "myTenderPrice").empty())) {
      expectFeesAt(d, textOf(d, "myTenderPrice"));
      ++tenderRows;
    }
  }
  EXPECT_GT(tenderRows, 3);

  // A live car bid on shows its fees beside the high price.
  const std::string live = waitingLiveCar();
  ASSERT_FALSE(live.empty());
  ASSERT_EQ(textOf(control({{"action", "start"}, {"publishId", live}}), "result"), "0");
  ASSERT_EQ(textOf(control({{"action", "bid"}, {"publishId", live}}), "result"), "0");
  const json bidding = carDetail(live);
  ASSERT_EQ(textOf(bidding, "state"), "3");
  expectFeesAt(bidding, textOf(bidding, "highPrice"));

  // Tendered two steps above the start, the reopened page shows the fees of that tender.
  ASSERT_FALSE(untendered.empty());
  const std::string tender = plusCents(textOf(carDetail(untendered), "startPrice"), 2);
  const json req = {{"userId", who_.userId}, {"auctionId", untendered}, {"tenderPrice", tender},
                    {"op", "tender"}, {"currTvaId", who_.vendorId}};
  const json taken = post("/AuctionBid/AuctionTender.ashx", {{"sessionId", who_.session}, {"req", req.dump()}});
  ASSERT_EQ(textOf(taken.value("data", json::object()), "result"), "0") << taken.dump();
  const json reopened = carDetail(untendered);
  EXPECT_EQ(textOf(reopened, "myTenderPrice"), tender);
  expectFeesAt(reopened, tender);
}

// Every bought car names a model the valuation prices: the rule of the price list values its row's
// car type, and the price list itself answers the first row with prices from every source.
TEST_F(OrderFigures, EveryBoughtCarCanBeValued) {
  const json rows = bought("0");
  ASSERT_FALSE(rows.empty());
  const auto registered = [](const json& row) { return textOf(row, "year") == "未上牌" ? 2015 : std::stoi(textOf(row, "year")); };
  for (const auto& row : rows) {
    SCOPED_TRACE(textOf(row, "auctionId") + " " + textOf(row, "carTypeName") + " type " + textOf(row, "carTypeId"));
    EXPECT_FALSE(demoValuationQuotes(textOf(row, "carTypeId"), std::to_string(registered(row)) + "-6", 2,
                                     textOf(row, "cityId"), std::time(nullptr))
                     .empty());
  }
  const json& first = rows.front();
  const std::string trim = textOf(first, "carTypeId");
  const std::string date = std::to_string(registered(first)) + "-06";
  const std::string mileage = "2";
  const std::string list = raw("/increment/GetPriceListAsync.ashx",
                               {{"cartrimid", trim},
                                {"buycardate", date},
                                {"mileage", mileage},
                                {"cityid", textOf(first, "cityId")},
                                {"token", platform::md5Lower(std::string(kTokenSalt) + trim + date + mileage)}})
                               .body;
  EXPECT_EQ(list.find("没有数据"), std::string::npos) << list;
  EXPECT_NE(list.find("\"b2b\""), std::string::npos) << list;
}

// Times come from the demo clock as it is when served: a tender period's seconds left end before
// the bidding's start, the start the waiting rows name is ahead and today's or tomorrow's as flagged,
// and the records' times are in one form and not in the future.
TEST_F(OrderFigures, TimesAreServedFromTheDemoClock) {
  const std::regex form(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)");
  int timed = 0;
  for (const auto& car : CarCatalogue::seededCars()) {
    if (!onSale(car)) continue;
    const std::time_t before = std::time(nullptr);
    const json d = detail("/ChannelData/GetAuctionDetail.ashx", car.publishId);
    const std::time_t after = std::time(nullptr);
    if (textOf(d, "state") != "0" && textOf(d, "state") != "1") continue;
    SCOPED_TRACE(car.publishId + " starts " + textOf(d, "priceStartTime"));
    const std::time_t start = secondsOf(textOf(d, "priceStartTime"));
    ASSERT_NE(start, -1);
    EXPECT_GE(start, before - 1) << "the bidding starts ahead";
    if (textOf(d, "state") == "0") {
      // The period ends ahead, and before the bidding starts: the car waits in between.
      const long long left = std::stoll(textOf(d, "tenderEndTime"));
      EXPECT_GT(left, 0);
      EXPECT_LT(left, start - after);
    }
    char hourMinute[8], day[16], today[16];
    std::tm local{};
    localtime_r(&start, &local);
    std::strftime(hourMinute, sizeof hourMinute, "%H:%M", &local);
    std::strftime(day, sizeof day, "%Y-%m-%d", &local);
    localtime_r(&before, &local);
    std::strftime(today, sizeof today, "%Y-%m-%d", &local);
    EXPECT_EQ(textOf(d, "auctionPriceStartTime"), hourMinute);
    EXPECT_EQ(textOf(d, "isTodayOrTemoAuction"), std::string(day) == today ? "1" : "0");
    ++timed;
  }
  EXPECT_GT(timed, 10);

  const std::time_t now = std::time(nullptr);
  for (const auto& row : bought("0")) {
    const std::string id = textOf(row, "auctionId");
    for (const std::string& time : {textOf(row, "draftTime"), textOf(order(id), "dealTime")}) {
      EXPECT_TRUE(std::regex_match(time, form)) << id << " " << time;
      EXPECT_LE(secondsOf(time), now + 1) << id << " " << time;
    }
  }
  const json sold = post("/increment/GetSelledCarList.ashx",
                         {{"dealer_id", who_.vendorId},
                          {"token", platform::md5Lower(std::string(kTokenSalt) + who_.vendorId)},
                          {"page", "1"},
                          {"per_page_num", "1000"},
                          {"sessionId", who_.session}})
                        .value("data", json::array());
  ASSERT_FALSE(sold.empty());
  for (const auto& row : sold) {
    EXPECT_TRUE(std::regex_match(textOf(row, "sell_time"), form)) << row.dump();
    EXPECT_LE(secondsOf(textOf(row, "sell_time")), now + 1) << row.dump();
  }
}

}  // namespace
}  // namespace demo::order_figures_test
