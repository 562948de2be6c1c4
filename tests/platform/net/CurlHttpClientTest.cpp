// The real HTTP client against the demo marketplace on loopback.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/net/CurlHttpClient.h"
#include "tests/support/LiveServerTestBase.h"

namespace app::test {
using namespace ::platform;
namespace {

// What one operation reported, with a check that every callback ran on the main queue.
struct Outcome {
  std::optional<HttpResponse> response;
  std::optional<HttpError> error;
  std::vector<double> upload;
  std::vector<double> download;
  // Sticky: once one callback has run off the main queue, later ones on it cannot clear the flag.
  bool offMain = false;

  // Progress alone does not count as an end, so waits on this go on until the reply or the error
  // has come.
  bool ended() const { return response || error; }

  // The lambdas hold the address of this Outcome, so it must stay in place until the operation has
  // ended or been cancelled. Copying the Outcome does not redirect them.
  HttpCallbacks callbacks() {
    return {.uploadProgress = [this](double f) { note(); upload.push_back(f); },
            .downloadProgress = [this](double f) { note(); download.push_back(f); },
            .completion = [this](const HttpResponse& r) { note(); response = r; },
            .error = [this](const HttpError& e) { note(); error = e; }};
  }
  void note() { offMain = offMain || !isMainThread(); }
};

class CurlHttpTest : public LiveServerTestBase {
 protected:
  void SetUp() override {
    // The base is set up before its server() is used below; TearDown undoes the two in the reverse
    // order.
    LiveServerTestBase::SetUp();
    client_ = std::make_unique<CurlHttpClient>();
    // The "*" lets GET and POST tests share the path. The reply repeats what the server parsed, so
    // a test can check a request from the body or from lastRequest().
    server().route("*", "/echo", [](const demo::Request& r) {
      nlohmann::json fields = r.formFields;
      nlohmann::json query = r.queryFields;
      return demo::Response::json({{"method", r.method}, {"query", query}, {"form", fields}});
    });
  }
  void TearDown() override {
    client_.reset();
    LiveServerTestBase::TearDown();
  }

  std::shared_ptr<HttpOperation> start(HttpRequest request, Outcome& outcome) {
    return client_->start(std::move(request), outcome.callbacks());
  }
  // Waiting has to run the main queue, because the callbacks are delivered there and a plain sleep
  // would let none of them in. The checks are EXPECT since a fatal assertion needs a function
  // returning void, so callers still test for a response or an error themselves.
  Outcome fetch(HttpRequest request, double bound = 10) {
    Outcome outcome;
    start(std::move(request), outcome);
    EXPECT_TRUE(runMainUntil([&] { return outcome.ended(); }, bound)) << "no reply in time";
    EXPECT_FALSE(outcome.offMain);
    return outcome;
  }
  // Sets no method, so the request goes out with the default, which PostSendsAUtf8FormBody sees as
  // POST. Tests that need another one set it afterwards.
  HttpRequest post(const std::string& path, HttpFields fields = {}) {
    HttpRequest request;
    request.url = url(path);
    request.fields = std::move(fields);
    return request;
  }

  std::unique_ptr<CurlHttpClient> client_;
};

TEST_F(CurlHttpTest, GetSendsItsFieldsInTheQuery) {
  HttpRequest request = post("/echo", {{"city", "北京"}, {"page", "2"}});
  request.method = "GET";
  auto outcome = fetch(request);
  ASSERT_TRUE(outcome.response);
  auto body = nlohmann::json::parse(outcome.response->body);
  EXPECT_EQ(body["method"], "GET");
  EXPECT_EQ(body["query"], (nlohmann::json{{"city", "北京"}, {"page", "2"}}));
  // Pins the raw form, which the parsed fields above cannot show: each UTF-8 byte of the city is
  // percent-encoded (北 is E5 8C 97) and the fields keep the order they were given in.
  EXPECT_EQ(server().lastRequest("/echo")->query, "city=%E5%8C%97%E4%BA%AC&page=2");
}

TEST_F(CurlHttpTest, PostSendsAUtf8FormBody) {
  // The value holds an "&", quotes and line breaks, so an unescaped body would split or alter it.
  // The empty sessionId must still arrive as a field, and the bare "?" must not change the path.
  auto outcome = fetch(post("/echo?", {{"req", "{\n  \"name\" : \"张三 & 李四\"\n}"}, {"sessionId", ""}}));
  ASSERT_TRUE(outcome.response);
  EXPECT_EQ(outcome.response->status, 200);
  auto seen = server().lastRequest("/echo");
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->method, "POST");
  EXPECT_EQ(seen->formFields.at("req"), "{\n  \"name\" : \"张三 & 李四\"\n}");
  EXPECT_EQ(seen->formFields.at("sessionId"), "");
  EXPECT_EQ(seen->header("Content-Type"), "application/x-www-form-urlencoded; charset=utf-8");
  EXPECT_EQ(outcome.response->header("content-type"), "application/json; charset=utf-8");
}

TEST_F(CurlHttpTest, FilePartsMakeAMultipartBody) {
  HttpRequest request = post("/echo", {{"sessionId", "s1"}});
  // The length is passed because the third byte is NUL, where a plain C string would end after two
  // bytes. The line break inside must come through as data, although line breaks also frame the
  // parts.
  std::string bytes("\xFF\xD8\x00\x01 binary\r\n--", 14);
  request.files = {{"imgUpload", "image.jpeg", "image/jpeg", bytes},
                   {"pic", "datafile", "content/unkown", "raw"}};
  auto outcome = fetch(request);
  ASSERT_TRUE(outcome.response);
  auto seen = server().lastRequest("/echo");
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->formFields.at("sessionId"), "s1");
  // The form field comes first as parts[0], and the files follow in their order as parts[1] and
  // parts[2]. The check is fatal because the lines below index into the list.
  ASSERT_EQ(seen->parts.size(), 3u);
  EXPECT_EQ(seen->parts[1].name, "imgUpload");
  EXPECT_EQ(seen->parts[1].fileName, "image.jpeg");
  EXPECT_EQ(seen->parts[1].contentType, "image/jpeg");
  EXPECT_EQ(seen->parts[1].data, bytes);
  EXPECT_EQ(seen->parts[2].name, "pic");
  EXPECT_EQ(seen->parts[2].contentType, "content/unkown");
  EXPECT_EQ(seen->parts[2].data, "raw");
}

TEST_F(CurlHttpTest, HeadersAndTheUserAgentReachTheServer) {
  client_->setUserAgent("KdmDealer/1042");
  HttpRequest request = post("/echo");
  request.headers = {{"X-Token", "abc"}};
  fetch(request);
  auto seen = server().lastRequest("/echo");
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->header("User-Agent"), "KdmDealer/1042");
  EXPECT_EQ(seen->header("X-Token"), "abc");
}

TEST_F(CurlHttpTest, ServerFaultsReachTheCallbacksAsTheTransportSeesThem) {
  // The client judges the status and the connection, not the body: a 200 that is not JSON or
  // reports an expired session still completes, and making sense of it is left to the caller.
  struct Case {
    demo::Fault fault;
    bool completes;
    HttpError::Kind kind;  // when it fails
    // Compared for replies and for HttpStatus errors only; the 0 in the lost connection rows is
    // never checked.
    int code;
  };
  const Case cases[] = {
      {demo::Fault::of(demo::Fault::Kind::Http500), false, HttpError::Kind::HttpStatus, 500},
      {demo::Fault::of(demo::Fault::Kind::NotJson), true, {}, 200},
      {demo::Fault::of(demo::Fault::Kind::SessionExpired), true, {}, 200},
      {demo::Fault::of(demo::Fault::Kind::Drop), false, HttpError::Kind::ConnectionLost, 0},
      {demo::Fault::of(demo::Fault::Kind::CutShort), false, HttpError::Kind::ConnectionLost, 0},
  };
  for (const auto& c : cases) {
    server().setFault("/echo", c.fault);
    auto outcome = fetch(post("/echo"));
    SCOPED_TRACE(static_cast<int>(c.fault.kind));
    if (c.completes) {
      ASSERT_TRUE(outcome.response);
      EXPECT_EQ(outcome.response->status, c.code);
    } else {
      ASSERT_TRUE(outcome.error);
      EXPECT_EQ(outcome.error->kind, c.kind) << outcome.error->text;
      if (c.kind == HttpError::Kind::HttpStatus) {
        EXPECT_EQ(outcome.error->code, c.code);
      }
    }
  }
}

TEST_F(CurlHttpTest, ASlowReplyRunsIntoTheTimeout) {
  server().setFault("/echo", demo::Fault::slow(3));
  HttpRequest request = post("/echo");
  // 0.3 runs out well before a reply held back for 3. The second half turns this round, 0.2
  // against 5, to show that slowness alone is no error.
  request.timeout = 0.3;
  auto outcome = fetch(request);
  ASSERT_TRUE(outcome.error);
  EXPECT_EQ(outcome.error->kind, HttpError::Kind::TimedOut);

  server().setFault("/echo", demo::Fault::slow(0.2));
  request.timeout = 5;
  EXPECT_TRUE(fetch(request).response);
}

TEST_F(CurlHttpTest, AClosedPortIsRefused) {
  std::string closed;
  {
    // Borrows a port that really was free and gives it up at the end of the block, so the URL is
    // well formed but nothing should be listening when the request goes out.
    demo::Server gone;
    closed = gone.baseUrl() + "/x";
  }
  HttpRequest request;
  request.url = closed;
  auto outcome = fetch(request);
  ASSERT_TRUE(outcome.error);
  EXPECT_EQ(outcome.error->kind, HttpError::Kind::CannotConnect) << outcome.error->text;
}

TEST_F(CurlHttpTest, RequestsThatCannotBeSentFailCleanly) {
  HttpRequest badMethod = post("/echo");
  badMethod.method = "DELETE";
  HttpRequest injected = post("/echo");
  // Sent as it is, the line break would end X-A and make X-Injected a header of its own, so the
  // whole request has to be refused.
  injected.headers = {{"X-A", "1\r\nX-Injected: 2"}};
  HttpRequest fileUrl;
  // libcurl can handle file URLs itself, so the refusal has to come from the scheme and not from a
  // failed transfer.
  fileUrl.url = "file:///etc/passwd";
  HttpRequest garbage;
  garbage.url = "not a url";
  for (const auto& request : {badMethod, injected, fileUrl, garbage}) {
    auto outcome = fetch(request);
    ASSERT_TRUE(outcome.error) << request.url;
    EXPECT_EQ(outcome.error->kind, HttpError::Kind::BadRequest) << request.url << ": " << outcome.error->text;
  }
  // The first two requests name a path the server does answer, so the missing record shows that
  // they were stopped before sending.
  EXPECT_FALSE(server().lastRequest("/echo"));
}

TEST_F(CurlHttpTest, CancelSuppressesCallbacksInFlightAndWhenTheReplyIsAlreadyPosted) {
  // In flight: the server holds the reply back.
  server().setFault("/slow", demo::Fault::slow(0.3));
  server().route("POST", "/slow", [](const demo::Request&) { return demo::Response::json({{"a", 1}}); });
  Outcome inFlight;
  auto slow = start(post("/slow"), inFlight);
  // Waits until the server has the request; cancelling sooner could hit one that was never sent,
  // which is a different case.
  ASSERT_TRUE(runMainUntil([&] { return server().lastRequest("/slow").has_value(); }));
  slow->cancel();

  // Posted: the reply reaches the main queue while the test keeps the main queue busy.
  Outcome posted;
  auto fast = start(post("/echo"), posted);
  // Sleeping, unlike runMainFor, runs nothing from the main queue: the reply has time to arrive,
  // but its callback cannot run before the cancel below.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  fast->cancel();

  // Runs longer than the 0.3 for which the slow reply is held, so a callback that slipped through
  // would show up here.
  runMainFor(0.6);
  EXPECT_FALSE(inFlight.ended());
  EXPECT_FALSE(posted.ended());
  EXPECT_TRUE(client_->runningOperations().empty());
}

TEST_F(CurlHttpTest, CancelByTextPicksTheMatchingOperations) {
  // Both paths are slowed so that all three operations are still running when the cancel counts
  // its matches.
  server().setFault("/echo", demo::Fault::slow(0.3));
  server().route("POST", "/other", [](const demo::Request&) { return demo::Response::json({}); });
  server().setFault("/other", demo::Fault::slow(0.3));
  Outcome a, b, c;
  auto opA = start(post("/echo?x=1"), a);
  auto opB = start(post("/other"), b);
  auto opC = start(post("/echo?x=2"), c);
  // The text may stand anywhere in the URL: "/echo" is found in the x=1 and x=2 requests but not
  // in "/other", hence 2.
  EXPECT_EQ(client_->cancelOperationsContaining("/echo"), 2u);
  ASSERT_TRUE(runMainUntil([&] { return b.ended(); }));
  runMainFor(0.5);
  EXPECT_FALSE(a.ended());
  EXPECT_TRUE(b.response);
  EXPECT_FALSE(c.ended());
}

TEST_F(CurlHttpTest, LargeBodiesReportProgressOnTheMainQueue) {
  const std::string big(10 * 1024 * 1024, 'x');
  // The route keeps a reference to the local string, so "/big" may only be requested while this
  // test body runs.
  server().route("GET", "/big", [&big](const demo::Request&) { return demo::Response::text(big); });
  server().route("POST", "/upload", [](const demo::Request& r) {
    // Answers with the size the server received. A lost upload gives "0" and fails the comparison
    // below instead of indexing an empty list.
    return demo::Response::text(std::to_string(r.parts.empty() ? 0 : r.parts[0].data.size()));
  });

  HttpRequest download;
  download.method = "GET";
  download.url = url("/big");
  auto got = fetch(download, 30);
  ASSERT_TRUE(got.response);
  EXPECT_EQ(got.response->body.size(), big.size());
  // Fatal, because back() on an empty vector is undefined.
  ASSERT_FALSE(got.download.empty());
  EXPECT_TRUE(std::is_sorted(got.download.begin(), got.download.end()));
  // Progress never steps back and its last report is exactly 1.0, so a progress bar ends full.
  EXPECT_EQ(got.download.back(), 1.0);

  HttpRequest upload = post("/upload");
  upload.files = {{"pic", "datafile", "content/unkown", std::string(4 * 1024 * 1024, 'u')}};
  auto sent = fetch(upload, 30);
  ASSERT_TRUE(sent.response);
  EXPECT_EQ(sent.response->body, std::to_string(4 * 1024 * 1024));
  ASSERT_FALSE(sent.upload.empty());
  EXPECT_TRUE(std::is_sorted(sent.upload.begin(), sent.upload.end()));
  EXPECT_EQ(sent.upload.back(), 1.0);
}

TEST_F(CurlHttpTest, DestroyingTheClientEndsItsOperationsSilently) {
  server().setFault("/echo", demo::Fault::slow(0.3));
  Outcome outcome;
  auto op = start(post("/echo"), outcome);
  ASSERT_TRUE(runMainUntil([&] { return server().lastRequest("/echo").has_value(); }));
  // The operation handle outlives the client here: the destructor has to mark it cancelled and
  // leave it usable.
  client_.reset();
  EXPECT_TRUE(op->isCancelled());
  op->cancel();  // still safe
  runMainFor(0.5);
  EXPECT_FALSE(outcome.ended());
}

// The network thread loads and starts libcurl after the client is made: a client ended, or asked
// for a request, before that is done neither hangs nor calls back late, and a request made at
// once is answered.
TEST_F(CurlHttpTest, AClientEndedOrUsedWhileItsNetworkThreadStartsBehaves) {
  const struct {
    const char* what;
    bool request;
    // Needs request to be true as well; with nothing sent, the wait would only run out.
    bool waitForReply;
  } cases[] = {
      {"ended at once", false, false},
      {"ended with a request just sent", true, false},
      {"asked at once", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Declared outside the inner block so that it outlives the client, whose callbacks write into
    // it.
    Outcome outcome;
    {
      CurlHttpClient fresh;
      // The returned handle is dropped, yet the last case is answered: a running operation does
      // not depend on its caller keeping it.
      if (c.request) fresh.start(post("/echo"), outcome.callbacks());
      if (c.waitForReply) {
        ASSERT_TRUE(runMainUntil([&] { return outcome.ended(); }));
        ASSERT_TRUE(outcome.response);
        EXPECT_EQ(outcome.response->status, 200);
      }
    }
    // Compared with the later state instead of expecting false, because in the last case the reply
    // rightly came before the client ended.
    const bool endedBefore = outcome.ended();
    runMainFor(0.1);
    EXPECT_EQ(outcome.ended(), endedBefore) << "a callback came after the client ended";
  }
}

}  // namespace
}  // namespace app::test
