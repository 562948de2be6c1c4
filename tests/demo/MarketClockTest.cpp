// Every date the demo marketplace serves is on its own clock, whatever the machine's says: a deposit
// record made after the clock moved is the newest by its date too, a coupon whose last day has
// passed is expired (and no longer counted as usable), and a hall row opens the cars of its own day
// across midnight; a car's age is counted from its year, and the log-in activity counts its days.
// Every seeded dealer has ids of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "demo/AccountEndpoints.h"
#include "demo/CarCatalogue.h"
#include "demo/CoreEndpoints.h"
#include "demo/CouponEndpoints.h"
#include "demo/DiscoveryEndpoints.h"
#include "demo/LiveAuctionEngine.h"
#include "demo/MoneyEndpoints.h"
#include "demo/Sale.h"
#include "demo/Server.h"
#include "demo/SubscriptionEndpoints.h"
#include "tests/demo/DemoDealerClient.h"

namespace demo::market_clock_test {
namespace {

using app::test::DemoDealer;
using app::test::DemoDealerClient;
using app::test::textOf;
using nlohmann::json;

constexpr long long kHour = 3600, kDay = 24 * kHour;

std::string dayOf(std::time_t at) { return localTimeTextAt(at, "%Y-%m-%d"); }

// The deposit's records after the marketplace's clock moved far from the machine's: a top-up and a
// tip are dated at the marketplace's moment, so each is the newest record by its date as by its place.
TEST(MarketClock, ARecordMadeAfterTheClockMovedIsTheNewest) {
  enum class Move { TopUp, Tip };
  for (const Move move : {Move::TopUp, Move::Tip}) {
    SCOPED_TRACE(move == Move::TopUp ? "a top-up" : "a tip");
    Server server;
    auto core = installCoreEndpoints(server);
    auto cars = std::make_shared<CarCatalogue>("http://127.0.0.1:9");
    auto clock = std::make_shared<std::atomic<double>>(0);
    cars->setClock([clock] { return clock->load(); });
    auto money = installMoneyEndpoints(server, core, cars);
    // The marketplace two weeks on, a bid's hold and its release an hour apart.
    cars->moveClock(14 * kDay);
    const auto hold = [&](DepositHold::Kind kind) {
      ASSERT_TRUE(money->moveHold({kind, kDemoDealerVendorId, "31001", "测试车", localTimeTextAt(cars->wallNow()), false}));
    };
    hold(DepositHold::Kind::Freeze);
    cars->moveClock(kHour);
    hold(DepositHold::Kind::Release);
    cars->moveClock(kHour);
    if (move == Move::TopUp) {
      ASSERT_TRUE(money->payOrder(money->openOrder(kDemoDealerLogin, 50000)));
    } else {
      ASSERT_TRUE(money->payTip(kDemoDealerLogin, 10000, "打赏客户经理"));
    }
    const auto records = money->records(kDemoDealerLogin);
    ASSERT_GE(records.size(), 4u);
    EXPECT_EQ(records.front().value("createTime", ""), localTimeTextAt(cars->wallNow()));
    for (std::size_t i = 0; i + 1 < records.size(); ++i) {
      EXPECT_GE(records[i].value("createTime", ""), records[i + 1].value("createTime", "")) << records[i].dump();
    }
    // The balance the dealer came with was topped up before the marketplace opened.
    EXPECT_LT(records.back().value("createTime", ""), records[records.size() - 2].value("createTime", ""));
  }
}

// A car's age counts from the marketplace's year on the subscription's list as on the car list: in
// the marketplace's next year (whatever the machine's clock says), a car registered at each band's
// edge stands in the same age band of both.
TEST(MarketClock, TheSubscriptionCountsAgesFromTheMarketplacesYear) {
  Server server;
  auto core = installCoreEndpoints(server);
  auto cars = std::make_shared<CarCatalogue>("http://127.0.0.1:9");
  auto clock = std::make_shared<std::atomic<double>>(0);
  cars->setClock([clock] { return clock->load(); });
  installDiscoveryEndpoints(server, core, cars);
  installSubscriptionEndpoints(server, core, cars);
  std::tm local{};
  const std::time_t opened = cars->wallNow();
  localtime_r(&opened, &local);
  cars->moveClock((366 - local.tm_yday) * static_cast<double>(kDay));  // the 1st or 2nd of January
  const int year = std::atoi(localTimeTextAt(cars->wallNow(), "%Y").c_str());
  ASSERT_GT(year, local.tm_year + 1900);

  std::string car;
  for (const auto& c : cars->cars())
    if (car.empty() && onSale(c)) car = c.publishId;
  ASSERT_FALSE(car.empty());
  const DemoDealerClient client(server.port());
  const DemoDealer who = client.signIn(kDemoDealerLogin, kDemoDealerPassword);
  const auto holds = [&](const std::string& path, json req) {
    req.update({{"brandSearch", json::array()}, {"serialSearch", json::array()}, {"moneySearch", json::array()},
                {"conditionSearch", json::array()}, {"onLineSearch", json::array()}, {"lastPublishID", "0"},
                {"currentPublishID", "0"}, {"pageSize", 1000}, {"currentPage", 1}});
    const json reply = client.post(path, {{"sessionId", who.session}, {"req", req.dump()}});
    const json rows = reply["data"].value("auctionListEntity", json::array());
    return std::any_of(rows.begin(), rows.end(), [&](const json& row) { return textOf(row, "id") == car; });
  };
  for (const int yearsAgo : {1, 2, 6, 10}) {
    ASSERT_TRUE(cars->update(car, [&](CatalogueCar& c) { c.registDate = std::to_string(year - yearsAgo) + "-06-01"; }));
    for (const char* band : {"1", "2", "3", "4"}) {
      SCOPED_TRACE(std::to_string(year - yearsAgo) + ", age band " + band);
      const bool listed = holds("/ChannelData/GetAuctionList.ashx",
                                {{"yearSearch", json::array({band})}, {"orderNum", json::array({"0"})},
                                 {"citySearch", json::array({"0"})}, {"attentionSearch", "0"}, {"channelID", "0"},
                                 {"partnerSearch", 0}});
      const bool subscribed = holds("/ChannelData/Subscribe.ashx", {{"yearSearch", json::array({band})}});
      EXPECT_EQ(subscribed, listed);
    }
  }
}

// A file kept when the activity marked only "counted today" reads back as counted on the day it is
// read (not twice that day; again the next); a day that is not one is refused by name.
TEST(MarketClock, ALogInCountedInAnOlderFileIsTodays) {
  std::time_t now = std::time(nullptr);
  CouponMarket coupons([&now] { return now; });
  json state = coupons.snapshot();
  state["loginProgress"] = {{"2012", {{"loginTimes", 1}, {"own", 0}, {"reportedToday", true}}},
                            {"2013", {{"loginTimes", 1}, {"own", 0}, {"reportedToday", false}}}};
  coupons.restore(state);
  EXPECT_FALSE(coupons.reportLogin("2012"));
  EXPECT_TRUE(coupons.reportLogin("2013"));
  now += kDay;
  EXPECT_TRUE(coupons.reportLogin("2012"));
  EXPECT_EQ(coupons.loginProgress("2012").loginTimes, 2);
  for (const json& day : {json("2026-1-15"), json("yesterday"), json("2026-12-15T")}) {
    state["loginProgress"] = {{"2012", {{"loginTimes", 1}, {"own", 0}, {"reportedOn", day}}}};
    EXPECT_THROW(coupons.restore(state), std::out_of_range) << day;
  }
}

// The default marketplace on a clock of the test's own, moved only through the demo's control.
class MarketClockDemo : public ::testing::Test {
 protected:
  void SetUp() override {
    opened_ = std::time(nullptr);
    ASSERT_TRUE(applySeed(server_, "default", [clock = clock_] { return clock->load(); }));
  }
  void moveClock(long long seconds) {
    if (seconds <= 0) return;
    ASSERT_EQ(textOf(client_.control({{"action", "clock"}, {"seconds", std::to_string(seconds)}}), "result"), "0") << seconds;
    moved_ += seconds;
  }
  // The marketplace's moment now, within the second or so the seed took to make.
  std::time_t marketNow() const { return opened_ + static_cast<std::time_t>(moved_); }
  // Seconds from the marketplace's moment now to the next hour:minute of its day.
  long long secondsToNext(int hour, int minute) const {
    std::tm local{};
    const std::time_t now = marketNow();
    localtime_r(&now, &local);
    const long long sinceMidnight = local.tm_hour * kHour + local.tm_min * 60LL + local.tm_sec;
    return ((hour * kHour + minute * 60LL - sinceMidnight) % kDay + kDay) % kDay;
  }

  std::shared_ptr<std::atomic<double>> clock_ = std::make_shared<std::atomic<double>>(0);
  std::time_t opened_ = 0;
  long long moved_ = 0;
  Server server_;
  DemoDealerClient client_{server_.port()};
};

std::set<std::string> idsOf(const json& coupons) {
  std::set<std::string> ids;
  for (const auto& c : coupons) ids.insert(textOf(c, "couponId"));
  return ids;
}

// As the clock passes the coupons' last days, each unused coupon whose day has passed moves to the
// expired ones, and the centre counts only those still usable; none is lost or made.
TEST_F(MarketClockDemo, ACouponPastItsLastDayIsExpired) {
  const DemoDealer who = client_.signIn(kDemoDealerLogin, kDemoDealerPassword);
  const json unusedAtOpening = client_.coupons(who, 1);
  const std::set<std::string> expiredAtOpening = idsOf(client_.coupons(who, 3));
  ASSERT_GT(unusedAtOpening.size(), 20u);
  for (const long long days : {1LL, 12LL, 40LL, 100LL}) {
    moveClock(days * kDay - moved_);
    const std::string today = dayOf(marketNow());
    SCOPED_TRACE("on " + today);
    std::set<std::string> stillUsable, ended = expiredAtOpening;
    for (const auto& c : unusedAtOpening) (textOf(c, "datePoint") >= today ? stillUsable : ended).insert(textOf(c, "couponId"));
    const json unused = client_.coupons(who, 1);
    const json expired = client_.coupons(who, 3);
    EXPECT_EQ(idsOf(unused), stillUsable);
    EXPECT_EQ(idsOf(expired), ended);
    for (const auto& c : unused) EXPECT_GE(textOf(c, "datePoint"), today) << c.dump();
    for (std::size_t i = 0; i + 1 < expired.size(); ++i) {
      EXPECT_LT(textOf(expired[i], "datePoint"), today);
      EXPECT_GE(textOf(expired[i], "datePoint"), textOf(expired[i + 1], "datePoint")) << "the one ended last first";
    }
    EXPECT_EQ(textOf(client_.centre(who), "couponNum"), std::to_string(stillUsable.size()));
  }
}

// The log-in activity counts each day of the marketplace's calendar that the dealer signs in, once
// a day however often he does: a dealer who starts with none has the coupon to take on the day his
// count reaches the activity's.
TEST_F(MarketClockDemo, TheLogInActivityCountsEachDayOnce) {
  const DemoDealer who = client_.signIn(kCouponWaitingDealer, kCouponDealerPassword);
  const auto step = [&](int codeIndex) {
    const json req = {{"codeIndex", codeIndex}, {"aid", codeIndex == 2 ? kLoginActivity : ""}};
    return client_.post("/Activity/VoucherManager.ashx", {{"sessionId", who.session}, {"req", req.dump()}});
  };
  const auto loginTimes = [&] { return step(1)["data"].value("loginTimes", -1); };
  ASSERT_EQ(loginTimes(), 0);
  // From 10:00 of the marketplace's day, so that an hour later is the same day.
  std::tm local{};
  const std::time_t start = marketNow();
  localtime_r(&start, &local);
  const long long sinceMidnight = local.tm_hour * kHour + local.tm_min * 60LL + local.tm_sec;
  moveClock(((10 * kHour - sinceMidnight) % kDay + kDay) % kDay);
  for (int day = 1; day <= kLoginActivityDays; ++day) {
    if (day > 1) moveClock(kDay - kHour);
    SCOPED_TRACE("day " + std::to_string(day) + ", " + dayOf(marketNow()));
    EXPECT_EQ(step(0)["data"].value("returnStatus", -1), 1) << "the day is counted";
    EXPECT_EQ(step(0)["data"].value("returnStatus", -1), 0) << "once";
    EXPECT_EQ(loginTimes(), day);
    // Later the same day, the count stays.
    moveClock(kHour);
    EXPECT_EQ(step(0)["data"].value("returnStatus", -1), 0);
  }
  EXPECT_EQ(textOf(step(2), "result"), "0") << "the coupon is his to take";
}

// Near midnight each hall row opens exactly the cars it counts: today's the cars bidding now or
// starting today, tomorrow's those starting after today; the small circles their partner cars.
TEST_F(MarketClockDemo, EachHallRowOpensItsOwnCarsAcrossMidnight) {
  const DemoDealer who = client_.signIn(kDemoDealerLogin, kDemoDealerPassword);
  int tomorrowRows = 0;
  // 23:35 and 23:55 of the marketplace's day, then 0:10 of the next.
  const long long toEvening = secondsToNext(23, 35);
  for (const long long at : {toEvening, toEvening + 20 * 60, toEvening + 35 * 60}) {
    moveClock(at - moved_);
    const std::string today = dayOf(marketNow());
    SCOPED_TRACE(localTimeTextAt(marketNow()));
    const json rows = client_.hall(who);
    ASSERT_FALSE(rows.empty());
    std::set<std::string> ids;
    for (const auto& row : rows) {
      const std::string id = textOf(row, "id");
      const bool circle = row.value("channelType", 0) == 1 && row.contains("channelSmallType");
      const bool tomorrow = std::atoi(textOf(row, "beginTime").c_str()) >= 100;
      SCOPED_TRACE(textOf(row, "channelTitle") + " " + id + (tomorrow ? " tomorrow" : " today"));
      EXPECT_TRUE(ids.insert(id + (circle ? " circle" : "")).second) << "two rows open one list";
      tomorrowRows += tomorrow;
      const json cars = client_.carList(who, "0", id, circle ? 1 : 0).value("auctionListEntity", json::array());
      EXPECT_EQ(std::to_string(cars.size()), textOf(row, "auctionSum"));
      for (const auto& car : cars) {
        const std::string publishId = textOf(car, "id");
        const bool bidding = textOf(car, "auctionStatus") == "2";
        const json page = client_.detail(who, "/ChannelData/GetAuctionDetail.ashx", publishId).value("data", json::object());
        const std::string startDay = textOf(page, "priceStartTime").substr(0, 10);
        if (tomorrow) {
          EXPECT_FALSE(bidding) << publishId;
          EXPECT_GT(startDay, today) << publishId;
        } else {
          EXPECT_TRUE(bidding || startDay <= today) << publishId << " starts " << startDay;
        }
      }
    }
  }
  EXPECT_GT(tomorrowRows, 0) << "no sale of tomorrow near midnight: the case is not met";
}

// Late in the day and past midnight, a sale is one record every page reads: each hall row's count is
// the cars its list opens, and their pages, in the list's order, are titled with the row's name and
// 1/N to N/N, each one's previous and next car the list's; every car is in one row alone. The
// clock is the test's own, so no round moves between the reads.
TEST_F(MarketClockDemo, EverySaleIsOneRecordAcrossMidnight) {
  const DemoDealer who = client_.signIn(kDemoDealerLogin, kDemoDealerPassword);
  const long long toEvening = secondsToNext(23, 35);
  std::set<std::string> kinds;  // the kinds of rows met
  for (const long long at : {toEvening, toEvening + 23 * 60, toEvening + 35 * 60}) {
    moveClock(at - moved_);
    SCOPED_TRACE(localTimeTextAt(marketNow()));
    std::map<std::string, std::string> rowOfCar;
    for (const auto& row : client_.hall(who)) {
      const std::string id = textOf(row, "id"), title = textOf(row, "channelTitle");
      const bool circle = row.value("channelType", 0) == 1 && row.contains("channelSmallType");
      const bool tomorrow = std::atoi(textOf(row, "beginTime").c_str()) >= 100;
      kinds.insert(std::string(circle ? "circle " : "") + (tomorrow ? "tomorrow" : "today"));
      SCOPED_TRACE(title + " " + id);
      const json cars = client_.carList(who, "0", id, circle ? 1 : 0).value("auctionListEntity", json::array());
      const std::string count = textOf(row, "auctionSum");
      ASSERT_EQ(std::to_string(cars.size()), count);
      for (std::size_t i = 0; i < cars.size(); ++i) {
        const std::string publishId = textOf(cars[i], "id");
        SCOPED_TRACE(publishId);
        EXPECT_TRUE(rowOfCar.emplace(publishId, id).second) << "also in " << rowOfCar[publishId];
        const json page = client_.detail(who, "/ChannelData/GetAuctionDetail.ashx", publishId).value("data", json::object());
        EXPECT_EQ(textOf(page, "channelName") + " " + textOf(page, "currentIndex") + "/" + textOf(page, "channelCount"),
                  title + " " + std::to_string(i + 1) + "/" + count);
        EXPECT_EQ(textOf(cars[i], "channelName"), title);
        EXPECT_EQ(textOf(page, "priPublishID"), i > 0 ? textOf(cars[i - 1], "id") : "0");
        EXPECT_EQ(textOf(page, "nextPublishID"), i + 1 < cars.size() ? textOf(cars[i + 1], "id") : "0");
      }
    }
  }
  EXPECT_TRUE(kinds.count("today") && kinds.count("tomorrow")) << "no city with both days' sales: the case is not met";
}

// The kind of sale a hall row stands for, as the client reads it: a small circle by its kinds, a
// sale of tomorrow by its hour past 100.
Sale::Kind kindOfRow(const json& row) {
  const bool circle = row.value("channelType", 0) == 1 && row.contains("channelSmallType");
  const bool tomorrow = std::atoi(textOf(row, "beginTime").c_str()) >= 100;
  if (circle) return tomorrow ? Sale::Kind::CircleTomorrow : Sale::Kind::CircleToday;
  return tomorrow ? Sale::Kind::Tomorrow : Sale::Kind::Today;
}

std::vector<std::string> publishIdsOf(const json& list) {
  std::vector<std::string> ids;
  for (const auto& car : list.value("auctionListEntity", json::array())) ids.push_back(textOf(car, "id"));
  return ids;
}

// A list kept open across midnight goes on listing its sale. For every kind of hall row, the list
// opened at 23:57 and asked again at 00:05 (as a reload asks, and as the next page asks after its
// last car) holds the cars that the hall's row of the same sale opens afresh at 00:05, as many as
// that row counts, each car's page titled with that row's name and its place there.
TEST_F(MarketClockDemo, AListOpenedBeforeMidnightListsItsSaleAfterIt) {
  const DemoDealer who = client_.signIn(kDemoDealerLogin, kDemoDealerPassword);
  moveClock(secondsToNext(23, 57));
  struct Opened {
    json row;
    std::vector<std::string> cars;
  };
  std::map<Sale::Kind, Opened> opened;  // the row of each kind with the most cars, and its list
  std::map<Sale::Kind, std::vector<json>> rows;
  const auto open = [&] {
    opened.clear();
    rows.clear();
    for (const auto& row : client_.hall(who)) {
      const Sale::Kind kind = kindOfRow(row);
      rows[kind].push_back(row);
      const int count = std::atoi(textOf(row, "auctionSum").c_str());
      if (opened.count(kind) && std::atoi(textOf(opened[kind].row, "auctionSum").c_str()) >= count) continue;
      const bool circle = kind == Sale::Kind::CircleToday || kind == Sale::Kind::CircleTomorrow;
      opened[kind] = {row, publishIdsOf(client_.carList(who, "0", textOf(row, "id"), circle ? 1 : 0))};
    }
  };
  open();
  // A small circle the seed has none of tonight is made: the last car of another sale of its day
  // becomes a partner car, which the circle holds instead.
  const std::pair<Sale::Kind, Sale::Kind> circleOf[] = {{Sale::Kind::CircleToday, Sale::Kind::Today},
                                                        {Sale::Kind::CircleTomorrow, Sale::Kind::Tomorrow}};
  bool made = false;
  for (const auto& [circle, own] : circleOf) {
    if (opened.count(circle) || !opened.count(own)) continue;
    std::string partner = opened[own].cars.size() > 1 ? opened[own].cars.back() : "";
    for (const auto& row : rows[own])
      if (partner.empty() && textOf(row, "id") != textOf(opened[own].row, "id"))
        partner = publishIdsOf(client_.carList(who, "0", textOf(row, "id"))).back();
    if (partner.empty()) continue;
    for (const auto& part : server_.stateParts()) {
      if (part.name != "sales") continue;
      json state = part.save();
      for (auto& car : state["catalogue"]["cars"])
        if (textOf(car, "publishId") == partner) car["isPartner"] = true;
      part.load(state);
      made = true;
    }
  }
  if (made) open();
  moveClock(8 * 60);
  ASSERT_EQ(localTimeTextAt(marketNow(), "%H:%M").substr(0, 4), "00:0");
  // Where each car on sale stands at 00:05: its hall row.
  std::map<std::string, json> rowOfCar;
  for (const auto& row : client_.hall(who)) {
    const bool circle = row.value("channelType", 0) == 1 && row.contains("channelSmallType");
    for (const auto& car : publishIdsOf(client_.carList(who, "0", textOf(row, "id"), circle ? 1 : 0))) rowOfCar[car] = row;
  }
  for (const Sale::Kind kind : Sale::kKinds) {
    SCOPED_TRACE(kindName(kind));
    const auto found = opened.find(kind);
    ASSERT_NE(found, opened.end()) << "no such row at 23:57: the case is not met";
    const Opened& list = found->second;
    const bool circle = kind == Sale::Kind::CircleToday || kind == Sale::Kind::CircleTomorrow;
    SCOPED_TRACE(textOf(list.row, "channelTitle") + " " + textOf(list.row, "id"));
    const std::vector<std::string> reloaded = publishIdsOf(client_.carList(who, "0", textOf(list.row, "id"), circle ? 1 : 0));
    // The same sale afresh: the row that now holds a car of the list still on sale.
    std::optional<json> fresh;
    for (const auto& car : list.cars)
      if (!fresh && rowOfCar.count(car)) fresh = rowOfCar[car];
    if (!fresh) {
      EXPECT_TRUE(reloaded.empty()) << "every car of the sale has left";
      continue;
    }
    const std::vector<std::string> afresh = publishIdsOf(client_.carList(who, "0", textOf(*fresh, "id"), circle ? 1 : 0));
    EXPECT_EQ(reloaded, afresh) << "afresh from " << textOf(*fresh, "channelTitle") << " " << textOf(*fresh, "id");
    EXPECT_EQ(std::to_string(reloaded.size()), textOf(*fresh, "auctionSum"));
    for (std::size_t i = 0; i < reloaded.size(); ++i) {
      const json page = client_.detail(who, "/ChannelData/GetAuctionDetail.ashx", reloaded[i]).value("data", json::object());
      EXPECT_EQ(textOf(page, "channelName") + " " + textOf(page, "currentIndex") + "/" + textOf(page, "channelCount"),
                textOf(*fresh, "channelTitle") + " " + std::to_string(i + 1) + "/" + std::to_string(afresh.size()))
          << reloaded[i];
    }
  }
}

// Each seeded dealer signs in with a user id and a vendor id no other dealer has; a dealer whose id
// another has is named with both logins. A file kept before an id was mended reads back with the
// seed's ids.
TEST_F(MarketClockDemo, EverySeededDealerHasIdsOfItsOwn) {
  struct Seeded {
    const char* login;
    const char* password;
  };
  const Seeded seeded[] = {{kDemoDealerLogin, kDemoDealerPassword}, {"lowfund", "lowfund2016"},
                           {kDealerWithoutPhone, "nophone1"},        {kDealerSmsDown, "smsdown1"},
                           {kCouponReadyDealer, kCouponDealerPassword}, {kCouponWaitingDealer, kCouponDealerPassword},
                           {kCouponTakenDealer, kCouponDealerPassword}};
  std::map<std::string, std::string> users, vendors;
  for (const Seeded& dealer : seeded) {
    const DemoDealer who = client_.signIn(dealer.login, dealer.password);
    ASSERT_FALSE(who.userId.empty()) << dealer.login;
    ASSERT_FALSE(who.vendorId.empty()) << dealer.login;
    EXPECT_TRUE(users.emplace(who.userId, dealer.login).second) << dealer.login << " has the user id of " << users[who.userId];
    EXPECT_TRUE(vendors.emplace(who.vendorId, dealer.login).second) << dealer.login << " has the vendor id of " << vendors[who.vendorId];
  }
  // A file kept while coupon_ready had smsdown's user id: read back, each seeded dealer has the
  // seed's ids (no request changes them), and the rest of the kept profile.
  for (const auto& part : server_.stateParts()) {
    if (part.name != "core") continue;
    json state = part.save();
    for (auto& dealer : state["dealers"]) {
      if (dealer.value("login", "") != kCouponReadyDealer) continue;
      dealer["profile"]["userId"] = "10091";
      dealer["profile"]["userName"] = "赵一鸣改";
    }
    part.load(state);
  }
  users.clear();
  for (const Seeded& dealer : seeded) {
    const DemoDealer who = client_.signIn(dealer.login, dealer.password);
    EXPECT_TRUE(users.emplace(who.userId, dealer.login).second) << dealer.login << " has the user id of " << users[who.userId];
  }
  const json ready = client_.post("/AuctionBid/Login.ashx", app::test::loginForm(kCouponReadyDealer, kCouponDealerPassword));
  EXPECT_EQ(textOf(ready["data"], "userName"), "赵一鸣改");

  CoreMarket core("http://127.0.0.1:9");
  core.addDealer({"first", "x", {{"userId", "10100"}, {"vendorId", "2100"}}});
  core.addDealer({"second", "x", {{"userId", 10101}, {"vendorId", 2101}}});
  EXPECT_EQ(sharedDealerId(core), "");
  core.addDealer({"third", "x", {{"userId", 10100}, {"vendorId", "2102"}}});
  EXPECT_EQ(sharedDealerId(core), "user id 10100 of first and third");
}

}  // namespace
}  // namespace demo::market_clock_test
