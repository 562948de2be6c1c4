// The my-bid list's pages against the whole list: paged after each page's cursor, or through a car
// asked for, the pages hold the rows of the whole list in its order, and each tells the count of
// the whole list, on a catalogue where the dealer holds a price on many cars, ended ones included.
#include <gtest/gtest.h>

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

}  // namespace demo::my_bid_list_paging_test
