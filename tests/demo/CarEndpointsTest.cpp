// The demo's car catalogue and the car endpoints that serve it: the seed has what the client's
// pages need, each mode answers only the dealer it belongs to, and live changes show in the next
// reply.
#include <gtest/gtest.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <regex>
#include <set>

#include "demo/CarCatalogue.h"
#include "demo/CarDetailEndpoints.h"
#include "demo/CoreEndpoints.h"
#include "demo/Parsing.h"
#include "demo/Server.h"
#include "tests/demo/DemoCall.h"

namespace demo {
namespace {

namespace beast = boost::beast;
namespace http = beast::http;
using nlohmann::json;

using app::test::formEncode;

// One blocking form POST; null when the connection failed or the body is not JSON.
json post(unsigned short port, const std::string& target, const std::map<std::string, std::string>& fields) {
  boost::asio::io_context io;
  beast::tcp_stream stream(io);
  beast::error_code ec;
  stream.expires_after(std::chrono::seconds(10));
  stream.connect(boost::asio::ip::tcp::endpoint(boost::asio::ip::make_address_v4("127.0.0.1"), port), ec);
  if (ec) return nullptr;
  // The 11 is Beast's way of writing HTTP/1.1.
  http::request<http::string_body> request(http::verb::post, target, 11);
  request.set(http::field::host, "127.0.0.1");
  request.set(http::field::content_type, "application/x-www-form-urlencoded");
  request.body() = formEncode(fields);
  // Sets Content-Length from the body, so it must come after the body is assigned.
  request.prepare_payload();
  http::write(stream, request, ec);
  beast::flat_buffer buffer;
  http::response<http::string_body> response;
  http::read(stream, buffer, response, ec);
  if (ec) return nullptr;
  // The last argument turns exceptions off: text that does not parse comes back as the library's
  // discarded value, which is_discarded() detects.
  return json::parse(response.body(), nullptr, false);
}

// The result points into the caller's vector, so it is valid only while that vector lives and is
// not changed. Null means that no car matched.
const CatalogueCar* findCar(const std::vector<CatalogueCar>& cars, const std::function<bool(const CatalogueCar&)>& test) {
  for (const auto& car : cars)
    if (test(car)) return &car;
  return nullptr;
}

TEST(CarCatalogue, SeedCoversWhatThePagesShow) {
  CarCatalogue catalogue("http://127.0.0.1:9");
  const auto cars = catalogue.cars();
  // Stops the test here when the seed is too small, since cars.front() further down needs at least
  // one car.
  ASSERT_GE(cars.size(), 40u);
  std::set<std::string> publishIds, sourceIds, cities;
  // Prices need exactly two decimals, so "9.8" would fail. The photo pattern below carries the
  // base address given to the catalogue, which shows that the addresses are built from it.
  const std::regex price(R"(\d+\.\d\d)");
  const std::regex photo(R"(http://127\.0\.0\.1:9/images/car-\d+-\d+\.jpg)");
  for (const auto& car : cars) {
    publishIds.insert(car.publishId);
    sourceIds.insert(car.carSourceId);
    cities.insert(car.cityName);
    EXPECT_TRUE(std::regex_match(car.startPrice, price)) << car.publishId << " " << car.startPrice;
    EXPECT_TRUE(std::regex_match(car.highPrice, price)) << car.publishId << " " << car.highPrice;
    // Compared as whole hundredths because text would order wrongly: "9.80" sorts after "12.00".
    EXPECT_GE(CarCatalogue::hundreds(car.resPrice), CarCatalogue::hundreds(car.startPrice)) << car.publishId;
    EXPECT_GE(car.photoCount, 4) << car.publishId;
    for (const auto& url : catalogue.photoUrls(car)) EXPECT_TRUE(std::regex_match(url, photo)) << url;
  }
  // A set drops duplicates, so equal sizes mean that no two cars share an id.
  EXPECT_EQ(publishIds.size(), cars.size());
  EXPECT_EQ(sourceIds.size(), cars.size());
  EXPECT_GE(cities.size(), 5u);
  using Test = std::function<bool(const CatalogueCar&)>;
  // Each kind needs at least one car in the seed. The endpoint tests below pick their cars by
  // similar conditions, such as state "3", an order or a sale, so a seed without them fails here
  // under a readable name.
  const std::pair<const char*, Test> kinds[] = {
      {"new car", [](const auto& c) { return c.newCar && c.carPlaceCity == "未上" && c.registDate.empty(); }},
      {"must be viewed", [](const auto& c) { return c.conditionGrade == "需看车"; }},
      {"version 2 report", [](const auto& c) { return c.reportVersion == 2; }},
      {"version 3 report", [](const auto& c) { return c.reportVersion == 3 && c.photoCount >= 30; }},
      {"tender period", [](const auto& c) { return c.state == "0" && c.tenderSeconds > 0; }},
      {"bidding", [](const auto& c) { return c.state == "3" && c.auctionCount > 0; }},
      {"bought", [](const auto& c) { return c.order && c.order->buyerUserId == kDemoDealerUserId; }},
      {"bought, trade failed", [](const auto& c) { return c.order && c.order->tstBuyerResult == "3"; }},
      {"sold", [](const auto& c) { return c.sale && c.sale->sellerUserId == kDemoDealerUserId; }},
  };
  for (const auto& [name, test] : kinds) EXPECT_TRUE(findCar(cars, test)) << name;

  const CatalogueCar& first = cars.front();
  ASSERT_TRUE(catalogue.byPublishId(first.publishId));
  EXPECT_EQ(catalogue.byCarSourceId(first.carSourceId)->publishId, first.publishId);
  // An empty id is an ordinary miss; it must not match a car.
  EXPECT_FALSE(catalogue.byPublishId(""));
  EXPECT_FALSE(catalogue.byPublishId("no such car"));
}

TEST(CarCatalogue, PricesConvertExactly) {
  // A price is read into whole hundredths with a missing decimal filled in, so "9.8" and "9.80"
  // are both 980. Text that is no price gives 0, and so does one with three decimals: "1.234" is
  // refused, not rounded to 123. A caller therefore cannot tell a bad text from a price of zero.
  const std::pair<const char*, int> cases[] = {{"9.80", 980}, {"9.8", 980}, {"12", 1200}, {"0.05", 5},
                                               {"", 0},       {"abc", 0},   {"1.234", 0}};
  for (const auto& [text, hundreds] : cases) EXPECT_EQ(CarCatalogue::hundreds(text), hundreds) << text;
  // The zero after the point must be kept: 1005 is "10.05", not "10.5".
  EXPECT_EQ(CarCatalogue::priceText(1005), "10.05");
  CatalogueCar car;
  car.highPrice = "9.80";
  car.buyerTradeFee = "1200";
  car.buyerAgentFee = "300";
  // The fees are in a unit ten thousand times smaller than the price: 1200 + 300 is 1500, or 0.15,
  // and 9.80 + 0.15 is 9.95.
  EXPECT_EQ(CarCatalogue::buyerTotalFee(car), "9.95");
}

// Runs the real endpoints on a local server. The market and the catalogue are shared with the
// handlers, so a test can open sessions or change a car directly and then see the effect through
// HTTP.
class CarEndpoints : public ::testing::Test {
 protected:
  void SetUp() override {
    // The order matters: the market made here is passed on to the car endpoints, and the catalogue
    // needs the server's base address for its photos.
    market_ = installCoreEndpoints(server_);
    catalogue_ = std::make_shared<CarCatalogue>(server_.baseUrl());
    installCarDetailEndpoints(server_, market_, catalogue_);
    demoSession_ = market_->openSession(kDemoDealerLogin);
    // A second dealer, used to show that one dealer's records are refused to another.
    otherSession_ = market_->openSession("lowfund");
  }

  // An empty session is still sent, as an empty field, which is how a caller without a valid
  // session is tested.
  json call(const std::string& path, const std::string& req, const std::string& session) {
    return post(server_.port(), path, {{"req", req}, {"sessionId", session}});
  }

  // Returns a reference into cars_, which the next call replaces, so callers copy the car at once.
  // When nothing matches, a failure is recorded and the first car stands in, which lets the test
  // go on without a null pointer.
  const CatalogueCar& carWith(const std::function<bool(const CatalogueCar&)>& test) {
    cars_ = catalogue_->cars();
    const CatalogueCar* car = findCar(cars_, test);
    if (!car) ADD_FAILURE() << "no such car in the seed";
    return car ? *car : cars_.front();
  }

  Server server_;
  std::shared_ptr<CoreMarket> market_;
  std::shared_ptr<CarCatalogue> catalogue_;
  std::vector<CatalogueCar> cars_;
  std::string demoSession_, otherSession_;
};

TEST_F(CarEndpoints, DetailModesAnswerOnlyTheirDealer) {
  const CatalogueCar bidding = carWith([](const auto& c) { return c.state == "3"; });
  // A car with neither an order nor a sale, so that being ended is the only thing that sets it
  // apart.
  const CatalogueCar ended = carWith([](const auto& c) { return c.state == "2" && !c.order && !c.sale; });
  // This takes the first car with an order without looking at the buyer. The rows below hold only
  // if that buyer is the demo dealer, so the order of cars in the seed matters; the same goes for
  // the sold car and its seller.
  const CatalogueCar bought = carWith([](const auto& c) { return c.order.has_value(); });
  const CatalogueCar sold = carWith([](const auto& c) { return c.sale.has_value(); });
  // The car must have a stake of the demo dealer with a price in it. An entry with an empty price
  // is passed over, since it is not a bid.
  const CatalogueCar bidOn = carWith([](const auto& c) {
    auto stake = c.stakes.find(kDemoDealerUserId);
    return c.state == "3" && stake != c.stakes.end() && !stake->second.myPrice.empty();
  });
  struct Case {
    const char* path;
    std::string req;
    std::string session;
    const char* result;
    const char* message;
  };
  // Result "0" carries the car, "2" means the session is not valid, and "3" is a refusal whose
  // message gives the reason. The same car appears with both sessions, so only the dealer differs
  // between the two answers.
  const Case cases[] = {
      {"/ChannelData/GetAuctionDetail.ashx", bidding.publishId, demoSession_, "0", ""},
      {"/ChannelData/GetAuctionDetail.ashx", bidding.publishId, "", "2", "您的账号已在其他设备登录"},
      {"/ChannelData/GetAuctionDetail.ashx", ended.publishId, demoSession_, "3", "当前拍品已结束"},
      {"/ChannelData/GetAuctionDetail.ashx", "", demoSession_, "3", "车辆信息不存在"},
      {"/ChannelData/GetMyBidCarDetail.ashx", bidOn.publishId, demoSession_, "0", ""},
      {"/ChannelData/GetMyBidCarDetail.ashx", bidOn.publishId, otherSession_, "3", "未找到您的出价记录"},
      {"/ChannelData/GetEndAuctionDetail.ashx", bought.publishId, demoSession_, "0", ""},
      {"/ChannelData/GetEndAuctionDetail.ashx", bought.publishId, otherSession_, "3", "未找到您的订单"},
      {"/MyBookmarked/GetSellerDetail.ashx", sold.publishId, demoSession_, "0", ""},
      {"/MyBookmarked/GetSellerDetail.ashx", bought.publishId, demoSession_, "3", "未找到您的卖车记录"},
  };
  for (const auto& c : cases) {
    json reply = call(c.path, c.req, c.session);
    EXPECT_EQ(reply.value("result", ""), c.result) << c.path << " " << c.req;
    EXPECT_EQ(reply.value("message", ""), c.message) << c.path << " " << c.req;
  }

  json live = call("/ChannelData/GetAuctionDetail.ashx", bidding.publishId, demoSession_)["data"];
  EXPECT_EQ(live["publishID"], bidding.publishId);
  EXPECT_EQ(live["highPrice"], bidding.highPrice);
  EXPECT_EQ(live["auctionCount"], bidding.auctionCount);
  // Version 3 reports are announced as "3" and all others as "1", so a version 2 car also gets
  // "1".
  EXPECT_EQ(live["sourceFrom"], bidding.reportVersion == 3 ? "3" : "1");
  EXPECT_EQ(call("/ChannelData/GetMyBidCarDetail.ashx", bidOn.publishId, demoSession_)["data"]["returnType"], "0");
  json order = call("/ChannelData/GetEndAuctionDetail.ashx", bought.publishId, demoSession_)["data"];
  EXPECT_EQ(order["orderSerial"], bought.order->orderSerial);
  EXPECT_EQ(order["tstBuyerResult"], bought.order->tstBuyerResult);
  json sale = call("/MyBookmarked/GetSellerDetail.ashx", sold.publishId, demoSession_)["data"];
  EXPECT_EQ(sale["sellPrice"], sold.sale->sellPrice);
  EXPECT_EQ(sale["sellTime"], sold.sale->sellTime);
}

TEST_F(CarEndpoints, LiveChangesShowInTheNextDetail) {
  const CatalogueCar car = carWith([](const auto& c) { return c.state == "1"; });
  // Changes the catalogue directly, with no request in between. The bid is the start price plus 5
  // hundredths: a car starting at 9.80 would show 9.85.
  ASSERT_TRUE(catalogue_->update(car.publishId, [](CatalogueCar& held) {
    held.state = "3";
    held.highPrice = CarCatalogue::priceText(CarCatalogue::hundreds(held.startPrice) + 5);
    held.auctionCount = 1;
  }));
  // An unknown id is reported by the return value and changes nothing that the next reply shows.
  EXPECT_FALSE(catalogue_->update("no such car", [](CatalogueCar&) {}));
  json live = call("/ChannelData/GetAuctionDetail.ashx", car.publishId, demoSession_)["data"];
  EXPECT_EQ(live["state"], "3");
  EXPECT_EQ(live["auctionCount"], 1);
  // The car is a copy made before the update, but its start price was not changed, so the expected
  // price can still be worked out from it.
  EXPECT_EQ(live["highPrice"], CarCatalogue::priceText(CarCatalogue::hundreds(car.startPrice) + 5));
}

TEST_F(CarEndpoints, ReportsCheckTheirRequestAndServeBothLayouts) {
  const CatalogueCar v3 = carWith([](const auto& c) { return c.reportVersion == 3; });
  const std::string v2Path = "/AuctionBid/GetPubInfo.ashx", v3Path = "/AuctionBid/GetPubInfoFor3Report.ashx";
  // carSourceID is left out altogether when no source is given, as in the calls to the first path.
  // The indented dump puts line breaks and spaces into the field, so form encoding and parsing
  // must both cope with them.
  auto req = [](const std::string& user, const std::string& auction, const char* source = nullptr) {
    json r = {{"userId", user}, {"auctionId", auction}};
    if (source) r["carSourceID"] = source;
    return r.dump(2);
  };
  struct Case {
    std::string path;
    std::string req;
    const char* result;
  };
  // The second path needs the publish id and the source id to belong together: a right publish id
  // with source "1" is refused, and so is an unknown publish id with a right source. The first
  // path is asked for the same car and serves it without a source id.
  const Case cases[] = {
      {v2Path, req(kDemoDealerUserId, v3.publishId), "0"},
      {v2Path, req("10087", v3.publishId), "3"},  // another dealer's user id
      {v2Path, "not json", "3"},
      {v3Path, req(kDemoDealerUserId, v3.publishId, v3.carSourceId.c_str()), "0"},
      {v3Path, req(kDemoDealerUserId, v3.publishId, "1"), "3"},
      {v3Path, req(kDemoDealerUserId, "no such car", v3.carSourceId.c_str()), "3"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(call(c.path, c.req, demoSession_).value("result", ""), c.result) << c.path << " " << c.req;

  json report = call(v3Path, req(kDemoDealerUserId, v3.publishId, v3.carSourceId.c_str()), demoSession_)["data"];
  // The default picture is a single object, not a list, hence the 1. The four places together must
  // hold as many photos as the car has.
  const std::size_t photos = report["carProcedurePicsInfo"].size() + 1 + report["carConditionPicInfo"].size() +
                             report["carConfigPicsInfo"].size();
  EXPECT_EQ(photos, static_cast<std::size_t>(v3.photoCount));
  EXPECT_EQ(report["defaultPic"]["FileName"], catalogue_->photoUrl(v3, 7));
  json v2 = call(v2Path, req(kDemoDealerUserId, v3.publishId), demoSession_)["data"];
  // The other layout puts all the photos of the same car into one list, and has fixed numbers of
  // detection pictures and detail entries whatever the photo count.
  EXPECT_EQ(v2["carFile"].size(), static_cast<std::size_t>(v3.photoCount));
  EXPECT_EQ(v2["detectFivePic"].size(), 5u);
  EXPECT_EQ(v2["detail"].size(), 49u);
}

}  // namespace
}  // namespace demo
