// The my-bid list's pages against the whole list: paged after each page's cursor, or through a car
// asked for, the pages hold the rows of the whole list in its order, and each tells the count of
// the whole list, on a catalogue where the dealer holds a price on many cars, ended ones included.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <utility>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "demo/CarCatalogue.h"
#include "demo/CoreEndpoints.h"
#include "demo/MyCarsEndpoints.h"
#include "demo/Server.h"
#include "tests/demo/DemoCall.h"

namespace demo::my_bid_list_paging_test {

using nlohmann::json;

class MyBidListPaging : public ::testing::Test {
 protected:
  void SetUp() override {
    market_ = installCoreEndpoints(server_);
    cars_ = std::make_shared<CarCatalogue>(server_.baseUrl());
    // Held still, so that every row tells the same server time as the whole list.
    cars_->setClock([] { return 0.0; });
    installMyCarsEndpoints(server_, market_, cars_);
    // A price on every other car (a tender on every third of them), on sale or ended.
    int n = 0;
    for (const auto& car : cars_->cars()) {
      if (n++ % 2 != 0) continue;
      cars_->update(car.publishId, [n](CatalogueCar& held) {
        auto& stake = held.stakes[kDemoDealerUserId];
        if (n % 3 == 0) {
          stake.myTenderPrice = held.startPrice;
        } else {
          stake.myPrice = held.highPrice;
        }
      });
    }
    session_ = market_->openSession(kDemoDealerLogin);
  }

  json page(const json& asked) {
    json req = asked;
    req["vendorId"] = kDemoDealerVendorId;
    const auto reply = app::test::call(server_.port(), app::test::http::verb::post, "/MyBookmarked/MyCarBid.ashx",
                                       app::test::formEncode({{"sessionId", session_}, {"req", req.dump()}}));
    const json body = json::parse(reply.body, nullptr, false);
    EXPECT_EQ(body.value("result", ""), "0") << reply.body;
    return body.value("data", json::object());
  }

  std::vector<json> wholeList() { return bidCarRows(*cars_, kDemoDealerUserId, cars_->wallTimeText()); }

  Server server_;
  std::shared_ptr<CoreMarket> market_;
  std::shared_ptr<CarCatalogue> cars_;
  std::string session_;
};

TEST_F(MyBidListPaging, PagesAfterEachCursorMakeTheWholeList) {
  const auto whole = wholeList();
  ASSERT_GT(whole.size(), 40u) << "enough rows for several pages";
  for (const int pageSize : {7, 20, 100}) {
    SCOPED_TRACE(pageSize);
    std::vector<json> paged;
    std::string cursor;
    for (int pages = 0; pages < 100; ++pages) {
      const json data = page({{"pageSize", std::to_string(pageSize)}, {"splitPoint", cursor}});
      EXPECT_EQ(data.value("count", -1), static_cast<int>(whole.size()));
      EXPECT_EQ(data.value("currentPage", -1), 0);
      const json& items = data["items"];
      for (const auto& item : items) paged.push_back(item);
      if (items.empty()) {
        // Past the end: nothing, and the cursor stays.
        EXPECT_EQ(data.value("splitPoint", ""), cursor);
        break;
      }
      EXPECT_LE(items.size(), static_cast<std::size_t>(pageSize));
      EXPECT_EQ(data.value("splitPoint", ""), items.back().value("auctionId", "")) << "the next cursor is the page's last row";
      cursor = data.value("splitPoint", "");
    }
    EXPECT_EQ(paged, whole);
  }
  // A cursor of no row of the list: nothing after it.
  const json unknown = page({{"pageSize", "20"}, {"splitPoint", "nosuchcar"}});
  EXPECT_TRUE(unknown["items"].empty());
  EXPECT_EQ(unknown.value("splitPoint", ""), "nosuchcar");
  EXPECT_EQ(unknown.value("count", -1), static_cast<int>(whole.size()));
}

TEST_F(MyBidListPaging, ALoadThroughACarAnswersWholePagesFromTheStart) {
  const auto whole = wholeList();
  ASSERT_GT(whole.size(), 40u);
  const std::size_t pageSize = 20;
  for (const std::size_t at : {std::size_t{0}, std::size_t{19}, std::size_t{20}, std::size_t{33}, whole.size() - 1}) {
    SCOPED_TRACE(at);
    const json data = page({{"pageSize", std::to_string(pageSize)}, {"splitPoint", ""}, {"currentPage", "0"},
                            {"currentPublishId", whole[at].value("auctionId", "")}});
    const std::size_t pages = at / pageSize + 1;
    const std::size_t rows = std::min(whole.size(), pages * pageSize);
    EXPECT_EQ(data.value("index", -1), static_cast<int>(at));
    EXPECT_EQ(data.value("currentPage", -1), static_cast<int>(pages));
    EXPECT_EQ(data.value("count", -1), static_cast<int>(whole.size()));
    EXPECT_EQ(data["items"], json(std::vector<json>(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(rows))));
    EXPECT_EQ(data.value("splitPoint", ""), whole[rows - 1].value("auctionId", ""));
  }
  // A car not on the list: the first page.
  const json data = page({{"pageSize", "20"}, {"splitPoint", ""}, {"currentPage", "0"}, {"currentPublishId", "nosuchcar"}});
  EXPECT_EQ(data["items"], json(std::vector<json>(whole.begin(), whole.begin() + 20)));
  EXPECT_EQ(data.value("index", -1), 0);
  EXPECT_EQ(data.value("currentPage", -1), 0);
}

// A page read after the cars changed holds the rows of the list as it stands then, not as it stood
// at the page before: a price on another car, a car taken out of the catalogue, a new car bid on.
TEST_F(MyBidListPaging, APageAfterCarsChangedHoldsTheListAsItStandsThen) {
  auto unbid = [this](bool last) {
    const auto all = cars_->cars();
    const auto notBid = [](const CatalogueCar& car) { return !car.stakes.count(kDemoDealerUserId); };
    const auto found = last ? std::find_if(all.rbegin(), all.rend(), notBid).base() - 1
                            : std::find_if(all.begin(), all.end(), notBid);
    return found->publishId;
  };
  auto bidOn = [this](const std::string& publishId) {
    cars_->update(publishId, [](CatalogueCar& held) { held.stakes[kDemoDealerUserId].myPrice = held.startPrice; });
  };
  const std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"a price on a car early in the list", [&] { bidOn(unbid(false)); }},
      {"a price on a car late in the list", [&] { bidOn(unbid(true)); }},
      {"a listed car taken out", [&] { cars_->remove({wholeList().back().value("auctionId", "")}); }},
      {"a new car bid on", [&] {
         const auto added = cars_->addToSale(cars_->cars().front().chanelId);
         ASSERT_TRUE(added);
         bidOn(added->publishId);
       }},
  };
  std::string cursor;
  for (const auto& [what, change] : changes) {
    SCOPED_TRACE(what);
    const json before = page({{"pageSize", "5"}, {"splitPoint", cursor}});
    cursor = before.value("splitPoint", "");
    change();
    const auto whole = wholeList();
    const auto after = std::find_if(whole.begin(), whole.end(),
                                    [&cursor](const json& row) { return row.value("auctionId", "") == cursor; });
    ASSERT_NE(after, whole.end());
    const auto from = after + 1;
    const auto to = whole.end() - from > 5 ? from + 5 : whole.end();
    const json next = page({{"pageSize", "5"}, {"splitPoint", cursor}});
    EXPECT_EQ(next.value("count", -1), static_cast<int>(whole.size()));
    EXPECT_EQ(next["items"], json(std::vector<json>(from, to)));
    const json through =
        page({{"pageSize", "5"}, {"currentPage", "0"}, {"currentPublishId", whole.back().value("auctionId", "")}});
    EXPECT_EQ(through.value("index", -1), static_cast<int>(whole.size()) - 1);
    EXPECT_EQ(through["items"], json(whole));
  }
}

// A page tells each of the dealer's deals as it stands when the page is served, though no car
// changed since the page before: a deal waits for payment, is paid, and is handed over, as the
// marketplace's time goes on.
TEST_F(MyBidListPaging, APageTellsEachDealAsItStandsWhenServed) {
  auto clock = std::make_shared<double>(0);
  cars_->setClock([clock] { return *clock; });
  const std::string dealt = cars_->wallTimeText();
  const std::string won = wholeList().front().value("auctionId", "");
  cars_->update(won, [&dealt](CatalogueCar& held) {
    held.state = "2";
    held.bidEndsAt.reset();  // its round is over
    held.order = CarCatalogue::newOrder(held, kDemoDealerUserId, "DDT-PAGE", dealt, CarCatalogue::hundreds(held.startPrice) + 10);
  });
  auto rowOf = [&won](const json& items) {
    for (const auto& row : items)
      if (row.value("auctionId", "") == won) return row;
    return json();
  };
  std::vector<std::string> told;
  for (const double at : {0.0, CarCatalogue::kPayAfterDealSeconds + 1.0, CarCatalogue::kHandOverAfterDealSeconds + 1.0}) {
    SCOPED_TRACE(at);
    *clock = at;
    const json served = page({});
    const json whole = rowOf(json(wholeList()));
    ASSERT_TRUE(whole.is_object());
    EXPECT_EQ(rowOf(served["items"]), whole);
    told.push_back(whole.dump());
  }
  EXPECT_NE(told[0], told[1]) << "the deal was paid for";
  EXPECT_NE(told[1], told[2]) << "the car was handed over";
}

// A page's reply is, byte for byte, the JSON text of the envelope over the whole list's rows: keys
// in their order, texts escaped as JSON escapes them, bytes that are no UTF-8 replaced, whatever a
// car's texts hold (quotes, backslashes, control characters, Chinese, four-byte characters, broken
// sequences) and wherever the dealer's own deals stand.
TEST_F(MyBidListPaging, APageIsTheWholeListsRowsWrittenOutAsJson) {
  const auto listed = wholeList();
  ASSERT_GT(listed.size(), 40u);
  const std::vector<std::string> texts = {"a\"quoted\" \\ back\\slash",
                                          "tab\there\nline\r\x01\x1f\x7f end",
                                          "上海 \xF0\x9F\x9A\x97 car",
                                          "broken \xFF\xFE and \xC0\xAF overlong",
                                          "surrogate \xED\xA0\x80 and cut \xE4\xB8",
                                          "plain"};
  for (std::size_t i = 0; i < texts.size(); ++i) {
    cars_->update(listed[i].value("auctionId", ""), [&texts, i](CatalogueCar& held) {
      held.cityName = texts[i];
      held.auctionName = texts[(i + 1) % texts.size()];
      held.channelName = texts[(i + 2) % texts.size()];
      held.conditionGrade = texts[(i + 3) % texts.size()];
      held.mile = texts[(i + 4) % texts.size()];
      held.carPlaceCity = texts[(i + 5) % texts.size()];
    });
  }
  // The dealer's own deals in each stage, and a car another dealer bought.
  const std::string dealt = cars_->wallTimeText();
  struct Deal {
    const char* buyer;
    const char* publishStatus;
    const char* buyerResult;
    const char* arbitration;
  };
  const std::vector<Deal> deals = {
      {kDemoDealerUserId, "1", "", "0"}, {kDemoDealerUserId, "2", "", "0"},
      {kDemoDealerUserId, "3", "", "0"}, {kDemoDealerUserId, "1", "3", "0"},
      {kDemoDealerUserId, "2", "", "1"}, {"20017", "3", "", "0"}};
  for (std::size_t i = 0; i < deals.size(); ++i) {
    cars_->update(listed[10 + i].value("auctionId", ""), [&deals, &dealt, i](CatalogueCar& held) {
      CarOrder order = CarCatalogue::newOrder(held, deals[i].buyer, "DDT" + std::to_string(i),
                                              dealt, CarCatalogue::hundreds(held.startPrice) + 10);
      order.publishStatus = deals[i].publishStatus;
      order.tstBuyerResult = deals[i].buyerResult;
      order.isAbrStatus = deals[i].arbitration;
      held.state = "2";
      held.order = order;
    });
  }
  const auto whole = wholeList();
  ASSERT_EQ(whole.size(), listed.size());
  // The reply of the rows [from, to) of the whole list, as the envelope's JSON text.
  auto expected = [&](std::size_t from, std::size_t to, const std::string& next, int pages,
                      std::size_t index) {
    const json items(std::vector<json>(whole.begin() + static_cast<std::ptrdiff_t>(from),
                                       whole.begin() + static_cast<std::ptrdiff_t>(to)));
    const json data = {{"items", items},       {"splitPoint", next},
                       {"currentPage", pages}, {"index", static_cast<int>(index)},
                       {"ticks", dealt},       {"count", static_cast<int>(whole.size())}};
    return json({{"result", "0"}, {"message", ""}, {"data", data}})
        .dump(-1, ' ', false, json::error_handler_t::replace);
  };
  auto body = [&](const json& asked) {
    json req = asked;
    req["vendorId"] = kDemoDealerVendorId;
    return app::test::call(server_.port(), app::test::http::verb::post,
                           "/MyBookmarked/MyCarBid.ashx",
                           app::test::formEncode(
                               {{"sessionId", session_},
                                {"req", req.dump(-1, ' ', false, json::error_handler_t::replace)}}))
        .body;
  };
  auto id = [&whole](std::size_t at) { return whole[at].value("auctionId", ""); };
  const std::size_t firstPage = std::min<std::size_t>(100, whole.size());
  const std::string oddCursor = "no \"such\" \\ car \x02 上海 \xFF";
  struct Case {
    json asked;
    std::string reply;
  };
  const std::vector<Case> cases = {
      {{{"pageSize", "100"}, {"splitPoint", ""}}, expected(0, firstPage, id(firstPage - 1), 0, 0)},
      {{{"pageSize", "7"}, {"splitPoint", id(3)}}, expected(4, 11, id(10), 0, 0)},
      {{{"splitPoint", id(9)}}, expected(10, 30, id(29), 0, 0)},
      {{{"pageSize", "20"}, {"splitPoint", ""}, {"currentPage", "0"}, {"currentPublishId", id(33)}},
       expected(0, 40, id(39), 2, 33)},
      {{{"pageSize", "20"}, {"splitPoint", id(whole.size() - 1)}},
       expected(0, 0, id(whole.size() - 1), 0, 0)},
      {{{"pageSize", "20"}, {"splitPoint", oddCursor}}, expected(0, 0, oddCursor, 0, 0)},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].asked.dump(-1, ' ', false, json::error_handler_t::replace));
    EXPECT_EQ(body(cases[i].asked), cases[i].reply);
  }
}

}  // namespace demo::my_bid_list_paging_test
