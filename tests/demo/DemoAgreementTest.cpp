// The whole demo marketplace, as the console starts it, tells one story: every seeded dealer's
// counts are the sizes of the lists they open, a car at a price costs the same at every endpoint
// and in every push, a deal the dealer wins is an order the bought pages show with the same total,
// and every page the client opens from a list or a code has data behind it.
#include <gtest/gtest.h>

#include <boost/beast/websocket.hpp>

#include <chrono>
#include <ctime>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "demo/CarCatalogue.h"
#include "demo/CoreEndpoints.h"
#include "demo/MoneyEndpoints.h"
#include "demo/ScanShareEndpoints.h"
#include "demo/Server.h"
#include "demo/ValuationEndpoints.h"
#include "platform/foundation/Crypto.h"
#include "tests/demo/DemoCall.h"
#include "tests/demo/DemoDealerClient.h"
#include "tests/demo/DemoFigures.h"

namespace demo::agreement_test {
namespace {

using nlohmann::json;
namespace websocket = boost::beast::websocket;

// A decimal text ("12.3", "0.035", 1500) as ten-thousandths of its unit, exactly; -1 when it is not
// such a number.
long long tenThousandths(const json& value) {
  return app::test::scaledDecimal(app::test::valueText(value), 4);
}

// Whole yuan of a fee text, as ten-thousand yuan counted in ten-thousandths: the same figure.
long long yuanFee(const json& value) { return tenThousandths(value) / 10000; }

bool twoDecimals(const json& value) {
  return value.is_string() && std::regex_match(value.get<std::string>(), std::regex(R"(\d+\.\d\d)"));
}

using app::test::textOf;

struct SeededDealer {
  const char* login;
  const char* password;
};
constexpr SeededDealer kDealers[] = {{kDemoDealerLogin, kDemoDealerPassword}, {"lowfund", "lowfund2016"}};

struct SignedIn {
  std::string session, userId, vendorId;
};

// The auction channel as the client's connection uses it.
class Channel {
 public:
  explicit Channel(unsigned short port) : socket_(io_) {
    boost::beast::get_lowest_layer(socket_).expires_after(std::chrono::seconds(10));
    boost::beast::get_lowest_layer(socket_).connect(
        app::test::tcp::endpoint(app::test::net::ip::make_address_v4("127.0.0.1"), port));
    socket_.handshake("127.0.0.1", "/socket");
  }
  void send(const std::string& text) {
    boost::beast::get_lowest_layer(socket_).expires_after(std::chrono::seconds(10));
    socket_.write(app::test::net::buffer(text));
  }
  // True once the heartbeat's echo arrives.
  bool echoed() {
    for (int i = 0; i < 50; ++i) {
      boost::beast::flat_buffer buffer;
      boost::beast::error_code ec;
      socket_.read(buffer, ec);
      if (ec) return false;
      if (boost::beast::buffers_to_string(buffer.data()) == "iOS") return true;
    }
    return false;
  }
  // The next message of this kind ("uType"), skipping others; null when none comes.
  json next(const std::string& kind) {
    for (int i = 0; i < 500; ++i) {
      boost::beast::flat_buffer buffer;
      boost::beast::error_code ec;
      boost::beast::get_lowest_layer(socket_).expires_after(std::chrono::seconds(10));
      socket_.read(buffer, ec);
      if (ec) return nullptr;
      json message = json::parse(boost::beast::buffers_to_string(buffer.data()), nullptr, false);
      if (message.is_object() && textOf(message, "uType") == kind) return message;
    }
    return nullptr;
  }

 private:
  app::test::net::io_context io_;
  websocket::stream<boost::beast::tcp_stream> socket_;
};

class DemoAgreement : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(applySeed(server_, "default")); }

  json post(const std::string& path, const std::map<std::string, std::string>& fields) {
    const auto reply = app::test::call(server_.port(), app::test::http::verb::post, path, app::test::formEncode(fields));
    return json::parse(reply.body, nullptr, false);
  }
  int getStatus(const std::string& target) {
    return app::test::call(server_.port(), app::test::http::verb::get, target).status;
  }

  SignedIn signIn(const SeededDealer& dealer) {
    const json reply = post("/AuctionBid/Login.ashx", app::test::loginForm(dealer.login, dealer.password));
    EXPECT_EQ(textOf(reply, "result"), "0") << reply.dump();
    const json data = reply.value("data", json::object());
    return {textOf(data, "sessionId"), textOf(data, "userId"), textOf(data, "vendorId")};
  }

  // One of the my-cars lists, every row.
  json list(const SignedIn& who, const std::string& path, json req, const std::string& action = "") {
    req["vendorId"] = who.vendorId;
    req["pageSize"] = "100";
    req["splitPoint"] = "";
    std::map<std::string, std::string> fields{{"sessionId", who.session}, {"req", req.dump()}};
    if (!action.empty()) fields["action"] = action;
    const json reply = post(path, fields);
    EXPECT_EQ(textOf(reply, "result"), "0") << path << " " << reply.dump();
    return reply.value("data", json::object());
  }
  json items(const SignedIn& who, const std::string& path, json req) {
    return list(who, path, std::move(req)).value("items", json::array());
  }
  json soldList(const SignedIn& who) {
    const json reply = post("/increment/GetSelledCarList.ashx",
                            {{"dealer_id", who.vendorId},
                             {"token", platform::md5Lower(std::string(kTokenSalt) + who.vendorId)},
                             {"page", "1"},
                             {"per_page_num", "1000"},
                             {"sessionId", who.session}});
    return reply.value("data", json::array());
  }
  json detail(const SignedIn& who, const std::string& path, const std::string& publishId) {
    return post(path, {{"sessionId", who.session}, {"req", publishId}});
  }
  // The fee quote of a price for a car.
  json quote(const SignedIn& who, const std::string& publishId, const std::string& price) {
    const json reply = post("/AuctionBid/AuctionBidCalcPrice.ashx",
                            {{"sessionId", who.session}, {"req", json{{"publishId", publishId}, {"myPrice", price}}.dump()}});
    EXPECT_EQ(textOf(reply, "result"), "0") << publishId << " " << price << " " << reply.dump();
    return reply.value("data", json::object());
  }
  json control(const std::map<std::string, std::string>& fields) { return post("/demo/live-auction", fields); }

  // A car's fees at `price` as the quote tells them: trade and agent fee in yuan, the total.
  struct Fees {
    long long trade = -1, agent = -1, total = -1;
  };
  Fees quoted(const SignedIn& who, const std::string& publishId, const std::string& price) {
    const json q = quote(who, publishId, price);
    EXPECT_TRUE(twoDecimals(q.value("buyerTotalFee", json()))) << publishId << " " << q.dump();
    return {tenThousandths(q.value("buyerTradeFee", json())), tenThousandths(q.value("buyerAgentFee", json())),
            tenThousandths(q.value("buyerTotalFee", json()))};
  }
  // Checks fees given in whole yuan, and a total (null: none given), against the quote of the
  // same car at the same price.
  void expectQuoted(const SignedIn& who, const std::string& what, const std::string& publishId, const json& price,
                    const json& tradeYuan, const json& agentYuan, const json& total) {
    SCOPED_TRACE(what + " of " + publishId + " at " + price.dump());
    const Fees fees = quoted(who, publishId, textOf(json{{"p", price}}, "p"));
    EXPECT_EQ(yuanFee(tradeYuan), fees.trade) << tradeYuan.dump();
    EXPECT_EQ(yuanFee(agentYuan), fees.agent) << agentYuan.dump();
    EXPECT_EQ(fees.total, tenThousandths(price) + fees.trade + fees.agent) << "the total is the price and its fees";
    if (total.is_null()) return;
    EXPECT_TRUE(twoDecimals(total)) << total.dump();
    EXPECT_EQ(tenThousandths(total), fees.total) << total.dump();
  }

  Server server_;
};

// The counts of the personal centre, the valuation and the lookups are the sizes of their lists.
TEST_F(DemoAgreement, EveryCountIsTheSizeOfTheListItOpens) {
  for (const auto& dealer : kDealers) {
    SCOPED_TRACE(dealer.login);
    const SignedIn who = signIn(dealer);
    const int followed = list(who, "/MyBookmarked/MyAttention.ashx", json::object(), "filterCount").value("count", -1);
    const int followedRows = static_cast<int>(items(who, "/MyBookmarked/MyAttention.ashx", json::object()).size());
    const int bids = list(who, "/MyBookmarked/MyCarBid.ashx", json::object()).value("count", -1);
    const int bought = list(who, "/MyBookmarked/MyCarBuy.ashx", json{{"after", "0"}}).value("count", -1);
    const json sold = soldList(who);
    int priced = 0;
    for (const auto& row : sold) priced += textOf(row, "sell_price") != "0" ? 1 : 0;
    EXPECT_EQ(followed, followedRows);

    const json centre = post("/Activity/GetVendorInfo.ashx", {{"sessionId", who.session}}).value("data", json::object());
    EXPECT_EQ(centre.value("attentionNum", -1), followed);
    EXPECT_EQ(centre.value("bidNum", -1), bids);
    EXPECT_EQ(centre.value("buyNum", -1), bought);
    EXPECT_EQ(centre.value("saleNum", -1), static_cast<int>(sold.size()));

    const json counts =
        post("/increment/GetCarCount.ashx",
             {{"dealer_id", who.vendorId},
              {"token", platform::md5Lower(std::string(kTokenSalt) + who.vendorId)},
              {"sessionId", who.session}})
            .value("data", json::object());
    EXPECT_EQ(textOf(counts, "attention_cnt"), std::to_string(followed));
    EXPECT_EQ(textOf(counts, "bid_cnt"), std::to_string(bids));
    EXPECT_EQ(textOf(counts, "bought_cnt"), std::to_string(bought));
    EXPECT_EQ(textOf(counts, "selled_cnt"), std::to_string(priced));
    EXPECT_EQ(textOf(counts, "selling_cnt"), std::to_string(static_cast<int>(sold.size()) - priced));
  }
}

// The price a car page shows its fees beside: the first tender price (the start and 0.01) in a
// tender period without the dealer's tender, the dealer's tender before the bidding, else the high
// price.
std::string shownPrice(const json& detail) {
  const std::string state = textOf(detail, "state");
  const std::string tender = textOf(detail, "myTenderPrice");
  if ((state == "0" || state == "1") && !tender.empty()) return tender;
  if (state == "0") return CarCatalogue::priceText(CarCatalogue::hundreds(textOf(detail, "startPrice")) + 1);
  return textOf(detail, "highPrice");
}

// Every car on sale costs at the price its page shows what the quote of that price says, and a
// tender check of a price says what the quote of the price says.
TEST_F(DemoAgreement, ACarAtAPriceCostsTheSameAtEveryEndpoint) {
  const SignedIn who = signIn(kDealers[0]);
  int checked = 0, tenders = 0;
  for (const auto& car : CarCatalogue::seededCars()) {
    if (!onSale(car)) continue;
    const json reply = detail(who, "/ChannelData/GetAuctionDetail.ashx", car.publishId);
    ASSERT_EQ(textOf(reply, "result"), "0") << car.publishId << " " << reply.dump();
    const json& d = reply["data"];
    expectQuoted(who, "the detail", car.publishId, json(shownPrice(d)), d["buyerTradeFee"], d["buyerAgentFee"],
                 d["buyerTotalFee"]);
    EXPECT_EQ(yuanFee(d["promotionFee"]),
              tenThousandths(quote(who, car.publishId, shownPrice(d)).value("mobilePromotionFee", json())))
        << car.publishId << ": the promotion";
    ++checked;
    if (textOf(d, "state") != "0" || textOf(d, "myTenderPrice") != "") continue;
    // A tender price one step up from the start, as the tender row's "+" makes it.
    const std::string price = CarCatalogue::priceText(CarCatalogue::hundreds(car.startPrice) + 1);
    const json check = post("/AuctionBid/CheckTender.ashx",
                            {{"sessionId", who.session},
                             {"req", json{{"userId", who.userId}, {"auctionId", car.publishId}, {"tenderPrice", price},
                                          {"op", "tender"}, {"currTvaId", who.vendorId}}
                                         .dump()}});
    const json& figures = check["data"];
    ASSERT_EQ(textOf(figures, "result"), "0") << check.dump();
    const Fees fees = quoted(who, car.publishId, price);
    EXPECT_EQ(tenThousandths(figures["buyerTradeFee"]), fees.trade) << car.publishId;
    EXPECT_EQ(tenThousandths(figures["buyerAgentFee"]), fees.agent) << car.publishId;
    EXPECT_EQ(tenThousandths(figures["buyerTotalFee"]), fees.total) << car.publishId;
    ++tenders;
  }
  EXPECT_GT(checked, 20);
  EXPECT_GT(tenders, 3);
}

// Every ended car the dealer bid on tells an outcome that fits its prices,
// a won car is among the cars bought, and the bought car's order repeats the fees of its price.
TEST_F(DemoAgreement, WonCarsAreBoughtCarsWithTheSameFigures) {
  for (const auto& dealer : kDealers) {
    SCOPED_TRACE(dealer.login);
    const SignedIn who = signIn(dealer);
    std::set<std::string> boughtIds;
    for (const auto& row : items(who, "/MyBookmarked/MyCarBuy.ashx", json{{"after", "0"}})) {
      const std::string id = textOf(row, "auctionId");
      boughtIds.insert(id);
      const json reply = detail(who, "/ChannelData/GetEndAuctionDetail.ashx", id);
      ASSERT_EQ(textOf(reply, "result"), "0") << id << " " << reply.dump();
      const json& order = reply["data"];
      EXPECT_EQ(textOf(order, "carPrice"), textOf(row, "buyPrice")) << id;
      expectQuoted(who, "the order", id, order["carPrice"], order["tradeServiceFee"], order["serviceDeliveryFee"],
                   nullptr);
      // The payable total takes off the amount agreed in arbitration, rounded to 100 yuan as totals are.
      const long long bargainCents = tenThousandths(order["arbitrationBargainAmount"]) / 100;
      const Fees fees = quoted(who, id, textOf(order, "carPrice"));
      EXPECT_TRUE(twoDecimals(order["copePayTotal"])) << id;
      EXPECT_EQ(tenThousandths(order["copePayTotal"]), (fees.total * 100 - bargainCents + 5000) / 10000 * 100) << id;
      EXPECT_EQ(getStatus(app::test::deliveryProgressPath(who.session, textOf(order, "orderSerial"))), 200) << id;
      EXPECT_EQ(textOf(order, "orderSerial"), textOf(row, "orderSerial")) << id;
    }
    int won = 0;
    for (const auto& row : items(who, "/MyBookmarked/MyCarBid.ashx", json::object())) {
      const std::string id = textOf(row, "auctionId");
      const json reply = detail(who, "/ChannelData/GetMyBidCarDetail.ashx", id);
      if (textOf(reply, "result") != "0" || textOf(reply["data"], "state") != "2") continue;
      const json& d = reply["data"];
      const bool reserveReached = tenThousandths(d["highPrice"]) >= tenThousandths(d["resPrice"]);
      const std::string kind = textOf(d, "returnType");
      if (textOf(d, "isHighPrice") == "1") {
        // The wire's "1" is waiting for the seller, "2" unsold, "3" a deal for this dealer.
        EXPECT_EQ(kind == "3", reserveReached) << id << " returnType " << kind;
        EXPECT_NE(kind, "4") << id << ": a deal seen by another dealer, told to its highest bidder";
        EXPECT_EQ(boughtIds.count(id) == 1, kind == "3") << id << " returnType " << kind;
        won += kind == "3" ? 1 : 0;
      } else {
        EXPECT_EQ(boughtIds.count(id), 0u) << id;
      }
      expectQuoted(who, "the my-bid detail", id, d["highPrice"], d["tradeServiceFee"], d["serviceDeliveryFee"], nullptr);
    }
    if (std::string(dealer.login) == kDemoDealerLogin) {
      EXPECT_GT(won, 0);
    }
  }
}

// The road of a bid: the dealer follows a live car, bids it past the reserve and wins it; the
// pushes, the deal, the car page of the bid and the bought pages then show one total.
TEST_F(DemoAgreement, TheRoadOfABidEndsWithTheCarBoughtAtOneTotal) {
  const SignedIn who = signIn(kDealers[0]);
  const json lots = json::parse(
      app::test::call(server_.port(), app::test::http::verb::get, "/demo/live-auction").body, nullptr, false);
  // A waiting car with a promotion, so the order shows the promotion its page offered.
  std::string car, promotion;
  for (const auto& lot : lots["cars"]) {
    if (textOf(lot, "phase") != "waiting") continue;
    const std::string offered = textOf(detail(who, "/ChannelData/GetAuctionDetail.ashx", textOf(lot, "publishId"))["data"], "promotionFee");
    if (car.empty() || (promotion == "0" && offered != "0")) car = textOf(lot, "publishId"), promotion = offered;
  }
  ASSERT_FALSE(car.empty());
  ASSERT_NE(promotion, "0") << "a waiting car with a promotion";
  const std::string reserve = textOf(detail(who, "/ChannelData/GetAuctionDetail.ashx", car)["data"], "resPrice");

  Channel channel(server_.port());
  channel.send("Login&" + who.session);
  channel.send("AuctionDetail&" + car + "|" + who.vendorId);
  // The channel reads its messages in order: the heartbeat's echo shows the subscription was taken.
  channel.send("SynchroData&iOS");
  ASSERT_TRUE(channel.echoed());
  ASSERT_EQ(textOf(control({{"action", "start"}, {"publishId", car}}), "result"), "0");
  json push = channel.next("add");
  ASSERT_TRUE(push.is_object());
  ASSERT_EQ(textOf(control({{"action", "seconds"}, {"publishId", car}, {"seconds", "120"}}), "result"), "0");
  push = channel.next("update");
  // Rivals take the price to one step below the reserve; the dealer's bid reaches it.
  while (tenThousandths(push["currPrice"]) + 500 < tenThousandths(reserve)) {
    ASSERT_EQ(textOf(control({{"action", "bid"}, {"publishId", car}}), "result"), "0");
    push = channel.next("update");
    ASSERT_TRUE(push.is_object());
  }
  const json bid = post("/AuctionBid/AuctionBidPrice.ashx",
                        {{"sessionId", who.session},
                         {"req", json{{"auctionId", car}, {"currentPrice", textOf(push, "currPrice")}, {"op", "auc1"}, {"pd", 500}}
                                     .dump()}});
  ASSERT_EQ(textOf(bid["data"], "result"), "0") << bid.dump();
  push = channel.next("update");
  ASSERT_EQ(textOf(push, "finalTvaId"), who.vendorId);
  const std::string price = textOf(push, "currPrice");
  // The push's fees are in ten-thousand yuan.
  expectQuoted(who, "the price push", car, push["currPrice"], json(std::to_string(tenThousandths(push["buyerTradeFee"]))),
               json(std::to_string(tenThousandths(push["buyerAgentFee"]))), push["buyerTotalFee"]);
  const std::string total = textOf(push, "buyerTotalFee");

  ASSERT_EQ(textOf(control({{"action", "end"}, {"publishId", car}}), "result"), "0");
  const json deal = channel.next("deal");
  ASSERT_TRUE(deal.is_object());
  EXPECT_EQ(textOf(deal, "isHighPrice"), "1");
  EXPECT_EQ(textOf(deal, "returnType"), "3");
  EXPECT_EQ(textOf(deal, "highPrice"), price);
  expectQuoted(who, "the deal", car, deal["highPrice"], deal["tradeServiceFee"], deal["serviceDeliveryFee"], json(total));

  const json status = post("/ChannelData/GetStatesEnd.ashx", {{"sessionId", who.session}, {"req", car}});
  EXPECT_EQ(textOf(status, "returnType"), "3");
  EXPECT_EQ(textOf(status, "tradeServiceFee"), textOf(deal, "tradeServiceFee"));
  EXPECT_EQ(textOf(status, "serviceDeliveryFee"), textOf(deal, "serviceDeliveryFee"));

  const json mine = detail(who, "/ChannelData/GetMyBidCarDetail.ashx", car)["data"];
  EXPECT_EQ(textOf(mine, "isHighPrice"), "1");
  EXPECT_EQ(textOf(mine, "returnType"), "3");
  EXPECT_EQ(textOf(mine, "highPrice"), price);
  EXPECT_EQ(textOf(mine, "tradeServiceFee"), textOf(deal, "tradeServiceFee"));
  EXPECT_EQ(textOf(mine, "serviceDeliveryFee"), textOf(deal, "serviceDeliveryFee"));

  json row;
  for (const auto& each : items(who, "/MyBookmarked/MyCarBuy.ashx", json{{"after", "0"}}))
    if (textOf(each, "auctionId") == car) row = each;
  ASSERT_TRUE(row.is_object()) << "the won car is among the cars bought";
  EXPECT_EQ(textOf(row, "buyPrice"), price);
  const json order = detail(who, "/ChannelData/GetEndAuctionDetail.ashx", car)["data"];
  EXPECT_EQ(textOf(order, "copePayTotal"), total);
  EXPECT_EQ(textOf(order, "carPrice"), price);
  EXPECT_EQ(textOf(order, "tradeServiceFee"), textOf(deal, "tradeServiceFee"));
  EXPECT_EQ(textOf(order, "serviceDeliveryFee"), textOf(deal, "serviceDeliveryFee"));
  EXPECT_EQ(textOf(order, "voucherFee"), promotion) << "the order takes off the promotion the car offered";
  EXPECT_EQ(getStatus(app::test::deliveryProgressPath(who.session, textOf(order, "orderSerial"))), 200);
  const json centre = post("/Activity/GetVendorInfo.ashx", {{"sessionId", who.session}}).value("data", json::object());
  EXPECT_EQ(centre.value("buyNum", -1), list(who, "/MyBookmarked/MyCarBuy.ashx", json{{"after", "0"}}).value("count", -2));
}

// Every car has charge rules, every served scan code's order and car are known.
TEST_F(DemoAgreement, EveryPageOpenedFromACarOrACodeHasItsData) {
  const SignedIn who = signIn(kDealers[0]);
  // Each car with a price of its own: the rules are the fees its quote at that price charges.
  std::vector<std::pair<std::string, std::string>> cars;
  for (const auto& car : CarCatalogue::seededCars()) cars.emplace_back(car.publishId, car.highPrice);
  for (const auto& row : items(who, "/MyBookmarked/MyCarBuy.ashx", json{{"after", "0"}}))
    cars.emplace_back(textOf(row, "auctionId"), textOf(row, "buyPrice"));
  for (const auto& [id, price] : cars) {
    SCOPED_TRACE(id + " at " + price);
    const json rules = post("/ChannelData/GetCostRule.ashx",
                            {{"sessionId", who.session}, {"req", json{{"tvaid", "T1"}, {"publishid", id}}.dump()}});
    EXPECT_EQ(textOf(rules, "result"), "0") << rules.dump();
    const json data = rules.value("data", json::object());
    EXPECT_FALSE(textOf(data, "sellerCityName").empty());
    const Fees fees = quoted(who, id, price);
    const long long yuan = tenThousandths(json(price));
    int trade = 0, delivery = 0;
    for (const auto& rule : data.value("auctionFeeRuleList", json::array())) {
      const long long fee = yuanFee(rule["transferFee"]);
      if (rule.value("barginFeeType", 0) == 2) {
        EXPECT_EQ(fee, fees.agent) << rule.dump();
        ++delivery;
      } else if (rule.value("lowerNumber", -1.0) <= static_cast<double>(yuan) &&
                 static_cast<double>(yuan) < rule.value("highNumber", -1.0)) {
        EXPECT_EQ(fee, fees.trade) << rule.dump();
        ++trade;
      }
    }
    EXPECT_EQ(trade, 1);
    EXPECT_GT(delivery, 0);
  }

  for (const auto& code : seededScanCodes()) {
    SCOPED_TRACE(code.code + " " + code.what);
    const json reply = post("/AuctionBid/Scanning.ashx", {{"sessionId", who.session}, {"uniqueId", code.code}});
    const json& data = reply["data"];
    // A code of a state no car of the dealer's is in names none.
    if (textOf(data, "status") == "0") continue;
    if (code.status == "4") {
      EXPECT_EQ(getStatus(app::test::deliveryProgressPath(who.session, textOf(data, "orderSerial"))), 200);
    }
    if (code.status == "3") {
      EXPECT_EQ(textOf(detail(who, "/ChannelData/GetAuctionDetail.ashx", textOf(data, "auctionId")), "result"), "0");
    }
    if (code.hasBidRecord == "1" && code.isGt48Hour == "0" && code.status >= "5" && code.status <= "8" &&
        code.status.size() == 1) {
      EXPECT_EQ(textOf(detail(who, "/ChannelData/GetMyBidCarDetail.ashx", textOf(data, "auctionId")), "result"), "0");
    }
  }
}

// A car list "req" as the client writes it, every centre city, sorted by `code`.
json carListReq(const std::string& code, const std::string& channel = "0", int partner = 0) {
  return {{"brandSearch", json::array()}, {"serialSearch", json::array()}, {"conditionSearch", json::array()},
          {"moneySearch", json::array()}, {"yearSearch", json::array()},   {"orderNum", json::array({code})},
          {"onLineSearch", json::array()}, {"citySearch", json::array({"0"})}, {"attentionSearch", "0"},
          {"channelID", channel},          {"lastPublishID", "0"},          {"currentPublishID", "0"},
          {"partnerSearch", partner},      {"pageSize", 100},               {"currentPage", 1}};
}

using app::test::secondsOfLocal;

// Every sort the client offers sorts: the car list (and the liked list, by its one sort) serves
// its cars in the order the sort names, each car's figures as its own page tells them.
TEST_F(DemoAgreement, EverySortTheClientOffersSorts) {
  const SignedIn who = signIn(kDealers[0]);
  // Two cars bidding now (the sales' first car, bidding since the opening, and one more), so the
  // soonest bidding orders cars that already bid among themselves too.
  const json lots = json::parse(
      app::test::call(server_.port(), app::test::http::verb::get, "/demo/live-auction").body, nullptr, false);
  std::string live;
  for (const auto& lot : lots["cars"])
    if (textOf(lot, "phase") == "waiting" && live.empty()) live = textOf(lot, "publishId");
  ASSERT_FALSE(live.empty());
  ASSERT_EQ(textOf(control({{"action", "start"}, {"publishId", live}}), "result"), "0");

  // What each sort orders by, from a car's page: a key that must not fall along the list.
  using Key = std::function<std::vector<long long>(const json& page)>;
  const auto grade = [](const json& page) {
    static const std::map<std::string, long long> grades = {{"A级", 0}, {"B级", 1}, {"C级", 2}, {"D级", 3}};
    const auto g = grades.find(textOf(page, "conditionGrade"));
    return std::vector<long long>{g == grades.end() ? 4 : g->second};
  };
  const auto registered = [](const json& page) {
    const std::string date = textOf(page, "registDate");
    // Youngest first; a new car without a registration is the youngest of all.
    return date.empty() ? -99999999LL : -std::stoll(date.substr(0, 4) + date.substr(5, 2) + date.substr(8, 2));
  };
  const auto soonest = [](const json& page) {
    if (textOf(page, "state") == "3") return std::vector<long long>{0, std::stoll(textOf(page, "withStopTime"))};
    return std::vector<long long>{1, secondsOfLocal(textOf(page, "priceStartTime"))};
  };
  struct Sort {
    const char* name;
    const char* code;
    Key key;
  };
  const std::vector<Sort> sorts = {
      {"竞价最快开始", "10", soonest},
      {"优惠由多到少", "8", [](const json& page) { return std::vector<long long>{-yuanFee(page["promotionFee"])}; }},
      {"车价由低到高", "2", [](const json& page) { return std::vector<long long>{tenThousandths(page["startPrice"])}; }},
      {"车价由高到低", "3", [](const json& page) { return std::vector<long long>{-tenThousandths(page["startPrice"])}; }},
      {"车龄由短到长", "4", [&](const json& page) { return std::vector<long long>{registered(page)}; }},
      {"车况由好到坏", "6", grade},
  };
  const auto keysOf = [&](const json& rows, const Key& key) {
    std::vector<std::vector<long long>> keys;
    for (const auto& row : rows) {
      const json page = detail(who, "/ChannelData/GetAuctionDetail.ashx", textOf(row, "id"));
      EXPECT_EQ(textOf(page, "result"), "0") << page.dump();
      keys.push_back(key(page.value("data", json::object())));
    }
    return keys;
  };
  for (const auto& sort : sorts) {
    SCOPED_TRACE(std::string(sort.name) + " " + sort.code);
    const json reply = post("/ChannelData/GetAuctionList.ashx", {{"sessionId", who.session}, {"req", carListReq(sort.code).dump()}});
    const json rows = reply["data"].value("auctionListEntity", json::array());
    ASSERT_GT(rows.size(), 10u) << reply.dump();
    const auto keys = keysOf(rows, sort.key);
    for (std::size_t i = 1; i < keys.size(); ++i)
      EXPECT_LE(keys[i - 1], keys[i]) << "row " << i << ": " << textOf(rows[i - 1], "id") << " before " << textOf(rows[i], "id");
    if (std::string(sort.code) == "10") {
      EXPECT_EQ(keys[0].front(), 0) << "a car bidding now comes first, not " << textOf(rows[0], "id");
    }
  }

  // The liked list's soonest bidding orders as the car list's does.
  const json liked = post("/ChannelData/GetFavouriteAuctionList.ashx",
                          {{"sessionId", who.session},
                           {"req", json{{"citySearch", json::array({"0"})}, {"orderNum", json::array({"10"})},
                                        {"channelID", "0"}, {"lastPublishID", "0"}, {"currentPublishID", "0"},
                                        {"pageSize", 100}, {"currentPage", 1}}
                                       .dump()}});
  const json rows = liked["data"].value("auctionListEntity", json::array());
  ASSERT_GT(rows.size(), 2u) << liked.dump();
  const auto keys = keysOf(rows, soonest);
  for (std::size_t i = 1; i < keys.size(); ++i) EXPECT_LE(keys[i - 1], keys[i]) << "liked row " << i;
}

// The hall's sales start when their cars do: a sale at the earliest start of its cars' bidding,
// as their own pages tell it, today's when that is today; tomorrow's sale at the same time of day.
TEST_F(DemoAgreement, TheHallTellsTheTimesOfItsCars) {
  const SignedIn who = signIn(kDealers[0]);
  const json hall = post("/ChannelData/GetChannelData.ashx", {{"sessionId", who.session}, {"req", "0"}});
  const json sales = hall["data"].value("channelEntityList", json::array());
  ASSERT_FALSE(sales.empty()) << hall.dump();
  const std::string today = localTimeTextAt(std::time(nullptr), "%Y-%m-%d");
  int checked = 0;
  for (const auto& sale : sales) {
    const std::string id = textOf(sale, "id");
    const int hour = std::stoi(textOf(sale, "beginTime"));
    const int minute = std::stoi(textOf(sale, "beginMinTime"));
    const bool circle = textOf(sale, "channelType") == "1";
    SCOPED_TRACE(textOf(sale, "channelTitle") + " " + textOf(sale, "beginTime") + ":" + textOf(sale, "beginMinTime"));
    // The earliest start of the sale's cars, as each car's page tells it. Late in the day a
    // session's cars are two sales, each row with its own id: today's, and tomorrow's of the cars
    // that start after midnight; each row's list holds only its own day's cars.
    const json list = post("/ChannelData/GetAuctionList.ashx",
                           {{"sessionId", who.session}, {"req", carListReq("0", id, circle ? 1 : 0).dump()}});
    std::time_t earliest = 0;
    std::string earliestText;
    for (const auto& row : list["data"].value("auctionListEntity", json::array())) {
      const json page = detail(who, "/ChannelData/GetAuctionDetail.ashx", textOf(row, "id"))["data"];
      const bool startsTomorrow = textOf(page, "state") != "3" && textOf(page, "priceStartTime").substr(0, 10) > today;
      EXPECT_EQ(startsTomorrow, hour >= 100) << textOf(row, "id") << " starts " << textOf(page, "priceStartTime");
      const std::time_t starts = secondsOfLocal(textOf(page, "priceStartTime"));
      if (earliestText.empty() || starts < earliest) earliest = starts, earliestText = textOf(page, "priceStartTime");
    }
    ASSERT_FALSE(earliestText.empty()) << "a sale has cars";
    std::tm local{};
    localtime_r(&earliest, &local);
    EXPECT_EQ(hour % 100 * 60 + minute, local.tm_hour * 60 + local.tm_min) << "its first car starts " << earliestText;
    // A sale of today starts today (or started: a running sale); tomorrow's comes round again.
    if (hour < 100) {
      EXPECT_LE(earliestText.substr(0, 10), today);
    }
    ++checked;
  }
  EXPECT_GT(checked, 6);
}

// Each dealer's bid list is the cars that dealer bid or tendered on, each at the dealer's own
// price, and each opens as the page of the dealer's bid.
TEST_F(DemoAgreement, TheBidListHoldsTheDealersOwnBids) {
  for (const auto& dealer : kDealers) {
    SCOPED_TRACE(dealer.login);
    const SignedIn who = signIn(dealer);
    std::set<std::string> listed;
    for (const auto& row : items(who, "/MyBookmarked/MyCarBid.ashx", json::object())) {
      const std::string id = textOf(row, "auctionId");
      listed.insert(id);
      const json page = detail(who, "/ChannelData/GetMyBidCarDetail.ashx", id);
      ASSERT_EQ(textOf(page, "result"), "0") << id << " " << textOf(row, "auctionTitle") << " " << page.dump();
      const json& d = page["data"];
      // The dealer's highest price of the round: the bid or the tender, whichever is higher.
      const std::string bidPrice = textOf(d, "myPrice"), tender = textOf(d, "myTenderPrice");
      const std::string mine = tenThousandths(json(tender)) > tenThousandths(json(bidPrice)) ? tender : bidPrice;
      EXPECT_EQ(textOf(row, "buyPrice"), mine) << id << " " << textOf(row, "auctionTitle");
      if (textOf(d, "state") != "2") continue;
      // An ended car says the dealer's highest price came from a tender only when the dealer
      // tendered and did not bid; the highest price, when it was the dealer's, came from the same.
      const std::string source = textOf(d, "myPrice").empty() ? "1" : "2";
      EXPECT_EQ(textOf(d, "myHighPriceSource"), source) << id << " " << textOf(row, "auctionTitle");
      if (textOf(d, "isHighPrice") == "1") {
        EXPECT_EQ(textOf(d, "highPriceSource"), source) << id << " " << textOf(row, "auctionTitle");
      }
    }
    // Every car on sale marked as bid on is in the list.
    const json cars = post("/ChannelData/GetAuctionList.ashx", {{"sessionId", who.session}, {"req", carListReq("0").dump()}});
    for (const auto& row : cars["data"].value("auctionListEntity", json::array())) {
      if (textOf(row, "isBid") == "1") {
        EXPECT_EQ(listed.count(textOf(row, "id")), 1u) << textOf(row, "id");
      }
    }
  }
}

// The grade a car shows after its price: its letter grade, "--" for a car to be seen on site.
std::string shownGrade(const json& page) {
  const std::string grade = textOf(page, "conditionGrade");
  return grade == "需看车" ? "--" : grade;
}

// One condition grade per car: the car list, the car page and the my-cars lists serve the car's
// letter grade as "conditionGradeSmall" ("--" for a car to be seen on site), and the 车况 filter
// picks the cars showing the grade it names.
TEST_F(DemoAgreement, EveryListAndPageServesTheCarsOneGrade) {
  const SignedIn who = signIn(kDealers[0]);
  const std::regex letter("[ABCD]级");
  const json cars = post("/ChannelData/GetAuctionList.ashx", {{"sessionId", who.session}, {"req", carListReq("0").dump()}});
  const json carRows = cars["data"].value("auctionListEntity", json::array());
  ASSERT_GT(carRows.size(), 10u) << cars.dump();
  for (const auto& row : carRows) {
    const json page = detail(who, "/ChannelData/GetAuctionDetail.ashx", textOf(row, "id"))["data"];
    SCOPED_TRACE(textOf(row, "id") + " " + textOf(row, "auctionTitle") + " " + textOf(page, "conditionGrade"));
    EXPECT_TRUE(shownGrade(page) == "--" || std::regex_match(shownGrade(page), letter));
    EXPECT_EQ(textOf(page, "conditionGradeSmall"), shownGrade(page)) << "the car page";
    EXPECT_EQ(textOf(row, "conditionGradeSmall"), shownGrade(page)) << "the car list";
  }
  // Each my-cars list against the page its rows open.
  const std::pair<const char*, const char*> lists[] = {
      {"/MyBookmarked/MyAttention.ashx", "/ChannelData/GetAuctionDetail.ashx"},
      {"/MyBookmarked/MyCarBid.ashx", "/ChannelData/GetMyBidCarDetail.ashx"},
      {"/MyBookmarked/MyCarBuy.ashx", "/ChannelData/GetEndAuctionDetail.ashx"},
  };
  for (const auto& [path, pagePath] : lists) {
    const json rows = items(who, path, json{{"after", "0"}});
    EXPECT_FALSE(rows.empty()) << path;
    for (const auto& row : rows) {
      const json page = detail(who, pagePath, textOf(row, "auctionId"))["data"];
      EXPECT_EQ(textOf(row, "conditionGradeSmall"), shownGrade(page))
          << path << " " << textOf(row, "auctionId") << " " << textOf(row, "auctionTitle");
    }
  }
  for (const std::string code : {"A", "B", "C", "需看车"}) {
    json req = carListReq("0");
    req["conditionSearch"] = json::array({code});
    const json picked = post("/ChannelData/GetAuctionList.ashx", {{"sessionId", who.session}, {"req", req.dump()}});
    const json rows = picked["data"].value("auctionListEntity", json::array());
    EXPECT_FALSE(rows.empty()) << code;
    for (const auto& row : rows)
      EXPECT_EQ(textOf(row, "conditionGradeSmall"), code == "需看车" ? "--" : code + "级") << textOf(row, "id");
  }
}

// One promotion rule: every order takes its car's promotion off as its voucher, and an order paid
// for paid its payable total less that voucher and its lottery prize (one waiting for payment has
// paid nothing).
TEST_F(DemoAgreement, EveryOrderTakesOffItsCarsPromotion) {
  const SignedIn who = signIn(kDealers[0]);
  int promoted = 0;
  for (const auto& row : items(who, "/MyBookmarked/MyCarBuy.ashx", json{{"after", "0"}})) {
    const json order = detail(who, "/ChannelData/GetEndAuctionDetail.ashx", textOf(row, "auctionId"))["data"];
    SCOPED_TRACE(textOf(row, "auctionId") + " " + textOf(row, "auctionTitle"));
    EXPECT_EQ(yuanFee(order["voucherFee"]), yuanFee(order["promotionFee"]));
    const long long paid = textOf(order, "publishStatus") == "1" ? 0 : tenThousandths(order["copePayTotal"]) - yuanFee(order["voucherFee"]) - yuanFee(order["lotteryAmount"]);
    EXPECT_EQ(tenThousandths(order["payTotal"]), paid) << textOf(order, "payTotal") << " of " << textOf(order, "copePayTotal");
    promoted += yuanFee(order["voucherFee"]) > 0 ? 1 : 0;
  }
  EXPECT_GT(promoted, 1);
}

// A bought car offers (可用) its order's voucher while the dealer may still use it, and nothing once
// the coupon is used or when the order has none: each row of 拍到的车, and each won car's row of
// 出价的车, offers what the unused coupons hold for its car.
TEST_F(DemoAgreement, ABoughtCarOffersOnlyTheCouponStillToUse) {
  const SignedIn who = signIn(kDealers[0]);
  std::map<std::string, std::string> toUse;  // the face value of each car's order voucher still to use
  const app::test::DemoDealerClient client(server_.port());
  for (const auto& coupon : client.coupons({kDealers[0].login, who.session, who.userId, who.vendorId}, 1)) {
    const std::string id = textOf(coupon, "couponId");
    if (id.rfind("DJQ9", 0) == 0) toUse[id.substr(4)] = textOf(coupon, "faceValue");
  }
  std::set<std::string> bought;
  int used = 0;
  for (const auto& row : items(who, "/MyBookmarked/MyCarBuy.ashx", json{{"after", "0"}})) {
    const std::string id = textOf(row, "auctionId");
    SCOPED_TRACE(id + " " + textOf(row, "auctionTitle"));
    bought.insert(id);
    const auto coupon = toUse.find(id);
    EXPECT_EQ(textOf(row, "promotions"), coupon == toUse.end() ? "0" : coupon->second);
    const json order = detail(who, "/ChannelData/GetEndAuctionDetail.ashx", id)["data"];
    used += yuanFee(order["voucherFee"]) > 0 && textOf(order, "publishStatus") != "1" ? 1 : 0;
  }
  EXPECT_GT(used, 0) << "a paid order that took a voucher";
  int won = 0;
  for (const auto& row : items(who, "/MyBookmarked/MyCarBid.ashx", json::object())) {
    const std::string id = textOf(row, "auctionId");
    if (!bought.count(id)) continue;
    const auto coupon = toUse.find(id);
    EXPECT_EQ(textOf(row, "promotions"), coupon == toUse.end() ? "0" : coupon->second) << id << " among the cars bid on";
    ++won;
  }
  EXPECT_GT(won, 0);
}

// The mileage band the valuation form sends for a mileage in ten thousand kilometres.
int mileageBand(const std::string& kilometers) {
  const double miles = std::atof(kilometers.c_str());
  int band = 1;
  for (const double top : {1.0, 3.0, 6.0, 10.0, 20.0}) band += miles > top ? 1 : 0;
  return band;
}

// A car valued as the client values a listed car: registered on the first of its registration
// month (a car without plates today), in its mileage band and its city, on the demo's clock now.
struct ListedValuation {
  std::string what, trim, year, month, kilometers, cityId, reserve;
};

// Every listed car of a model the valuation knows is valued around its reserve: the span from the
// lowest trade-in figure to the highest retail figure of the sources holds its reserve price. The
// cars are the catalogue's and the rows of the followed and bought lists (their copies of cars
// included), valued from the rows as the client values them; the price list serves those figures.
TEST_F(DemoAgreement, EveryListedCarIsValuedAroundItsReserve) {
  const SignedIn who = signIn(kDealers[0]);
  std::vector<ListedValuation> cars;
  for (const auto& car : CarCatalogue::seededCars()) {
    const auto trim = demoTrimOfCar(car);
    if (!trim) continue;
    const bool plated = car.registDate.size() >= 7;
    cars.push_back({car.publishId + " " + car.auctionName, trim->id, plated ? car.registDate.substr(0, 4) : "未上牌",
                    plated ? car.registDate.substr(5, 2) : "", car.mile, car.cityId, car.resPrice});
  }
  const std::size_t seeded = cars.size();
  EXPECT_GT(seeded, 50u) << "most cars name a model the valuation knows";
  const std::pair<const char*, const char*> lists[] = {
      {"/MyBookmarked/MyAttention.ashx", "/ChannelData/GetAuctionDetail.ashx"},
      {"/MyBookmarked/MyCarBuy.ashx", "/ChannelData/GetEndAuctionDetail.ashx"},
  };
  for (const auto& [path, pagePath] : lists) {
    for (const auto& row : items(who, path, json{{"after", "0"}})) {
      const json page = detail(who, pagePath, textOf(row, "auctionId"))["data"];
      cars.push_back({std::string(path) + " " + textOf(row, "auctionId") + " " + textOf(row, "carTypeName"),
                      textOf(row, "carTypeId"), textOf(row, "year"), textOf(row, "licenseMonth"),
                      textOf(row, "kilometers"), textOf(row, "cityId"), textOf(page, "resPrice")});
    }
  }
  ASSERT_GT(cars.size(), seeded + 20);
  const std::time_t now = std::time(nullptr);
  const auto registration = [&](const ListedValuation& car) {
    if (car.year == "未上牌") return localTimeTextAt(now, "%Y-%m-1");
    return car.year + "-" + std::to_string(std::atoi(car.month.c_str())) + "-1";
  };
  // Now and with the demo's clock a day on (into another month, maybe another year).
  for (const std::time_t at : {now, now + 24 * 3600}) {
    for (const auto& car : cars) {
      SCOPED_TRACE(car.what + " trim " + car.trim + " registered " + registration(car) + " at " + car.kilometers +
                   " in " + car.cityId + ", valued " + localTimeTextAt(at));
      const auto quotes = demoValuationQuotes(car.trim, registration(car), mileageBand(car.kilometers), car.cityId, at);
      ASSERT_EQ(quotes.size(), 3u);
      double lowest = quotes.front().tradeIn, highest = quotes.front().retail;
      for (const auto& quote : quotes) lowest = std::min(lowest, quote.tradeIn), highest = std::max(highest, quote.retail);
      const double reserve = CarCatalogue::hundreds(car.reserve) / 100.0;
      EXPECT_GT(reserve, 0);
      EXPECT_LE(lowest, reserve) << "valued " << lowest << " to " << highest;
      EXPECT_GE(highest, reserve) << "valued " << lowest << " to " << highest;
    }
  }

  // The price list serves the same figures for the last car.
  const ListedValuation& last = cars.back();
  const std::string date = registration(last), band = std::to_string(mileageBand(last.kilometers));
  const std::string body = app::test::call(server_.port(), app::test::http::verb::post, "/increment/GetPriceListAsync.ashx",
                                           app::test::formEncode({{"cartrimid", last.trim},
                                                                  {"buycardate", date},
                                                                  {"mileage", band},
                                                                  {"cityid", last.cityId},
                                                                  {"token", platform::md5Lower(std::string(kTokenSalt) + last.trim + date + band)}}))
                               .body;
  const auto quotes = demoValuationQuotes(last.trim, date, std::stoi(band), last.cityId, now);
  std::size_t at = 0;
  for (const auto& quote : quotes) {
    const std::size_t end = body.find("**<br>**", at);
    ASSERT_NE(end, std::string::npos) << body;
    const json message = json::parse(body.substr(at, end - at), nullptr, false);
    at = end + 8;
    const json& data = message["data"];
    EXPECT_EQ(textOf(data, "name"), quote.source);
    EXPECT_EQ(tenThousandths(data["b2c"]), std::llround(quote.retail * 10000)) << message.dump();
    EXPECT_EQ(tenThousandths(data["c2b"]), std::llround(quote.tradeIn * 10000)) << message.dump();
  }
}

// A bought car's delivery progress marks where its trade stands: the steps done ✓, the step under
// way …, and for a failed trade ✕ at the step it stopped at (the payment when nothing was paid, else
// the transfer) with nothing after it.
TEST_F(DemoAgreement, TheDeliveryProgressShowsWhereATradeStands) {
  const SignedIn who = signIn(kDealers[0]);
  struct Case {
    const char* publishId;
    const char* what;
    const char* state;
    std::vector<std::string> marks;  // 竞拍成交, 支付车款, 办理过户, 车辆交付
  };
  const std::string done = " ✓ 已完成", going = " … 进行中", failed = " ✕ 交易失败";
  const Case cases[] = {
      {"31901", "waiting for payment", "交付中", {done, going, "", ""}},
      {"31902", "waiting for collection, disputed", "交付争议：仲裁处理中", {done, done, going, ""}},
      {"31903", "done", "交付完成", {done, done, done, done}},
      {"31905", "failed before payment, disputed", "交付争议：仲裁处理中", {done, failed, "", ""}},
      {"31906", "failed after payment", "交易失败", {done, done, failed, ""}},
  };
  const std::regex step("<li>(竞拍成交|支付车款|办理过户|车辆交付)([^<]*)</li>");
  const std::regex state("状态：([^<]*)</p>");
  for (const auto& c : cases) {
    const json order = detail(who, "/ChannelData/GetEndAuctionDetail.ashx", c.publishId)["data"];
    SCOPED_TRACE(std::string(c.publishId) + " " + textOf(order, "auctionName") + ", " + c.what);
    const auto page = app::test::call(server_.port(), app::test::http::verb::get,
                                      app::test::deliveryProgressPath(who.session, textOf(order, "orderSerial")));
    ASSERT_EQ(page.status, 200);
    std::vector<std::string> marks;
    for (auto it = std::sregex_iterator(page.body.begin(), page.body.end(), step); it != std::sregex_iterator(); ++it)
      marks.push_back((*it)[2].str());
    EXPECT_EQ(marks, c.marks) << page.body;
    std::smatch shown;
    ASSERT_TRUE(std::regex_search(page.body, shown, state)) << page.body;
    EXPECT_EQ(shown[1].str(), c.state);
  }
}

// Every bought car is a car of its own: no other car on sale or bought has its source id, its VIN,
// or its model, plate and mileage, and 拍到的车 lists each purchase once.
TEST_F(DemoAgreement, EveryBoughtCarIsACarOfItsOwn) {
  const SignedIn who = signIn(kDealers[0]);
  const auto vinOf = [&](const std::string& id, const json& page) {
    const bool v3 = textOf(page, "sourceFrom") == "3";
    json req = {{"userId", who.userId}, {"auctionId", id}};
    if (v3) req["carSourceID"] = textOf(page, "carSourceID");
    const json report = post(v3 ? "/AuctionBid/GetPubInfoFor3Report.ashx" : "/AuctionBid/GetPubInfo.ashx",
                             {{"sessionId", who.session}, {"req", req.dump()}})["data"];
    return v3 ? textOf(report["Detail"], "CarIdentityNumber") : textOf(report["detail"], "carIdentityNumber");
  };
  std::map<std::string, std::string> sources, vins, looks;  // each to the car that has it
  const auto note = [&](const std::string& id, const json& page) {
    const std::string look = textOf(page, "auctionName") + " " + textOf(page, "carPlaceCity") + " " + textOf(page, "mile");
    const std::string vin = vinOf(id, page);
    EXPECT_FALSE(vin.empty()) << id;
    for (auto [seen, key, what] : {std::tuple{&sources, textOf(page, "carSourceID"), "source id"},
                                   std::tuple{&vins, vin, "VIN"}, std::tuple{&looks, look, "model, plate and mileage"}}) {
      const auto [at, fresh] = seen->emplace(key, id);
      EXPECT_TRUE(fresh) << id << " has the " << what << " of " << at->second << ": " << key;
    }
  };
  const json cars = post("/ChannelData/GetAuctionList.ashx", {{"sessionId", who.session}, {"req", carListReq("0").dump()}});
  for (const auto& row : cars["data"].value("auctionListEntity", json::array()))
    note(textOf(row, "id"), detail(who, "/ChannelData/GetAuctionDetail.ashx", textOf(row, "id"))["data"]);
  std::set<std::string> listed;
  const json bought = items(who, "/MyBookmarked/MyCarBuy.ashx", json{{"after", "0"}});
  ASSERT_GT(bought.size(), 10u);
  for (const auto& row : bought) {
    const std::string id = textOf(row, "auctionId");
    note(id, detail(who, "/ChannelData/GetEndAuctionDetail.ashx", id)["data"]);
    const std::string shown = textOf(row, "auctionTitle") + " " + textOf(row, "plateType") + " " + textOf(row, "buyPrice");
    EXPECT_TRUE(listed.insert(shown).second) << "拍到的车 lists twice: " << shown;
  }
}

// A followed or bought car names its own model as its car type, so the emission lookup (查排放) and
// the valuation of the car look up that model: the car's model year and trim, not its series'.
TEST_F(DemoAgreement, AListedCarNamesItsOwnModel) {
  const SignedIn who = signIn(kDealers[0]);
  int checked = 0;
  for (const char* path : {"/MyBookmarked/MyAttention.ashx", "/MyBookmarked/MyCarBuy.ashx"}) {
    for (const auto& row : items(who, path, json{{"after", "0"}})) {
      const std::string title = textOf(row, "auctionTitle");
      const std::string model = title.substr(title.find(' ') + 1);  // "2011款 2.4L EX Navi"
      SCOPED_TRACE(std::string(path) + " " + textOf(row, "auctionId") + " " + title + " type " + textOf(row, "carTypeId"));
      const json req = {{"Code", title}, {"CarTrimID", textOf(row, "carTypeId")}, {"DealerId", who.vendorId},
                        {"DealerUserId", who.userId}};
      const json reply = post("/QueryServices/EmissionQueryForV3.ashx", {{"sessionID", who.session}, {"req", req.dump()}});
      const json models = reply.value("data", json::object()).value("Data", json::array());
      ASSERT_FALSE(models.empty()) << reply.dump();
      const std::string name = textOf(models.front(), "Name");
      EXPECT_GE(name.size(), model.size());
      EXPECT_EQ(name.substr(name.size() - std::min(name.size(), model.size())), model) << name;
      ++checked;
    }
  }
  EXPECT_GT(checked, 20);
}

// A violation's time has two-digit fields.
TEST_F(DemoAgreement, ViolationTimesAreWrittenWithTwoDigitFields) {
  const SignedIn who = signIn(kDealers[0]);
  const std::regex time(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)");
  int seen = 0;
  for (int i = 0; i < 40; ++i) {
    const json req = {{"hpzl", "02"}, {"city", "320200"}, {"hphm", "苏B" + std::to_string(10000 + i * 37)}};
    const json reply = post("/queryservices/trafficviolation.ashx", {{"sessionId", who.session}, {"req", req.dump()}});
    for (const auto& row : reply["data"].value("list", json::array())) {
      EXPECT_TRUE(std::regex_match(textOf(row, "date"), time)) << textOf(row, "date");
      ++seen;
    }
  }
  EXPECT_GT(seen, 20);
}

// A top-up's record is dated when the card network pays it, by the marketplace's clock.
TEST(DemoRecords, ANewTopUpIsDatedNow) {
  Server server;
  auto core = installCoreEndpoints(server);
  MoneyMarket money(core);
  const std::string tn = money.openOrder(kDemoDealerLogin, 50000);
  const std::time_t before = std::time(nullptr);
  ASSERT_TRUE(money.payOrder(tn));
  const std::time_t after = std::time(nullptr);
  const json record = money.records(kDemoDealerLogin).front();
  EXPECT_NE(textOf(record, "billDetail").find(tn), std::string::npos);
  std::tm parts{};
  ASSERT_NE(strptime(textOf(record, "createTime").c_str(), "%Y-%m-%d %H:%M:%S", &parts), nullptr) << record.dump();
  parts.tm_isdst = -1;
  const std::time_t dated = std::mktime(&parts);
  EXPECT_GE(dated, before - 1) << textOf(record, "createTime");
  EXPECT_LE(dated, after + 1) << textOf(record, "createTime");
}

}  // namespace
}  // namespace demo::agreement_test
