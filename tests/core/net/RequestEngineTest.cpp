// Requests started in engines on the scripted transport and the simulated clock: addresses,
// fields, the life of a request, cancelling, and which callback a reply reaches.
#include <gtest/gtest.h>

#include "platform/foundation/Crypto.h"
#include "platform/foundation/Environment.h"
#include "platform/foundation/Log.h"
#include "tests/core/net/RequestFixture.h"

namespace app::test {
namespace {

using platform::HttpError;
using platform::ScriptedReply;

// Returns the first match. No value means the name was not sent, which the tests tell apart from a
// name sent with an empty value.
std::optional<std::string> find(const std::vector<std::pair<std::string, std::string>>& pairs, const std::string& name) {
  for (const auto& [key, value] : pairs)
    if (key == name) return value;
  return std::nullopt;
}
std::optional<std::string> field(const platform::HttpRequest& request, const std::string& name) {
  return find(request.fields, name);
}

TEST(EngineAddresses, PathsJoinTheHostWithOneSlash) {
  struct Case {
    const char* host;
    const char* path;
    const char* url;
  };
  const Case cases[] = {
      {"127.0.0.1:8100", "AuctionBid/Login.ashx?", "http://127.0.0.1:8100/AuctionBid/Login.ashx?"},
      {"127.0.0.1:8100", "/ChannelData/GetMyBidCarDetail.ashx", "http://127.0.0.1:8100/ChannelData/GetMyBidCarDetail.ashx"},
      {"127.0.0.1:8100", "", "http://127.0.0.1:8100"},
      {"127.0.0.1:8100", "/", "http://127.0.0.1:8100"},
      {"127.0.0.1:8100/upload.php", "", "http://127.0.0.1:8100/upload.php"},
      {"127.0.0.1:8100/api", "list?", "http://127.0.0.1:8100/api/list?"},
      {"http://127.0.0.1:8100/", "Orther/StartBanner.ashx", "http://127.0.0.1:8100/Orther/StartBanner.ashx"},
      {"http://127.0.0.1:8100/", "/x", "http://127.0.0.1:8100/x"},
      {"https://127.0.0.1:8443/php/", "api/a", "https://127.0.0.1:8443/php/api/a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.host) + " + " + c.path);
    EXPECT_EQ(KDMNetworkAPIEngine(c.host).urlForPath(c.path), c.url);
  }
}

TEST_F(RequestTest, FullAddressesBypassTheHostAndOtherPathsJoinIt) {
  struct Case {
    const char* path;
    const char* url;
  };
  // The last row starts with "http" but has no "://", so it must be treated as an ordinary path
  // and joined to the host.
  const Case cases[] = {
      {"http://127.0.0.1:9000/full.ashx?", "http://127.0.0.1:9000/full.ashx?"},
      {"https://127.0.0.1:9443/secure", "https://127.0.0.1:9443/secure"},
      {"httpdocs/page", "http://127.0.0.1:8100/httpdocs/page"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    auto api = KDMNetworkAPIBase::apiWithURL(c.path, "POST", {}, {}, "json");
    api->startInEngine(engine_);
    ASSERT_TRUE(client_->lastRequest());
    EXPECT_EQ(client_->lastRequest()->request.url, c.url);
    EXPECT_EQ(api->absoluteURLString(), c.url);
    // The request is still waiting for its reply, so it is cancelled before the next case starts.
    api->cancel();
  }
}

TEST_F(RequestTest, FieldsMethodHeadersAndUserAgentGoOutAsSet) {
  // The User-Agent is made of these two values, joined by a slash.
  platform::environment().setInfoValue("CFBundleName", "DealerClient");
  platform::environment().setInfoValue("CFBundleVersion", "2.7.1");
  // An optional without a value still goes out, as an empty field, and numbers are written as
  // plain texts: 3 as "3", 0.5 as "0.5".
  auto api = KDMNetworkAPIBase::apiWithURL("list.ashx?", "POST",
                                           {{"sessionId", std::optional<std::string>()}, {"page", 3}, {"ratio", 0.5}},
                                           {{"X-Trace", "t1"}}, "json");
  api->startInEngine(engine_);
  // The request is recorded as soon as it starts, so it can be examined without running the
  // queues.
  auto sent = client_->lastRequest()->request;
  EXPECT_EQ(sent.method, "POST");
  EXPECT_EQ(field(sent, "sessionId"), "");
  EXPECT_EQ(field(sent, "page"), "3");
  EXPECT_EQ(field(sent, "ratio"), "0.5");
  EXPECT_EQ(find(sent.headers, "X-Trace"), "t1");
  EXPECT_EQ(find(sent.headers, "User-Agent"), "DealerClient/2.7.1");

  struct KDMGetAPI : KDMNetworkAPIBase {
    std::string httpMethod() const override { return ""; }  // no method: goes out as GET
    KDMParams params() const override { return {{"a", "1 2"}}; }
  };
  auto get = std::make_shared<KDMGetAPI>();
  get->startInEngine(engine_);
  EXPECT_EQ(client_->lastRequest()->request.method, "GET");
  // A GET carries its fields in the address, with the space escaped as %20. The class gives no
  // path, so the query follows the host directly.
  EXPECT_EQ(get->absoluteURLString(), "http://127.0.0.1:8100?a=1%202");
}

TEST_F(RequestTest, SignIsEncryptedOnlyForClassesThatUseDES) {
  KDMNetworkAPIBase::configDESKey("dealer-key-with-more-than-eight-bytes");
  // The fields and the encryption switch are plain members, so one class covers all the cases.
  struct KDMSignedAPI : KDMNetworkAPIBase {
    bool des = false;
    KDMParams fields;
    bool useDESEncryption() const override { return des; }
    KDMParams params() const override { return fields; }
  };
  // Encrypted with the first eight bytes of the configured key, "dealer-k", since the rest of a
  // longer key has no effect.
  const std::string encrypted = platform::encryptWithKey("order-9", "dealer-k");
  struct Case {
    bool des;
    KDMParams fields;
    std::optional<std::string> sign;
    std::optional<std::string> other;
  };
  // "orderId" has the same value as "sign" in the first rows, which shows that the field is chosen
  // by its name and not by its contents. Without a "sign" field none is added.
  const Case cases[] = {
      {true, {{"sign", "order-9"}, {"orderId", "order-9"}}, encrypted, "order-9"},
      {false, {{"sign", "order-9"}, {"orderId", "order-9"}}, "order-9", "order-9"},
      {true, {{"orderId", "order-9"}}, std::nullopt, "order-9"},
  };
  for (const auto& c : cases) {
    auto api = std::make_shared<KDMSignedAPI>();
    api->des = c.des;
    api->fields = c.fields;
    api->startInEngine(engine_);
    auto sent = client_->lastRequest()->request;
    EXPECT_EQ(field(sent, "sign"), c.sign);
    EXPECT_EQ(field(sent, "orderId"), c.other);
    api->cancel();
  }
}

TEST_F(RequestTest, PicturesGoUnderOneUploadFieldAndBytesUnderTheirKey) {
  // Pictures and raw bytes are told apart by their type: "front" and "back" lose their keys to a
  // shared field name, while "licence" keeps its own. The plain "userId" stays an ordinary field.
  auto api = KDMNetworkAPIBase::apiWithURL("", "POST",
                                           {{"front", KDMUploadImage{"\xFF\xD8jpeg-1"}},
                                            {"back", KDMUploadImage{"\xFF\xD8jpeg-2"}},
                                            {"licence", KDMUploadData{"raw"}},
                                            {"userId", "u-1"}},
                                           {}, "json");
  api->startInEngine(engine_);
  auto sent = client_->lastRequest()->request;
  ASSERT_EQ(sent.files.size(), 3u);
  // Parts are recognised by their MIME type and counted, so the test does not depend on the order
  // in which they are sent.
  int pictures = 0;
  for (const auto& part : sent.files) {
    if (part.mimeType == "image/jpeg") {
      ++pictures;
      EXPECT_EQ(part.fieldName, "imgUpload");
      EXPECT_EQ(part.fileName, "image.jpeg");
    } else {
      EXPECT_EQ(part.fieldName, "licence");
      EXPECT_EQ(part.fileName, "datafile");
      // This spelling is what goes out on the wire, so it must match the sender exactly.
      EXPECT_EQ(part.mimeType, "content/unkown");
      EXPECT_EQ(part.bytes, "raw");
    }
  }
  EXPECT_EQ(pictures, 2);
  EXPECT_EQ(field(sent, "userId"), "u-1");
}

TEST_F(RequestTest, StartingTwiceSendsOneRequestAndAFinishedOneCanStartAgain) {
  reply("Probe.ashx", R"({"result":"0","data":{"carName":"A4"}})");
  Outcome outcome;
  auto api = start(outcome);
  // A start while the request is running is ignored: one request is sent and the queue holds one
  // entry.
  api->startInEngine(engine_);
  EXPECT_EQ(client_->requestCount(), 1u);
  EXPECT_TRUE(api->isRequesting());
  EXPECT_EQ(engine_->apiQueue().size(), 1u);

  run();
  EXPECT_EQ(outcome.successes, 1);
  EXPECT_FALSE(api->isRequesting());
  // isCanceled() also reads true after a normal finish, so it does not show that someone called
  // cancel().
  EXPECT_TRUE(api->isCanceled());
  EXPECT_TRUE(engine_->apiQueue().empty());
  // The transport operation is released at the end, and the next start makes a new one.
  EXPECT_FALSE(api->clientOperation());

  api->startInEngine(engine_);
  run();
  EXPECT_EQ(client_->requestCount(), 2u);
  EXPECT_EQ(outcome.successes, 2);
}

TEST_F(RequestTest, TheRequestIsIdleInsideItsCallbacksAndMayStartAgainThere) {
  reply("Probe.ashx", R"({"result":"3","message":"no"})");
  auto api = std::make_shared<KDMProbeAPI>();
  // The callback uses a raw pointer because a shared one, stored in the request's own callback,
  // would keep the request alive for good.
  KDMNetworkAPIBase* raw = api.get();
  bool idleInside = false;
  int replies = 0;
  api->setSuccessBlock([&](const auto&) {
    // The request must have left the queue before its callback runs; otherwise the restart on the
    // next line would be ignored as a second start.
    idleInside = !raw->isRequesting() && engine_->apiQueue().empty();
    // Only the first reply starts it again, so the run ends after two replies. The refusal code
    // "3" still reaches the success callback.
    if (++replies == 1) raw->startInEngine(engine_);  // the next page, from inside the callback
  });
  api->startInEngine(engine_);
  // From here the engine holds the remaining reference, and the raw pointer is valid only because
  // of that.
  api.reset();  // the engine keeps a running request alive
  run();
  EXPECT_TRUE(idleInside);
  EXPECT_EQ(replies, 2);
  EXPECT_EQ(client_->requestCount(), 2u);
}

TEST_F(RequestTest, SessionExpiryIsAnnouncedBeforeTheSuccessCallback) {
  reply("Probe.ashx", R"({"result":"2","message":"session expired"})");
  Outcome outcome;
  // The watch writes into the same event list as the callbacks, so their order can be compared.
  SessionExpiryWatch watch(&outcome.events);
  start(outcome);
  run();
  EXPECT_EQ(outcome.events, (std::vector<std::string>{"session-invalid", "success"}));
  ASSERT_TRUE(outcome.response);
  EXPECT_EQ(outcome.response->result(), 1);
  EXPECT_EQ(outcome.response->message(), "session expired");
}

TEST_F(RequestTest, AnObserverThatCancelsTheRequestStopsItsSuccessCallback) {
  reply("Probe.ashx", R"({"result":"2"})");
  Outcome outcome;
  // The observer refers to this variable before it is assigned. That works because the
  // notification is posted only while run() handles the reply.
  std::shared_ptr<KDMProbeAPI> api;
  auto subscription = platform::NotificationCenter::defaultCenter().addObserver(
      KDMNetworkSessionInvalidNotification, nullptr, [&](const platform::Notification&) { api->cancel(); });
  api = start(outcome);
  run();
  // The session is announced between parsing and delivery, so whether the request was cancelled
  // must be checked again after the announcement.
  EXPECT_EQ(outcome.calls(), 0);
}

TEST_F(RequestTest, AMissingReplyClassGivesSuccessWithNothing) {
  reply("Orphan.ashx", R"({"result":"2","message":"expired"})");
  Outcome outcome;
  SessionExpiryWatch watch;
  // A null response in the success callback is therefore possible, and pages have to allow for it.
  start<KDMOrphanAPI>(outcome);
  run();
  EXPECT_EQ(outcome.successes, 1);
  EXPECT_EQ(outcome.response, nullptr);
  EXPECT_EQ(watch.count, 0);
}

TEST_F(RequestTest, RepliesThatAreNotAJsonDictionaryFailWithNothing) {
  // Covers an empty body, valid JSON of the wrong type, an HTML page and JSON that breaks off. The
  // fail callback gets no error, because the transport itself worked.
  const char* bodies[] = {"", "[{\"result\":\"0\"}]", "42", "\"0\"", "null",
                          "<html><body>Service Unavailable</body></html>", "{\"result\":\"0\",\"data\":{"};
  for (const char* body : bodies) {
    SCOPED_TRACE(body);
    // Rules from the previous round are removed so that the new body is the one that answers.
    client_->clearRules();
    reply("Probe.ashx", body);
    Outcome outcome;
    auto api = start(outcome);
    run();
    EXPECT_EQ(outcome.events, std::vector<std::string>{"fail"});
    EXPECT_FALSE(outcome.error);
    EXPECT_FALSE(api->isRequesting());
    EXPECT_TRUE(engine_->apiQueue().empty());
  }
}

// A reply that says it succeeded but lacks the list its page shows did not bring what was asked
// for: the fail callback runs, as for a reply that is not JSON. A refusal carries no list and
// reaches the page, which shows its own words; an empty list is a list.
TEST_F(RequestTest, ASuccessWithoutItsListFailsAndAnEmptyListSucceeds) {
  struct Case {
    const char* what;
    const char* body;
    // Sets the request to the form that asks for a count, where a success without the list is
    // complete.
    bool countOnly;
    const char* outcome;
    // Most rows describe the main host and leave this out; the others name the back end whose
    // replies carry a "code" or no envelope at all.
    ReplyEnvelope envelope = ReplyEnvelope::Result;  // of the engine's back end
  };
  // The envelope decides how a body is judged: {"cars":[]} succeeds from a back end without an
  // envelope but fails from the main host, which must send a result. A null or empty result counts
  // as missing.
  const Case cases[] = {
      {"two cars", R"({"result":"0","data":{"cars":[{"id":"1"},{"id":"2"}]}})", false, "success"},
      {"an empty list", R"({"result":"0","data":{"cars":[]}})", false, "success"},
      {"a list as text inside data", R"({"result":"0","data":"{\"cars\":[]}"})", false, "success"},
      {"no list", R"({"result":"0","data":{"count":"3"}})", false, "fail"},
      {"a list of another type", R"({"result":"0","data":{"cars":{"0":{"id":"1"}}}})", false, "fail"},
      {"a null list", R"({"result":"0","data":{"cars":null}})", false, "fail"},
      {"a data member of another type", R"({"result":"0","data":[{"cars":[]}]})", false, "fail"},
      {"no data", R"({"result":"0","message":"ok"})", false, "fail"},
      {"a refusal", R"({"result":"3","message":"该车已下架"})", false, "success"},
      {"an expired session", R"({"result":"2","message":"expired"})", false, "success"},
      {"a PHP success without a list", R"({"code":"1","message":"ok"})", false, "fail", ReplyEnvelope::Code},
      {"a PHP refusal", R"({"code":"0","message":"签名错误"})", false, "success", ReplyEnvelope::Code},
      {"a bare reply without its list", R"({"p_car_id_index":0})", false, "fail", ReplyEnvelope::None},
      {"a bare reply with its list", R"({"cars":[]})", false, "success", ReplyEnvelope::None},
      // The main host answers with a result: a reply without one is no answer, whatever it holds.
      {"a PHP-like reply from the main host", R"({"code":"1","message":"ok","cars":[]})", false, "fail"},
      {"a bare reply from the main host", R"({"cars":[]})", false, "fail"},
      {"a null result", R"({"result":null,"data":{"cars":[]}})", false, "fail"},
      {"an empty result", R"({"result":"","data":{"cars":[]}})", false, "fail"},
      {"the count form", R"({"result":"0","data":{"count":"3"}})", true, "success"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    client_->clearRules();
    reply("ProbeList.ashx", c.body);
    // The engine is shared by all rows, so the envelope is set every time, before the start;
    // otherwise a row would inherit the previous one's.
    engine_->setReplyEnvelope(c.envelope);
    Outcome outcome;
    auto api = std::make_shared<KDMProbeListAPI>();
    api->countOnly = c.countOnly;
    outcome.attach(*api);
    api->startInEngine(engine_);
    run();
    EXPECT_EQ(outcome.events, std::vector<std::string>{c.outcome});
    EXPECT_FALSE(outcome.error);
    EXPECT_FALSE(api->isRequesting());
  }
}

TEST_F(RequestTest, TransportFailuresAndErrorStatusesFailWithTheError) {
  struct Case {
    ScriptedReply reply;
    HttpError::Kind kind;
    int code;
  };
  // The status is judged before the body, so a 500 fails even though its body reads as a success.
  // `code` is the HTTP status for status errors and the transport's own number otherwise, here
  // curl's 28 for a timeout and 7 for a failed connection.
  const Case cases[] = {
      {ScriptedReply::withBody("{\"result\":\"0\"}", 500), HttpError::Kind::HttpStatus, 500},
      {ScriptedReply::withBody("missing", 404), HttpError::Kind::HttpStatus, 404},
      {ScriptedReply::failure(HttpError::Kind::TimedOut, 28), HttpError::Kind::TimedOut, 28},
      {ScriptedReply::failure(HttpError::Kind::CannotConnect, 7), HttpError::Kind::CannotConnect, 7},
  };
  for (const auto& c : cases) {
    client_->clearRules();
    client_->replyTo("Probe.ashx", c.reply);
    Outcome outcome;
    start(outcome);
    run();
    ASSERT_EQ(outcome.events, std::vector<std::string>{"fail"});
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->kind, c.kind);
    EXPECT_EQ(outcome.error->code, c.code);
  }
}

TEST_F(RequestTest, CancelSilencesTheRequestAtEveryStage) {
  reply("Probe.ashx", R"({"result":"0","data":{}})");
  // The queues are stepped by hand so that the cancel can be placed between two exact stages of a
  // reply.
  auto main = scheduler_->mainQueue();
  auto decoder = scheduler_->globalQueue(platform::QueuePriority::High);

  // Before the reply arrives.
  Outcome early;
  auto a = start(early);
  // Taken before the cancel so that the operation can still be examined afterwards, whatever the
  // request keeps.
  auto operation = a->clientOperation();
  a->cancel();
  EXPECT_TRUE(operation->isCancelled());
  EXPECT_FALSE(a->absoluteURLString());
  EXPECT_TRUE(engine_->apiQueue().empty());
  run();
  EXPECT_EQ(early.calls(), 0);

  // With the reply decoded and its delivery already queued on the main queue.
  Outcome late;
  auto b = start(late);
  // A reply crosses three steps: completion on the main queue, decoding on the high-priority
  // queue, and delivery on the main queue again. After the first two, one task is left waiting.
  ASSERT_TRUE(scheduler_->step(*main));     // the transport's completion
  ASSERT_TRUE(scheduler_->step(*decoder));  // decoding, which queues the delivery
  ASSERT_EQ(scheduler_->readyCount(*main), 1u);
  // Too late to stop the queued delivery itself, so the delivery must notice the cancel when it
  // runs.
  b->cancel();
  run();
  EXPECT_EQ(late.calls(), 0);
}

// By the time the old delivery runs, the request is active again, so a check that it is running
// would let "old" through. The delivery has to know which run it belongs to.
TEST_F(RequestTest, AReplyOfAnEarlierRunNeverReachesARestartedRequest) {
  client_->replyTo("Probe.ashx", ScriptedReply::withBody(R"({"result":"0","data":{"carName":"old"}})"));
  auto main = scheduler_->mainQueue();
  auto decoder = scheduler_->globalQueue(platform::QueuePriority::High);
  Outcome outcome;
  auto api = start(outcome);
  ASSERT_TRUE(scheduler_->step(*main));
  ASSERT_TRUE(scheduler_->step(*decoder));
  // At this point the "old" reply is already decoded and waiting on the main queue.
  api->cancel();
  client_->replyTo("Probe.ashx", ScriptedReply::withBody(R"({"result":"0","data":{"carName":"new"}})"));
  api->startInEngine(engine_);
  run();
  // One success in total: the old delivery is dropped and not merely followed by the new one.
  ASSERT_EQ(outcome.successes, 1);
  EXPECT_EQ(std::dynamic_pointer_cast<KDMProbeResponse>(outcome.response)->carName, "new");
}

TEST_F(RequestTest, CancelByTextCancelsOnlyTheLastStartedMatch) {
  auto make = [&](const std::string& path) {
    auto api = KDMNetworkAPIBase::apiWithURL(path, "POST", {}, {}, "json");
    api->startInEngine(engine_);
    return api;
  };
  auto first = make("ChannelData/GetAuctionDetail.ashx?");
  auto second = make("ChannelData/GetAuctionDetail.ashx?");
  auto other = make("AuctionBid/GetPubInfo.ashx?");

  // Two requests contain this text and the later one is cancelled. The earlier one stays, so a
  // single call does not clear every match.
  engine_->cancelApiContainingUrl("GetAuctionDetail");
  EXPECT_TRUE(first->isRequesting());
  EXPECT_FALSE(second->isRequesting());
  EXPECT_TRUE(other->isRequesting());
  EXPECT_EQ(engine_->apiQueue().size(), 2u);

  engine_->cancelApiContainingUrl("getauctiondetail");  // case matters
  // A text without a match changes nothing.
  engine_->cancelApiContainingUrl("Nothing.ashx");
  EXPECT_EQ(engine_->apiQueue().size(), 2u);

  engine_->cancelAllApis();
  EXPECT_TRUE(engine_->apiQueue().empty());
  EXPECT_FALSE(first->isRequesting());
}

TEST_F(RequestTest, ADroppedEngineSilencesItsRequests) {
  reply("Probe.ashx", R"({"result":"0","data":{}})");
  Outcome outcome;
  auto api = start(outcome);
  // The test still holds the request, so it outlives the engine; it must end up idle and silent,
  // not stuck as running.
  engine_.reset();
  run();
  EXPECT_EQ(outcome.calls(), 0);
  EXPECT_FALSE(api->isRequesting());
}

TEST_F(RequestTest, ProgressAndImageRepliesReachTheirCallbacks) {
  ScriptedReply picture = ScriptedReply::withBody("\x89PNG-bytes");
  // The scripted transport reports these fractions before the reply, and the callbacks must pass
  // them on in the same order and number.
  picture.uploadProgress = {0.5, 1.0};
  picture.downloadProgress = {1.0};
  client_->replyTo("banner.png", picture);
  auto api = KDMNetworkAPIBase::apiWithURL("banner.png", "GET", {}, {}, "image");
  std::vector<double> up, down;
  std::string image;
  api->setUploadProgressBlock([&](double f) { up.push_back(f); });
  api->setDownloadProgressBlock([&](double f) { down.push_back(f); });
  api->setSuccessBlock([&](const std::shared_ptr<KDMNetworkResponseBase>& r) {
    // An "image" request yields this reply class with the body byte for byte, including 0x89,
    // which is not valid text by itself.
    if (auto picture = std::dynamic_pointer_cast<KDMNetworkImageResponse>(r)) image = picture->imageData();
  });
  api->startInEngine(engine_);
  run();
  EXPECT_EQ(up, (std::vector<double>{0.5, 1.0}));
  EXPECT_EQ(down, std::vector<double>{1.0});
  EXPECT_EQ(image, "\x89PNG-bytes");
  EXPECT_FALSE(api->isRequesting());
}

TEST_F(RequestTest, StartingWithoutAnEngineOrSharedOwnerDoesNothing) {
  platform::LogCapture log;
  auto api = std::make_shared<KDMProbeAPI>();
  api->startInEngine(nullptr);
  KDMProbeAPI onStack;
  // A running request is kept alive by its engine, which needs a shared owner. An object on the
  // stack has none, so the start is refused before anything is sent.
  onStack.startInEngine(engine_);
  EXPECT_FALSE(api->isRequesting());
  EXPECT_FALSE(onStack.isRequesting());
  EXPECT_EQ(client_->requestCount(), 0u);
  EXPECT_EQ(log.lines().size(), 2u);  // each refusal says why, once
}

}  // namespace
}  // namespace app::test
