// The demo server keeps what it was sent only for a test that asks: a marketplace that runs for
// weeks holds no copy of its requests, and a test that reads them sees the last thousand.
#include <gtest/gtest.h>

#include <string>

#include "demo/Server.h"
#include "tests/demo/DemoCall.h"

namespace app::test {
using namespace ::demo;
namespace {

TEST(DemoServerRequestLog, NoneIsKeptUntilSwitchedOnAndThenOnlyTheLastThousand) {
  Server server;
  ASSERT_TRUE(server.isListening());
  server.route("*", "/a.ashx", [](const Request& r) { return Response::text(r.field("n")); });
  for (int n = 0; n < 3; ++n) ASSERT_EQ(call(server.port(), http::verb::get, "/a.ashx?n=" + std::to_string(n)).body, std::to_string(n));
  EXPECT_TRUE(server.requests().empty());
  EXPECT_FALSE(server.lastRequest("/a.ashx"));

  server.keepRequests();
  constexpr int kSent = 1005;
  for (int n = 0; n < kSent; ++n) ASSERT_EQ(call(server.port(), http::verb::post, "/a.ashx", "n=" + std::to_string(n)).status, 200);
  const auto kept = server.requests();
  ASSERT_EQ(kept.size(), 1000u);
  EXPECT_EQ(kept.front().field("n"), std::to_string(kSent - 1000)) << "the oldest go first";
  EXPECT_EQ(kept.back().field("n"), std::to_string(kSent - 1));
  EXPECT_EQ(server.lastRequest("/a.ashx")->field("n"), std::to_string(kSent - 1));
}

}  // namespace
}  // namespace app::test
