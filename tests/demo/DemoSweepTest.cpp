// One sweep over everything the demo marketplace shows a dealer, as the console starts it: for the
// demo dealer, lowfund and a dealer who signs up in the test, at the start and again after a day of
// rounds on the demo's clock with bids from dealers and rivals, it walks every list (followed, bid
// on, bought, sold, coupons of each kind, the hall and each of its sales, the car list of each city,
// the recommendations) and opens each row's own page. Every row opens in its mode with the page's
// figures, every count the marketplace serves is the size of its list, every money figure of a
// bought car is its order's (price, fees, voucher, prize, payable and paid totals, the lottery
// badge), every sold car is a bought car whose order's paid total its sold page tells, the used
// coupons are the paid orders' vouchers, and every deposit follows from its records.
//
// The marketplace goes on in real time while the sweep walks it (a round may end between a list
// and its page), so a walk that finds a disagreement walks again; only one that stays is reported.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "demo/CarCatalogue.h"
#include "demo/CoreEndpoints.h"
#include "demo/Server.h"
#include "tests/demo/DemoDealerClient.h"

namespace demo::sweep_test {
namespace {

using app::test::DemoDealer;
using app::test::DemoDealerClient;
using app::test::secondsOfLocal;
using app::test::textOf;
using nlohmann::json;

// What a walk found wrong, one line each.
using Findings = std::vector<std::string>;

// The findings of `walk`, walked again while it finds any (at most a few times): what the
// marketplace changed under one walk agrees on the next.
Findings settled(const std::function<Findings()>& walk) {
  Findings found;
  for (int attempt = 0; attempt < 4; ++attempt) {
    found = walk();
    if (found.empty()) break;
  }
  return found;
}

std::string joined(const Findings& findings) {
  std::string text;
  for (const auto& line : findings) text += "\n  " + line;
  return text;
}

// A list of the my-cars page and the page its rows open, with the figures a row shows beside the
// page's keys that tell them.
struct ListOfPages {
  const char* name;
  const char* pagePath;
  const char* idKey;  // the row's key of the publish id the page is opened with
  std::vector<std::pair<const char*, const char*>> figures;  // row key -> page key
  std::function<json(const DemoDealerClient&, const DemoDealer&)> rows;
};

const std::vector<ListOfPages>& listsOfPages() {
  static const std::vector<ListOfPages> lists = {
      {"关注的车",
       "/ChannelData/GetAuctionDetail.ashx",
       "auctionId",
       {{"startPrice", "startPrice"},
        {"plateType", "carPlaceCity"},
        {"conditionGradeSmall", "conditionGradeSmall"},
        {"carSourceID", "carSourceID"},
        {"priceStatus", "state"}},
       [](const DemoDealerClient& c, const DemoDealer& who) { return c.items(who, "/MyBookmarked/MyAttention.ashx"); }},
      {"出价的车",
       "/ChannelData/GetMyBidCarDetail.ashx",
       "auctionId",
       {{"plateType", "carPlaceCity"}, {"conditionGradeSmall", "conditionGradeSmall"}},
       [](const DemoDealerClient& c, const DemoDealer& who) { return c.items(who, "/MyBookmarked/MyCarBid.ashx"); }},
      {"拍到的车",
       "/ChannelData/GetEndAuctionDetail.ashx",
       "auctionId",
       {{"buyPrice", "carPrice"},
        {"draftTime", "dealTime"},
        {"orderSerial", "orderSerial"},
        {"plateType", "carPlaceCity"},
        {"conditionGradeSmall", "conditionGradeSmall"}},
       [](const DemoDealerClient& c, const DemoDealer& who) {
         return c.items(who, "/MyBookmarked/MyCarBuy.ashx", json{{"after", "0"}});
       }},
      {"卖出的车",
       "/MyBookmarked/GetSellerDetail.ashx",
       "publish_id",
       {{"sell_price", "sellPrice"}, {"sell_time", "sellTime"}, {"car_name", "auctionName"}, {"mileage", "mile"},
        {"price", "highPrice"}},
       [](const DemoDealerClient& c, const DemoDealer& who) { return c.soldList(who); }},
  };
  return lists;
}

// A decimal text in units of 10^-places; signed ("-2000"); -1 for anything else.
long long amount(const std::string& text, int places) { return app::test::signedScaledDecimal(text, places); }

// What an order page's money figures say of one another: the payable total is the car price and
// both fees less an amount agreed in arbitration (rounded to 100 yuan), the commission paid with it;
// nothing is paid before payment, and after it the payable total less the voucher and the prize; a
// lottery is offered only by a listing with one, after payment; the voucher is the car's promotion.
void checkOrderFigures(Findings& found, const std::string& what, const json& row, const json& o) {
  const auto yuan = [&](const char* key) { return amount(textOf(o, key), 2); };
  const auto tenThousands = [&](const char* key) { return amount(textOf(o, key), 4); };
  const auto report = [&](const std::string& line) { found.push_back(what + ": " + line); };
  if (textOf(o, "isTradeServiceFee") != "0") report("a commission taken from the deposit, which no record takes");
  const long long lines = tenThousands("carPrice") * 100 + yuan("tradeServiceFee") + yuan("serviceDeliveryFee") -
                          yuan("arbitrationBargainAmount");
  if (tenThousands("copePayTotal") != (lines + 5000) / 10000 * 100) {
    report("copePayTotal " + textOf(o, "copePayTotal") + ", not its lines");
  }
  const std::string status = textOf(o, "publishStatus");
  const bool failedUnpaid = textOf(o, "tstBuyerResult") == "3" && status == "1";
  const long long paid = status == "1" || failedUnpaid
                             ? 0
                             : std::max(0LL, tenThousands("copePayTotal") - yuan("voucherFee") / 100 - yuan("lotteryAmount") / 100);
  if (tenThousands("payTotal") != paid) report("payTotal " + textOf(o, "payTotal") + ", not " + std::to_string(paid) + " yuan");
  if (textOf(o, "canLottery") != "0" && textOf(o, "isLottery") != "1") report("a lottery its listing never carried");
  if (textOf(o, "canLottery") != "0" && status == "1") report("a lottery before payment");
  if (textOf(row, "isLottery") != (textOf(o, "canLottery") == "1" ? "1" : "0")) {
    report("the row's lottery badge " + textOf(row, "isLottery") + ", its page's canLottery " + textOf(o, "canLottery"));
  }
  // A voucher is taken off the paid total; the older order cells would read it as credited to the
  // deposit (充值到保证金中) for a car paid to its seller, for which no 代金券充值 record is made.
  if (yuan("voucherFee") > 0 && textOf(o, "productType") != "4" && std::atoi(textOf(o, "carSourceType").c_str()) <= 0) {
    report("a voucher that reads as credited to the deposit, which no record credits");
  }
  if (textOf(o, "voucherFee") != textOf(o, "promotionFee")) {
    report("voucher " + textOf(o, "voucherFee") + ", its car's promotion " + textOf(o, "promotionFee"));
  }
}

// The figures a car list row shows beside its car page's keys.
const std::vector<std::pair<const char*, const char*>>& carRowFigures() {
  static const std::vector<std::pair<const char*, const char*>> figures = {
      {"pricesStart", "startPrice"},         {"carPlaceCity", "carPlaceCity"}, {"kilometers", "mile"},
      {"conditionGradeSmall", "conditionGradeSmall"}, {"carSourceID", "carSourceID"}, {"auctionTitle", "auctionName"},
      {"isAttention", "isAttention"}};
  return figures;
}

// A page's figure as a row tells it: the my-cars rows write a car without plates (its page's "未上")
// as the plate text "0".
std::string figureOfPage(const std::string& rowKey, const json& page, const char* pageKey) {
  const std::string figure = textOf(page, pageKey);
  return rowKey == "plateType" && figure == "未上" ? "0" : figure;
}

void compareFigures(Findings& found, const std::string& what, const json& row, const json& page,
                    const std::vector<std::pair<const char*, const char*>>& figures) {
  for (const auto& [rowKey, pageKey] : figures) {
    if (textOf(row, rowKey) != figureOfPage(rowKey, page, pageKey)) {
      found.push_back(what + ": " + rowKey + " " + textOf(row, rowKey) + ", its page's " + pageKey + " " +
                      textOf(page, pageKey));
    }
  }
}

class DemoSweep : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(applySeed(server_, "default"));
    dealers_.push_back(client_.signIn(kDemoDealerLogin, kDemoDealerPassword));
    dealers_.push_back(client_.signIn("lowfund", "lowfund2016"));
    ASSERT_NO_FATAL_FAILURE(signUp("13912345678", "135790"));
    dealers_.push_back(client_.signIn("13912345678", "135790"));
    for (const auto& dealer : dealers_) ASSERT_FALSE(dealer.session.empty()) << dealer.login;
  }

  // Signs a new dealer up with the code the marketplace texts (printed by the demo).
  void signUp(const std::string& mobile, const std::string& password) {
    testing::internal::CaptureStdout();
    const json sent = client_.post("/LogIn/RegistService.ashx", {{"op", "vcode"}, {"mobile", mobile}});
    const std::string printed = testing::internal::GetCapturedStdout();
    ASSERT_EQ(textOf(sent["data"], "Msg"), "发送成功") << sent.dump();
    std::smatch code;
    ASSERT_TRUE(std::regex_search(printed, code, std::regex("code (\\d{6})"))) << printed;
    const json form = {{"cityid", "310100"}, {"mobile", mobile},  {"pwd", password},    {"rcode", ""},
                       {"realname", "周新"}, {"source", "2"},     {"vcode", code[1].str()}};
    const json done = client_.post("/LogIn/RegistService.ashx", {{"op", "regist"}, {"json", form.dump()}});
    ASSERT_EQ(textOf(done["data"], "Msg"), "注册成功") << done.dump();
  }

  // A day on the demo's clock: hourly, a car waiting for its bidding starts, rivals bid on it and
  // every dealer bids once at the price it sees; every other hour one of the dealers in turn bids
  // again and the round ends in a deal for him at once; the other rounds run their course as the
  // hours pass. The cars each dealer's bid was taken on, by login.
  std::map<std::string, std::set<std::string>> simulateADay() {
    std::map<std::string, std::set<std::string>> taken;
    std::set<std::string> started;
    for (int hour = 0; hour < 24; ++hour) {
      if (hour < 8) {
        std::string car;
        for (const auto& lot : client_.get("/demo/live-auction").value("cars", json::array())) {
          if (textOf(lot, "phase") == "waiting" && !started.count(textOf(lot, "publishId")) && car.empty()) {
            car = textOf(lot, "publishId");
          }
        }
        if (!car.empty() && textOf(client_.control({{"action", "start"}, {"publishId", car}}), "result") == "0") {
          started.insert(car);
          for (int i = 0; i < hour % 3 + 1; ++i) client_.control({{"action", "bid"}, {"publishId", car}});
          for (const auto& dealer : dealers_) {
            std::string price;
            for (const auto& each : client_.get("/demo/live-auction").value("cars", json::array()))
              if (textOf(each, "publishId") == car) price = textOf(each, "price");
            const json bid = client_.post(
                "/AuctionBid/AuctionBidPrice.ashx",
                {{"sessionId", dealer.session},
                 {"req", json{{"auctionId", car}, {"currentPrice", price}, {"op", "auc1"}, {"pd", 500}}.dump()}});
            if (textOf(bid["data"], "result") == "0") taken[dealer.login].insert(car);
          }
          if (hour % 2 == 0) {
            const DemoDealer& winner = dealers_[static_cast<std::size_t>(hour / 2) % dealers_.size()];
            if (textOf(client_.control({{"action", "bid"}, {"publishId", car}, {"vendorId", winner.vendorId}}), "result") == "0") {
              taken[winner.login].insert(car);
              client_.control({{"action", "end"}, {"publishId", car}, {"outcome", "deal"}});
            }
          }
        }
      }
      EXPECT_EQ(textOf(client_.control({{"action", "clock"}, {"seconds", "3600"}}), "result"), "0");
    }
    return taken;
  }

  // A dealer's walk: every list against the pages its rows open and the counts served beside it.
  Findings walk(const DemoDealer& who) {
    Findings found;
    std::map<std::string, json> lists;  // by name, as walked
    std::map<std::string, json> orders;  // the bought cars' order pages, by publish id
    std::set<std::string> won;          // the bid pages that read the dealer's highest price dealt
    for (const auto& list : listsOfPages()) {
      const json rows = list.rows(client_, who);
      lists[list.name] = rows;
      for (const auto& row : rows) {
        const std::string id = textOf(row, list.idKey);
        const std::string what = std::string(list.name) + " " + id + " " + textOf(row, "auctionTitle") + textOf(row, "car_name");
        const json page = client_.detail(who, list.pagePath, id);
        if (textOf(page, "result") != "0") {
          found.push_back(what + " does not open: " + page.dump().substr(0, 200));
          continue;
        }
        const json& data = page["data"];
        compareFigures(found, what, row, data, list.figures);
        if (std::string(list.name) == "拍到的车") {
          orders[id] = data;
          checkOrderFigures(found, what, row, data);
        }
        if (std::string(list.name) == "卖出的车") {
          // A car sold on was bought and handed over first; its sold page tells its order's paid
          // total and the price marked on it.
          const auto bought = orders.find(id);
          if (bought == orders.end()) {
            found.push_back(what + " was never bought");
          } else {
            if (textOf(bought->second, "publishStatus") != "3") found.push_back(what + " sold before it was handed over");
            if (textOf(data, "payTotal") != textOf(bought->second, "payTotal")) {
              found.push_back(what + ": payTotal " + textOf(data, "payTotal") + ", its order's " + textOf(bought->second, "payTotal"));
            }
            if (textOf(row, "sell_price") != "0" && textOf(data, "sellPrice") != textOf(bought->second, "sellPrice")) {
              found.push_back(what + ": sellPrice " + textOf(data, "sellPrice") + ", its order's " + textOf(bought->second, "sellPrice"));
            }
          }
        }
        if (std::string(list.name) == "出价的车") {
          // The dealer's own price, and the round's end as the page tells it: a row of an ended
          // round reads finished on its page.
          const std::string mine = textOf(data, "myPrice").empty() ? textOf(data, "myTenderPrice") : textOf(data, "myPrice");
          if (textOf(row, "buyPrice") != mine) found.push_back(what + ": buyPrice " + textOf(row, "buyPrice") + ", its page's " + mine);
          const bool finished = textOf(data, "returnType") != "0" && !textOf(data, "returnType").empty();
          if ((textOf(row, "auctionStatus") == "2") != finished) {
            found.push_back(what + ": auctionStatus " + textOf(row, "auctionStatus") + ", its page's returnType " + textOf(data, "returnType"));
          }
          if (textOf(data, "isHighPrice") == "1" && textOf(data, "returnType") == "3") won.insert(id);
        }
      }
    }
    // A round the dealer won is a car the dealer bought, and a car bought in a round the dealer bid
    // in is one the dealer won.
    std::set<std::string> bought, bidOn;
    for (const auto& row : lists["拍到的车"]) bought.insert(textOf(row, "auctionId"));
    for (const auto& row : lists["出价的车"]) bidOn.insert(textOf(row, "auctionId"));
    for (const auto& id : won)
      if (!bought.count(id)) found.push_back("出价的车 " + id + " reads won, and is not among the cars bought");
    for (const auto& id : bought)
      if (bidOn.count(id) && !won.count(id)) found.push_back("拍到的车 " + id + " is bought, and its bid page does not read won");

    // Coupons of each kind; a used one names a bought car and is dated at or after its deal.
    std::multimap<std::string, std::string> dealDays;
    for (const auto& row : lists["拍到的车"]) dealDays.emplace(textOf(row, "auctionTitle"), textOf(row, "draftTime").substr(0, 10));
    const json unused = client_.coupons(who, 1);
    for (const auto& coupon : client_.coupons(who, 2)) {
      const std::string name = textOf(coupon, "useCarName");
      bool afterItsDeal = false;
      const auto [from, to] = dealDays.equal_range(name);
      for (auto it = from; it != to; ++it) afterItsDeal = afterItsDeal || textOf(coupon, "datePoint") >= it->second;
      if (!afterItsDeal) {
        found.push_back("used coupon " + textOf(coupon, "couponId") + " dated " + textOf(coupon, "datePoint") + " names " + name +
                        (from == to ? ", no car the dealer bought" : ", bought only after that"));
      }
    }
    client_.coupons(who, 3);
    // The used coupons are the paid orders' vouchers, each on its order's car at its value.
    std::multiset<std::pair<std::string, std::string>> used, vouchers;
    for (const auto& coupon : client_.coupons(who, 2)) used.insert({textOf(coupon, "useCarName"), textOf(coupon, "faceValue")});
    for (const auto& [id, o] : orders) {
      const std::string status = textOf(o, "publishStatus");
      if ((status == "2" || status == "3") && amount(textOf(o, "voucherFee"), 2) > 0)
        vouchers.insert({textOf(o, "auctionName"), textOf(o, "voucherFee")});
    }
    if (used != vouchers) {
      found.push_back("the used coupons (" + std::to_string(used.size()) + ") are not the paid orders' vouchers (" +
                      std::to_string(vouchers.size()) + ")");
    }

    // The counts the centre and the count endpoint serve.
    const json centre = client_.centre(who);
    const std::pair<const char*, std::size_t> counts[] = {
        {"attentionNum", lists["关注的车"].size()}, {"bidNum", lists["出价的车"].size()},
        {"buyNum", lists["拍到的车"].size()},       {"saleNum", lists["卖出的车"].size()},
        {"couponNum", unused.size()}};
    for (const auto& [key, size] : counts) {
      if (textOf(centre, key) != std::to_string(size)) {
        found.push_back(std::string("the centre's ") + key + " " + textOf(centre, key) + ", its list's " + std::to_string(size));
      }
    }
    const json counted = client_.post("/increment/GetCarCount.ashx",
                                      {{"dealer_id", who.vendorId},
                                       {"token", platform::md5Lower(std::string(kTokenSalt) + who.vendorId)},
                                       {"sessionId", who.session}})
                             .value("data", json::object());
    std::size_t priced = 0;
    for (const auto& row : lists["卖出的车"]) priced += textOf(row, "sell_price") != "0";
    const std::pair<const char*, std::size_t> carCounts[] = {
        {"attention_cnt", lists["关注的车"].size()}, {"bid_cnt", lists["出价的车"].size()},
        {"bought_cnt", lists["拍到的车"].size()},    {"selled_cnt", priced},
        {"selling_cnt", lists["卖出的车"].size() - priced}};
    for (const auto& [key, size] : carCounts) {
      if (textOf(counted, key) != std::to_string(size)) {
        found.push_back(std::string("the car count's ") + key + " " + textOf(counted, key) + ", its list's " + std::to_string(size));
      }
    }

    walkCars(who, found);
    walkHall(who, found);
    return found;
  }

  // The car list of each city, all cities together and the recommendations: each row opens as a car
  // on sale with the row's figures, and the cities' lists together are the whole list.
  void walkCars(const DemoDealer& who, Findings& found) {
    std::set<std::string> whole, byCity;
    for (const auto& row : client_.carList(who).value("auctionListEntity", json::array())) whole.insert(textOf(row, "id"));
    const auto openRow = [&](const std::string& what, const json& row) {
      const json page = client_.detail(who, "/ChannelData/GetAuctionDetail.ashx", textOf(row, "id"));
      if (textOf(page, "result") != "0") return found.push_back(what + " does not open: " + page.dump().substr(0, 200));
      compareFigures(found, what, row, page["data"], carRowFigures());
    };
    for (const char* city : {"201", "2401", "2601", "3001", "2501", "501", "1201", "502"}) {
      for (const auto& row : client_.carList(who, city).value("auctionListEntity", json::array())) {
        byCity.insert(textOf(row, "id"));
        openRow(std::string("the car list of ") + city + ": " + textOf(row, "id"), row);
      }
    }
    if (byCity != whole) found.push_back("the cities' car lists are not the list of every city");
    for (const char* home : {"1", "0"}) {
      const json reply = client_.post("/ChannelData/Recommend.ashx", {{"sessionId", who.session}, {"home", home}});
      for (const auto& row : reply["data"].value("auctionListEntity", json::array())) {
        openRow(std::string("a recommendation (home ") + home + "): " + textOf(row, "id"), row);
      }
    }
  }

  // Each hall row against the cars of its sale: its count, the cars followed, its state and its
  // time come from the cars that start on its day (a car bidding is today's).
  void walkHall(const DemoDealer& who, Findings& found) {
    const std::string today = client_.list(who, "/MyBookmarked/MyCarBid.ashx").value("ticks", "").substr(0, 10);
    struct Expected {
      int cars = 0, followed = 0;
      bool bidding = false, waiting = false;
      std::time_t starts = 0;
    };
    std::set<std::pair<std::string, bool>> walked;
    for (const auto& row : client_.hall(who)) {
      const bool circle = textOf(row, "channelType") == "1";
      const bool tomorrow = std::atoi(textOf(row, "beginTime").c_str()) >= 100;
      const std::string id = textOf(row, "id");
      const std::string what = "the hall's " + textOf(row, "channelTitle") + (tomorrow ? " (tomorrow)" : "");
      Expected expected[2];  // today's, tomorrow's
      if (walked.insert({id, circle}).second) {
        // The sale's cars: every row has an id of its own, and the one row of this id counts them all.
        int listed = 0;
        for (const auto& other : client_.hall(who))
          if (textOf(other, "id") == id && (textOf(other, "channelType") == "1") == circle) listed += std::atoi(textOf(other, "auctionSum").c_str());
        const json cars = client_.carList(who, "0", id, circle ? 1 : 0).value("auctionListEntity", json::array());
        if (static_cast<int>(cars.size()) != listed) {
          found.push_back(what + ": its rows count " + std::to_string(listed) + ", its car list holds " + std::to_string(cars.size()));
        }
      }
      const json cars = client_.carList(who, "0", id, circle ? 1 : 0).value("auctionListEntity", json::array());
      for (const auto& car : cars) {
        const json page = client_.detail(who, "/ChannelData/GetAuctionDetail.ashx", textOf(car, "id"))["data"];
        const std::string state = textOf(page, "state");
        const bool ofTomorrow = state != "3" && textOf(page, "priceStartTime").substr(0, 10) > today;
        Expected& day = expected[ofTomorrow ? 1 : 0];
        ++day.cars;
        day.followed += textOf(page, "isAttention") == "1";
        day.bidding = day.bidding || state == "3";
        day.waiting = day.waiting || state == "1";
        const std::time_t starts = secondsOfLocal(textOf(page, "priceStartTime"));
        if (day.starts == 0 || starts < day.starts) day.starts = starts;
      }
      const Expected& day = expected[tomorrow ? 1 : 0];
      const std::string status = tomorrow ? "0" : day.bidding ? "1" : day.waiting ? "2" : "0";
      std::tm local{};
      localtime_r(&day.starts, &local);
      const std::pair<std::string, std::string> figures[] = {
          {"auctionSum", std::to_string(day.cars)},
          {"attentionNum", std::to_string(day.followed)},
          {"channelStatus", status},
          {"beginTime", std::to_string((tomorrow ? 100 : 0) + local.tm_hour)},
          {"beginMinTime", localTimeTextAt(day.starts, "%M")}};
      for (const auto& [key, value] : figures) {
        if (textOf(row, key.c_str()) != value) found.push_back(what + ": " + key + " " + textOf(row, key.c_str()) + ", its cars' " + value);
      }
    }
  }

  // Every dealer's deposit follows from its records: the records add up to the balance shown (the
  // deposit page's and the centre's), each record's balance is the one before it moved by its
  // amount, and what is frozen is what the records froze less what they released.
  Findings walkDeposit(const DemoDealer& who) {
    Findings found;
    const json detail = client_.deposit(who);
    const json records = client_.records(who);
    const auto cents = [](const json& value) { return amount(app::test::valueText(value), 2); };
    long long frozen = 0;
    long long balance = 0;
    for (std::size_t i = records.size(); i-- > 0;) {  // oldest first
      const json& record = records[i];
      const long long amount = cents(record["billAmount"]);
      const int kind = record.value("guaFundBillType", 0);
      balance += amount;
      if (cents(record["currActiveBalance"]) != balance) {
        found.push_back("record " + textOf(record, "id") + " " + textOf(record, "billDetail") + ": balance " +
                        textOf(record, "currActiveBalance") + " after " + textOf(record, "billAmount") + ", not " +
                        std::to_string(balance / 100) + "." + std::to_string(balance % 100));
      }
      // A freeze takes its amount from the balance into what is frozen; a release gives it back.
      if (kind == 2 || kind == 12 || kind == 3 || kind == 13) frozen -= amount;
    }
    if (cents(detail["currActiveBalance"]) != balance) {
      found.push_back("the balance shown " + textOf(detail, "currActiveBalance") + ", the records' " + std::to_string(balance / 100));
    }
    if (textOf(client_.centre(who), "fund") != textOf(detail, "currActiveBalance")) {
      found.push_back("the centre's deposit " + textOf(client_.centre(who), "fund") + ", the deposit page's " +
                      textOf(detail, "currActiveBalance"));
    }
    if (cents(detail["currFreezeBalance"]) != frozen) {
      found.push_back("the frozen amount shown " + textOf(detail, "currFreezeBalance") + ", the records' " + std::to_string(frozen / 100));
    }
    return found;
  }

  // Every dealer walked at the start and again after a day; what each walk finds stays is reported.
  void sweepAtStartAndAfterADay(const std::function<Findings(const DemoDealer&)>& walker) {
    const auto boughtByAll = [this] {
      std::size_t bought = 0;
      for (const auto& dealer : dealers_) bought += client_.items(dealer, "/MyBookmarked/MyCarBuy.ashx", json{{"after", "0"}}).size();
      return bought;
    };
    const std::size_t boughtAtStart = boughtByAll();
    for (const char* when : {"at start", "after a day"}) {
      if (std::string(when) == "after a day") {
        simulateADay();
        EXPECT_GT(boughtByAll(), boughtAtStart) << "the day made no deal for the dealers walked";
      }
      for (const auto& dealer : dealers_) {
        const Findings found = settled([&] { return walker(dealer); });
        EXPECT_TRUE(found.empty()) << dealer.login << " " << when << ":" << joined(found);
      }
    }
  }

  Server server_;
  DemoDealerClient client_{server_.port()};
  std::vector<DemoDealer> dealers_;
};

TEST_F(DemoSweep, EveryListAgreesWithItsPagesAndCountsAtStartAndAfterADay) {
  sweepAtStartAndAfterADay([this](const DemoDealer& dealer) { return walk(dealer); });
}

// Each dealer's deposit: its balance, frozen amount and every record's running balance follow
// from its own top-ups, freezes, releases and charges.
TEST_F(DemoSweep, EveryDepositFollowsFromItsRecordsAtStartAndAfterADay) {
  sweepAtStartAndAfterADay([this](const DemoDealer& dealer) { return walkDeposit(dealer); });
}

// A round's result stays under its listing: a round that ended below the reserve keeps every
// dealer's bids on it while it waits for the seller and after.
TEST_F(DemoSweep, EveryBidOfTheDayStaysOnTheBidListWithItsResult) {
  const auto taken = simulateADay();
  ASSERT_FALSE(taken.empty()) << "no dealer's bid was taken";
  for (const auto& dealer : dealers_) {
    auto bids = taken.find(dealer.login);
    if (bids == taken.end()) continue;
    std::set<std::string> listed;
    for (const auto& row : client_.items(dealer, "/MyBookmarked/MyCarBid.ashx")) listed.insert(textOf(row, "auctionId"));
    for (const auto& car : bids->second) {
      SCOPED_TRACE(dealer.login + " " + car);
      EXPECT_EQ(listed.count(car), 1u) << "a car bid on is no longer on the bid list";
      const json page = client_.detail(dealer, "/ChannelData/GetMyBidCarDetail.ashx", car);
      ASSERT_EQ(textOf(page, "result"), "0") << page.dump();
      EXPECT_NE(textOf(page["data"], "returnType"), "0") << "a round of a day ago reads as not finished";
    }
  }
}

}  // namespace
}  // namespace demo::sweep_test
