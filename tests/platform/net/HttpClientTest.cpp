// The client logic shared by every transport, on the scripted transport and the virtual clock.
#include <gtest/gtest.h>

#include "platform/dispatch/SimulatedScheduler.h"
#include "platform/net/ScriptedHttpClient.h"
#include "tests/support/AppTestBase.h"

namespace app::test {
using namespace ::platform;
namespace {

// Time and the main queue move only when a test runs sim_, so a test can look at the state between
// starting a request and its delivery. The log keeps the callbacks in the order they came.
class ScriptedHttpTest : public AppTestBase {
 protected:

  // Starts a request whose every callback is written into `log`.
  std::shared_ptr<HttpOperation> startLogged(const std::string& url,
                                             std::vector<std::string>& log) {
    HttpRequest request;
    request.url = url;
    HttpCallbacks callbacks;
    // std::to_string writes six decimals and the first four characters keep two of them: 0.5
    // becomes "0.500000" and then "up 0.50".
    callbacks.uploadProgress = [&log](double f) { log.push_back("up " + std::to_string(f).substr(0, 4)); };
    callbacks.downloadProgress = [&log](double f) { log.push_back("down " + std::to_string(f).substr(0, 4)); };
    callbacks.completion = [&log](const HttpResponse& r) { log.push_back("done " + std::to_string(r.status) + " " + r.body); };
    callbacks.error = [&log](const HttpError& e) { log.push_back("error " + std::to_string(e.code)); };
    return client_.start(std::move(request), std::move(callbacks));
  }

  // Taken from the base fixture, which is constructed before this member. Being declared ahead of
  // client_, it is also released after it.
  const std::shared_ptr<SimulatedScheduler> sim_ = schedulerPtr();
  ScriptedHttpClient client_;
};

TEST(HttpUrl, FieldsOfAGetGoIntoTheQueryEncodedAsUtf8) {
  struct Case {
    std::string method, url;
    HttpFields fields;
    std::string expected;
  };
  // The rows differ in what joins the fields to the URL: "?" when there is no query, "&" after
  // "x=1", and nothing when the URL already ends in "?" or "&". A space becomes %20, not "+",
  // while "-_.~" stay as they are.
  const Case cases[] = {
      {"GET", "http://h/a", {}, "http://h/a"},
      {"GET", "http://h/a", {{"city", "上海"}, {"q", "a b&c=d"}},
       "http://h/a?city=%E4%B8%8A%E6%B5%B7&q=a%20b%26c%3Dd"},
      {"GET", "http://h/a?", {{"k", "v"}}, "http://h/a?k=v"},
      {"GET", "http://h/a?x=1", {{"k", "v"}}, "http://h/a?x=1&k=v"},
      {"GET", "http://h/a?x=1&", {{"k", "-_.~"}}, "http://h/a?x=1&k=-_.~"},
      // A POST keeps its URL as it is, a trailing "?" included; the fields go into the body.
      {"POST", "http://h/Login.ashx?", {{"k", "v"}}, "http://h/Login.ashx?"},
  };
  for (const auto& c : cases) {
    HttpRequest request;
    request.method = c.method;
    request.url = c.url;
    request.fields = c.fields;
    EXPECT_EQ(absoluteUrlFor(request), c.expected) << c.method << " " << c.url;
  }
}

TEST_F(ScriptedHttpTest, StatusDecidesBetweenCompletionAndError) {
  struct Case {
    int status;
    std::string expected;
  };
  // Only 2xx completes: 299 still does, while 304 already goes to the error callback.
  const Case cases[] = {{200, "done 200 b"}, {204, "done 204 b"}, {299, "done 299 b"},
                        {304, "error 304"},  {400, "error 400"},  {404, "error 404"},
                        {500, "error 500"},  {599, "error 599"}};
  for (const auto& c : cases) {
    std::vector<std::string> log;
    // Scripts the same path again in each round, so the newest reply has to replace the one before
    // it.
    client_.replyTo("/s", ScriptedReply::withBody("b", c.status));
    startLogged("http://h/s", log);
    sim_->runUntilIdle();
    EXPECT_EQ(log, std::vector<std::string>{c.expected}) << c.status;
  }
}

TEST_F(ScriptedHttpTest, StatusErrorCarriesTheReplyAndATransportErrorItsKind) {
  HttpError seen;
  client_.replyTo("/500", ScriptedReply::withBody("oops", 500));
  client_.replyTo("/down", ScriptedReply::failure(HttpError::Kind::CannotConnect, 7, "refused"));
  for (const char* path : {"/500", "/down"}) {
    HttpRequest request;
    request.url = std::string("http://h") + path;
    // With only the error callback set, a request that wrongly completed would leave seen as it
    // was: empty in the first round, still the 500 in the second. The checks below fail either
    // way.
    client_.start(request, {.error = [&](const HttpError& e) { seen = e; }});
    sim_->runUntilIdle();
    if (std::string(path) == "/500") {
      EXPECT_EQ(seen.kind, HttpError::Kind::HttpStatus);
      EXPECT_EQ(seen.code, 500);
      EXPECT_EQ(seen.response.body, "oops");
    } else {
      EXPECT_EQ(seen.kind, HttpError::Kind::CannotConnect);
      EXPECT_EQ(seen.code, 7);
    }
  }
}

TEST_F(ScriptedHttpTest, NothingArrivesOnAnotherThreadOrBeforeTheMainQueueRuns) {
  std::vector<std::string> log;
  client_.replyTo("/s", ScriptedReply::withBody("b"));
  startLogged("http://h/s", log);
  // The reply was scripted before the start, yet start() must not call back from inside itself.
  // Callers rely on that to store the returned operation first.
  EXPECT_TRUE(log.empty());
  sim_->runUntilIdle();
  EXPECT_EQ(log.size(), 1u);
}

TEST_F(ScriptedHttpTest, ProgressComesBeforeTheEndAndADelayRunsOnTheSchedulersClock) {
  std::vector<std::string> log;
  ScriptedReply reply = ScriptedReply::withBody("b").after(5);
  reply.uploadProgress = {0.5, 1.0};
  reply.downloadProgress = {1.0};
  client_.replyTo("/s", reply);
  startLogged("http://h/s", log);
  // The delay holds back the progress reports too, not just the end: at 4.9 of 5 nothing has come.
  sim_->advance(4.9);
  EXPECT_TRUE(log.empty());
  sim_->advance(0.1);
  EXPECT_EQ(log, (std::vector<std::string>{"up 0.50", "up 1.00", "down 1.00", "done 200 b"}));
}

TEST_F(ScriptedHttpTest, CancelSuppressesAReplyAlreadyOnTheMainQueueAndReleasesTheCallbacks) {
  auto owned = std::make_shared<int>(1);
  std::weak_ptr<int> watch = owned;
  bool called = false;
  client_.replyTo("/s", ScriptedReply::withBody("b"));
  HttpRequest request;
  request.url = "http://h/s";
  // This lambda owns a copy of the pointer while the other two capture by reference, so the
  // pointer's life shows how long the client keeps the callbacks.
  auto op = client_.start(request, {.downloadProgress = [owned](double) {},
                                    .completion = [&](const HttpResponse&) { called = true; },
                                    .error = [&](const HttpError&) { called = true; }});
  // Drops the test's own reference. Without this, and the check that the object still lives, the
  // expiry below would prove nothing about cancel().
  owned.reset();
  ASSERT_FALSE(watch.expired());  // the callbacks hold it
  op->cancel();
  // Checked before the queue runs and while op is still held: cancel() itself must let the
  // callbacks go, or an owner captured in them would live on as long as the operation.
  EXPECT_TRUE(watch.expired());
  sim_->runUntilIdle();
  EXPECT_FALSE(called);
  EXPECT_TRUE(op->isCancelled());
  // Cancelled and finished are separate states; an operation that was cancelled never counts as
  // finished.
  EXPECT_FALSE(op->isFinished());
  EXPECT_TRUE(client_.runningOperations().empty());
}

TEST_F(ScriptedHttpTest, CancelFromInsideAProgressCallbackStopsTheRest) {
  std::vector<std::string> log;
  ScriptedReply reply = ScriptedReply::withBody("b");
  reply.downloadProgress = {0.3, 0.6};
  client_.replyTo("/s", reply);
  // Declared ahead of the start because the callback captures it by reference. It is filled in by
  // the time the callback runs, since nothing is delivered before the queue does.
  std::shared_ptr<HttpOperation> op;
  HttpRequest request;
  request.url = "http://h/s";
  op = client_.start(request, {.downloadProgress = [&](double) {
                                 log.push_back("down");
                                 // Cancelling releases the callbacks while one of them is still
                                 // running. The 0.6 report and the completion, already due, must
                                 // then be dropped.
                                 op->cancel();
                               },
                               .completion = [&](const HttpResponse&) { log.push_back("done"); }});
  sim_->runUntilIdle();
  EXPECT_EQ(log, std::vector<std::string>{"down"});
}

TEST_F(ScriptedHttpTest, CancelByTextReachesEveryRunningMatchAndNothingElse) {
  std::vector<std::string> log;
  // These three start before any reply is scripted and so stay running; the script added below
  // answers only the request started after it.
  auto a = startLogged("http://update.example/app/update.json", log);
  auto b = startLogged("http://api.example/Login.ashx", log);
  auto c = startLogged("http://update.example/app/buyer.plist", log);
  client_.replyTo("update.example", ScriptedReply::withBody("late"));
  // Its URL matches the text too, but it has ended by the time of the cancel, so it must be
  // neither counted nor marked.
  auto finished = startLogged("http://update.example/old", log);
  sim_->runUntilIdle();
  ASSERT_TRUE(finished->isFinished());
  log.clear();

  EXPECT_EQ(client_.cancelOperationsContaining("Update.example"), 0u);  // case matters
  EXPECT_EQ(client_.cancelOperationsContaining("update.example"), 2u);
  EXPECT_TRUE(a->isCancelled());
  EXPECT_TRUE(c->isCancelled());
  EXPECT_FALSE(b->isCancelled());
  EXPECT_FALSE(finished->isCancelled());

  // The two cancelled operations are offered a reply as well, so the single line in the log shows
  // that only b still accepts one.
  for (const auto& op : {a, b, c}) client_.answer(op, ScriptedReply::withBody("x"));
  sim_->runUntilIdle();
  EXPECT_EQ(log, std::vector<std::string>{"done 200 x"});
}

TEST_F(ScriptedHttpTest, TheClientUserAgentIsSentUnlessTheRequestHasItsOwn) {
  client_.setUserAgent("Dealer/1.2");
  HttpRequest plain;
  plain.url = "http://h/plain";
  client_.start(plain, {});
  HttpRequest own = plain;
  own.url = "http://h/own";
  // Written in lower case because header names ignore case: a client comparing them exactly would
  // add its own agent beside this one.
  own.headers = {{"user-agent", "Mine"}};
  client_.start(own, {});

  // Collects the values of both spellings, so an agent sent twice shows up as two entries and
  // fails the comparison.
  auto agents = [](const HttpRequest& r) {
    std::vector<std::string> out;
    for (const auto& [k, v] : r.headers) {
      if (k == "User-Agent" || k == "user-agent") out.push_back(v);
    }
    return out;
  };
  EXPECT_EQ(agents(client_.lastRequest("/plain")->request), std::vector<std::string>{"Dealer/1.2"});
  EXPECT_EQ(agents(client_.lastRequest("/own")->request), std::vector<std::string>{"Mine"});
}

TEST_F(ScriptedHttpTest, AnswerRefusesWhatIsNotPending) {
  std::vector<std::string> log;
  auto op = startLogged("http://h/p", log);
  ASSERT_EQ(client_.pending().size(), 1u);
  EXPECT_TRUE(client_.answer(op, ScriptedReply::withBody("1")));
  // The first answer is accepted but not yet delivered, as the queue has not run. Even so the
  // operation is no longer pending, so the second is refused and "1" is what arrives.
  EXPECT_FALSE(client_.answer(op, ScriptedReply::withBody("2")));
  sim_->runUntilIdle();
  EXPECT_EQ(log, std::vector<std::string>{"done 200 1"});
  EXPECT_TRUE(client_.pending().empty());
}

}  // namespace
}  // namespace app::test
