// Requests through the real curl client against the demo marketplace on loopback: the core's
// endpoints as the server checks them, and every fault the server can be told to make. Each
// request ends in exactly one callback (none after a cancel) within its bound.
#include <gtest/gtest.h>

#include "core/net/NetworkAPIBase.h"
#include "core/net/Signatures.h"
#include "demo/CoreEndpoints.h"
#include "platform/foundation/Environment.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/CurlHttpClient.h"
#include "tests/support/LiveServerTestBase.h"

namespace app::test {

// Signs in as the login page does: the password salted with fresh random digits, all in "req".
class KDMLiveLoginAPI : public KDMNetworkAPIBase {
 public:
  // Both values are kept in plain form and salted later in params(), so one object can be started
  // again with a new random code.
  KDMLiveLoginAPI(std::string userName, std::string password)
      : userName_(std::move(userName)), password_(std::move(password)) {}
  // The reply class is found by swapping "API" in this name for "Response", which gives
  // KDMLiveLoginResponse. If the two names drift apart the lookup finds nothing and the success
  // callback gets a null reply.
  std::string className() const override { return "KDMLiveLoginAPI"; }
  // The trailing "?" belongs to the path as the core sends it. The server's own names for this
  // endpoint, as used with setFault() and lastRequest() below, start with a slash and have no "?".
  std::string classApiPath() const override { return "AuctionBid/Login.ashx?"; }
  // One random code serves both the salted password and "randomNum". Drawing it twice would send a
  // password that does not match the code beside it.
  KDMParams params() const override {
    const std::string random = getRandomCode([] { return platform::environment().random32(); });
    // If the encryption yields nothing, value_or("") sends an empty password, so the request still
    // goes out and the server decides.
    platform::Json req = {{"userName", userName_},
                          {"password", encryptionPasswordWithRandomCode(password_, random).value_or("")},
                          {"randomNum", random},
                          {"networkingMode", "1"},
                          {"mobileType", "2"},
                          {"version", platform::environment().systemVersion()}};
    // The whole object travels as JSON text in a single form field, which is why the sign-in test
    // expects exactly one field.
    return {{"req", platform::convertJsonToString(req)}};
  }

 private:
  std::string userName_;
  std::string password_;
};

class KDMLiveLoginResponse : public KDMNetworkResponseBase {
 public:
  // The base runs first and fills what is common to replies, such as result() and message(). The
  // dictionary is the "data" part of a success but the whole reply of a refusal, so the same
  // lookups meet two different shapes.
  void initWithDictionary(const std::optional<platform::Json>& dictionary) override {
    KDMNetworkResponseBase::initWithDictionary(dictionary);
    const platform::Json dict = dictionary.value_or(platform::Json());
    sessionId = platform::stringForKey(dict, "sessionId");
    userPhone = platform::stringForKey(dict, "userPhone");
    // A success payload normally has no "result" of its own, so the branch below is for refusals,
    // which arrive as the whole reply. "0" and "1" are excluded because both are success codes,
    // "1" being the one with an encrypted payload.
    auto result = platform::stringForKey(dict, "result");
    if (result && *result != "0" && *result != "1") {
      // The refusal text sits two levels down: "data" is a text that itself holds JSON, and that
      // object's "data" is the message. If the outer text does not parse, loginErrorMessage stays
      // empty.
      if (auto nested = platform::convertStringToJson(platform::stringForKey(dict, "data")))
        loginErrorMessage = platform::stringForKey(*nested, "data");
    }
  }
  std::optional<std::string> sessionId;
  std::optional<std::string> userPhone;
  std::optional<std::string> loginErrorMessage;
};
// Registration makes the class reachable by its name, which is how parseJSON finds it from the
// request's className().
KDM_REGISTER_RESPONSE_CLASS(KDMLiveLoginResponse);

// A request of a signed-in page: its session id, checked by the server.
class KDMLiveSessionAPI : public KDMNetworkAPIBase {
 public:
  explicit KDMLiveSessionAPI(std::string sessionId) : sessionId_(std::move(sessionId)) {}
  std::string className() const override { return "KDMLiveSessionAPI"; }
  // The session test below adds the route for this path itself before it starts such a request.
  std::string classApiPath() const override { return "MyCenter/Probe.ashx?"; }
  KDMParams params() const override { return {{"sessionid", sessionId_}}; }

 private:
  std::string sessionId_;
};
// It adds no fields, but must exist under this name, since a request whose reply class is missing
// succeeds with a null response.
class KDMLiveSessionResponse : public KDMNetworkResponseBase {};
KDM_REGISTER_RESPONSE_CLASS(KDMLiveSessionResponse);

namespace {

// What the callbacks of one request left behind. A failure may carry no error, so the two
// counters, not `error`, tell which callback ran.
struct LiveOutcome {
  std::shared_ptr<KDMNetworkResponseBase> response;
  std::optional<platform::HttpError> error;
  int successes = 0;
  int failures = 0;
  // Stays true once a callback has run off the main thread, because the callbacks combine into it
  // with |=.
  bool offMain = false;
  int calls() const { return successes + failures; }
};

// Runs each test with a real curl client in place of the process-wide one, an engine aimed at the
// live server, and the demo market behind it. market_ lets a test look at the server's state
// directly, without going through a reply.
class LiveRequestTest : public LiveServerTestBase {
 protected:
  // The base class goes first because the endpoints and the engine's address both come from
  // server(). The client that was installed before is kept so that TearDown can put it back.
  void SetUp() override {
    LiveServerTestBase::SetUp();
    previousClient_ = platform::setHttpClient(std::make_shared<platform::CurlHttpClient>());
    market_ = demo::installCoreEndpoints(server());
    engine_ = std::make_shared<KDMNetworkAPIEngine>(server().baseUrl());
  }
  // Undoes SetUp in reverse. The engine goes first, which silences requests still in flight before
  // the client and the server are taken away.
  void TearDown() override {
    engine_.reset();
    platform::setHttpClient(previousClient_);
    LiveServerTestBase::TearDown();
  }

  // Starts `api`, and runs the main queue until it has called back (bounded).
  LiveOutcome run(const std::shared_ptr<KDMNetworkAPIBase>& api, double bound = 10) {
    // The callbacks share ownership of the outcome, so one that arrives after run() has given up
    // still writes to live memory.
    auto outcome = std::make_shared<LiveOutcome>();
    api->setSuccessBlock([outcome](const std::shared_ptr<KDMNetworkResponseBase>& r) {
      ++outcome->successes;
      outcome->response = r;
      outcome->offMain |= !platform::isMainThread();
    });
    api->setFailBlock([outcome](const std::optional<platform::HttpError>& e) {
      ++outcome->failures;
      outcome->error = e;
      outcome->offMain |= !platform::isMainThread();
    });
    api->startInEngine(engine_);
    // A timeout is recorded without leaving the function, since gtest's ASSERT macros cannot be
    // used in a function that returns a value. The checks below then run too, and the count of 0
    // fails as well.
    EXPECT_TRUE(runMainUntil([&] { return outcome->calls() > 0; }, bound)) << "no callback in time";
    runMainFor(0.05);  // nothing more may follow
    EXPECT_EQ(outcome->calls(), 1);
    EXPECT_FALSE(outcome->offMain);
    EXPECT_FALSE(api->isRequesting());
    return *outcome;
  }
  // Gives null when the request failed or the reply is of another class, so callers assert on the
  // pointer before they read it.
  std::shared_ptr<KDMLiveLoginResponse> login(const std::string& name, const std::string& password) {
    auto outcome = run(std::make_shared<KDMLiveLoginAPI>(name, password));
    return std::dynamic_pointer_cast<KDMLiveLoginResponse>(outcome.response);
  }

  std::shared_ptr<demo::CoreMarket> market_;
  std::shared_ptr<KDMNetworkAPIEngine> engine_;

 private:
  std::shared_ptr<platform::HttpClient> previousClient_;
};

// Checks both ends of a sign-in: the reply the core built, and the form the server received.
TEST_F(LiveRequestTest, TheDemoDealerSignsInWithTheSaltedPasswordOnly) {
  auto reply = login(demo::kDemoDealerLogin, demo::kDemoDealerPassword);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->result(), 0);
  ASSERT_TRUE(reply->sessionId);
  EXPECT_FALSE(reply->sessionId->empty());

  auto sent = server().lastRequest("/AuctionBid/Login.ashx");
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->formFields.size(), 1u);
  EXPECT_EQ(sent->formFields.count("req"), 1u);
  // The plain password must not occur anywhere in the text of "req", not just be missing from its
  // own member.
  EXPECT_EQ(sent->formFields.at("req").find(demo::kDemoDealerPassword), std::string::npos);
  EXPECT_EQ(sent->header("User-Agent"), KDMNetworkAPIEngine::userAgent());

  auto numeric = login("lowfund", "lowfund2016");
  ASSERT_TRUE(numeric);
  EXPECT_EQ(numeric->userPhone, "13900139000");
}

// A wrong password, an unknown user and an empty password must give the same text. Each refusal is
// still a success callback: the server answered, and result() is 2, as for the code "3" in the
// reply tests.
TEST_F(LiveRequestTest, ARefusedLoginCarriesTheServersOwnText) {
  const std::pair<std::string, std::string> attempts[] = {
      {demo::kDemoDealerLogin, "wrong"}, {"nobody", demo::kDemoDealerPassword}, {demo::kDemoDealerLogin, ""}};
  for (const auto& [name, password] : attempts) {
    SCOPED_TRACE(name + " / " + password);
    auto reply = login(name, password);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->result(), 2);
    EXPECT_EQ(reply->loginErrorMessage, demo::kLoginRefusedText);
    EXPECT_FALSE(reply->sessionId);
  }
}

TEST_F(LiveRequestTest, ASessionEndedByALoginElsewhereIsAnnouncedAsExpired) {
  // The route holds its own shared pointer to the market, so it does not depend on the fixture's
  // member. A request whose session matches no dealer gets the invalid-session reply.
  server().route("POST", "/MyCenter/Probe.ashx", [market = market_](const demo::Request& r) {
    if (!market->sessionDealer(r)) return demo::CoreMarket::sessionInvalidReply();
    return demo::Response::json({{"result", "0"}, {"data", {{"fund", "20000"}}}});
  });
  // The order matters: the second login of the same dealer ends the session the first one was
  // given.
  auto first = login(demo::kDemoDealerLogin, demo::kDemoDealerPassword);
  auto second = login(demo::kDemoDealerLogin, demo::kDemoDealerPassword);
  ASSERT_TRUE(first && second && first->sessionId && second->sessionId);

  int notifications = 0;
  // The observer is added after both logins, so the counter covers just the two probes below.
  auto watch = platform::NotificationCenter::defaultCenter().addObserver(
      KDMNetworkSessionInvalidNotification, nullptr, [&](const platform::Notification&) { ++notifications; });
  // The live session is tried first and must leave the counter at 0, so the later 1 can come only
  // from the stale one.
  EXPECT_EQ(run(std::make_shared<KDMLiveSessionAPI>(*second->sessionId)).response->result(), 0);
  EXPECT_EQ(notifications, 0);
  // An expired session arrives through the success callback with result() 1, which is why the
  // response can be read here.
  auto stale = run(std::make_shared<KDMLiveSessionAPI>(*first->sessionId));
  EXPECT_EQ(stale.response->result(), 1);
  EXPECT_EQ(stale.response->message(), "您的账号已在其他设备登录");
  EXPECT_EQ(notifications, 1);
}

TEST_F(LiveRequestTest, StartBannerAndUpdateEndpointsAnswerInTheirForms) {
  // The arguments are path, method, fields, headers and the kind of reply. "json" gives a parsed
  // reply, while "image" further down gives the raw bytes.
  auto banner = KDMNetworkAPIBase::apiWithURL("Orther/StartBanner.ashx", "POST",
                                              {{"width", "750.000000"}, {"height", "1334.000000"}}, {}, "json");
  auto picture = run(banner).response;
  ASSERT_TRUE(picture && picture->originalDict());
  auto address = platform::stringForKey(*picture->originalDict(), "data");
  EXPECT_EQ(address, server().baseUrl() + "/Images/start_banner.png");

  auto refused = run(KDMNetworkAPIBase::apiWithURL("Orther/StartBanner.ashx", "POST", {{"width", "wide"}}, {}, "json"));
  EXPECT_EQ(refused.response->result(), 2);

  // The address is a full one, so the engine requests it as it stands and does not join it to its
  // host.
  auto image = run(KDMNetworkAPIBase::apiWithURL(*address, "GET", {}, {}, "image"));
  auto bytes = std::dynamic_pointer_cast<KDMNetworkImageResponse>(image.response);
  ASSERT_TRUE(bytes);
  // A PNG file starts with the byte 0x89 followed by the letters "PNG", so the three letters are
  // read from offset 1.
  EXPECT_EQ(bytes->imageData().substr(1, 3), "PNG");

  struct Case {
    demo::UpdateForm form;
    const char* version;
    bool forced;
  };
  // Forced comes last on purpose: the check after the loop expects the market still to be in that
  // form.
  for (const Case& c : {Case{demo::UpdateForm::None, "3.0.1", false}, Case{demo::UpdateForm::Optional, "3.1.0", false},
                        Case{demo::UpdateForm::Forced, "3.1.0", true}}) {
    // Indexed by the enum's value, so the names must stay in the order None, Optional, Forced,
    // numbered from 0.
    const char* names[] = {"none", "optional", "forced"};
    auto switched = run(KDMNetworkAPIBase::apiWithURL(
        "demo/update-form", "POST", {{"form", names[static_cast<int>(c.form)]}}, {}, "json"));
    EXPECT_EQ(switched.successes, 1);
    EXPECT_EQ(market_->updateForm(), c.form);
    auto update = run(KDMNetworkAPIBase::apiWithURL("ZoredUveze3/update.json", "GET", {}, {}, "json")).response;
    ASSERT_TRUE(update && update->originalDict());
    const auto& dict = *update->originalDict();
    EXPECT_EQ(update->result(), 0);
    EXPECT_EQ(platform::stringForKey(dict, "version"), c.version);
    // A reply without the list counts as one with an empty list, so no version is forced. In the
    // optional case "3.1.0" is offered but must not be in the list; in the forced case it must be.
    auto forcedList = platform::arrayForKey(dict, "forcedUpdateVersion").value_or(platform::Json::array());
    EXPECT_EQ(std::find(forcedList.begin(), forcedList.end(), platform::Json(c.version)) != forcedList.end(), c.forced);
  }
  // An unknown form is answered with status 400, which reaches the fail callback as an error whose
  // code is the status, and the market keeps its earlier form.
  auto unknownForm = run(KDMNetworkAPIBase::apiWithURL("demo/update-form", "POST", {{"form", "later"}}, {}, "json"));
  ASSERT_TRUE(unknownForm.error);
  EXPECT_EQ(unknownForm.error->code, 400);
  EXPECT_EQ(market_->updateForm(), demo::UpdateForm::Forced);
}

TEST_F(LiveRequestTest, EveryServerFaultEndsInOneCallbackWithTheRightResult) {
  using Kind = demo::Fault::Kind;
  // FailWithError means the transport or the status failed. FailWithNothing means a reply came but
  // could not be used, so the fail callback gets no error.
  enum class Expect { FailWithError, FailWithNothing, Success };
  struct Case {
    const char* name;
    demo::Fault fault;
    Expect expect;
    // Read only for Expect::Success; the failing rows leave it at 0.
    int64_t result = 0;
  };
  // A missing session id or a mistyped "data" is still a success, because the core checks the
  // envelope and leaves the contents to the page.
  const Case cases[] = {
      {"500", demo::Fault::of(Kind::Http500), Expect::FailWithError},
      {"not JSON", demo::Fault::of(Kind::NotJson), Expect::FailWithNothing},
      {"array", demo::Fault::of(Kind::JsonArray), Expect::FailWithNothing},
      {"missing session id", demo::Fault::missing("data.sessionId"), Expect::Success, 0},
      // The main host answers with a result: a reply without one is no answer.
      {"missing result", demo::Fault::missing("result"), Expect::FailWithNothing},
      {"mistyped data", demo::Fault::mistyped("data"), Expect::Success, 0},
      {"mistyped result", demo::Fault::mistyped("result"), Expect::FailWithNothing},
      {"dropped", demo::Fault::of(Kind::Drop), Expect::FailWithError},
      {"cut short", demo::Fault::of(Kind::CutShort), Expect::FailWithError},
      {"session expired", demo::Fault::of(Kind::SessionExpired), Expect::Success, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server().setFault("/AuctionBid/Login.ashx", c.fault);
    auto outcome = run(std::make_shared<KDMLiveLoginAPI>(demo::kDemoDealerLogin, demo::kDemoDealerPassword));
    switch (c.expect) {
      case Expect::FailWithError:
        EXPECT_EQ(outcome.failures, 1);
        EXPECT_TRUE(outcome.error);
        break;
      case Expect::FailWithNothing:
        EXPECT_EQ(outcome.failures, 1);
        EXPECT_FALSE(outcome.error);
        break;
      case Expect::Success:
        // Fatal, because the response is dereferenced two lines down.
        ASSERT_EQ(outcome.successes, 1);
        ASSERT_TRUE(outcome.response);
        EXPECT_EQ(outcome.response->result(), c.result);
        break;
    }
  }
  server().clearFaults();
}

TEST_F(LiveRequestTest, ASlowReplyPastTheTimeoutFailsAndACancelledOneSaysNothing) {
  // The reply is held for 3 seconds against a timeout of 0.5, so the request must fail on its own
  // well inside the 10 seconds run() allows.
  server().setFault("/AuctionBid/Login.ashx", demo::Fault::slow(3));
  auto api = std::make_shared<KDMLiveLoginAPI>(demo::kDemoDealerLogin, demo::kDemoDealerPassword);
  api->setTimeoutInterval(0.5);
  auto timedOut = run(api);
  ASSERT_TRUE(timedOut.error);
  EXPECT_EQ(timedOut.error->kind, platform::HttpError::Kind::TimedOut);

  // The reply is due at 0.3 seconds. The cancel comes at about 0.1, and waiting 0.6 more goes past
  // the moment the reply would have arrived.
  server().setFault("/AuctionBid/Login.ashx", demo::Fault::slow(0.3));
  auto cancelled = std::make_shared<KDMLiveLoginAPI>(demo::kDemoDealerLogin, demo::kDemoDealerPassword);
  int calls = 0;
  cancelled->setSuccessBlock([&](const auto&) { ++calls; });
  cancelled->setFailBlock([&](const auto&) { ++calls; });
  cancelled->startInEngine(engine_);
  runMainFor(0.1);
  cancelled->cancel();
  runMainFor(0.6);
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(engine_->apiQueue().empty());
}

TEST_F(LiveRequestTest, ARefusedConnectionFailsWithTheError) {
  // Port 1 on loopback is expected to have no listener, so the connection is refused at once. The
  // engine must outlive the wait, as dropping it would silence the request.
  auto closed = std::make_shared<KDMNetworkAPIEngine>("127.0.0.1:1");
  auto api = std::make_shared<KDMLiveLoginAPI>("x", "y");
  std::optional<platform::HttpError> error;
  api->setFailBlock([&](const auto& e) { error = e; });
  api->startInEngine(closed);
  ASSERT_TRUE(runMainUntil([&] { return error.has_value(); }, 10));
  EXPECT_EQ(error->kind, platform::HttpError::Kind::CannotConnect);
}

TEST_F(LiveRequestTest, ATenMegabyteReplyIsDecoded) {
  // 10 * 1024 * 1024 is 10,485,760 characters. The route refers to this text without copying it,
  // so it must live until the reply is built, which run() waits for.
  const std::string blob(10 * 1024 * 1024, 'x');
  server().route("POST", "/Big/List.ashx", [&blob](const demo::Request&) {
    return demo::Response::json({{"result", "0"}, {"data", {{"blob", blob}}}});
  });
  // Ten megabytes through the sanitizers on two busy cores can take most of a minute.
  auto outcome = run(KDMNetworkAPIBase::apiWithURL("Big/List.ashx", "POST", {}, {}, "json"), 120);
  ASSERT_TRUE(outcome.response && outcome.response->originalDict());
  EXPECT_EQ(platform::stringForKey(*outcome.response->originalDict(), "blob")->size(), blob.size());
}

}  // namespace
}  // namespace app::test
