// The demo marketplace's my-cars lists as a client sends to them: the session and vendor checks,
// cursor paging, the scroll-back through a car, the count form and the follow toggle's effect.
#include <gtest/gtest.h>

#include <set>

#include "demo/CarCatalogue.h"
#include "demo/CarDetailEndpoints.h"
#include "demo/CoreEndpoints.h"
#include "demo/DiscoveryEndpoints.h"
#include "demo/MyCarsEndpoints.h"
#include "mycars/KDMAttentionCarsListAPI.h"
#include "mycars/KDMBoughtCarListAPI.h"
#include "mycars/KDMSoldCarAPI.h"
#include "core/net/KDMNetworkEngines.h"
#include "core/net/NetworkAPIBase.h"
#include "core/net/NetworkResponseBase.h"
#include "core/net/Signatures.h"
#include "tests/demo/DemoCall.h"
#include "core/session/UserManager.h"
#include "tests/support/LiveServerTestBase.h"

namespace app::test {
namespace {

using nlohmann::json;

// Sends my-cars requests over a real connection to the demo marketplace installed in the test
// server, and checks what comes back. Two paths lead there: post() and list() send hand-built form
// fields and return the raw reply, while some tests start the client's own request objects to
// check the parsed responses too. The endpoints share market_ and cars_, so a change made by one
// request shows in a later one. SetUp opens the demo dealer's session, which must exist before a
// request or a delivery page address can be built from session_.
class MyCarsMarketTest : public LiveServerTestBase {
 protected:
  void SetUp() override {
    // The base set-up has to run first, because the steps after it install endpoints on server()
    // and read its base address.
    LiveServerTestBase::SetUp();
    market_ = demo::installCoreEndpoints(server());
    cars_ = std::make_shared<demo::CarCatalogue>(server().baseUrl());
    // Both installs get the same market_ and cars_ objects, so the lists and the other endpoints
    // work on one state instead of two copies.
    demo::installDiscoveryEndpoints(server(), market_, cars_);
    demo::installMyCarsEndpoints(server(), market_, cars_);
    session_ = market_->openSession(demo::kDemoDealerLogin);
    // The app's signed-in dealer: the sold list sends his session beside its token.
    auto user = std::make_shared<KDMUser>();
    user->sessionId = session_;
    user->vendorId = demo::kDemoDealerVendorId;
    // Needed for requests that are given no session: KDMSoldCarAPI below is built from the vendor
    // id, paging and a car id alone.
    UserManager::sharedInstance().setUser(user);
  }
  // An order's delivery progress page, with the token the client makes of the session.
  std::string progressPath(const std::string& serial) const {
    return "/m/Order/DeliverySchedule.aspx?orderid=" + serial + "&t=" + orderPageToken(session_, serial);
  }
  // Sends a request of `path` with these form fields to the marketplace; the whole reply, or null.
  // result: the request layer's code (0 accepted, 1 session ended, 3 refused), -100 no reply;
  // data: the reply's data object when accepted, else the whole reply.
  struct Reply {
    // Keeps its value when the fail block ends the wait, so a transport failure can't pass for one
    // of the marketplace's own codes.
    int64_t result = -100;
    json data;
  };
  // Turns the asynchronous request into a plain call: both blocks set `done`, and the main loop
  // runs until one of them has. The blocks write to locals by reference, so the wait has to come
  // before the return.
  Reply post(const std::string& path, KDMParams fields) {
    auto api = KDMNetworkAPIBase::apiWithURL(path, "POST", std::move(fields), {}, "");
    Reply reply;
    bool done = false;
    api->setSuccessBlock([&](const std::shared_ptr<KDMNetworkResponseBase>& r) {
      // A reply without a dictionary becomes a null json, so a test can still look at `data`.
      reply = {r->result(), r->originalDict().value_or(json())};
      done = true;
    });
    api->setFailBlock([&](const auto&) { done = true; });
    api->startInEngine(KDMNetworkEngines::engineForRole(KDMNetworkEngines::Role::Net));
    // EXPECT instead of ASSERT, since ASSERT returns without a value and can't be used in a
    // function that returns a Reply.
    EXPECT_TRUE(runMainUntil([&] { return done; }));
    return reply;
  }
  // The list parameters travel as JSON text inside the single form field "req", beside the
  // session. "action" is left out when empty, which asks for the list itself; "filterCount" asks
  // for the count.
  Reply list(const std::string& path, json req, const std::string& action = "") {
    KDMParams fields = {{"sessionId", session_}, {"req", req.dump()}};
    if (!action.empty()) fields.emplace("action", action);
    return post(path, std::move(fields));
  }
  // Numbers go as text. The defaults ask for the first page: an empty split point, "0" for no car
  // to scroll back to, and page "1". For the next page the caller passes the splitPoint of the
  // reply before.
  static json req(const std::string& split, const std::string& current = "0", const std::string& page = "1") {
    return {{"vendorId", demo::kDemoDealerVendorId}, {"pageSize", "20"}, {"splitPoint", split},
            {"currentPublishId", current}, {"currentPage", page}};
  }

  // Held here as well as handed to the endpoints, so a test can install more endpoints on the same
  // state, as the car detail test does.
  std::shared_ptr<demo::CoreMarket> market_;
  std::shared_ptr<demo::CarCatalogue> cars_;
  std::string session_;
};

// Walks the followed list forward by its cursor, then asks for the same cars again through the
// scroll-back form and compares the two.
TEST_F(MyCarsMarketTest, ListsPageAfterTheCursorAndScrollBackThroughACar) {
  const Reply first = list("/MyBookmarked/MyAttention.ashx", req(""));
  ASSERT_EQ(first.result, 0);
  const json& data = first.data;
  ASSERT_EQ(data["items"].size(), 20u);
  // The cursor is the id of the last row on the page: with 20 rows, that of row 19.
  EXPECT_EQ(data["splitPoint"], data["items"][19]["auctionId"]);
  EXPECT_FALSE(data["ticks"].get<std::string>().empty());
  const Reply second = list("/MyBookmarked/MyAttention.ashx", req(data["splitPoint"]));
  ASSERT_EQ(second.result, 0);
  ASSERT_GE(second.data["items"].size(), 1u);
  // Counts on the second page being the last. With 3 cars there the total is 23; a seed of more
  // than 40 followed cars would need a third request here.
  const std::size_t total = 20 + second.data["items"].size();
  // Guards against a cursor that is ignored, which would send the first page again.
  EXPECT_NE(second.data["items"][0]["auctionId"], data["items"][0]["auctionId"]);

  const std::string car = second.data["items"][0]["auctionId"];
  // The scroll-back form: no split point, the car's id as the current one, and page "0".
  const Reply back = list("/MyBookmarked/MyAttention.ashx", req("", car, "0"));
  // The car is the first of page two, so its zero-based index is 20, and 20 / 20 + 1 gives page 2.
  // The reply holds the rows from the top through that page, which here is the whole list.
  EXPECT_EQ(back.data["index"], 20);
  EXPECT_EQ(back.data["currentPage"], 2);
  EXPECT_EQ(back.data["items"].size(), total);

  // The count needs no paging fields, just the vendor id, and must agree with the rows counted
  // above.
  const Reply count = list("/MyBookmarked/MyAttention.ashx", {{"vendorId", demo::kDemoDealerVendorId}}, "filterCount");
  EXPECT_EQ(count.data["count"], total);

  const Reply bids = list("/MyBookmarked/MyCarBid.ashx", req(""));
  ASSERT_EQ(bids.result, 0);
  EXPECT_GE(bids.data["items"].size(), 15u);
}

// The count form's reply carries the count alone: that is its success, not a list gone missing.
TEST_F(MyCarsMarketTest, TheFollowedCountFormSucceedsWithoutAList) {
  // Built from session and vendor alone, without paging arguments, which makes it the count form.
  auto api = std::make_shared<KDMAttentionCarsListAPI>(session_, demo::kDemoDealerVendorId);
  std::shared_ptr<KDMAttentionCarsListResponse> reply;
  bool done = false, failed = false;
  api->setSuccessBlock([&](const std::shared_ptr<KDMNetworkResponseBase>& r) {
    // The cast gives null for another response class, which the ASSERT on `reply` below catches
    // before it is used.
    reply = std::dynamic_pointer_cast<KDMAttentionCarsListResponse>(r);
    done = true;
  });
  // Sets both flags, so a failure ends the wait at once and is still told apart from success.
  api->setFailBlock([&](const auto&) { failed = done = true; });
  api->startInEngine(KDMNetworkEngines::engineForRole(KDMNetworkEngines::Role::Net));
  ASSERT_TRUE(runMainUntil([&] { return done; }));
  EXPECT_FALSE(failed);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->result(), 0);
  EXPECT_GT(reply->count(), 0);
}

// Each request differs from an accepted one in a single point, so the code returned belongs to
// that point: 1 for an unknown session, 3 for a refused vendor, form or action.
TEST_F(MyCarsMarketTest, RefusesOtherSessionsVendorsAndForms) {
  EXPECT_EQ(post("/MyBookmarked/MyCarBid.ashx", {{"sessionId", "nope"}, {"req", req("").dump()}}).result, 1);
  json other = req("");
  other["vendorId"] = "9999";
  EXPECT_EQ(list("/MyBookmarked/MyAttention.ashx", other).result, 3);
  // An opening brace alone is not valid JSON, so the form can't be read although the session is
  // good.
  EXPECT_EQ(post("/MyBookmarked/MyAttention.ashx", {{"sessionId", session_}, {"req", "{"}}).result, 3);
  EXPECT_EQ(list("/MyBookmarked/MyAttention.ashx", req(""), "delete").result, 3);
  EXPECT_EQ(list("/MyBookmarked/MyCarBid.ashx", req(""), "violation").result, 3);
}

TEST_F(MyCarsMarketTest, AnUnfollowTakesTheCarOffTheList) {
  const Reply before = list("/MyBookmarked/MyAttention.ashx", req(""));
  // Copied out of the reply, since its ids are used for the toggle and again for the comparison at
  // the end.
  const json car = before.data["items"][0];
  // The endpoint toggles: the car comes from the followed list, so one call unfollows it. A second
  // call would be expected to follow it again.
  const Reply toggle = post("/AuctionBid/AuctionAttention.ashx",
                            {{"sessionId", session_},
                             {"req", json{{"auctionId", car["auctionId"]}, {"carSourceID", car["carSourceID"]}, {"source", "5"}}.dump()}});
  ASSERT_EQ(toggle.result, 0);
  const Reply after = list("/MyBookmarked/MyAttention.ashx", req(""));
  EXPECT_NE(after.data["items"][0]["auctionId"], car["auctionId"]);
}

TEST_F(MyCarsMarketTest, BoughtListsByDeliveryStateAndTheSoldListWithItsToken) {
  // The client's own requests, sent as the pages send them.
  auto send = [this](const std::shared_ptr<KDMNetworkAPIBase>& api) {
    std::shared_ptr<KDMNetworkResponseBase> reply;
    bool done = false;
    api->setSuccessBlock([&](const std::shared_ptr<KDMNetworkResponseBase>& r) {
      reply = r;
      done = true;
    });
    api->setFailBlock([&](const auto&) { done = true; });
    api->startInEngine(KDMNetworkEngines::engineForRole(KDMNetworkEngines::Role::Net));
    EXPECT_TRUE(runMainUntil([&] { return done; }));
    return reply;
  };
  // Sums the rows of delivery states 1, 2 and 3, to be compared with the unfiltered list. A car in
  // two states would make the sum too big, a car in none too small.
  std::size_t byState = 0;
  for (int64_t after : {1, 2, 3}) {
    auto reply = std::dynamic_pointer_cast<KDMBoughtCarListResponse>(
        send(std::make_shared<KDMBoughtCarListAPI>(session_, demo::kDemoDealerVendorId, "20", "", "0", "1", after)));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->result(), 0);
    EXPECT_FALSE(reply->boughtCarArr().empty()) << "after " << after;
    byState += reply->boughtCarArr().size();
  }
  // Every bought car on one page, to count them.
  auto all = std::dynamic_pointer_cast<KDMBoughtCarListResponse>(
      send(std::make_shared<KDMBoughtCarListAPI>(session_, demo::kDemoDealerVendorId, "100", "", "0", "1")));
  ASSERT_TRUE(all);
  // Holds as long as the 100 asked for covers the bought cars; a longer seed would cut this list
  // short, but not in the same way as the three filtered ones.
  EXPECT_EQ(all->boughtCarArr().size(), byState) << "every bought car is in one delivery state";
  bool centre = false;
  // Both are needed on the same car: the centre-city flag and an order serial to open the progress
  // page with.
  for (const auto& car : all->boughtCarArr()) centre = centre || (car->isCenterCity && car->orderSerial);
  EXPECT_TRUE(centre) << "some cars lead to their delivery progress";

  auto sold = std::dynamic_pointer_cast<KDMSoldCarResponse>(
      send(std::make_shared<KDMSoldCarAPI>(demo::kDemoDealerVendorId, 20, 1, "0", 0)));
  ASSERT_TRUE(sold);
  EXPECT_EQ(sold->result(), 0) << "the sold reply carries no result";
  ASSERT_GE(sold->dataArr().size(), 3u);
  EXPECT_EQ(sold->retIndex(), 0);
  // The third row, index 2, is sent back as the current car, and the reply must name that same
  // index.
  const std::string target = sold->dataArr()[2]->p_car_id.value_or("");
  auto back = std::dynamic_pointer_cast<KDMSoldCarResponse>(
      send(std::make_shared<KDMSoldCarAPI>(demo::kDemoDealerVendorId, 20, 1, target, 0)));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->retIndex(), 2);

  // Another dealer's id under this dealer's token is refused.
  auto forged = KDMNetworkAPIBase::apiWithURL(
      "/increment/GetSelledCarList.ashx", "POST",
      {{"dealer_id", "2999"}, {"p_car_id", "0"}, {"per_page_num", "20"}, {"page", "1"}, {"loaded_page_num", "0"},
       {"token", KDMSoldCarAPI::tokenForDealer(demo::kDemoDealerVendorId)}},
      {}, "");
  auto refused = send(forged);
  // The refusal still arrives as a response through the success block, so it is not null; its
  // result carries the refusal.
  ASSERT_TRUE(refused);
  EXPECT_NE(refused->result(), 0);
}

TEST_F(MyCarsMarketTest, EveryBoughtCarOpensWithItsOrderAndItsDeliveryProgress) {
  // The fixture doesn't install the car page's detail endpoint, so this test adds it on the same
  // market_ and cars_.
  demo::installCarDetailEndpoints(server(), market_, cars_);
  const Reply all = list("/MyBookmarked/MyCarBuy.ashx", [] {
    json r = req("");
    r["pageSize"] = "100";
    r["after"] = "0";
    return r;
  }());
  ASSERT_EQ(all.result, 0);
  // Without more than 20 rows the larger page size would prove nothing.
  ASSERT_GT(all.data["items"].size(), 20u) << "more than a page of bought cars";
  std::set<std::string> oldData;
  for (const auto& row : all.data["items"]) {
    const std::string id = row["auctionId"];
    const std::string serial = row["orderSerial"];
    SCOPED_TRACE(id);
    // The car page in my-bought mode finds the order the row names.
    const Reply detail = post("/ChannelData/GetEndAuctionDetail.ashx", {{"sessionId", session_}, {"req", id}});
    // For this endpoint "req" is the bare car id, not a JSON object.
    ASSERT_EQ(detail.result, 0) << detail.data.dump();
    EXPECT_EQ(detail.data.value("orderSerial", ""), serial);
    const auto page = call(server().port(), http::verb::get, progressPath(serial));
    EXPECT_EQ(page.status, 200);
    EXPECT_NE(page.body.find(serial), std::string::npos);
    oldData.insert(row["isOldData"].get<std::string>());
  }
  // A set, so repeats fold together: it equals {"0", "1"} when both kinds occur and no other value
  // does.
  EXPECT_EQ(oldData, (std::set<std::string>{"0", "1"})) << "old-data cars and others";

  // A delivery state on each order's page, and no page for an order nobody has.
  struct Case {
    const char* after;
    const char* state;
  } states[] = {{"1", "状态：交付中"}, {"2", "状态：交付完成"}, {"3", "状态：交付争议"}};
  for (const auto& c : states) {
    json r = req("");
    r["after"] = c.after;
    const Reply some = list("/MyBookmarked/MyCarBuy.ashx", r);
    ASSERT_EQ(some.result, 0);
    ASSERT_FALSE(some.data["items"].empty()) << c.after;
    const std::string serial = some.data["items"][0]["orderSerial"];
    const auto page = call(server().port(), http::verb::get, progressPath(serial));
    EXPECT_NE(page.body.find(c.state), std::string::npos) << c.after << page.body;
  }
  // progressPath makes a token that matches "DD0", so the 404 is about the unknown order and not
  // about the token.
  EXPECT_EQ(call(server().port(), http::verb::get, progressPath("DD0")).status, 404);
  // The page is the buyer's session's alone: an address without its token is refused.
  const std::string first = all.data["items"][0]["orderSerial"];
  // One address without order or token, one with a real order but no token.
  for (const std::string& target : {std::string("/m/Order/DeliverySchedule.aspx"), "/m/Order/DeliverySchedule.aspx?orderid=" + first}) {
    EXPECT_EQ(call(server().port(), http::verb::get, target).status, 401) << target;
  }
  // The dispute rules are open to a plain request: no session or token is sent.
  const auto rules = call(server().port(), http::verb::get, "/m/HtmlPage/DisputeRules.html");
  EXPECT_EQ(rules.status, 200);
  EXPECT_NE(rules.body.find("争议处理细则"), std::string::npos);

  // "after" other than 0 to 3 is refused.
  json bad = req("");
  bad["after"] = "4";
  EXPECT_NE(list("/MyBookmarked/MyCarBuy.ashx", bad).result, 0);
}

}  // namespace
}  // namespace app::test
