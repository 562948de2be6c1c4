// The my-cars rows against what they stand for: a bid row's price is the dealer's highest price of
// the round (the one the deal, the order and the row's own page tell), a bought car offers its voucher only while its
// order may still use it (as the coupon lists hold it), and a car without plates reads as such in
// every my-cars list.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "demo/CarCatalogue.h"
#include "demo/CarDetailEndpoints.h"
#include "demo/CarPageSeeds.h"
#include "demo/CoreEndpoints.h"
#include "demo/CouponEndpoints.h"
#include "demo/LiveAuctionEngine.h"
#include "demo/MyCarsEndpoints.h"
#include "demo/Server.h"
#include "tests/demo/DemoCall.h"
#include "tests/demo/DemoDealerClient.h"
#include "tests/demo/LiveRound.h"

namespace demo::my_cars_rows_test {
namespace {

using nlohmann::json;
using app::test::textOf;
using live_round_test::LiveRound;

// A dealer who tendered on a car and then bid in its round, below or above the tender, and won
// it: the bid row's price is the higher of the two, the price of the deal and of the order.
TEST_F(LiveRound, ABidRowTellsTheDealersHighestPriceOfTheRound) {
  std::vector<std::string> tendered;  // cars on which the demo dealer holds a tender and no bid
  for (const auto& lot : engine_->lots()) {
    const auto car = catalogue_->byPublishId(lot.publishId);
    if (!car || car->isPartner || lot.phase == "bidding" || lot.phase == "ended") continue;
    const auto stake = car->stakes.find(first_.userId);
    if (stake != car->stakes.end() && !stake->second.myTenderPrice.empty() && stake->second.myPrice.empty())
      tendered.push_back(lot.publishId);
  }
  struct Case {
    const char* name;
    bool bidAboveTender;
  };
  const Case cases[] = {{"the tender above the bid", false}, {"the bid above the tender", true}};
  ASSERT_GE(tendered.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const std::string car = tendered[i];
    SCOPED_TRACE(std::string(c.name) + " on " + car);
    const std::string tender = catalogue_->byPublishId(car)->stakes.at(first_.userId).myTenderPrice;
    ASSERT_TRUE(engine_->startBidding(car));
    ASSERT_TRUE(engine_->setSeconds(car, 120));
    // Rivals take the price to where the dealer's next bid passes the tender, or not at all.
    while (c.bidAboveTender && CarCatalogue::hundreds(engine_->lot(car)->price) + live_round_test::kStep <=
                                   CarCatalogue::hundreds(tender))
      ASSERT_TRUE(engine_->placeBid(car));
    bid(first_, car);
    const std::string bidPrice = engine_->lot(car)->price;
    ASSERT_EQ(CarCatalogue::hundreds(bidPrice) > CarCatalogue::hundreds(tender), c.bidAboveTender) << bidPrice;
    const std::string highest = c.bidAboveTender ? bidPrice : tender;
    ASSERT_TRUE(engine_->end(car, DealOutcome::Deal));

    const json deal = post("/ChannelData/GetStatesEnd.ashx", {{"sessionId", first_.session}, {"req", car}});
    ASSERT_EQ(textOf(deal, "returnType"), "3") << deal.dump();
    EXPECT_EQ(textOf(deal, "highPrice"), highest);
    EXPECT_EQ(textOf(deal, "myHighPrice"), highest);
    const json order = detail(first_, "/ChannelData/GetEndAuctionDetail.ashx", car);
    EXPECT_EQ(textOf(order.value("data", json::object()), "carPrice"), highest) << order.dump();
    const json row = rowOf(list(first_, "/MyBookmarked/MyCarBid.ashx"), car);
    ASSERT_TRUE(row.is_object()) << "among the cars bid on";
    EXPECT_EQ(textOf(row, "buyPrice"), highest);
    EXPECT_EQ(textOf(rowOf(list(first_, "/MyBookmarked/MyCarBuy.ashx", json{{"after", "0"}}), car), "buyPrice"), highest);
    // The page the row opens tells the same price as the dealer's own.
    const json page = detail(first_, "/ChannelData/GetMyBidCarDetail.ashx", car);
    EXPECT_EQ(textOf(page.value("data", json::object()), "myHighPrice"), highest) << page.dump();
  }
}

// The demo dealer's my-cars lists, the car pages and the coupons over one catalogue whose clock
// stands still, so an order stays where the test puts it.
class MyCarsRows : public ::testing::Test {
 protected:
  void SetUp() override {
    market_ = installCoreEndpoints(server_);
    cars_ = std::make_shared<CarCatalogue>(server_.baseUrl());
    cars_->setClock([] { return 0.0; });
    dealt_ = cars_->wallTimeText();
    installCarDetailEndpoints(server_, market_, cars_);
    installMyCarsEndpoints(server_, market_, cars_);
    installCouponEndpoints(server_, market_, cars_);
    session_ = market_->openSession(kDemoDealerLogin);
  }

  json post(const std::string& path, const std::map<std::string, std::string>& fields) {
    const auto reply = app::test::call(server_.port(), app::test::http::verb::post, path, app::test::formEncode(fields));
    return json::parse(reply.body, nullptr, false);
  }
  // A my-cars list's row of the car, null when it has none: every row of the list, page after page.
  json rowOf(const std::string& path, const std::string& publishId) {
    std::string cursor;
    for (int page = 0; page < 50; ++page) {
      const json req = {{"vendorId", kDemoDealerVendorId}, {"pageSize", "100"}, {"splitPoint", cursor}, {"after", "0"}};
      const json reply = post(path, {{"sessionId", session_}, {"req", req.dump()}});
      EXPECT_EQ(textOf(reply, "result"), "0") << path << " " << reply.dump();
      const json data = reply.value("data", json::object());
      const json items = data.value("items", json::array());
      for (const auto& row : items)
        if (textOf(row, "auctionId") == publishId) return row;
      if (items.empty()) break;
      cursor = textOf(data, "splitPoint");
    }
    return nullptr;
  }
  // The coupon of the car's order in the dealer's coupons of a kind (1 unused, 2 used), null when
  // there is none.
  json orderCoupon(int kind, const std::string& publishId) {
    const app::test::DemoDealerClient client(server_.port());
    for (const auto& coupon : client.coupons({kDemoDealerLogin, session_, kDemoDealerUserId, kDemoDealerVendorId}, kind))
      if (textOf(coupon, "couponId") == "DJQ9" + publishId) return coupon;
    return nullptr;
  }
  // A car on sale nobody holds a stake in yet, a new one at each call.
  std::string freshCar() {
    for (const auto& car : cars_->cars()) {
      if (!onSale(car) || car.isPartner || car.order || !car.stakes.empty() || taken_.count(car.publishId)) continue;
      taken_.insert(car.publishId);
      return car.publishId;
    }
    ADD_FAILURE() << "no car left to take";
    return "";
  }
  void change(const std::string& publishId, const std::function<void(CatalogueCar&)>& how) {
    ASSERT_TRUE(cars_->update(publishId, how)) << publishId;
  }
  // The car ended in a deal for the demo dealer, who bid on it, now: its order waits for payment.
  void wonByTheDealer(CatalogueCar& car) const {
    car.stakes[kDemoDealerUserId].myPrice = car.startPrice;
    car.state = "2";
    car.bidEndsAt.reset();
    car.order = CarCatalogue::newOrder(car, kDemoDealerUserId, "DDROW" + car.publishId, dealt_,
                                       CarCatalogue::hundreds(car.startPrice));
  }

  Server server_;
  std::shared_ptr<CoreMarket> market_;
  std::shared_ptr<CarCatalogue> cars_;
  std::string session_;
  std::string dealt_;  // the time the deals of the test are made at: now, which stays
  std::set<std::string> taken_;
};

// A bought car's row offers its order's voucher (可用) only while the order waits for payment: once
// it is paid the coupon is used, and an order that failed before payment or took no voucher offers
// none. The car's row among the cars bid on says the same; a car without an order keeps its
// promotion. The row offers what the unused coupons hold for it.
TEST_F(MyCarsRows, ACarOffersItsVoucherOnlyWhileItsOrderMayUseIt) {
  struct Case {
    const char* name;
    const char* promotion;  // the car's, so its order's voucher
    std::optional<std::string> publishStatus;  // none: no order
    const char* buyerResult;
    const char* offered;     // the rows' "promotions"
    int couponKind;          // where its coupon is: 1 unused, 2 used, 0 nowhere
  };
  const Case cases[] = {
      {"voucher unused: the order waits for payment", "500", "1", "1", "500", 1},
      {"voucher used: the order is paid", "500", "2", "1", "0", 2},
      {"voucher used: the car was handed over", "200", "3", "1", "0", 2},
      {"no voucher: the trade failed before payment", "500", "1", "3", "0", 0},
      {"no voucher: the car offered none", "0", "1", "1", "0", 0},
      {"no order: the car keeps its promotion", "500", std::nullopt, "", "500", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string car = freshCar();
    change(car, [this, &c](CatalogueCar& held) {
      held.promotionFee = c.promotion;
      held.stakes[kDemoDealerUserId].myPrice = held.startPrice;
      if (!c.publishStatus) return;
      wonByTheDealer(held);
      held.order->publishStatus = *c.publishStatus;
      held.order->tstBuyerResult = c.buyerResult;
      CarCatalogue::settlePayTotal(*held.order);
    });
    const json bought = rowOf("/MyBookmarked/MyCarBuy.ashx", car);
    ASSERT_EQ(bought.is_object(), c.publishStatus.has_value());
    if (bought.is_object()) {
      EXPECT_EQ(textOf(bought, "promotions"), c.offered) << "拍到的车";
    }
    const json bid = rowOf("/MyBookmarked/MyCarBid.ashx", car);
    ASSERT_TRUE(bid.is_object());
    EXPECT_EQ(textOf(bid, "promotions"), c.offered) << "出价的车";
    for (const int kind : {1, 2}) {
      const json coupon = orderCoupon(kind, car);
      EXPECT_EQ(coupon.is_object(), kind == c.couponKind) << "coupons of kind " << kind;
      if (coupon.is_object()) {
        EXPECT_EQ(textOf(coupon, "faceValue"), c.promotion);
      }
    }
  }
}

// The badges of a car among the cars bid on follow the dealer's own stake: a car he won wears its
// row's among the cars bought (its order's voucher while unpaid, its lottery once paid and until
// drawn), a car still on sale its listing's offer, and so does a round waiting for its seller on
// his price; a car lost to another dealer, unsold, or waiting on another's price none.
TEST_F(MyCarsRows, ABidRowWearsTheBadgesOfTheDealersOwnStake) {
  struct Case {
    const char* name;
    std::function<void(CatalogueCar&)> stake;  // besides the dealer's bid
    std::function<void(const std::string&)> then;
    bool won;
    const char* promotions;
    const char* lottery;
    // The page's header: the listing's offer while on sale, his deal's once won, none for a car he
    // did not get.
    const char* pagePromotion;
    const char* pageLottery;
  };
  const auto nothing = [](const std::string&) {};
  const auto won = [this](CatalogueCar& car) { wonByTheDealer(car); };
  const auto pay = [this](const std::string& car) { ASSERT_TRUE(cars_->payOrderNow("DDROW" + car)); };
  const auto ended = [](CatalogueCar& car) {
    car.state = "2";
    car.bidEndsAt.reset();
  };
  // The round ended below the reserve and waits for its seller; the dealer's price leads it or not.
  const auto waiting = [ended](const char* leading) {
    return [ended, leading](CatalogueCar& car) {
      ended(car);
      car.stakes[kDemoDealerUserId].outcome = BidOutcome{leading, "1", "2", "1", "2"};
    };
  };
  const Case cases[] = {
      {"on sale", [](CatalogueCar&) {}, nothing, false, "500", "1", "500", "1"},
      {"won, waiting for payment", won, nothing, true, "500", "0", "500", "1"},
      {"won and paid", won, pay, true, "0", "1", "500", "1"},
      {"won, paid and drawn", won,
       [this, pay](const std::string& car) {
         ASSERT_NO_FATAL_FAILURE(pay(car));
         ASSERT_TRUE(cars_->drawLottery(car));
       },
       true, "0", "0", "500", "1"},
      {"lost to another dealer",
       [this, ended](CatalogueCar& car) {
         ended(car);
         car.stakes["10087"].myPrice = car.resPrice;
         car.order = CarCatalogue::newOrder(car, "10087", "DDLOST" + car.publishId, dealt_,
                                            CarCatalogue::hundreds(car.resPrice));
       },
       nothing, false, "0", "0", "0", "0"},
      {"unsold", ended, nothing, false, "0", "0", "0", "0"},
      // Ended below the reserve, until the seller answers: the leader is offered what the deal would
      // give him, the listing's offer; a dealer whose price does not lead it is offered nothing.
      {"waiting for the seller, leading", waiting("1"), nothing, false, "500", "1", "500", "1"},
      {"waiting for the seller, not leading", waiting("0"), nothing, false, "0", "0", "0", "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string car = freshCar();
    change(car, [&c](CatalogueCar& held) {
      held.promotionFee = "500";
      held.isLottery = true;
      held.stakes[kDemoDealerUserId].myPrice = held.startPrice;
      c.stake(held);
    });
    ASSERT_NO_FATAL_FAILURE(c.then(car));
    const json bid = rowOf("/MyBookmarked/MyCarBid.ashx", car);
    ASSERT_TRUE(bid.is_object());
    EXPECT_EQ(textOf(bid, "promotions"), c.promotions) << "出价的车";
    EXPECT_EQ(textOf(bid, "isLottery"), c.lottery) << "出价的车";
    const json bought = rowOf("/MyBookmarked/MyCarBuy.ashx", car);
    ASSERT_EQ(bought.is_object(), c.won);
    if (bought.is_object()) {
      EXPECT_EQ(textOf(bought, "promotions"), textOf(bid, "promotions")) << "拍到的车";
      EXPECT_EQ(textOf(bought, "isLottery"), textOf(bid, "isLottery")) << "拍到的车";
    }
    // The car's page from the row: the promotion its header wears is the listing's while the car is
    // on sale and his deal's once he won it (the deal's figures take it off); none for a car lost or
    // unsold.
    const json page = post("/ChannelData/GetMyBidCarDetail.ashx", {{"sessionId", session_}, {"req", car}});
    ASSERT_EQ(textOf(page, "result"), "0") << page.dump();
    const json data = page.value("data", json::object());
    EXPECT_EQ(textOf(data, "promotionFee"), c.pagePromotion) << "the page";
    EXPECT_EQ(textOf(data, "isLottery"), c.pageLottery) << "the page";
  }
}

// 拍到的车 lists the newest deal first: a car won a moment ago heads the list over purchases made
// weeks before, whose payment is long settled, and every row follows in the order of its deal.
TEST_F(MyCarsRows, TheBoughtListPutsTheNewestDealFirst) {
  const std::string car = freshCar();
  change(car, [this](CatalogueCar& held) { wonByTheDealer(held); });
  std::vector<std::string> times;
  std::string first;
  std::string cursor;
  for (int page = 0; page < 50; ++page) {
    const json req = {{"vendorId", kDemoDealerVendorId}, {"pageSize", "20"}, {"splitPoint", cursor}, {"after", "0"}};
    const json data = post("/MyBookmarked/MyCarBuy.ashx", {{"sessionId", session_}, {"req", req.dump()}}).value("data", json::object());
    const json items = data.value("items", json::array());
    for (const auto& row : items) {
      if (first.empty()) first = textOf(row, "auctionId");
      times.push_back(textOf(row, "draftTime"));
    }
    if (items.empty()) break;
    cursor = textOf(data, "splitPoint");
  }
  ASSERT_GT(times.size(), 20u) << "more than one page of purchases";
  EXPECT_EQ(first, car) << "the car just won heads the list";
  EXPECT_EQ(times.front(), dealt_);
  for (std::size_t i = 1; i < times.size(); ++i) EXPECT_GE(times[i - 1], times[i]) << "row " << i;
}

// A car without plates ("未上" on its page) reads as the plate text "0" in each my-cars list, which
// shows it as 未上牌; a car with plates shows its plate, and the car page keeps its own text.
TEST_F(MyCarsRows, ACarWithoutPlatesReadsAsSuchInEveryList) {
  struct Case {
    const char* name;
    const char* path;
    std::function<void(CatalogueCar&)> list;  // makes the car one of the list's
    const char* page;                         // the page its row opens
  };
  const Case cases[] = {
      {"关注的车", "/MyBookmarked/MyAttention.ashx",
       [](CatalogueCar& car) { car.stakes[kDemoDealerUserId].attention = true; }, "/ChannelData/GetAuctionDetail.ashx"},
      {"出价的车", "/MyBookmarked/MyCarBid.ashx",
       [](CatalogueCar& car) { car.stakes[kDemoDealerUserId].myPrice = car.startPrice; },
       "/ChannelData/GetMyBidCarDetail.ashx"},
      {"拍到的车", "/MyBookmarked/MyCarBuy.ashx", [this](CatalogueCar& car) { wonByTheDealer(car); },
       "/ChannelData/GetEndAuctionDetail.ashx"},
  };
  for (const Case& c : cases) {
    for (const auto& [plate, shown] : {std::pair{"未上", "0"}, std::pair{"沪B", "沪B"}}) {
      SCOPED_TRACE(std::string(c.name) + ", plate " + plate);
      const std::string car = freshCar();
      change(car, [&c, plate = plate](CatalogueCar& held) {
        held.carPlaceCity = plate;
        c.list(held);
      });
      const json row = rowOf(c.path, car);
      ASSERT_TRUE(row.is_object());
      EXPECT_EQ(textOf(row, "plateType"), shown);
      const json page = post(c.page, {{"sessionId", session_}, {"req", car}});
      EXPECT_EQ(textOf(page.value("data", json::object()), "carPlaceCity"), plate) << page.dump().substr(0, 300);
    }
  }
}

}  // namespace
}  // namespace demo::my_cars_rows_test
