// A won car's life in the demo marketplace, as the dealer who won it meets it on every page: the
// deposit hold of the winning bid, the order and its payment, the voucher's coupon, the lottery of
// its listing, and the car marked sold. Each figure a page shows is the one the others show.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "demo/CarCatalogue.h"
#include "demo/CoreEndpoints.h"
#include "demo/MyCarsEndpoints.h"
#include "demo/Server.h"
#include "tests/demo/DemoDealerClient.h"

namespace demo::order_life_test {
namespace {

using app::test::DemoDealer;
using app::test::DemoDealerClient;
using app::test::scaledDecimal;
using app::test::textOf;
using nlohmann::json;

// Yuan with up to two decimals, signed ("-2000", "12.5"), in fen; a text that is none is reported.
long long fen(const std::string& text) {
  bool valid = false;
  const long long value = app::test::signedScaledDecimal(text, 2, &valid);
  EXPECT_TRUE(valid) << "not an amount: " << text;
  return value;
}

// Ten-thousand yuan with up to four decimals ("6.23", "30.2012") in whole yuan.
long long yuanOfTenThousands(const std::string& text) {
  const long long value = scaledDecimal(text, 4);
  EXPECT_GE(value, 0) << "not a price: " << text;
  return value;
}

// A car waiting for its bidding: nobody holds a price on it yet.
bool waiting(const json& page) { return textOf(page, "state") == "1"; }

class DemoOrderLife : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(applySeed(server_, "default"));
    demo_ = client_.signIn(kDemoDealerLogin, kDemoDealerPassword);
    lowfund_ = client_.signIn("lowfund", "lowfund2016");
    // Its 1500 yuan cannot cover a leading bid's 2000 yuan hold: it tops up 1000 yuan first.
    const std::string sign = platform::encryptWithKey("amt=100000&sessionId=" + lowfund_.session, kLowfundKey);
    const json order = client_.post("/pay/UnionPay/AppConsume.ashx", {{"sessionId", lowfund_.session}, {"amt", "100000"}, {"sign", sign}});
    const json paid = client_.post("/pay/demo/cardnetwork/pay", {{"tn", textOf(order.value("data", json::object()), "tn")}});
    ASSERT_EQ(textOf(paid, "result"), "0") << order.dump() << paid.dump();
  }
  static constexpr char kLowfundKey[] = "Lf2016xx";  // lowfund's key, as seeded

  json deposit(const DemoDealer& who) { return client_.deposit(who); }
  json records(const DemoDealer& who) { return client_.records(who); }
  json order(const DemoDealer& who, const std::string& publishId) {
    return client_.detail(who, "/ChannelData/GetEndAuctionDetail.ashx", publishId).value("data", json::object());
  }
  json boughtRow(const DemoDealer& who, const std::string& publishId) {
    for (const auto& row : client_.items(who, "/MyBookmarked/MyCarBuy.ashx", json{{"after", "0"}}))
      if (textOf(row, "auctionId") == publishId) return row;
    return json::object();
  }

  // A live car not yet dealt whose page `wanted` takes; "" when none.
  std::string liveCar(const DemoDealer& who, const std::function<bool(const json&)>& wanted) {
    for (const auto& lot : client_.get("/demo/live-auction").value("cars", json::array())) {
      const std::string phase = textOf(lot, "phase");
      if (phase != "waiting" && phase != "bidding") continue;
      const json page = client_.detail(who, "/ChannelData/GetAuctionDetail.ashx", textOf(lot, "publishId"));
      if (wanted(page.value("data", json::object()))) return textOf(lot, "publishId");
    }
    return "";
  }
  // `who` bids on `car` and leads.
  void lead(const DemoDealer& who, const std::string& car) {
    client_.control({{"action", "start"}, {"publishId", car}});
    ASSERT_EQ(textOf(client_.control({{"action", "bid"}, {"publishId", car}, {"vendorId", who.vendorId}}), "result"), "0");
  }
  // `who` wins `car`: it bids, leads and the round ends in a deal.
  void win(const DemoDealer& who, const std::string& car) {
    ASSERT_NO_FATAL_FAILURE(lead(who, car));
    ASSERT_EQ(textOf(client_.control({{"action", "end"}, {"publishId", car}, {"outcome", "deal"}}), "result"), "0");
    ASSERT_EQ(textOf(order(who, car), "publishStatus"), "1") << "the deal made an order waiting for payment";
  }
  bool pay(const json& orderPage) {
    return textOf(client_.control({{"action", "pay"}, {"orderId", textOf(orderPage, "orderSerial")}}), "result") == "0";
  }
  void moveClock(int seconds) {
    ASSERT_EQ(textOf(client_.control({{"action", "clock"}, {"seconds", std::to_string(seconds)}}), "result"), "0");
  }

  Server server_;
  DemoDealerClient client_{server_.port()};
  DemoDealer demo_, lowfund_;
};

// The hold of the winning bid is released at the deal and nothing of the deposit goes toward the
// order, which is paid whole: its payable total holds the commission, no page tells a commission
// taken from the deposit, and the records add up to the available figure the deposit page and the
// centre show.
TEST_F(DemoOrderLife, AWonCarsHoldIsReleasedAndItsOrderPaidWhole) {
  for (const DemoDealer* who : {&demo_, &lowfund_}) {
    SCOPED_TRACE(who->login);
    const std::string car = liveCar(*who, waiting);
    ASSERT_FALSE(car.empty());
    ASSERT_NO_FATAL_FAILURE(lead(*who, car));
    const json holding = deposit(*who);
    ASSERT_EQ(textOf(client_.control({{"action", "end"}, {"publishId", car}, {"outcome", "deal"}}), "result"), "0");
    const json after = deposit(*who);
    EXPECT_EQ(fen(textOf(after, "currActiveBalance")), fen(textOf(holding, "currActiveBalance")) + 200000);
    EXPECT_EQ(fen(textOf(after, "currFreezeBalance")), fen(textOf(holding, "currFreezeBalance")) - 200000);
    const json all = records(*who);
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(textOf(all[0], "guaFundBillType"), "3") << all[0].dump();
    EXPECT_EQ(textOf(all[0], "billAmount"), "2000");
    long long sum = 0;
    for (const auto& record : all) {
      EXPECT_NE(textOf(record, "guaFundBillType"), "7") << "no commission from the deposit: " << record.dump();
      sum += fen(textOf(record, "billAmount"));
    }
    EXPECT_EQ(sum, fen(textOf(after, "currActiveBalance"))) << "the records add up to what is available";
    EXPECT_EQ(textOf(client_.centre(*who), "fund"), textOf(after, "currActiveBalance"));
    const json o = order(*who, car);
    EXPECT_EQ(textOf(o, "isTradeServiceFee"), "0");
    const long long lines = yuanOfTenThousands(textOf(o, "carPrice")) + fen(textOf(o, "tradeServiceFee")) / 100 +
                            fen(textOf(o, "serviceDeliveryFee")) / 100;
    EXPECT_EQ(yuanOfTenThousands(textOf(o, "copePayTotal")), (lines + 50) / 100 * 100) << o.dump();
    EXPECT_EQ(textOf(boughtRow(*who, car), "buyPrice"), textOf(o, "carPrice"));
  }
}

// An order is paid ten minutes after its deal on the demo's clock, or at once when asked; paying
// starts its delivery, and the car is handed over an hour after the deal.
TEST_F(DemoOrderLife, AnOrderIsPaidTenMinutesAfterItsDealOrAtOnceOnAsking) {
  std::set<std::string> taken;
  std::string cars[2];
  for (auto& car : cars) {
    car = liveCar(demo_, [&](const json& page) { return waiting(page) && !taken.count(textOf(page, "publishID")); });
    ASSERT_FALSE(car.empty());
    taken.insert(car);
    ASSERT_NO_FATAL_FAILURE(win(demo_, car));
  }
  const json asked = order(demo_, cars[0]);
  ASSERT_TRUE(pay(asked));
  EXPECT_FALSE(pay(asked)) << "an order is paid once";
  EXPECT_FALSE(pay(json{{"orderSerial", "DD0000"}})) << "no such order";
  const json paid = order(demo_, cars[0]);
  EXPECT_EQ(textOf(paid, "publishStatus"), "2");
  EXPECT_EQ(yuanOfTenThousands(textOf(paid, "payTotal")),
            yuanOfTenThousands(textOf(paid, "copePayTotal")) - fen(textOf(paid, "voucherFee")) / 100);
  const std::string progress =
      app::test::call(server_.port(), app::test::http::verb::get, app::test::deliveryProgressPath(demo_.session, textOf(paid, "orderSerial"))).body;
  EXPECT_NE(progress.find("支付车款 ✓ 已完成"), std::string::npos) << progress;
  EXPECT_EQ(textOf(order(demo_, cars[1]), "publishStatus"), "1") << "the other waits";
  EXPECT_EQ(textOf(boughtRow(demo_, cars[0]), "tstStatus"), "4") << "its row waits for collection";
  ASSERT_NO_FATAL_FAILURE(moveClock(CarCatalogue::kPayAfterDealSeconds));
  EXPECT_EQ(textOf(order(demo_, cars[1]), "publishStatus"), "2") << "paid ten minutes after its deal";
  ASSERT_NO_FATAL_FAILURE(moveClock(CarCatalogue::kHandOverAfterDealSeconds));
  for (const auto& car : cars) {
    EXPECT_EQ(textOf(order(demo_, car), "publishStatus"), "3") << car << " handed over";
    EXPECT_EQ(textOf(boughtRow(demo_, car), "tstResult"), "2") << car;
  }
}

// An order's voucher is a coupon of the dealer's: unused (and counted by the centre) while the
// order waits for payment, used on the order's car at the voucher's value once it is paid. Every
// used coupon is a paid order's voucher, and every paid order's voucher a used coupon.
TEST_F(DemoOrderLife, AnOrdersVoucherIsItsCouponUsedWhenTheOrderIsPaid) {
  const auto usedByOrders = [&](const DemoDealer& who) {
    std::multiset<std::pair<std::string, std::string>> vouchers;
    for (const auto& row : client_.items(who, "/MyBookmarked/MyCarBuy.ashx", json{{"after", "0"}})) {
      const json o = order(who, textOf(row, "auctionId"));
      const std::string status = textOf(o, "publishStatus");
      if ((status == "2" || status == "3") && fen(textOf(o, "voucherFee")) > 0)
        vouchers.insert({textOf(o, "auctionName"), textOf(o, "voucherFee")});
    }
    return vouchers;
  };
  const auto usedCoupons = [&](const DemoDealer& who) {
    std::multiset<std::pair<std::string, std::string>> used;
    for (const auto& coupon : client_.coupons(who, 2)) used.insert({textOf(coupon, "useCarName"), textOf(coupon, "faceValue")});
    return used;
  };
  EXPECT_FALSE(usedCoupons(demo_).empty());
  EXPECT_EQ(usedCoupons(demo_), usedByOrders(demo_)) << "as seeded";

  const std::string car = liveCar(lowfund_, [](const json& page) { return fen(textOf(page, "promotionFee")) > 0; });
  ASSERT_FALSE(car.empty()) << "a live car with a promotion";
  const std::size_t unusedBefore = client_.coupons(lowfund_, 1).size();
  ASSERT_NO_FATAL_FAILURE(win(lowfund_, car));
  const json o = order(lowfund_, car);
  ASSERT_GT(fen(textOf(o, "voucherFee")), 0);
  EXPECT_EQ(client_.coupons(lowfund_, 1).size(), unusedBefore + 1) << "the order's coupon waits with it";
  EXPECT_EQ(textOf(client_.centre(lowfund_), "couponNum"), std::to_string(unusedBefore + 1));
  EXPECT_TRUE(usedCoupons(lowfund_).empty());
  ASSERT_TRUE(pay(o));
  EXPECT_EQ(client_.coupons(lowfund_, 1).size(), unusedBefore);
  EXPECT_EQ(textOf(client_.centre(lowfund_), "couponNum"), std::to_string(unusedBefore));
  const auto used = usedCoupons(lowfund_);
  EXPECT_EQ(used, (std::multiset<std::pair<std::string, std::string>>{{textOf(o, "auctionName"), textOf(o, "voucherFee")}}));
  EXPECT_EQ(used, usedByOrders(lowfund_));
}

// The lottery badge of a bought row is its order's: offered while the order may draw, which only
// an order of a listing with a lottery may, once paid and until drawn; a prize drawn comes off the
// paid total.
TEST_F(DemoOrderLife, TheLotteryBadgeIsTheOrdersLottery) {
  const auto expectBadgesFromOrders = [&](const DemoDealer& who) {
    for (const auto& row : client_.items(who, "/MyBookmarked/MyCarBuy.ashx", json{{"after", "0"}})) {
      const json o = order(who, textOf(row, "auctionId"));
      SCOPED_TRACE(textOf(row, "auctionId") + " " + textOf(row, "auctionTitle") + " " + o.dump().substr(0, 300));
      EXPECT_EQ(textOf(row, "isLottery"), textOf(o, "canLottery") == "1" ? "1" : "0");
      if (textOf(o, "canLottery") != "0") {
        EXPECT_EQ(textOf(o, "isLottery"), "1") << "a lottery its listing never carried";
      }
      if (textOf(o, "publishStatus") == "1") {
        EXPECT_EQ(textOf(o, "canLottery"), "0") << "a lottery before payment";
      }
      if (textOf(o, "publishStatus") != "1" && textOf(o, "tstBuyerResult") != "3") {
        EXPECT_EQ(yuanOfTenThousands(textOf(o, "payTotal")), yuanOfTenThousands(textOf(o, "copePayTotal")) -
                                                                 fen(textOf(o, "voucherFee")) / 100 -
                                                                 fen(textOf(o, "lotteryAmount")) / 100);
      }
    }
  };
  expectBadgesFromOrders(demo_);

  const std::string car = liveCar(lowfund_, [](const json& page) { return textOf(page, "isLottery") == "1"; });
  ASSERT_FALSE(car.empty()) << "a live car with a lottery";
  ASSERT_NO_FATAL_FAILURE(win(lowfund_, car));
  EXPECT_EQ(textOf(boughtRow(lowfund_, car), "isLottery"), "0") << "no lottery before payment";
  ASSERT_TRUE(pay(order(lowfund_, car)));
  EXPECT_EQ(textOf(order(lowfund_, car), "canLottery"), "1");
  EXPECT_EQ(textOf(boughtRow(lowfund_, car), "isLottery"), "1");
  const json drawn = client_.post("/demo/lottery", {{"publish_id", car}});
  ASSERT_EQ(drawn.value("drawn", false), true) << drawn.dump();
  EXPECT_EQ(textOf(order(lowfund_, car), "canLottery"), "2");
  EXPECT_EQ(textOf(boughtRow(lowfund_, car), "isLottery"), "0");
  expectBadgesFromOrders(lowfund_);
}

// A sold car was bought first: each of the sold list's cars is among the cars bought, handed over,
// and its sold page tells its order's paid total and the price marked. A dealer who marks his own
// car sold finds it in his own sold list at the price he gave, written as every price is.
TEST_F(DemoOrderLife, SoldCarsWereBoughtFirst) {
  const std::regex price(R"(\d+\.\d{2,4})");
  const auto expectSalesOfBoughtCars = [&](const DemoDealer& who) {
    std::set<std::string> bought;
    for (const auto& row : client_.items(who, "/MyBookmarked/MyCarBuy.ashx", json{{"after", "0"}})) bought.insert(textOf(row, "auctionId"));
    const json sold = client_.soldList(who);
    for (const auto& row : sold) {
      const std::string id = textOf(row, "publish_id");
      SCOPED_TRACE(id + " " + textOf(row, "car_name"));
      EXPECT_EQ(bought.count(id), 1u) << "a sold car never bought";
      const json o = order(who, id);
      EXPECT_EQ(textOf(o, "publishStatus"), "3") << "sold before it was handed over";
      const json page = client_.detail(who, "/MyBookmarked/GetSellerDetail.ashx", id).value("data", json::object());
      EXPECT_EQ(textOf(page, "payTotal"), textOf(o, "payTotal"));
      if (textOf(row, "sell_price") != "0") {
        EXPECT_EQ(textOf(page, "sellPrice"), textOf(o, "sellPrice"));
        EXPECT_TRUE(std::regex_match(textOf(row, "sell_price"), price)) << textOf(row, "sell_price");
      }
    }
    return sold;
  };
  EXPECT_GT(expectSalesOfBoughtCars(demo_).size(), 5u);

  const std::string car = liveCar(lowfund_, waiting);
  ASSERT_FALSE(car.empty());
  ASSERT_NO_FATAL_FAILURE(win(lowfund_, car));
  ASSERT_TRUE(pay(order(lowfund_, car)));
  ASSERT_NO_FATAL_FAILURE(moveClock(CarCatalogue::kHandOverAfterDealSeconds));
  const std::string given = "5.3";
  const json marked = client_.post("/increment/partner_car/savesellprice.ashx",
                                   {{"source_from", "1"},
                                    {"publish_id", car},
                                    {"sell_price", given},
                                    {"token", platform::md5Lower(std::string(kTokenSalt) + car + given)},
                                    {"sessionId", lowfund_.session}});
  ASSERT_EQ(textOf(marked, "msg"), "标价成功") << marked.dump();
  const json sold = expectSalesOfBoughtCars(lowfund_);
  ASSERT_EQ(sold.size(), 1u);
  EXPECT_EQ(textOf(sold[0], "publish_id"), car);
  EXPECT_EQ(textOf(sold[0], "sell_price"), "5.30");
  EXPECT_EQ(client_.centre(lowfund_).value("saleNum", -1), 1);
}

// A store written before sales had orders holds sold cars without one: they are read and listed as
// they were, with the paid total they were saved with.
TEST(DemoOrderLifeStore, ASoldCarWithoutAnOrderIsStillRead) {
  const std::string base = "http://127.0.0.1:1";
  std::vector<CatalogueCar> cars;
  for (const auto& car : CarCatalogue::seededCars())
    if (car.sale) cars.push_back(car);
  ASSERT_FALSE(cars.empty());
  cars.resize(1);
  cars[0].order.reset();
  cars[0].sale->sellerVendorId.clear();
  cars[0].sale->payTotal = "7.77";
  const CarCatalogue saved(base, cars);
  CarCatalogue restored(base);
  restored.restore(saved.snapshot());
  const auto rows = soldCarRows(restored, kDemoDealerVendorId);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(textOf(rows[0], "publish_id"), cars[0].publishId);
  EXPECT_EQ(textOf(rows[0], "sell_price"), cars[0].sale->sellPrice);
  EXPECT_EQ(restored.byPublishId(cars[0].publishId)->sale->payTotal, "7.77");
}

}  // namespace
}  // namespace demo::order_life_test
