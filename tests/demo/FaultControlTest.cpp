// The demo marketplace's faults switched at run time over its control route, as a person trying
// the client from a terminal would.
#include <gtest/gtest.h>

#include <chrono>

#include "demo/Server.h"
#include "tests/demo/DemoCall.h"

namespace app::test {
namespace {

using nlohmann::json;

// Each test starts a demo server of its own with one fixed login reply, switches faults by posting
// forms to the control route, and then calls the faulted route as a client would. Because the
// handler's answer never changes, a difference in the reply can be put down to the fault, and the
// same server shows whether clearing brings the plain reply back.
class FaultControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_.route("*", "/AuctionBid/Login.ashx", [](const demo::Request&) {
      return demo::Response::json({{"result", "0"}, {"data", {{"userId", "7"}, {"sessionId", "S"}}}});
    });
  }
  // The form goes out as written, so a value with reserved characters must already be
  // percent-encoded: %5B1%5D arrives as [1].
  Reply control(const std::string& form) {
    return call(server_.port(), http::verb::post, "/demo/faults", form);
  }
  Reply login() { return call(server_.port(), http::verb::post, "/AuctionBid/Login.ashx"); }
  // Parsing without exceptions turns a body that is not JSON into a discarded value, which fails
  // the comparison in the test instead of throwing.
  json listed() { return json::parse(call(server_.port(), http::verb::get, "/demo/faults").body, nullptr, false); }

  demo::Server server_;
};

// Each case goes through a full cycle on one server: set, listed in the answer, seen on the login
// route, cleared, plain reply back. A case that left its fault on would spoil the next one.
TEST_F(FaultControlTest, EachKindSwitchesOnFromTheRouteAndOffAgain) {
  struct Case {
    const char* form;
    int status;  // 0: the connection was dropped
    json body;   // null: not JSON (or nothing)
    // The fault as the control route reports it: the path and kind, plus only those parameters the
    // form gave.
    json entry;
  } cases[] = {
      {"kind=500", 500, nullptr, {{"path", "/AuctionBid/Login.ashx"}, {"kind", "500"}}},
      {"kind=notjson", 200, nullptr, {{"path", "/AuctionBid/Login.ashx"}, {"kind", "notjson"}}},
      {"kind=missing&key=data.sessionId", 200, {{"result", "0"}, {"data", {{"userId", "7"}}}},
       {{"path", "/AuctionBid/Login.ashx"}, {"kind", "missing"}, {"key", "data.sessionId"}}},
      {"kind=mistyped&key=result&replacement=%5B1%5D", 200, {{"result", {1}}, {"data", {{"userId", "7"}, {"sessionId", "S"}}}},
       {{"path", "/AuctionBid/Login.ashx"}, {"kind", "mistyped"}, {"key", "result"}, {"replacement", {1}}}},
      {"kind=session&message=gone", 200, {{"result", "2"}, {"message", "gone"}},
       {{"path", "/AuctionBid/Login.ashx"}, {"kind", "session"}, {"message", "gone"}}},
      {"kind=drop", 0, nullptr, {{"path", "/AuctionBid/Login.ashx"}, {"kind", "drop"}}},
      {"kind=cutshort", 0, nullptr, {{"path", "/AuctionBid/Login.ashx"}, {"kind", "cutshort"}}},
  };
  const json normal = {{"result", "0"}, {"data", {{"userId", "7"}, {"sessionId", "S"}}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.form);
    const auto set = control(std::string("path=/AuctionBid/Login.ashx&") + c.form);
    ASSERT_EQ(set.status, 200) << set.body;
    // The answer to setting a fault is the whole list of faults, so a list of exactly one also
    // shows that the previous case left nothing behind.
    EXPECT_EQ(json::parse(set.body), (json{{"faults", {c.entry}}}));
    const auto got = login();
    EXPECT_EQ(got.status, c.status);
    if (!c.body.is_null()) {
      EXPECT_EQ(json::parse(got.body, nullptr, false), c.body);
    }
    // A null body with a status means a reply did arrive, and its text must not parse. With status
    // 0 there is no complete reply to judge, so only the status is checked.
    if (c.body.is_null() && c.status != 0) {
      EXPECT_TRUE(json::parse(got.body, nullptr, false).is_discarded());
    }

    ASSERT_EQ(control("action=clear&path=/AuctionBid/Login.ashx").status, 200);
    EXPECT_EQ(listed(), (json{{"faults", json::array()}}));
    EXPECT_EQ(json::parse(login().body), normal);
  }
}

TEST_F(FaultControlTest, SlowRepliesWaitAndClearAllEndsEveryFault) {
  ASSERT_EQ(control("path=/AuctionBid/Login.ashx&kind=slow&delay=0.3").status, 200);
  // A second fault on a pattern that does not cover the login path: login still answers 200 below,
  // only late, and clearall then has more than one fault to remove.
  ASSERT_EQ(control("path=/images/*&kind=500").status, 200);
  EXPECT_EQ(listed()["faults"].size(), 2u);
  // The steady clock cannot be set back during the wait. Only a lower bound is checked, as a busy
  // machine may take longer than the 0.3 seconds asked for.
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(login().status, 200);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));

  // A fault set on the control route itself does not lock the person out.
  ASSERT_EQ(control("path=/demo/faults&kind=drop").status, 200);
  ASSERT_EQ(control("action=clearall").status, 200);
  EXPECT_EQ(listed(), (json{{"faults", json::array()}}));
}

// A reply written in chunks, as the valuation's price stream is, takes every fault a whole reply
// takes: the ones that replace the reply, the ones that reshape its JSON, and the ones that break
// the connection.
TEST_F(FaultControlTest, StreamedRepliesTakeEveryFault) {
  const json whole = {{"result", "0"}, {"data", {{"price", "12.30"}}}};
  server_.route("*", "/stream", [whole](const demo::Request&) {
    demo::Response reply;
    const std::string text = whole.dump();
    // The text is {"data":{"price":"12.30"},"result":"0"}, as the keys are sorted, so a cut after
    // 10 characters falls just inside the quote that opens "price". Neither piece is JSON alone,
    // and a fault that reshapes the JSON has to work on the joined text.
    reply.pieces = {{0, text.substr(0, 10)}, {0.05, text.substr(10)}};
    return reply;
  });
  auto stream = [&] { return call(server_.port(), http::verb::post, "/stream"); };
  // The unfaulted stream is checked first, so that a failure below points to the fault and not to
  // the chunked reply itself.
  const auto normal = stream();
  ASSERT_EQ(normal.status, 200);
  ASSERT_EQ(json::parse(normal.body, nullptr, false), whole);
  struct Case {
    const char* form;
    int status;  // 0: the connection was dropped or cut short
    json body;   // null: not JSON (or nothing)
  } cases[] = {
      {"kind=500", 500, nullptr},
      {"kind=notjson", 200, nullptr},
      {"kind=session&message=gone", 200, {{"result", "2"}, {"message", "gone"}}},
      {"kind=array", 200, json::array({whole})},
      {"kind=missing&key=data.price", 200, {{"result", "0"}, {"data", json::object()}}},
      {"kind=drop", 0, nullptr},
      {"kind=cutshort", 0, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.form);
    ASSERT_EQ(control(std::string("path=/stream&") + c.form).status, 200);
    const auto got = stream();
    EXPECT_EQ(got.status, c.status);
    const json body = json::parse(got.body, nullptr, false);
    // Unlike the whole-reply test, this also covers status 0: whatever arrived before the
    // connection broke must not parse as a complete document.
    if (c.body.is_null()) {
      EXPECT_TRUE(body.is_discarded()) << got.body;
    } else {
      EXPECT_EQ(body, c.body);
    }
    ASSERT_EQ(control("action=clear&path=/stream").status, 200);
  }
}

TEST_F(FaultControlTest, BadControlRequestsAreRefusedWithTheReason) {
  struct Case {
    const char* form;
    const char* reason;
  } cases[] = {
      {"path=/x&kind=teapot", "kind is one of 500|notjson|array|missing|mistyped|slow|drop|cutshort|session"},
      {"kind=500", "path is the endpoint's path"},
      {"path=x&kind=500", "path is the endpoint's path"},
      {"path=/x&kind=missing", "needs a key"},
      {"path=/x&kind=mistyped&key=a&replacement=%7B", "replacement is JSON text"},
      {"path=/x&kind=slow&delay=soon", "delay is seconds"},
      {"path=/x&kind=slow&delay=-1", "delay is seconds"},
      {"action=explode", "action is set, clear or clearall"},
  };
  // The reason is looked for as a part of the body, so the text around it is free to differ. The
  // replacement %7B decodes to a lone opening brace, which is not complete JSON.
  for (const auto& c : cases) {
    const auto got = control(c.form);
    EXPECT_EQ(got.status, 400) << c.form;
    EXPECT_NE(got.body.find(c.reason), std::string::npos) << c.form << ": " << got.body;
  }
  // A refused request must leave no fault behind, not even one half set.
  EXPECT_EQ(listed(), (json{{"faults", json::array()}}));
}

}  // namespace
}  // namespace app::test
