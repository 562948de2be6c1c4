// A reply above the size limit is refused by the HTTP client with a clear failure, whether its
// length is announced or it simply keeps coming; nothing above the limit is held in memory.
#include <gtest/gtest.h>

#include "platform/net/CurlHttpClient.h"
#include "platform/net/ScriptedHttpClient.h"
#include "tests/support/LiveServerTestBase.h"

namespace app::test {
using namespace ::platform;
namespace {

// Checks the reply size limit at its exact edge and at its default value. Each test sets up routes
// or scripted replies, then calls fetch, which turns the client's callbacks into an Outcome
// holding a response or an error. The real client is made after the base fixture is set up and
// released before that is torn down.
class ReplySizeLimitTest : public LiveServerTestBase {
 protected:
  void SetUp() override {
    LiveServerTestBase::SetUp();
    client_ = std::make_unique<CurlHttpClient>();
  }
  void TearDown() override {
    client_.reset();
    LiveServerTestBase::TearDown();
  }
  struct Outcome {
    std::optional<HttpResponse> response;
    std::optional<HttpError> error;
  };
  // Blocks until either callback has filled the outcome, turning the main queue meanwhile. A
  // timeout is recorded with EXPECT, so the test goes on with both fields empty; callers therefore
  // assert the field they need before reading it.
  Outcome fetch(HttpClient& client, const std::string& path, std::size_t limit) {
    Outcome outcome;
    HttpRequest request;
    request.method = "GET";
    request.url = url(path);
    request.maxReplyBytes = limit;
    HttpCallbacks callbacks;
    callbacks.completion = [&](const HttpResponse& r) { outcome.response = r; };
    callbacks.error = [&](const HttpError& e) { outcome.error = e; };
    client.start(std::move(request), std::move(callbacks));
    EXPECT_TRUE(runMainUntil([&] { return outcome.response || outcome.error; }, 30)) << "no reply in time";
    return outcome;
  }
  std::unique_ptr<CurlHttpClient> client_;
};

TEST_F(ReplySizeLimitTest, RepliesAboveTheLimitFailAsTooLarge) {
  const std::string body(1000, 'x');
  server().route("GET", "/announced", [&](const demo::Request&) { return demo::Response::text(body); });
  server().route("GET", "/streamed", [&](const demo::Request&) {
    demo::Response r = demo::Response::text("");
    // Ten pieces of 100 bytes add up to the same 1000 bytes as the announced body, so both routes
    // share one expected body and the same limits.
    for (int i = 0; i < 10; ++i) r.pieces.push_back({0, std::string(100, 'x')});
    return r;
  });
  struct Case {
    const char* path;
    // The limit is inclusive: 1000 bytes pass at 1000 and are refused at 999.
    std::size_t limit;
    bool refused;
  } cases[] = {
      {"/announced", 1000, false}, {"/announced", 999, true},
      {"/streamed", 1000, false},  {"/streamed", 999, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " limit " + std::to_string(c.limit));
    const auto got = fetch(*client_, c.path, c.limit);
    if (!c.refused) {
      ASSERT_TRUE(got.response);
      EXPECT_EQ(got.response->body, body);
      continue;
    }
    ASSERT_TRUE(got.error);
    EXPECT_EQ(got.error->kind, HttpError::Kind::TooLarge);
    EXPECT_EQ(got.error->text, "reply larger than " + std::to_string(c.limit) + " bytes refused");
  }
}

TEST_F(ReplySizeLimitTest, TheDefaultLimitIs32MiBInBothClients) {
  // One byte over the default: 32 * 1048576 + 1 = 33554433.
  const std::string huge((32u << 20) + 1, 'x');
  server().route("GET", "/huge", [&](const demo::Request&) { return demo::Response::text(huge); });
  EXPECT_EQ(HttpRequest().maxReplyBytes, 32u << 20);
  auto got = fetch(*client_, "/huge", HttpRequest().maxReplyBytes);
  ASSERT_TRUE(got.error);
  EXPECT_EQ(got.error->kind, HttpError::Kind::TooLarge);

  ScriptedHttpClient scripted;
  scripted.replyTo("/huge", ScriptedReply::withBody(huge));
  // fetch takes the HttpClient interface, so the scripted client gets the same request as the real
  // one.
  got = fetch(scripted, "/huge", HttpRequest().maxReplyBytes);
  ASSERT_TRUE(got.error);
  EXPECT_EQ(got.error->kind, HttpError::Kind::TooLarge);
}

}  // namespace
}  // namespace app::test
