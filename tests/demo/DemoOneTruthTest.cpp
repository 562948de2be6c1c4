// Pages of the demo marketplace that tell one thing from two sides agree: a city's emission
// standard and the cities a level may move into, a valuation and the age and mileage of its car,
// the notices of wins and the dealer's deals; and every page the client opens is served where the
// client opens it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "demo/CarCatalogue.h"
#include "demo/CoreEndpoints.h"
#include "demo/Server.h"
#include "demo/ValuationEndpoints.h"
#include "platform/foundation/Crypto.h"
#include "tests/demo/DemoDealerClient.h"
#include "tests/demo/ListedTrims.h"

namespace demo::one_truth_test {
namespace {

using app::test::DemoDealer;
using app::test::DemoDealerClient;
using app::test::textOf;
using nlohmann::json;

class DemoOneTruth : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(applySeed(server_, "default")); }

  json lookup(const DemoDealer& who, const std::string& path, const std::string& req) {
    const json reply = client_.post(path, {{"sessionID", who.session}, {"req", req}});
    EXPECT_EQ(textOf(reply, "result"), "0") << path << " " << req << " " << reply.dump();
    return reply.value("data", json::object());
  }
  json increment(const std::string& path, const std::string& key, const std::string& value) {
    return client_.increment(path, key, value);
  }

  Server server_;
  DemoDealerClient client_{server_.port()};
};

// A city's own page names the standard it sets, and a level's list holds exactly the cities whose
// standard that level meets: every city of the picker, at every level.
TEST_F(DemoOneTruth, ACityHasOneEmissionStandardOnBothPages) {
  const DemoDealer who = client_.signIn(kDemoDealerLogin, kDemoDealerPassword);
  std::map<int, std::set<std::string>> accepting;  // by level
  for (const int level : {5, 4, 3, 2}) {
    const json provinces = lookup(who, "/QueryServices/QueryCityByEmission.ashx", std::to_string(level))["Data"];
    for (const auto& province : provinces) {
      for (const auto& city : province["Citys"]) accepting[level].insert(textOf(city, "value"));
    }
  }
  const std::map<std::string, int> levels = {{"国二", 2}, {"国三", 3}, {"国四", 4}, {"国五", 5}};
  int cities = 0;
  const json areas = lookup(who, "/QueryServices/QueryAreas.ashx", "")["cityList"];
  for (const auto& province : areas) {
    for (const auto& city : province["series"]) {
      const std::string name = textOf(city, "city_name");
      const std::string standard =
          textOf(lookup(who, "/QueryServices/QueryEmissionByCity.ashx", textOf(city, "city_code")), "EmissionStander");
      SCOPED_TRACE(name + " requires " + standard);
      ASSERT_EQ(levels.count(standard), 1u);
      for (const auto& [level, names] : accepting) {
        EXPECT_EQ(names.count(name), level >= levels.at(standard) ? 1u : 0u) << "level " << level;
      }
      ++cities;
    }
  }
  EXPECT_GT(cities, 10);
  EXPECT_LT(accepting[2].size(), accepting[3].size());
  EXPECT_LT(accepting[4].size(), accepting[5].size());
}

// Across a series, an own trim of a newer model year never costs less new than one of an older
// year, so a newer car registered later and driven less is never valued below an older one of the
// same series. The listed cars' own models are priced from their reserves and stand by the own
// trims of their own year, so they keep the rule only as every trim does: a car of any trim is
// valued lower the older it is and the more it has been driven.
TEST_F(DemoOneTruth, ANewerOrLessDrivenCarIsNeverValuedBelowAnOlderOne) {
  const std::set<std::string> listedModels = test::listedTrimIds();
  ASSERT_GT(listedModels.size(), 20u);
  struct Trim {
    std::string id, name;
    int year;
    double newPrice;
  };
  const std::time_t now = std::time(nullptr);
  const auto value = [&](const Trim& trim, int registered, int band) {
    const auto quotes = demoValuationQuotes(trim.id, std::to_string(registered) + "-6-1", band, "110100", now);
    return quotes.empty() ? -1.0 : quotes.front().retail;
  };
  int series = 0, pairs = 0;
  for (const auto& letter : increment("/increment/getmodels.ashx", "", "")) {
    for (const auto& brand : letter["content"]) {
      for (const auto& maker : increment("/increment/getmodelserials.ashx", "modelname", textOf(brand, "modelname"))) {
        for (const auto& serial : maker["content"]) {
          std::vector<Trim> trims;
          for (const auto& year : increment("/increment/getserialtrims.ashx", "serialid", textOf(serial, "serialid"))) {
            for (const auto& t : year["content"]) {
              trims.push_back({textOf(t, "fld_trimid"), textOf(t, "fld_trim"), std::atoi(textOf(year, "year").c_str()),
                               std::atof(textOf(t, "fld_redcode").c_str())});
            }
          }
          ++series;
          for (const auto& trim : trims) {
            SCOPED_TRACE(trim.name + " (" + trim.id + ")");
            EXPECT_GT(value(trim, trim.year + 1, 3), value(trim, trim.year, 3));
            EXPECT_GT(value(trim, trim.year + 1, 3), value(trim, trim.year + 1, 4));
          }
          for (const auto& newer : trims) {
            for (const auto& older : trims) {
              if (newer.year <= older.year || listedModels.count(newer.id) || listedModels.count(older.id)) continue;
              SCOPED_TRACE(newer.name + " (" + newer.id + ") against " + older.name + " (" + older.id + ")");
              EXPECT_GE(newer.newPrice, older.newPrice);
              // Registered in its model year against the older one in its own, driven less.
              EXPECT_GE(value(newer, newer.year + 1, 3), value(older, older.year, 4));
              ++pairs;
            }
          }
        }
      }
    }
  }
  EXPECT_GT(series, 100);
  EXPECT_GT(pairs, 1000);
}

// Each win is told by a notice naming the car the dealer bought, one per order; a deal made now adds
// its notice, unread until opened. No notice names a win the dealer never had.
TEST_F(DemoOneTruth, TheNoticesOfWinsAreTheDealersDeals) {
  const DemoDealer who = client_.signIn(kDemoDealerLogin, kDemoDealerPassword);
  const auto notices = [&] {
    const json reply = client_.post("/Activity/GetPushNotificationList.ashx", {{"sessionId", who.session}});
    EXPECT_EQ(textOf(reply, "result"), "0") << reply.dump();
    return reply["data"].value("list", json::array());
  };
  const std::regex win("恭喜您拍到“(.+)”.*");
  const auto wins = [&] {
    std::multiset<std::string> named;
    for (const auto& notice : notices()) {
      std::smatch car;
      const std::string title = textOf(notice, "messageTitle");
      if (std::regex_match(title, car, win)) named.insert(car[1].str());
    }
    return named;
  };
  const auto bought = [&] {
    std::multiset<std::string> cars;
    for (const auto& row : client_.items(who, "/MyBookmarked/MyCarBuy.ashx", json{{"after", "0"}})) {
      cars.insert(textOf(row, "auctionTitle"));
    }
    return cars;
  };
  const auto before = bought();
  ASSERT_GT(before.size(), 5u);
  EXPECT_EQ(wins(), before);
  json times = json::array();
  for (const auto& notice : notices()) times.push_back(textOf(notice, "sendTime"));
  EXPECT_TRUE(std::is_sorted(times.rbegin(), times.rend())) << "newest first: " << times.dump();

  // A deal now: its notice comes with its order, unread, and opens as read.
  const std::string car = "31002";
  ASSERT_EQ(textOf(client_.control({{"action", "start"}, {"publishId", car}}), "result"), "0");
  ASSERT_EQ(textOf(client_.control({{"action", "bid"}, {"publishId", car}, {"vendorId", who.vendorId}}), "result"), "0");
  ASSERT_EQ(textOf(client_.control({{"action", "end"}, {"publishId", car}, {"outcome", "deal"}}), "result"), "0");
  const auto after = bought();
  ASSERT_EQ(after.size(), before.size() + 1);
  EXPECT_EQ(wins(), after);
  const json list = notices();
  const std::string title = textOf(client_.detail(who, "/ChannelData/GetEndAuctionDetail.ashx", car)["data"], "auctionName");
  const auto fresh = std::find_if(list.begin(), list.end(), [&](const json& n) {
    return textOf(n, "messageTitle").find("“" + title + "”") != std::string::npos && textOf(n, "isRead") == "0";
  });
  ASSERT_NE(fresh, list.end()) << title << " in " << list.dump();
  const json read = client_.post("/Activity/PushNotificationLongIsRead.ashx",
                                 {{"sessionId", who.session}, {"req", json{{"pushnotificationid", textOf(*fresh, "id")}}.dump()}});
  EXPECT_EQ(textOf(read, "result"), "0") << read.dump();
  for (const auto& notice : notices()) {
    if (textOf(notice, "id") == textOf(*fresh, "id")) {
      EXPECT_EQ(textOf(notice, "isRead"), "1");
    }
  }

  // A dealer who never bought has no notice of a win.
  const DemoDealer other = client_.signIn("lowfund", "lowfund2016");
  const json reply = client_.post("/Activity/GetPushNotificationList.ashx", {{"sessionId", other.session}});
  const std::size_t otherBought = client_.items(other, "/MyBookmarked/MyCarBuy.ashx", json{{"after", "0"}}).size();
  std::size_t otherWins = 0;
  for (const auto& notice : reply["data"].value("list", json::array())) {
    otherWins += std::regex_match(textOf(notice, "messageTitle"), win) ? 1 : 0;
  }
  EXPECT_EQ(otherWins, otherBought);
}

// The web pages the client's pages open, found in the client's own sources: each is served under
// both roots the client addresses (the main API host and the mobile web host, "/m/").
TEST_F(DemoOneTruth, EveryPageTheClientOpensIsServed) {
  const char* source = std::getenv("KDM_SOURCE_DIR");
  ASSERT_NE(source, nullptr) << "ctest sets KDM_SOURCE_DIR to the source tree";
  const std::filesystem::path root(source);
  const std::regex page(R"re("(?:HtmlPage/)?([A-Za-z]+\.html)")re");
  std::set<std::string> pages;
  bool deliveryOpened = false;
  for (const char* folder : {"account", "app", "auction", "cardetail", "core", "discovery", "login", "lookups", "money",
                             "mycars", "ui", "valuation"}) {
    if (!std::filesystem::exists(root / folder)) continue;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root / folder)) {
      const auto extension = entry.path().extension();
      if (extension != ".cpp" && extension != ".h") continue;
      std::ifstream in(entry.path(), std::ios::binary);
      std::stringstream text;
      text << in.rdbuf();
      const std::string code = text.str();
      for (auto it = std::sregex_iterator(code.begin(), code.end(), page); it != std::sregex_iterator(); ++it) {
        pages.insert((*it)[1].str());
      }
      deliveryOpened = deliveryOpened || code.find("\"Order/DeliverySchedule.aspx?orderid=\"") != std::string::npos;
    }
  }
  for (const char* known : {"Protocol.html", "CommonProblems.html", "Condition.html", "About.html", "DisputeRules.html",
                            "CommonProblemsMargin.html", "CommonProblemsVoucher.html"}) {
    EXPECT_EQ(pages.count(known), 1u) << known << " not found in the client: the scan misses pages";
  }
  EXPECT_TRUE(deliveryOpened);

  const DemoDealer who = client_.signIn(kDemoDealerLogin, kDemoDealerPassword);
  const json bought = client_.items(who, "/MyBookmarked/MyCarBuy.ashx", json{{"after", "0"}});
  ASSERT_FALSE(bought.empty());
  const std::string order =
      textOf(client_.detail(who, "/ChannelData/GetEndAuctionDetail.ashx", textOf(bought[0], "auctionId"))["data"],
             "orderSerial");
  std::vector<std::string> addresses;
  for (const auto& name : pages) addresses.push_back("HtmlPage/" + name);
  addresses.push_back("Order/DeliverySchedule.aspx?orderid=" + order + "&t=" + CoreMarket::pageToken(who.session, order));
  for (const auto& address : addresses) {
    for (const char* host : {"/", "/m/"}) {
      const auto reply = app::test::call(server_.port(), app::test::http::verb::get, host + address);
      EXPECT_EQ(reply.status, 200) << host << address;
      EXPECT_NE(reply.contentType.find("text/html"), std::string::npos) << host << address;
      EXPECT_NE(reply.body.find("<title>"), std::string::npos) << host << address << ": " << reply.body;
    }
  }
}

}  // namespace
}  // namespace demo::one_truth_test
