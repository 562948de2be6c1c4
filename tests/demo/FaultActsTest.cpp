// A fault that stands for a refusal (an expired session, a gateway's page in place of the service)
// answers before the endpoint acts: the request changes nothing. A fault that stands for a reply
// lost or spoilt (a 500, a drop, a cut-short, slow or misshapen reply) comes after the endpoint
// acted, as a real server's may: the change stands. Over every kind, on each endpoint that acts.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "demo/CoreEndpoints.h"
#include "demo/Server.h"
#include "platform/foundation/Crypto.h"
#include "tests/demo/DemoCall.h"
#include "tests/demo/DemoDealerClient.h"

namespace demo::fault_acts_test {
namespace {

using app::test::DemoDealerClient;
using app::test::textOf;
using nlohmann::json;

// Everything the marketplace keeps, but for the moments of the save (dated by the machine's clock).
json kept(const Server& server) {
  json all = json::object();
  for (const auto& part : server.stateParts()) {
    json state = part.save();
    if (part.name == "sales" && state.contains("catalogue")) {
      state["catalogue"].erase("savedAt");
      state["catalogue"].erase("wall");
    }
    all[part.name] = std::move(state);
  }
  return all;
}

struct Kind {
  const char* name;
  Fault fault;
  bool acts;  // whether the endpoint acts under it
};

TEST(AFaultOnAnEndpointThatActs, RefusingActsOnNothingAndALostReplyMayHaveActed) {
  const Kind kinds[] = {
      {"none", Fault::slow(0), true},
      {"session", Fault::of(Fault::Kind::SessionExpired), false},
      {"notjson", Fault::of(Fault::Kind::NotJson), false},
      {"session, late", [] { Fault late = Fault::of(Fault::Kind::SessionExpired); late.delay = 0.05; return late; }(), false},
      {"500", Fault::of(Fault::Kind::Http500), true},
      {"drop", Fault::of(Fault::Kind::Drop), true},
      {"cutshort", Fault::of(Fault::Kind::CutShort), true},
      {"slow", Fault::slow(0.05), true},
      {"array", Fault::of(Fault::Kind::JsonArray), true},
      {"missing", Fault::missing("data"), true},
      {"mistyped", Fault::mistyped("result"), true},
  };
  // The marketplace's clock held still, so that nothing moves between two looks but the request.
  Server server;
  ASSERT_TRUE(applySeed(server, "default", [] { return 3600.0; }));
  const DemoDealerClient client(server.port());
  const json signedIn = client.post("/AuctionBid/Login.ashx", app::test::loginForm(kDemoDealerLogin, kDemoDealerPassword)).value("data", json::object());
  const std::string session = textOf(signedIn, "sessionId");
  const std::string userKey = textOf(signedIn, "userKey");
  // A car bidding with a long countdown, whose price the next bid names.
  std::string car;
  for (const auto& lot : client.get("/demo/live-auction").value("cars", json::array())) {
    if (textOf(lot, "phase") != "waiting") continue;
    car = textOf(lot, "publishId");
    break;
  }
  ASSERT_FALSE(car.empty());
  ASSERT_EQ(textOf(client.control({{"action", "start"}, {"publishId", car}}), "result"), "0");
  ASSERT_EQ(textOf(client.control({{"action", "seconds"}, {"publishId", car}, {"seconds", "3000"}}), "result"), "0");
  auto priceOf = [&] {
    for (const auto& lot : client.get("/demo/live-auction").value("cars", json::array()))
      if (textOf(lot, "publishId") == car) return textOf(lot, "price");
    return std::string();
  };
  auto carSource = [&] {
    const json all = kept(server);
    for (const auto& item : all["sales"]["catalogue"]["cars"])
      if (textOf(item, "publishId") == car) return textOf(item, "carSourceId");
    return std::string();
  };
  const std::string source = carSource();
  auto topUpOrder = [&] {
    const std::string sign = platform::encryptWithKey("amt=100000&sessionId=" + session, userKey);
    return std::map<std::string, std::string>{{"sessionId", session}, {"amt", "100000"}, {"sign", sign}};
  };

  struct Endpoint {
    const char* path;
    std::function<std::map<std::string, std::string>()> form;  // made just before the request
  };
  const Endpoint endpoints[] = {
      {"/AuctionBid/AuctionBidPrice.ashx",
       [&] {
         return std::map<std::string, std::string>{
             {"sessionId", session},
             {"req", json{{"auctionId", car}, {"currentPrice", priceOf()}, {"op", "auc1"}, {"pd", 500}}.dump()}};
       }},
      {"/AuctionBid/AuctionAttention.ashx",
       [&] {
         return std::map<std::string, std::string>{
             {"sessionId", session}, {"req", json{{"auctionId", car}, {"carSourceID", source}, {"source", "5"}}.dump()}};
       }},
      {"/pay/UnionPay/AppConsume.ashx", topUpOrder},
      {"/pay/demo/cardnetwork/pay",
       [&] {
         // A top-up order of its own, made without a fault, to be paid.
         const json order = client.post("/pay/UnionPay/AppConsume.ashx", topUpOrder());
         return std::map<std::string, std::string>{{"tn", textOf(order.value("data", json::object()), "tn")}};
       }},
  };
  for (const auto& endpoint : endpoints) {
    for (const auto& kind : kinds) {
      SCOPED_TRACE(std::string(endpoint.path) + " with fault " + kind.name);
      const auto form = endpoint.form();
      const json before = kept(server);
      if (std::string(kind.name) != "none") server.setFault(endpoint.path, kind.fault);
      const auto reply = app::test::call(server.port(), app::test::http::verb::post, endpoint.path, app::test::formEncode(form));
      server.clearFaults();
      EXPECT_EQ(kept(server) != before, kind.acts) << reply.status << " " << reply.body;
    }
  }
}

}  // namespace
}  // namespace demo::fault_acts_test
