// A lottery prize lands: the lottery opens only once an order is paid, so its prize comes back to
// the buyer's deposit as one 代金券充值 record naming the order and the prize, and the order's paid
// total is what he paid less what came back. Each way an order is paid and its lottery drawn, and
// the drawn orders the marketplace starts with, is read on the order page, the deposit page, its
// records and the centre; a second draw and a restart pay nothing again.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "demo/CarCatalogue.h"
#include "demo/CarPageSeeds.h"
#include "demo/CoreEndpoints.h"
#include "demo/Server.h"
#include "tests/demo/DemoCall.h"
#include "tests/demo/StoredFile.h"
#include "tests/demo/TempFolder.h"

namespace demo::lottery_prize_test {
namespace {

using app::test::DemoDealer;
using app::test::DemoDealerClient;
using app::test::MarketRun;
using app::test::TempFolder;
using app::test::textOf;
using nlohmann::json;

constexpr int kPrizeKind = 10;

// Yuan with up to two decimals, signed, in fen.
long long fen(const std::string& text) {
  bool valid = false;
  const long long value = app::test::signedScaledDecimal(text, 2, &valid);
  EXPECT_TRUE(valid) << "not an amount: " << text;
  return value;
}
// Ten-thousand yuan with up to four decimals, in fen.
long long fenOfTenThousands(const std::string& text) { return app::test::scaledDecimal(text, 4) * 100; }

// The dealer as the marketplace serves him.
struct Seen {
  json order;     // the order page
  long long available = 0, centreFund = 0;
  json records;   // every deposit record, newest first
};

class Dealer {
 public:
  Dealer(unsigned short port, const std::string& login, const std::string& password)
      : port_(port), client_(port), who_(client_.signIn(login, password)) {}

  json orderPage(const std::string& publishId) const {
    return client_.detail(who_, "/ChannelData/GetEndAuctionDetail.ashx", publishId).value("data", json::object());
  }
  Seen seen(const std::string& publishId) const {
    return {orderPage(publishId), fen(textOf(client_.deposit(who_), "currActiveBalance")),
            fen(textOf(client_.centre(who_), "fund")), client_.records(who_)};
  }
  // The lottery page at the address the order page gives, with its 抽奖 link followed when `draw`.
  std::string lotteryPage(const std::string& publishId, bool draw) const {
    std::string address = textOf(orderPage(publishId), "lotteryAddress");
    address = address.substr(address.find(kLotteryPagePath));
    return app::test::call(port_, app::test::http::verb::get, address + (draw ? "&draw=1" : "")).body;
  }
  bool drawByControl(const std::string& publishId) const {
    return client_.post(kDrawLotteryPath, {{"publish_id", publishId}}).value("drawn", false);
  }
  json control(const std::map<std::string, std::string>& fields) const { return client_.control(fields); }
  // The demo dealer's bought cars whose order page `wanted` takes.
  std::vector<std::string> bought(const std::function<bool(const json&)>& wanted) const {
    std::vector<std::string> ids;
    for (const auto& row : client_.items(who_, "/MyBookmarked/MyCarBuy.ashx", json{{"after", "0"}}))
      if (wanted(orderPage(textOf(row, "auctionId")))) ids.push_back(textOf(row, "auctionId"));
    return ids;
  }
  // A live car with a lottery, won: bid on, led and dealt.
  std::string winLotteryCar() const {
    for (const auto& lot : client_.get("/demo/live-auction").value("cars", json::array())) {
      const std::string id = textOf(lot, "publishId");
      if (textOf(lot, "phase") != "waiting" && textOf(lot, "phase") != "bidding") continue;
      if (textOf(client_.detail(who_, "/ChannelData/GetAuctionDetail.ashx", id).value("data", json::object()), "isLottery") != "1") continue;
      control({{"action", "start"}, {"publishId", id}});
      if (textOf(control({{"action", "bid"}, {"publishId", id}, {"vendorId", who_.vendorId}}), "result") != "0") continue;
      if (textOf(control({{"action", "end"}, {"publishId", id}, {"outcome", "deal"}}), "result") != "0") continue;
      return id;
    }
    return "";
  }

 private:
  unsigned short port_;
  DemoDealerClient client_;
  DemoDealer who_;
};

// The prize records naming the order.
std::vector<json> prizeRecords(const json& records, const std::string& orderSerial) {
  std::vector<json> found;
  for (const auto& record : records)
    if (record.value("guaFundBillType", 0) == kPrizeKind && textOf(record, "billDetail").find(orderSerial) != std::string::npos)
      found.push_back(record);
  return found;
}

// The order's prize landed once: the order page, the deposit, its records and the centre agree.
void expectPrizeLanded(const Seen& seen) {
  const json& o = seen.order;
  const long long prize = fen(textOf(o, "lotteryAmount"));
  ASSERT_EQ(textOf(o, "canLottery"), "2") << o.dump();
  ASSERT_GT(prize, 0);
  EXPECT_EQ(fenOfTenThousands(textOf(o, "payTotal")),
            fenOfTenThousands(textOf(o, "copePayTotal")) - fen(textOf(o, "voucherFee")) - prize)
      << "the paid total is the payable total less the voucher and the prize";
  const auto landed = prizeRecords(seen.records, textOf(o, "orderSerial"));
  ASSERT_EQ(landed.size(), 1u) << "one record pays the prize back";
  EXPECT_EQ(fen(textOf(landed[0], "billAmount")), prize);
  EXPECT_NE(textOf(landed[0], "billDetail").find(textOf(o, "lotteryAmount") + "元"), std::string::npos) << landed[0].dump();
  long long sum = 0;
  for (const auto& record : seen.records) sum += fen(textOf(record, "billAmount"));
  EXPECT_EQ(sum, seen.available) << "the records add up to what is available";
  EXPECT_EQ(seen.centreFund, seen.available) << "the centre shows the deposit page's figure";
}

struct Way {
  const char* name;
  // The car of a paid order whose lottery is open (or, for the seeded draws, drawn already).
  std::function<std::string(const Dealer&)> order;
  enum { PageLink, Control, Seeded } draw;
};

TEST(LotteryPrize, EveryPrizeComesBackToTheDepositOnceWhateverTheWayItWasDrawn) {
  const auto paidOpen = [](const char* status) {
    return [status](const Dealer& dealer) {
      const auto ids = dealer.bought([status](const json& o) { return textOf(o, "publishStatus") == status && textOf(o, "canLottery") == "1"; });
      return ids.empty() ? std::string() : ids.front();
    };
  };
  const Way ways[] = {
      {"paid at once on asking, drawn by the page's link",
       [](const Dealer& dealer) {
         const std::string car = dealer.winLotteryCar();
         const std::string serial = textOf(dealer.orderPage(car), "orderSerial");
         EXPECT_EQ(textOf(dealer.control({{"action", "pay"}, {"orderId", serial}}), "result"), "0");
         return car;
       },
       Way::PageLink},
      {"paid by the marketplace ten minutes after the deal, drawn by the demo's switch",
       [](const Dealer& dealer) {
         const std::string car = dealer.winLotteryCar();
         dealer.control({{"action", "clock"}, {"seconds", std::to_string(CarCatalogue::kPayAfterDealSeconds)}});
         return car;
       },
       Way::Control},
      {"waiting for collection, drawn by the page's link", paidOpen("2"), Way::PageLink},
      {"handed over, drawn by the demo's switch", paidOpen("3"), Way::Control},
      {"drawn before the marketplace opened",
       [](const Dealer& dealer) {
         const auto ids = dealer.bought([](const json& o) { return textOf(o, "canLottery") == "2"; });
         EXPECT_GE(ids.size(), 2u) << "the seeded drawn orders";
         return ids.empty() ? std::string() : ids.front();
       },
       Way::Seeded},
  };
  TempFolder folder;
  const auto file = folder / "market.sqlite";
  // The clock moves only when a case moves it, so no round moves a deposit between what is compared.
  const auto still = [] { return 100.0; };
  std::vector<std::pair<std::string, Seen>> drawn;
  {
    MarketRun run(file, still);
    ASSERT_TRUE(run.ok()) << run.error;
    const Dealer dealer(run.port(), kDemoDealerLogin, kDemoDealerPassword);
    for (const auto& way : ways) {
      SCOPED_TRACE(way.name);
      const std::string car = way.order(dealer);
      ASSERT_FALSE(car.empty());
      const Seen before = dealer.seen(car);
      if (way.draw != Way::Seeded) {
        ASSERT_EQ(textOf(before.order, "canLottery"), "1") << before.order.dump();
        ASSERT_NE(textOf(before.order, "publishStatus"), "1") << "paid";
        if (way.draw == Way::PageLink) {
          EXPECT_NE(dealer.lotteryPage(car, true).find("恭喜您抽中"), std::string::npos);
        } else {
          EXPECT_TRUE(dealer.drawByControl(car));
        }
      }
      const Seen after = dealer.seen(car);
      ASSERT_NO_FATAL_FAILURE(expectPrizeLanded(after));
      if (way.draw != Way::Seeded) {
        const long long prize = fen(textOf(after.order, "lotteryAmount"));
        EXPECT_EQ(after.available - before.available, prize) << "the prize came back to the deposit";
        EXPECT_EQ(fenOfTenThousands(textOf(before.order, "payTotal")) - prize, fenOfTenThousands(textOf(after.order, "payTotal")))
            << "what he paid less what came back";
        EXPECT_EQ(after.records.size(), before.records.size() + 1);
      }
      // A second draw, either way, pays nothing again.
      EXPECT_FALSE(dealer.drawByControl(car));
      EXPECT_NE(dealer.lotteryPage(car, true).find("恭喜您抽中" + textOf(after.order, "lotteryAmount")), std::string::npos);
      const Seen again = dealer.seen(car);
      EXPECT_EQ(again.records, after.records);
      EXPECT_EQ(again.available, after.available);
      drawn.emplace_back(car, after);
    }
  }
  // A restart pays nothing again: each order's prize stays one record, and no other is made.
  MarketRun run(file, still);
  ASSERT_TRUE(run.ok()) << run.error;
  const Dealer dealer(run.port(), kDemoDealerLogin, kDemoDealerPassword);
  for (const auto& [car, before] : drawn) {
    SCOPED_TRACE(car);
    EXPECT_FALSE(dealer.drawByControl(car));
    dealer.lotteryPage(car, true);
    const Seen after = dealer.seen(car);
    ASSERT_NO_FATAL_FAILURE(expectPrizeLanded(after));
    EXPECT_EQ(prizeRecords(after.records, "").size(), prizeRecords(drawn.back().second.records, "").size())
        << "no prize paid again";
  }
}

// An order's web pages open only for its buyer in the sign-in the order page was served to: an
// address without its token, with the token of a session that ended (the dealer signed in
// elsewhere), or with a token another dealer made for his own session shows nothing of the order
// and draws nothing; the order page itself answers so too.
TEST(LotteryPrize, OnlyTheBuyerInHisSessionOpensAnOrdersPages) {
  TempFolder folder;
  MarketRun run(folder / "market.sqlite", [] { return 100.0; });
  ASSERT_TRUE(run.ok()) << run.error;
  DemoDealerClient client = run.client();
  DemoDealer owner = client.signIn(kDemoDealerLogin, kDemoDealerPassword);
  const DemoDealer other = client.signIn("lowfund", "lowfund2016");
  std::string car, serial;
  for (const auto& row : client.items(owner, "/MyBookmarked/MyCarBuy.ashx", json{{"after", "0"}})) {
    const json o = client.detail(owner, "/ChannelData/GetEndAuctionDetail.ashx", textOf(row, "auctionId")).value("data", json::object());
    if (textOf(o, "canLottery") == "1") {
      car = textOf(row, "auctionId");
      serial = textOf(o, "orderSerial");
      break;
    }
  }
  ASSERT_FALSE(car.empty()) << "an order whose lottery is open";
  const auto pageOf = [&](const DemoDealer& who, const char* key) {
    std::string address = textOf(client.detail(who, "/ChannelData/GetEndAuctionDetail.ashx", car).value("data", json::object()), key);
    return address.substr(address.find("/", address.find("//") + 2));
  };
  const std::string ownLottery = pageOf(owner, "lotteryAddress"), ownDispute = pageOf(owner, "arbAddress");
  const auto get = [&](const std::string& target) { return app::test::call(run.port(), app::test::http::verb::get, target); };
  ASSERT_NE(get(ownLottery).body.find("draw=1"), std::string::npos) << "the buyer's own page opens, its link to draw";
  ASSERT_NE(get(ownDispute).body.find(serial), std::string::npos);
  EXPECT_EQ(ownLottery.find(owner.session), std::string::npos) << "the address does not carry the session";

  // Another dealer's token for his own session and this order, made as the marketplace makes it.
  const std::string othersToken = CoreMarket::pageToken(other.session, serial);
  struct Case {
    const char* name;
    std::string lottery, dispute;
    const char* says;
  };
  const std::string lotteryPath = std::string(kLotteryPagePath) + "?orderid=" + serial;
  const std::string disputePath = std::string(kDisputePagePath) + "?orderid=" + serial;
  const std::string guess = "&t=0123456789abcdef0123456789abcdef";
  const std::vector<Case> cases = {
      {"no session: the serial alone", lotteryPath, disputePath, kSignInEndedText},
      {"a guessed token", lotteryPath + guess, disputePath + guess, kSignInEndedText},
      {"another dealer's session", lotteryPath + "&t=" + othersToken, disputePath + "&t=" + othersToken, "订单不存在"},
  };
  const json before = run.state();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& target : {c.lottery, c.lottery + "&draw=1", c.dispute}) {
      const auto reply = get(target);
      EXPECT_NE(reply.body.find(c.says), std::string::npos) << target << "\n" << reply.body;
      EXPECT_EQ(reply.body.find(serial), std::string::npos) << "nothing of the order is shown";
      EXPECT_NE(reply.status, 200);
    }
  }
  // The order's car as stored, and every deposit, record and session (the live rounds elsewhere
  // go on by themselves).
  const auto expectNothingChanged = [&run, &car](const json& before) {
    const auto carOf = [&car](const json& state) {
      for (const auto& kept : state["sales"]["catalogue"]["cars"])
        if (textOf(kept, "publishId") == car) return kept;
      return json();
    };
    const json after = run.state();
    EXPECT_EQ(carOf(after), carOf(before)) << "nothing drawn";
    EXPECT_FALSE(carOf(after).is_null());
    for (const char* part : {"money", "core"}) EXPECT_EQ(after[part], before[part]) << part << ": nothing changed";
  };
  expectNothingChanged(before);
  // The order page refuses the others as it refuses any order not theirs.
  EXPECT_EQ(textOf(client.detail(other, "/ChannelData/GetEndAuctionDetail.ashx", car), "message"), "未找到您的订单");
  EXPECT_EQ(textOf(client.detail(DemoDealer{}, "/ChannelData/GetEndAuctionDetail.ashx", car), "result"), "2");
  // The buyer signs in elsewhere: the address he was given before ends with that session.
  owner = client.signIn(kDemoDealerLogin, kDemoDealerPassword);
  const json signedInAgain = run.state();
  for (const auto& target : {ownLottery, ownLottery + "&draw=1", ownDispute}) {
    const auto reply = get(target);
    EXPECT_NE(reply.body.find(kSignInEndedText), std::string::npos) << target << "\n" << reply.body;
  }
  expectNothingChanged(signedInAgain);
  // In the new session the order page gives a new address, which opens.
  EXPECT_NE(pageOf(owner, "lotteryAddress"), ownLottery);
  EXPECT_NE(get(pageOf(owner, "lotteryAddress")).body.find("draw=1"), std::string::npos);
}

// A car gone by the time its draw is read back (taken out of the catalogue meanwhile) is refused
// clearly: the lottery page says the order does not exist, the demo's switch that it drew but has
// no prize to tell; neither brings the marketplace down, which still serves the next request.
TEST(LotteryPrize, ACarGoneOnceItsLotteryIsDrawnIsRefusedClearly) {
  Server server;
  const auto core = installCoreEndpoints(server);
  const auto cars = std::make_shared<CarCatalogue>(server.baseUrl());
  installCarPageEndpoints(server, core, cars);
  const auto open = cars->carsWhere([](const CatalogueCar& car) {
    return car.order && car.order->buyerUserId == kDemoDealerUserId && car.order->canLottery == "1" && car.order->publishStatus != "1";
  });
  ASSERT_GE(open.size(), 2u) << "paid orders whose lottery is open";
  // Whoever is told of a prize drawn on these orders takes the car out at once.
  std::set<std::string> toTakeOut;
  for (const auto& car : open) toTakeOut.insert(car.order->orderSerial);
  cars->setPrizeListener([catalogue = cars.get(), toTakeOut](const LotteryPrize& prize) {
    if (!toTakeOut.count(prize.orderSerial)) return;
    const auto ofPrize = [&prize](const CatalogueCar& car) { return car.order && car.order->orderSerial == prize.orderSerial; };
    for (const auto& car : catalogue->carsWhere(ofPrize)) catalogue->remove({car.publishId});
  });
  const std::string session = core->openSession(kDemoDealerLogin);
  const std::string serial = open[0].order->orderSerial;
  const std::string token = CoreMarket::pageToken(session, serial);
  const auto page = app::test::call(server.port(), app::test::http::verb::get,
                                    std::string(kLotteryPagePath) + "?orderid=" + serial + "&t=" + token + "&draw=1");
  EXPECT_EQ(page.status, 404) << page.body;
  EXPECT_NE(page.body.find("订单不存在"), std::string::npos) << page.body;
  EXPECT_FALSE(cars->byPublishId(open[0].publishId)) << "the draw took it out";

  const auto drawn = app::test::call(server.port(), app::test::http::verb::post, kDrawLotteryPath,
                                     app::test::formEncode({{"publish_id", open[1].publishId}}));
  EXPECT_EQ(drawn.status, 404) << drawn.body;
  const json reply = json::parse(drawn.body, nullptr, false);
  EXPECT_TRUE(reply.value("drawn", false)) << drawn.body;
  EXPECT_FALSE(reply.contains("lotteryAmount")) << drawn.body;
  EXPECT_FALSE(cars->byPublishId(open[1].publishId));
  // The marketplace still answers.
  EXPECT_EQ(app::test::call(server.port(), app::test::http::verb::post, kDrawLotteryPath,
                            app::test::formEncode({{"publish_id", open[1].publishId}})).status, 400);
}

}  // namespace
}  // namespace demo::lottery_prize_test
