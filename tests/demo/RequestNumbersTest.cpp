// A request's numbers are read into the range their use takes, and a read stores nothing: over
// every route of the server's own list, each request signed as the client signs it (the route's
// RouteShape says how), with each number the route declares at the edges of what a number can be,
// and each route marked as only reading asked with made-up ids. Each request is answered (never a
// 500 from a handler that threw, never a sanitizer's stop), the marketplace serves on, and a
// refused number or a read leaves the whole stored state as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "demo/CoreEndpoints.h"
#include "tests/demo/RouteSigner.h"
#include "tests/demo/StoredFile.h"
#include "tests/demo/TempFolder.h"

namespace demo::request_numbers_test {
namespace {

using app::test::DemoDealer;
using app::test::MarketRun;
using app::test::TempFolder;
using nlohmann::json;

// What a number in a request can be at its edges: none, below zero, the int's and the long
// long's ends, beyond them, not finite, empty, not a number.
const std::vector<std::string>& edgeTexts() {
  static const std::vector<std::string> texts = {"0",    "-1",  "2147483647", "2147483648", "9223372036854775807",
                                                 "1e300", "nan", "",           "text"};
  return texts;
}

// A member of "req" may come as a JSON number as well.
const std::vector<json>& edgeNumbers() {
  static const std::vector<json> numbers = {0, -1, 2147483647LL, 2147483648LL, 9223372036854775807LL, 1e300};
  return numbers;
}

// A route's request with the given fields (the members of "req" given as "req.<member>" and put
// into one "req" object), signed for the route.
struct Asked {
  std::map<std::string, std::string> fields;
  json req = json::object();
};

app::test::Reply ask(const MarketRun& run, const std::string& method, const std::string& path, const RouteShape& shape,
                     const std::string& session, Asked asked) {
  if (!asked.req.empty()) asked.fields["req"] = asked.req.dump();
  app::test::signFor(shape.signing, session, asked.fields);
  const std::string body = app::test::formEncode(asked.fields);
  std::string target = path;
  if (target.ends_with("*")) target.pop_back();
  if (method == "GET") {
    return app::test::call(run.port(), app::test::http::verb::get, target + (body.empty() ? "" : "?" + body));
  }
  return app::test::call(run.port(), app::test::http::verb::post, target, body);
}

// The route's sample request: each declared number at the value the client sends.
Asked sampleOf(const RouteShape& shape) {
  Asked asked;
  for (const auto& number : shape.numbers) {
    if (number.name.starts_with("req.")) {
      asked.req[number.name.substr(4)] = number.sample;
    } else {
      asked.fields[number.name] = number.sample;
    }
  }
  return asked;
}

// Whether the route's shape takes the request (as the server reads it).
bool takes(const RouteShape& shape, const Asked& asked) {
  Request request;
  request.formFields = asked.fields;
  if (!asked.req.empty()) request.formFields["req"] = asked.req.dump();
  for (const auto& number : shape.numbers)
    if (!number.takes(request)) return false;
  return true;
}

// The names of the stored parts that differ between two states.
std::string changedParts(const json& before, const json& after) {
  std::string names;
  for (const auto& [part, value] : after.items())
    if (value != before.value(part, json())) names += (names.empty() ? "" : ", ") + part;
  return names;
}

class RequestNumbersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(run_.ok()) << run_.error;
    demo_ = run_.client().signIn(kDemoDealerLogin, kDemoDealerPassword);
    low_ = run_.client().signIn("lowfund", "lowfund2016");
  }

  // Every part as saved, but for the time of the save.
  json state() const {
    json all = run_.state();
    all["sales"]["catalogue"].erase("savedAt");
    return all;
  }

  void expectServing(const std::string& what) {
    const auto reply = app::test::call(run_.port(), app::test::http::verb::get, "/ZoredUveze3/update.json");
    EXPECT_EQ(reply.status, 200) << "the marketplace stopped serving after " << what;
  }

  TempFolder folder_;
  // A clock held still: nothing moves between what a case compares but what it asks.
  MarketRun run_{folder_ / "market.db", [] { return 3600.0; }};
  DemoDealer demo_, low_;
};

TEST_F(RequestNumbersTest, EveryDeclaredNumberOfEveryRouteIsReadIntoItsRange) {
  std::set<std::string> declared;
  for (const auto& [method, path] : run_.routes()) {
    const RouteShape shape = run_.server().shapeOf(method, path);
    for (const auto& number : shape.numbers) {
      declared.insert(path);
      std::vector<Asked> asks;
      // The ids a signature covers are the dealer's own, so the request reaches the handler's sums.
      Asked signedSample = sampleOf(shape);
      for (const auto& name : shape.signing.fields) signedSample.fields.try_emplace(name, demo_.vendorId);
      for (const auto& text : edgeTexts()) {
        Asked asked = signedSample;
        if (number.name.starts_with("req.")) {
          asked.req[number.name.substr(4)] = text;
        } else {
          asked.fields[number.name] = text;
        }
        asks.push_back(std::move(asked));
      }
      if (number.name.starts_with("req.")) {
        for (const auto& value : edgeNumbers()) {
          Asked asked = signedSample;
          asked.req[number.name.substr(4)] = value;
          asks.push_back(std::move(asked));
        }
      }
      for (const auto& asked : asks) {
        const std::string what = method + " " + path + " " + number.name + "=" +
                                 (asked.req.empty() ? asked.fields.at(number.name) : asked.req.dump());
        const json before = state();
        const auto reply = ask(run_, method, path, shape, demo_.session, asked);
        EXPECT_NE(reply.status, 0) << what << ": no answer";
        EXPECT_NE(reply.status, 500) << what << ": " << reply.body;
        if (!takes(shape, asked) || shape.readsOnly) {
          EXPECT_EQ(changedParts(before, state()), "") << what << ": a refused number or a read changed the stored state";
        }
        expectServing(what);
      }
    }
  }
  // The routes whose numbers once stopped the marketplace declare them (a route that drops its
  // declaration would leave this table without it).
  for (const char* path : {"/increment/GetSelledCarList.ashx", "/php/api/api_buyer_record/appraise_record_history",
                           "/AuctionBid/AuctionBidPrice.ashx", "/AuctionBid/CheckTender.ashx", "/AuctionBid/AuctionTender.ashx",
                           "/staticimage"}) {
    EXPECT_TRUE(declared.count(path)) << path << " declares no number";
  }
}

// The routes asked with no signature, by why: the rest say how the client signs them, so that
// the tables here and the fuzz target ask each as the client does and reach its handler.
const std::map<std::string, std::vector<std::string>>& unsignedRoutes() {
  static const std::map<std::string, std::vector<std::string>> routes = {
      {"signing in, signing up and a forgotten password: before any session",
       {"/AuctionBid/Login.ashx", "/LogIn/RegistService.ashx", "/LogIn/GetVerCode.ashx", "/LogIn/RetrievePwd.ashx"}},
      {"a picture's upload: its own key, the same for every dealer", {"/upload/"}},
      {"the card network's side: the bank pays a top-up serial it was given, no dealer asks",
       {"/pay/demo/cardnetwork/pay"}},
      {"the channel's port and the update description, asked before signing in",
       {"/GetSocketPort.ashx", "/ZoredUveze3/update.json", "/Orther/StartBanner.ashx"}},
      {"pictures and static pages, the same for everyone",
       {"/staticimage", "/Images/start_banner.png", "/Images/lottery_share.png", "/Images/share_icon_slow.png",
        "/Images/share_icon_bad.png", "/Images/brands/logo.png", "/m/Activity/CouponActivity.aspx", "/share/LuckDraw/MobileLottery.aspx", "/m/Notice/*",
        "/m/Banner/*", "/images/*"}},
  };
  return routes;
}

// The families of pictures and help pages, each registered once per file.
bool staticFamily(const std::string& path) {
  return path.starts_with("/m/HtmlPage/") || path.starts_with("/HtmlPage/") || path.starts_with("/Images/valuation/");
}

// Every route of the client's says how it is signed, or is listed as taking no signature; a listed
// route that is signed after all is dropped from the list.
TEST_F(RequestNumbersTest, EveryRouteOfTheClientSaysHowItIsSigned) {
  std::set<std::string> listed;
  for (const auto& [why, paths] : unsignedRoutes()) listed.insert(paths.begin(), paths.end());
  for (const auto& [method, path] : run_.routes()) {
    // The demo's own controls and the channel are no requests of the client.
    if (path.starts_with("/demo/") || path == "/socket") continue;
    const RouteShape shape = run_.server().shapeOf(method, path);
    const bool isListed = listed.count(path) || staticFamily(path);
    const auto& sameForEveryone = unsignedRoutes().at("pictures and static pages, the same for everyone");
    if (staticFamily(path) || std::count(sameForEveryone.begin(), sameForEveryone.end(), path)) {
      EXPECT_TRUE(shape.readsOnly) << method << " " << path << " is a picture or a page: it only reads";
    }
    if (shape.signing.kind == Signing::Kind::None) {
      EXPECT_TRUE(isListed) << method << " " << path << " says nothing of how it is signed";
    } else {
      EXPECT_FALSE(isListed) << method << " " << path << " is signed: take it off the list of routes taking none";
    }
  }
}

// The names a request's numbers go by across the marketplace's routes: a route that reads one of
// them outside the one reader (an atoi, a get<int> of a member) meets it here at its edges, even
// where the route declares nothing.
const std::vector<std::string>& numberNames() {
  static const std::vector<std::string> names = {"amt",    "count",      "currentPage", "height", "home",     "hundreds",
                                                 "last_id", "mileage",   "page",        "pageSize", "per_page", "per_page_num",
                                                 "rate",   "remain",     "reqType",     "seconds", "sell_price", "tips",
                                                 "width",  "p_car_id",   "type",        "appraise"};
  return names;
}
const std::vector<std::string>& numberMembers() {
  static const std::vector<std::string> members = {"pageSize", "currentPage", "codeIndex",    "myPrice",  "tenderPrice", "currentPrice",
                                                   "pd",       "partnerSearch", "orderNum", "pushnotificationid", "cityID", "channelID"};
  return members;
}

std::vector<std::string>& handlerFailures() {
  static std::vector<std::string> failures;
  return failures;
}

// Every route of the list, its declared numbers at their samples and every other number it may read
// at an edge: no handler throws, none answers a 500, the marketplace serves on.
TEST_F(RequestNumbersTest, NoRouteReadsANumberItDoesNotDeclareOutsideTheReader) {
  handlerFailures().clear();
  Server::setFailureProbe([](const std::string& path, const std::string& what) { handlerFailures().push_back(path + ": " + what); });
  for (const auto& [method, path] : run_.routes()) {
    if (path == "/socket" || path == "/demo/faults") continue;
    const RouteShape shape = run_.server().shapeOf(method, path);
    const auto declares = [&](const std::string& name) {
      return std::any_of(shape.numbers.begin(), shape.numbers.end(), [&](const NumberField& n) { return n.name == name; });
    };
    std::vector<std::pair<std::string, json>> edges;
    for (const auto& text : edgeTexts()) edges.emplace_back(text, json(text));
    for (const auto& value : edgeNumbers()) edges.emplace_back(value.dump(), value);
    for (const auto& [text, value] : edges) {
      Asked asked = sampleOf(shape);
      for (const auto& name : shape.signing.fields) asked.fields.try_emplace(name, demo_.vendorId);
      if (value.is_string()) {
        for (const auto& name : numberNames())
          if (!declares(name)) asked.fields[name] = text;
      }
      for (const auto& member : numberMembers())
        if (!declares("req." + member)) asked.req[member] = value;
      asked.fields["req"] = asked.req.dump();
      app::test::signFor(shape.signing, demo_.session, asked.fields);
      std::string target = path;
      if (target.ends_with("*")) target.pop_back();
      const Response reply = run_.server().answerHere(app::test::requestOf(method, target, app::test::formEncode(asked.fields)));
      const std::string what = method + " " + path + " with numbers at " + text;
      EXPECT_NE(reply.status, 0) << what << ": no answer";
      EXPECT_NE(reply.status, 500) << what << ": " << reply.body;
    }
  }
  Server::setFailureProbe(nullptr);
  EXPECT_EQ(handlerFailures(), std::vector<std::string>()) << "a handler threw on a number it read outside the reader";
  expectServing("every route asked with numbers at their edges");
}

// A route marked as only reading stores nothing, asked by either dealer with the ids its
// signature covers made up (a buyer, a dealer that does not exist) or his own.
TEST_F(RequestNumbersTest, AReadStoresNothing) {
  handlerFailures().clear();
  Server::setFailureProbe([](const std::string& path, const std::string& what) { handlerFailures().push_back(path + ": " + what); });
  std::size_t reads = 0;
  for (const auto& [method, path] : run_.routes()) {
    const RouteShape shape = run_.server().shapeOf(method, path);
    if (!shape.readsOnly) continue;
    ++reads;
    for (const DemoDealer* who : {&demo_, &low_}) {
      for (const std::string& id : {std::string("990001"), std::string("990002"), who->vendorId, who->userId}) {
        Asked asked = sampleOf(shape);
        for (const auto& name : shape.signing.fields) asked.fields.try_emplace(name, id);
        const json before = state();
        const auto reply = ask(run_, method, path, shape, who->session, asked);
        EXPECT_NE(reply.status, 0) << path;
        EXPECT_NE(reply.status, 500) << path << ": " << reply.body;
        EXPECT_EQ(changedParts(before, state()), "")
            << path << " asked by " << who->login << " with id " << id << " changed the stored parts";
      }
    }
  }
  Server::setFailureProbe(nullptr);
  // A read refused for the dealer it is asked by (a handler that threw) is no read either.
  EXPECT_EQ(handlerFailures(), std::vector<std::string>()) << "a read failed for a dealer who asked it";
  EXPECT_GT(reads, 0u) << "no route is marked as only reading";
}

}  // namespace
}  // namespace demo::request_numbers_test
