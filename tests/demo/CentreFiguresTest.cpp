// The personal centre's car counts against the my-cars lists of the same dealer: each figure is the
// number of cars its list holds, and following or unfollowing a car moves the followed figure.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "demo/CarCatalogue.h"
#include "demo/CentreEndpoints.h"
#include "demo/CoreEndpoints.h"
#include "demo/DiscoveryEndpoints.h"
#include "demo/MyCarsEndpoints.h"
#include "demo/Server.h"
#include "platform/foundation/Crypto.h"
#include "tests/demo/DemoCall.h"

namespace demo::centre_figures_test {

using nlohmann::json;

// Runs one in-process server whose discovery, my-cars and centre endpoints share a market and a
// catalogue, and compares two views of a dealer over HTTP. A session opened on the market signs
// the requests of both centreCounts and listSizes, which return their four figures in the same
// order, so a single vector comparison covers them. toggleFollow changes the shared state between
// comparisons.
class CentreFigures : public ::testing::Test {
 protected:
  void SetUp() override {
    market_ = installCoreEndpoints(server_);
    cars_ = std::make_shared<CarCatalogue>(server_.baseUrl());
    installDiscoveryEndpoints(server_, market_, cars_);
    installMyCarsEndpoints(server_, market_, cars_);
    installCentreEndpoints(server_, market_, nullptr, cars_);
  }

  json post(const std::string& path, const std::map<std::string, std::string>& fields) {
    const auto reply = app::test::call(server_.port(), app::test::http::verb::post, path, app::test::formEncode(fields));
    // With exceptions off, a body that is not JSON comes back as a discarded value instead of
    // throwing here.
    return json::parse(reply.body, nullptr, false);
  }

  // The centre's four counts: followed, bid on, bought, sold.
  std::vector<json> centreCounts(const std::string& session) {
    const json reply = post("/Activity/GetVendorInfo.ashx", {{"sessionId", session}});
    if (reply.value("result", "") != "0") {
      ADD_FAILURE() << reply.dump();
      // An empty vector cannot equal the four sizes, so the caller's comparison fails as well.
      return {};
    }
    const json& data = reply["data"];
    return {data["attentionNum"], data["bidNum"], data["buyNum"], data["saleNum"]};
  }

  // The number of cars each list holds, as the lists answer a signed-in dealer.
  std::vector<json> listSizes(const std::string& session, const std::string& vendorId) {
    const std::string req = json{{"vendorId", vendorId}, {"pageSize", "100"}, {"splitPoint", ""}}.dump();
    const json followed = post("/MyBookmarked/MyAttention.ashx", {{"sessionId", session}, {"req", req}, {"action", "filterCount"}});
    const json bids = post("/MyBookmarked/MyCarBid.ashx", {{"sessionId", session}, {"req", req}});
    const std::string allBought = json{{"vendorId", vendorId}, {"after", "0"}}.dump();
    const json bought = post("/MyBookmarked/MyCarBuy.ashx", {{"sessionId", session}, {"req", allBought}});
    const json sold = post("/increment/GetSelledCarList.ashx",
                           {{"dealer_id", vendorId},
                            {"token", platform::md5Lower(std::string(kTokenSalt) + vendorId)},
                            {"page", "1"},
                            {"per_page_num", "1000"},
                            {"sessionId", session}});
    for (const json* reply : {&followed, &bids, &bought}) {
      if (reply->value("result", "") != "0") ADD_FAILURE() << reply->dump();
    }
    if (!sold.contains("data") || !sold["data"].is_array()) ADD_FAILURE() << sold.dump();
    // A missing count becomes -1, which no real number of cars can match.
    const auto count = [](const json& reply) { return reply.contains("data") ? reply["data"].value("count", -1) : -1; };
    return {count(followed), count(bids), count(bought), sold.contains("data") ? static_cast<int>(sold["data"].size()) : -1};
  }

  bool toggleFollow(const std::string& session, const CatalogueCar& car) {
    const json reply = post("/AuctionBid/AuctionAttention.ashx",
                            {{"sessionId", session},
                             {"req", json{{"auctionId", car.publishId}, {"carSourceID", car.carSourceId}, {"source", "5"}}.dump()}});
    return reply.value("result", "") == "0";
  }

  Server server_;
  std::shared_ptr<CoreMarket> market_;
  std::shared_ptr<CarCatalogue> cars_;
};

// For each dealer the figures are compared at rest, after a follow and after its undoing, so a
// count that moves without its list, or the reverse, is caught.
TEST_F(CentreFigures, EachDealersCountsAreTheSizesOfTheirLists) {
  struct Case {
    const char* login;
    const char* vendorId;
    const char* userId;
    bool holdsCarsInEveryList;  // so the agreement is not merely zero against zero
  };
  const Case cases[] = {
      {kDemoDealerLogin, kDemoDealerVendorId, kDemoDealerUserId, true},
      {"lowfund", "2002", "10087", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.login);
    const std::string session = market_->openSession(c.login);
    const auto sizes = listSizes(session, c.vendorId);
    // JSON numbers compare by value, signed or unsigned, but a count served as text would not
    // equal a number.
    EXPECT_EQ(centreCounts(session), sizes);
    if (c.holdsCarsInEveryList) {
      for (const auto& size : sizes) EXPECT_GT(size.get<int>(), 0);
    }

    // Following a car on sale the dealer does not follow yet adds one; unfollowing takes it off.
    const CatalogueCar* unfollowed = nullptr;
    // The chosen car is kept as a pointer into this vector, so it needs a named local that
    // outlives both toggles.
    const auto cars = cars_->cars();
    for (const auto& car : cars) {
      // Stakes are looked up by user id, while the lists are asked by vendor id: for lowfund,
      // 10087 here and 2002 there. No stake at all counts as not following.
      auto stake = car.stakes.find(c.userId);
      if (onSale(car) && (stake == car.stakes.end() || !stake->second.attention)) {
        unfollowed = &car;
        break;
      }
    }
    ASSERT_NE(unfollowed, nullptr);
    const int before = centreCounts(session)[0].get<int>();
    ASSERT_TRUE(toggleFollow(session, *unfollowed));
    EXPECT_EQ(centreCounts(session)[0], before + 1);
    EXPECT_EQ(centreCounts(session), listSizes(session, c.vendorId));
    // The same request undoes the follow: a dealer following 5 cars goes to 6 and back to 5.
    ASSERT_TRUE(toggleFollow(session, *unfollowed));
    EXPECT_EQ(centreCounts(session)[0], before);
    EXPECT_EQ(centreCounts(session), listSizes(session, c.vendorId));
  }
}

}  // namespace demo::centre_figures_test
