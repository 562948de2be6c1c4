// The `fault` command (console and window) against the demo marketplace in-process: what it
// switches is what the marketplace then holds, refusals say why, and a marketplace that does not
// answer is said so.
#include "app/DemoFaultSwitch.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/net/ServerAuthority.h"
#include "platform/net/HttpClient.h"
#include "tests/support/LiveServerTestBase.h"

namespace app::test {
namespace {

// Runs the `fault` command and checks it from two sides: the text it answers, and the
// marketplace's own list fetched over HTTP without the command. Both helpers start an asynchronous
// call and run the main loop until a callback fills a local optional, or the wait of 15 runs out.
// The table test keeps one marketplace through its rows, so their order matters; the other test
// takes the marketplace away first.
class DemoFaultSwitchTest : public LiveServerTestBase {
 protected:
  // The command's answer, once it came.
  std::optional<std::string> perform(const std::string& args) {
    std::optional<std::string> answer;
    DemoFaultSwitch::perform(args, [&](const std::string& text) { answer = text; });
    // When the wait runs out the optional stays empty, which both tests catch with ASSERT_TRUE
    // before they dereference it.
    runMainUntil([&] { return answer.has_value(); }, 15);
    return answer;
  }

  // What the marketplace holds, read past the command: "PATH KIND" each, in its order.
  std::string held() {
    std::optional<std::string> body;
    platform::HttpRequest request;
    request.method = "GET";
    request.url = url("/demo/faults");
    platform::HttpCallbacks callbacks;
    callbacks.completion = [&](const platform::HttpResponse& r) { body = r.body; };
    // A failed request fills `body` too, so the wait ends at once; its text is not JSON and comes
    // back as "not a list: error ...".
    callbacks.error = [&](const platform::HttpError& e) { body = "error " + e.text; };
    platform::httpClient().start(std::move(request), std::move(callbacks));
    if (!runMainUntil([&] { return body.has_value(); }, 15)) return "no answer";
    std::string out;
    // With false as the third argument a parse failure throws nothing: it gives a discarded value,
    // which is_object() turns down.
    const auto list = nlohmann::json::parse(*body, nullptr, false);
    if (!list.is_object() || !list.contains("faults")) return "not a list: " + *body;
    for (const auto& f : list["faults"]) {
      out += f["path"].get<std::string>() + " " + f["kind"].get<std::string>() + ";";
    }
    return out;
  }
};

struct SwitchCase {
  const char* args;
  const char* answerHas;
  const char* heldAfter;
};

TEST_F(DemoFaultSwitchTest, SwitchesListsAndClearsTheMarketplacesFaults) {
  const SwitchCase cases[] = {
      {"", "no faults are switched on", ""},
      {"/AuctionBid/Login.ashx 500", "  /AuctionBid/Login.ashx 500\n", "/AuctionBid/Login.ashx 500;"},
      {"/images/* slow delay=8", "  /images/* slow delay=8\n", "/AuctionBid/Login.ashx 500;/images/* slow;"},
      {"/Car/List.ashx missing key=data.list", "  /Car/List.ashx missing key=data.list\n",
       "/AuctionBid/Login.ashx 500;/Car/List.ashx missing;/images/* slow;"},
      {"/x missing", "the demo marketplace refused: kind missing needs a key",
       "/AuctionBid/Login.ashx 500;/Car/List.ashx missing;/images/* slow;"},
      {"/x teapot", "the demo marketplace refused: kind is one of 500|", "/AuctionBid/Login.ashx 500;/Car/List.ashx missing;/images/* slow;"},
      {"/x 500 colour=red", "usage: fault", "/AuctionBid/Login.ashx 500;/Car/List.ashx missing;/images/* slow;"},
      {"Login.ashx 500", "usage: fault", "/AuctionBid/Login.ashx 500;/Car/List.ashx missing;/images/* slow;"},
      {"list", "faults switched on:\n  /AuctionBid/Login.ashx 500\n  /Car/List.ashx missing key=data.list\n  /images/* slow delay=8\n",
       "/AuctionBid/Login.ashx 500;/Car/List.ashx missing;/images/* slow;"},
      {"clear /AuctionBid/Login.ashx", "faults switched on:\n  /Car/List.ashx", "/Car/List.ashx missing;/images/* slow;"},
      {"clear", "no faults are switched on", ""},
      {"clear a b", "usage: fault", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("fault ") + c.args);
    const auto answer = perform(c.args);
    ASSERT_TRUE(answer) << "no answer";
    EXPECT_NE(answer->find(c.answerHas), std::string::npos) << *answer;
    EXPECT_EQ(held(), c.heldAfter);
  }
}

TEST_F(DemoFaultSwitchTest, AMarketplaceThatDoesNotAnswerIsSaidSo) {
  // Read before the reset, as the expected message names the port.
  const std::string port = std::to_string(server().port());
  server_.reset();  // nothing listens there any more
  const auto answer = perform("list");
  ASSERT_TRUE(answer);
  // rfind from position 0 is a prefix test, leaving the reason after the colon open.
  EXPECT_EQ(answer->rfind("the demo marketplace at http://127.0.0.1:" + port + "/demo/faults did not answer: ", 0), 0u)
      << *answer;
}

}  // namespace
}  // namespace app::test
