// A scanned car code names a car of the marketplace in the state the reply says, for the dealer who
// scans: what his own lists and pages (and the other dealers') tell of that car agrees with the
// reply, the short report is the car's own, and a code no car of his fits answers status 0.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "demo/CoreEndpoints.h"
#include "demo/ScanShareEndpoints.h"
#include "demo/Server.h"
#include "tests/demo/DemoDealerClient.h"

namespace demo::scan_ledger_test {
namespace {

using app::test::DemoDealer;
using app::test::DemoDealerClient;
using app::test::textOf;
using nlohmann::json;

// A dealer and the rows of his lists, by publish id.
struct Lists {
  DemoDealer who;
  std::map<std::string, json> bid;     // 出价的车
  std::map<std::string, json> bought;  // 拍到的车
};

class ScanLedger : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(applySeed(server_, "default"));
    ASSERT_NO_FATAL_FAILURE(signUp("13912340000", "135790"));
    for (const auto& [login, password] : {std::pair{std::string(kDemoDealerLogin), std::string(kDemoDealerPassword)},
                                          std::pair{std::string("lowfund"), std::string("lowfund2016")},
                                          std::pair{std::string("13912340000"), std::string("135790")}}) {
      const DemoDealer who = client_.signIn(login, password);
      ASSERT_FALSE(who.session.empty()) << login;
      dealers_.push_back(listsOf(who));
    }
  }

  // Signs a new dealer up with the code the marketplace texts (printed by the demo).
  void signUp(const std::string& mobile, const std::string& password) {
    testing::internal::CaptureStdout();
    const json sent = client_.post("/LogIn/RegistService.ashx", {{"op", "vcode"}, {"mobile", mobile}});
    const std::string printed = testing::internal::GetCapturedStdout();
    std::smatch code;
    ASSERT_TRUE(std::regex_search(printed, code, std::regex("code (\\d{6})"))) << printed << sent.dump();
    const json form = {{"cityid", "310100"}, {"mobile", mobile}, {"pwd", password}, {"rcode", ""},
                       {"realname", "周新"},  {"source", "2"},   {"vcode", code[1].str()}};
    const json done = client_.post("/LogIn/RegistService.ashx", {{"op", "regist"}, {"json", form.dump()}});
    ASSERT_EQ(textOf(done["data"], "Msg"), "注册成功") << done.dump();
  }

  Lists listsOf(const DemoDealer& who) const {
    Lists lists{who, {}, {}};
    for (const auto& row : client_.items(who, "/MyBookmarked/MyCarBid.ashx")) lists.bid[textOf(row, "auctionId")] = row;
    for (const auto& row : client_.items(who, "/MyBookmarked/MyCarBuy.ashx", json{{"after", "0"}}))
      lists.bought[textOf(row, "auctionId")] = row;
    return lists;
  }

  json scan(const DemoDealer& who, const std::string& code) const {
    const json reply = client_.post("/AuctionBid/Scanning.ashx", {{"sessionId", who.session}, {"uniqueId", code}});
    EXPECT_EQ(textOf(reply, "result"), "0") << reply.dump();
    return reply.value("data", json::object());
  }
  // How the ended round of a car the dealer bid on turned out for him, as his my-bid page says.
  std::string myBidOutcome(const DemoDealer& who, const std::string& publishId) const {
    const json page = client_.detail(who, "/ChannelData/GetMyBidCarDetail.ashx", publishId);
    EXPECT_EQ(textOf(page, "result"), "0") << publishId << " " << page.dump().substr(0, 300);
    return textOf(page.value("data", json::object()), "returnType");
  }

  Server server_;
  DemoDealerClient client_{server_.port()};
  std::vector<Lists> dealers_;
};

// What each state's car must be to the dealer who scans, checked against his lists and pages and
// the other dealers'; and every state his lists hold a car in is served.
TEST_F(ScanLedger, EveryServedCodeNamesACarInItsStateForTheDealerWhoScans) {
  // The my-bid page's outcome of a car the scanning dealer bid on, by state ("0": still on sale).
  const std::map<std::string, std::string> ownOutcome{{"5", "4"}, {"6", "0"}, {"7", "1"}, {"8", "2"}};
  // The outcome another dealer who bid on it is told, by state (a deal: his or someone else's).
  const std::map<std::string, std::set<std::string>> othersOutcome{
      {"5", {"3", "4"}}, {"7", {"1"}}, {"8", {"2"}}, {"9", {"3"}}, {"10", {"3"}}};
  // The deal of another dealer's purchase, by state (its row's "tstResult").
  const std::map<std::string, std::string> othersDeal{{"5", "1"}, {"9", "2"}, {"10", "3"}};
  for (const Lists& mine : dealers_) {
    std::set<std::string> served;
    std::map<std::string, std::string> carOf;  // the car each served code names
    for (const auto& code : seededScanCodes()) {
      SCOPED_TRACE(mine.who.login + " scans " + code.code + " (" + code.what + ")");
      const json data = scan(mine.who, code.code);
      const std::string status = textOf(data, "status");
      if (status == "0") {
        EXPECT_FALSE(data.contains("auctionId")) << data.dump();
        continue;
      }
      served.insert(code.code);
      EXPECT_EQ(status, code.status);
      EXPECT_EQ(textOf(data, "hasBidRecord"), code.hasBidRecord);
      const std::string car = textOf(data, "auctionId");
      carOf[code.code] = car;
      SCOPED_TRACE("car " + car);

      // The short report is the car's own.
      const json report = client_.post("/AuctionBid/GetPubInfo.ashx",
                                       {{"sessionId", mine.who.session},
                                        {"req", json{{"userId", mine.who.userId}, {"auctionId", car}}.dump()}});
      const json detail = report.value("data", json::object()).value("detail", json::object());
      EXPECT_EQ(textOf(data, "auctionTitle"), textOf(detail, "carName"));
      EXPECT_EQ(textOf(data, "licenseNumber"), textOf(detail, "licenseNumber"));
      EXPECT_EQ(textOf(data, "mileage"), textOf(detail, "mileage"));
      EXPECT_EQ(textOf(data, "annualDetectionDate"), textOf(detail, "annualDetectionDate"));

      // His own stake in it.
      const bool bought = mine.bought.count(car) > 0;
      const bool bid = mine.bid.count(car) > 0;
      EXPECT_EQ(bought, status == "4");
      if (bought) {
        EXPECT_EQ(textOf(data, "orderSerial"), textOf(mine.bought.at(car), "orderSerial"));
      } else {
        EXPECT_FALSE(data.contains("orderSerial")) << "no one else's order";
        EXPECT_EQ(bid, code.hasBidRecord == "1");
      }
      if (bid && ownOutcome.count(status)) {
        EXPECT_EQ(myBidOutcome(mine.who, car), ownOutcome.at(status));
      }
      const json page = client_.detail(mine.who, "/ChannelData/GetAuctionDetail.ashx", car);
      const std::string state = textOf(page.value("data", json::object()), "state");
      if (status == "2") {
        EXPECT_EQ(state, "1") << "waiting for its bidding";
      }
      if (status == "3") {
        EXPECT_TRUE(state == "0" || state == "3") << "tendering or bidding, not " << state;
      }
      if (status != "2" && status != "3" && status != "6") {
        EXPECT_NE(textOf(page, "result"), "0") << "ended";
      }

      // The other dealers' stakes in it.
      for (const Lists& other : dealers_) {
        if (other.who.login == mine.who.login) continue;
        if (other.bid.count(car) && othersOutcome.count(status)) {
          EXPECT_EQ(othersOutcome.at(status).count(myBidOutcome(other.who, car)), 1u) << other.who.login << "'s bid";
        }
        if (other.bought.count(car)) {
          ASSERT_TRUE(othersDeal.count(status)) << "bought by " << other.who.login;
          EXPECT_EQ(textOf(other.bought.at(car), "tstResult"), othersDeal.at(status)) << other.who.login << "'s purchase";
        }
      }
    }
    SCOPED_TRACE(mine.who.login);
    // No two codes name one car.
    std::set<std::string> cars;
    for (const auto& [code, car] : carOf) EXPECT_TRUE(cars.insert(car).second) << code << " names " << car << " again";
    // Each state his lists hold a car in is served.
    EXPECT_EQ(served.count("880000000401"), mine.bought.empty() ? 0u : 1u);
    std::set<std::string> outcomes;
    for (const auto& [car, row] : mine.bid) {
      if (mine.bought.count(car)) continue;
      outcomes.insert(textOf(row, "auctionStatus") == "2" ? myBidOutcome(mine.who, car) : "0");
    }
    EXPECT_EQ(served.count("880000000601"), outcomes.count("0"));
    EXPECT_EQ(served.count("880000000701"), outcomes.count("1"));
    EXPECT_EQ(served.count("880000000501") + served.count("880000000502") > 0, outcomes.count("4") > 0);
    EXPECT_EQ(served.count("880000000801") + served.count("880000000802") > 0, outcomes.count("2") > 0);
    // Cars on sale: tendering or bidding, and waiting for their bidding.
    EXPECT_EQ(served.count("880000000301"), 1u);
    EXPECT_EQ(served.count("880000000201"), 1u);
    // States no car of the marketplace is in, and texts no state has.
    for (const char* never : {"880000000101", "880000000503", "880000000505", "880000000602", "880000000703",
                              "880000000804", "880000001101", "880000001201", "880000001301"}) {
      EXPECT_EQ(served.count(never), 0u) << never;
    }
  }
}

// A round the demo dealer bid in and another dealer won: his code of a car dealt to another
// within 48 hours names it and opens its my-bid page, which tells him it went to another; two days
// on, the same car is one dealt to another over 48 hours ago, and the first code names it no more.
TEST_F(ScanLedger, ACarLostAfterTheDealersBidIsNamedByItsAge) {
  const DemoDealer& demo = dealers_[0].who;
  std::string car, price;
  for (const auto& lot : client_.get("/demo/live-auction").value("cars", json::array())) {
    if (textOf(lot, "phase") != "waiting" || !car.empty()) continue;
    const auto page = client_.detail(demo, "/ChannelData/GetAuctionDetail.ashx", textOf(lot, "publishId"));
    if (textOf(page.value("data", json::object()), "isPartner") == "1") continue;
    car = textOf(lot, "publishId");
  }
  ASSERT_FALSE(car.empty()) << "a car waiting for its bidding";
  ASSERT_EQ(textOf(client_.control({{"action", "start"}, {"publishId", car}}), "result"), "0");
  for (const auto& lot : client_.get("/demo/live-auction").value("cars", json::array()))
    if (textOf(lot, "publishId") == car) price = textOf(lot, "price");
  const json bid = client_.post("/AuctionBid/AuctionBidPrice.ashx",
                                {{"sessionId", demo.session},
                                 {"req", json{{"auctionId", car}, {"currentPrice", price}, {"op", "auc1"}, {"pd", 500}}.dump()}});
  ASSERT_EQ(textOf(bid.value("data", json::object()), "result"), "0") << bid.dump();
  ASSERT_EQ(textOf(client_.control({{"action", "bid"}, {"publishId", car}}), "result"), "0");
  ASSERT_EQ(textOf(client_.control({{"action", "end"}, {"publishId", car}, {"outcome", "deal"}}), "result"), "0");

  const json recent = scan(demo, "880000000502");
  EXPECT_EQ(textOf(recent, "auctionId"), car) << recent.dump();
  EXPECT_EQ(textOf(recent, "isGt48Hour"), "0");
  EXPECT_EQ(myBidOutcome(demo, car), "4");
  ASSERT_EQ(textOf(client_.control({{"action", "clock"}, {"seconds", std::to_string(49 * 3600)}}), "result"), "0");
  EXPECT_NE(textOf(scan(demo, "880000000502"), "auctionId"), car);
  EXPECT_EQ(myBidOutcome(demo, car), "4");
}

}  // namespace
}  // namespace demo::scan_ledger_test
