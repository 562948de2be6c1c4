// The coupon requests through the real HTTP client against the demo marketplace's PHP host: the
// host checks "sn", pages the seeded coupons, gives a code activity's coupons once and answers
// "-4" after; the replies read as the callers branch on them, and the fault switches end in a
// failure or an empty page, never in coupons given twice.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "core/net/KDMNetworkEngines.h"
#include "core/net/NetworkAPIBase.h"
#include "core/session/UserManager.h"
#include "demo/CoreEndpoints.h"
#include "demo/CouponEndpoints.h"
#include "money/KDMCouponListAPI.h"
#include "money/GetInfoByALinkManager.h"
#include "money/KDMGetCouponPhpAPI.h"
#include "money/KDMLoginGetCouponAPI.h"
#include "platform/net/CurlHttpClient.h"
#include "tests/support/LiveServerTestBase.h"

namespace app::test {
namespace {

// Sends the coupon, share and log-in requests over real HTTP to the demo marketplace and compares
// the parsed replies with the market's own state. The base fixture installs the markets, the HTTP
// client and the PHP engine; send() starts a request and runs the main loop until one of its
// blocks is called. Two further fixtures add the share engine and the main host's engine. Faults
// are set per path and change what the host replies, so the tests can check both what the caller
// is told and what was really given.
constexpr char kListPath[] = "/php/api/api_activity/my_coupons";
constexpr char kTakePath[] = "/php/api/api_activity/get_coupon";

class CouponMarketTest : public LiveServerTestBase {
 protected:
  void SetUp() override {
    LiveServerTestBase::SetUp();
    // The core market comes first because the coupon market is built on it and signIn() opens its
    // sessions there.
    core_ = demo::installCoreEndpoints(server());
    // The cars the seeded dealers bought, whose orders their used coupons were used on.
    coupons_ = demo::installCouponEndpoints(server(), core_, std::make_shared<demo::CarCatalogue>(server().baseUrl()));
    // The client is set for the whole process, so the one it replaces is kept and put back in
    // TearDown.
    previousClient_ = platform::setHttpClient(std::make_shared<platform::CurlHttpClient>());
    phpEngine_ = std::make_shared<KDMNetworkAPIEngine>(server().baseUrl() + "/php/");
    KDMNetworkEngines::setEngineForRole(KDMNetworkEngines::Role::Php, phpEngine_);
  }
  void TearDown() override {
    // The engine is let go and the former client restored before the base TearDown ends the
    // fixture's server support.
    phpEngine_.reset();
    platform::setHttpClient(previousClient_);
    LiveServerTestBase::TearDown();
  }

  // The reply of `api` (null after a failure), waited for.
  template <class Response>
  std::shared_ptr<Response> send(const std::shared_ptr<KDMNetworkAPIBase>& api, bool* failed = nullptr,
                                 std::shared_ptr<KDMNetworkAPIEngine> engine = nullptr) {
    // The blocks below write to these locals by reference, which works because send() stays in
    // this call until a block has run.
    bool done = false;
    std::shared_ptr<Response> reply;
    api->setSuccessBlock([&](const std::shared_ptr<KDMNetworkResponseBase>& r) {
      // A reply of another class than Response becomes null here, although the request itself
      // succeeded.
      reply = std::dynamic_pointer_cast<Response>(r);
      done = true;
    });
    api->setFailBlock([&](const std::optional<platform::HttpError>&) {
      // The flag is only ever raised, never cleared, so the caller has to start it at false.
      if (failed) *failed = true;
      done = true;
    });
    // Without an engine of its own the request goes to the PHP host; the log-in activity passes
    // the main host's engine instead.
    api->startInEngine(engine ? engine : phpEngine_);
    EXPECT_TRUE(runMainUntil([&] { return done; }));
    return reply;
  }
  // The dealer of the vendor id signed in as the app's user (the host serves a dealer's coupons to
  // his session alone); his session, none for no such dealer.
  std::optional<std::string> signIn(const std::optional<std::string>& vendorId) {
    // An absent or unknown vendor id returns before the user is touched, so whoever was signed in
    // earlier stays signed in.
    const auto dealer = vendorId ? core_->dealerForVendorId(*vendorId) : std::nullopt;
    if (!dealer) return std::nullopt;
    auto user = std::make_shared<KDMUser>();
    // Each call opens a new session and makes it the app user's, so a request built afterwards
    // belongs to this dealer.
    user->sessionId = core_->openSession(dealer->login);
    user->vendorId = vendorId;
    UserManager::sharedInstance().setUser(user);
    return user->sessionId;
  }
  std::shared_ptr<KDMCouponListResponse> list(int64_t reqType, int64_t page, const char* dealer = "2001",
                                              bool* failed = nullptr) {
    // The session is passed to the request directly, and the page size is fixed at 20, the size on
    // which the page counts in the tests rest.
    return send<KDMCouponListResponse>(std::make_shared<KDMCouponListAPI>(signIn(dealer), dealer, reqType, page, 20),
                                       failed);
  }
  std::shared_ptr<KDMGetCouponPhpResponse> take(std::optional<std::string> dealer, const std::string& aid,
                                                bool* failed = nullptr) {
    // The take request is given no session here, so the dealer has to be the app's user before it
    // is sent.
    signIn(dealer);
    return send<KDMGetCouponPhpResponse>(std::make_shared<KDMGetCouponPhpAPI>(dealer, "10086", aid), failed);
  }

  std::shared_ptr<demo::CoreMarket> core_;
  std::shared_ptr<demo::CouponMarket> coupons_;
  std::shared_ptr<platform::HttpClient> previousClient_;
  std::shared_ptr<KDMNetworkAPIEngine> phpEngine_;
};

// Today as the coupons' dates are written, "YYYY-MM-DD", which orders like the days.
std::string todayText() {
  using namespace std::chrono;
  // The day is taken in UTC, as system_clock counts it.
  const year_month_day date{floor<days>(system_clock::now())};
  char text[16];
  // The zero padding is what makes text comparison work: "2016-12-09" sorts before "2016-12-10",
  // while an unpadded "2016-12-9" would not. The text needs 11 of the 16 bytes, its end included.
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                static_cast<unsigned>(date.day()));
  return text;
}

TEST_F(CouponMarketTest, TheSeededCouponsComeTwentyAPage) {
  struct Case {
    int64_t reqType;
    std::size_t total;
    bool ahead;  // the row's date: the end of validity (ahead) or the day of use or expiry (behind)
  };
  const std::string today = todayText();
  // The number of used coupons is read from the market, not written down here, and must be above
  // zero, or the used case would pass with no row looked at.
  const std::size_t usedCount = coupons_->coupons("2001", demo::CouponMarket::Kind::Used).size();
  ASSERT_GT(usedCount, 0u);
  for (const Case& c : {Case{1, 45, true}, Case{2, usedCount, false}, Case{3, 33, false}}) {
    SCOPED_TRACE(c.reqType);
    std::size_t seen = 0;
    // Three pages hold up to 60 rows: 45 comes as 20 + 20 + 5, and 33 as 20 + 13 + 0. Asking past
    // the end is still a success with an empty list.
    for (int64_t page = 1; page <= 3; ++page) {
      auto reply = list(c.reqType, page);
      ASSERT_TRUE(reply);
      EXPECT_EQ(reply->phpResult(), 0);
      seen += reply->couponsList().size();
      for (const auto& coupon : reply->couponsList()) {
        const std::string date = coupon->datePoint.value_or("");
        // A date equal to today counts as behind. A coupon without a date gives an empty text,
        // which sorts before today and so fails the unused case.
        EXPECT_EQ(date > today, c.ahead) << coupon->couponId.value_or("") << " dated " << date << ", today " << today;
      }
    }
    EXPECT_EQ(seen, c.total);
  }
  auto used = list(2, 1);
  ASSERT_FALSE(used->couponsList().empty());
  EXPECT_TRUE(used->couponsList().front()->useCarName) << "used coupons name their car";
  // A dealer without coupons gets a success with an empty list, not a refusal.
  auto none = list(1, 1, "2002");
  ASSERT_TRUE(none);
  EXPECT_EQ(none->phpResult(), 0);
  EXPECT_TRUE(none->couponsList().empty());
}

// A list request that signs other values than it sends.
class ForgedListAPI : public KDMCouponListAPI {
 public:
  ForgedListAPI() : KDMCouponListAPI(std::nullopt, "2001", 1, 1, 20) {}
  KDMParams params() const override {
    // The base class has already signed the fields for dealer 2001 when the id is replaced by
    // 2002, so "sn" no longer matches what is sent. insert_or_assign is needed because the key
    // exists and a plain insert would leave it as it was.
    auto fields = KDMCouponListAPI::params();
    fields.insert_or_assign("dealer_id", KDMParamValue("2002"));
    return fields;
  }
};

TEST_F(CouponMarketTest, AWrongSignatureIsRefusedWithTheHostsMessage) {
  auto reply = send<KDMCouponListResponse>(std::make_shared<ForgedListAPI>());
  // A refusal is still a well-formed reply: it comes through the success block, with the result 10
  // and the host's message.
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->phpResult(), 10);
  EXPECT_EQ(reply->message(), "签名错误");
  EXPECT_TRUE(reply->couponsList().empty());
}

TEST_F(CouponMarketTest, ACodeActivityGivesItsCouponsOnce) {
  const auto before = coupons_->coupons("2001", demo::CouponMarket::Kind::Unused).size();
  auto first = take("2001", demo::kCodeActivity);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->phpResult(), 0);
  // The activity gives two coupons worth 300 together; the second take must leave the market at
  // before + 2, not at before + 4.
  EXPECT_EQ(first->count(), 2);
  EXPECT_EQ(first->totalMoney(), "300");
  auto again = take("2001", demo::kCodeActivity);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->phpResult(), KDMGetCouponPhpResponse::kTakenBefore);
  EXPECT_EQ(coupons_->coupons("2001", demo::CouponMarket::Kind::Unused).size(), before + 2) << "nothing taken twice";
  // The coupons taken head the unused list.
  auto unused = list(1, 1);
  EXPECT_EQ(unused->couponsList().front()->getMethod, "扫码领取");

  struct Case {
    std::optional<std::string> dealer;
    std::string aid;
    const char* message;
  };
  // The case without a dealer leaves user 2001 signed in, as signIn() returns early for it. Its
  // refusal therefore comes from the empty dealer id in the request.
  for (const Case& c : {Case{"2001", demo::kEndedCodeActivity, "活动已结束"}, Case{"2001", "nope", "活动不存在"},
                        Case{std::nullopt, demo::kCodeActivity, "请先登录"}}) {
    SCOPED_TRACE(c.aid);
    auto refused = take(c.dealer, c.aid);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->phpResult(), KDMGetCouponPhpResponse::kRefused);
    EXPECT_EQ(refused->message(), c.message) << "an absent dealer id is sent empty and still signed";
  }
}

TEST_F(CouponMarketTest, FaultsEndInAFailureOrAnEmptyPage) {
  using Kind = demo::Fault::Kind;
  for (Kind kind : {Kind::Http500, Kind::NotJson, Kind::Drop, Kind::CutShort, Kind::JsonArray}) {
    SCOPED_TRACE(static_cast<int>(kind));
    server().setFault(kListPath, demo::Fault::of(kind));
    bool failed = false;
    auto reply = list(1, 1, "2001", &failed);
    // Either end is accepted, since some faults break the request and others may still leave a
    // readable reply. With a null reply and no failure the check does not pass.
    EXPECT_TRUE(failed || (reply && reply->couponsList().empty()));
  }
  // A list of another type is no empty page: the request fails.
  server().setFault(kListPath, demo::Fault::mistyped("data"));
  bool mistypedFailed = false;
  EXPECT_FALSE(list(1, 1, "2001", &mistypedFailed));
  EXPECT_TRUE(mistypedFailed);
  server().clearFaults();

  // Counted before the two faulty takes, so that the last line can show what they did on the host.
  const auto before = coupons_->coupons("2001", demo::CouponMarket::Kind::Unused).size();
  // A success that does not say what was given is no "nothing to offer": the take fails.
  server().setFault(kTakePath, demo::Fault::missing("data"));
  bool noDataFailed = false;
  EXPECT_FALSE(take("2001", demo::kCodeActivity, &noDataFailed));
  EXPECT_TRUE(noDataFailed);
  server().setFault(kTakePath, demo::Fault::of(Kind::NotJson));
  bool failed = false;
  take("2001", demo::kCodeActivity, &failed);
  EXPECT_TRUE(failed);
  // Both takes ended in failure for the caller, yet the market holds two more coupons: the fault
  // spoiled the reply, not the giving. Two attempts still give one set, so trying again after a
  // failure does not double it.
  EXPECT_EQ(coupons_->coupons("2001", demo::CouponMarket::Kind::Unused).size(), before + 2);
}

// The share content of a lottery: signed in as the demo dealer, the share engine on the test
// server; each outcome is the whole reply or one text, and the manager lives until its reply.
class ShareContentTest : public CouponMarketTest {
 protected:
  void SetUp() override {
    CouponMarketTest::SetUp();
    // Share requests find their engine by the WXBack role, so it is registered before any manager
    // is made.
    KDMNetworkEngines::setEngineForRole(KDMNetworkEngines::Role::WXBack,
                                        std::make_shared<KDMNetworkAPIEngine>(server().baseUrl() + "/share/"));
    sessionId_ = core_->openSession(demo::kDemoDealerLogin);
  }
  // One of the two is filled by each look-up: the content after a share that may go ahead, the
  // text after anything else.
  struct Outcome {
    std::optional<platform::Json> content;
    std::optional<std::string> text;
  };
  Outcome look(std::optional<std::string> order) {
    Outcome outcome;
    int calls = 0;
    {
      // The caller keeps no reference.
      auto manager = GetInfoByALinkManager::initWithSessionId(sessionId_, std::move(order));
      manager->setSuccess([&](const platform::Json& reply) {
        outcome.content = reply;
        ++calls;
      });
      manager->setFailBlock([&](const std::string& text) {
        outcome.text = text;
        ++calls;
      });
    }
    EXPECT_TRUE(runMainUntil([&] { return calls > 0; }));
    // Runs a little longer after the first call, so that a second call of either block would be
    // counted and fail the check below.
    runMainFor(0.05);
    EXPECT_EQ(calls, 1);
    return outcome;
  }
  std::string sessionId_;
};

TEST_F(ShareContentTest, EachResultGivesTheContentOrItsText) {
  auto shared = look(demo::kShareableOrder);
  ASSERT_TRUE(shared.content);
  // The manager passes on the reply as it came, so the caller can still read the result beside the
  // share fields.
  EXPECT_EQ(platform::integerForKey(*shared.content, "result"), 1) << "the whole reply, result included";
  EXPECT_EQ(platform::stringForKey(*shared.content, "orderId"), demo::kShareableOrder);
  EXPECT_TRUE(platform::stringForKey(*shared.content, "link"));
  auto request = server().lastRequest("/share/LuckDraw/GetShareContent.ashx");
  ASSERT_TRUE(request);
  EXPECT_EQ(request->field("sessionId"), sessionId_);

  struct Case {
    std::optional<std::string> order;
    const char* text;
  };
  // The orders differ in the result the host gives them. Two results share the system error text,
  // and an absent order is answered like a car won by someone else. That case stands last because
  // the check after the loop reads the last request sent.
  const std::vector<Case> cases = {
      {"OD1003", "系统异常，请稍后再试！"},
      {"OD1004", "系统异常，请稍后再试！"},
      {"OD1005", "分享失败！"},
      {"OD1006", "您已分享过此车，奖金已发送，赶快去付款吧！"},
      {"OD1007", "分享失败！您已付款，不能再得分享奖金"},
      {"OD1008", "亲，此车不是您竞得的，请检查您的账号"},
      {std::nullopt, "亲，此车不是您竞得的，请检查您的账号"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.order.value_or("<none>"));
    auto outcome = look(c.order);
    EXPECT_FALSE(outcome.content);
    EXPECT_EQ(outcome.text, c.text);
  }
  EXPECT_EQ(server().lastRequest("/share/LuckDraw/GetShareContent.ashx")->field("orderId"), "")
      << "an absent order is sent empty";
}

TEST_F(ShareContentTest, BadRepliesAndFaultsGiveATextNeverAShare) {
  using Kind = demo::Fault::Kind;
  struct Case {
    demo::Fault fault;
    const char* text;
  };
  // The texts tell two kinds of trouble apart: a reply that arrived but cannot be used says that
  // sharing failed, while a server error or a dropped connection blames the server.
  const std::vector<Case> cases = {
      {demo::Fault::of(Kind::NotJson), "分享失败！"},
      {demo::Fault::of(Kind::JsonArray), "分享失败！"},
      {demo::Fault::missing("result"), "分享失败！"},
      {demo::Fault::of(Kind::Http500), "服务器返回异常"},
      {demo::Fault::of(Kind::Drop), "服务器返回异常"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.fault.kind));
    server().setFault("/share/LuckDraw/GetShareContent.ashx", c.fault);
    auto outcome = look(demo::kShareableOrder);
    EXPECT_FALSE(outcome.content);
    EXPECT_EQ(outcome.text, c.text);
  }
}

TEST(GetCouponPhpResponse, TheHostsCodesConvertForTheCaller) {
  struct Case {
    const char* body;
    int64_t phpResult;
    int64_t count;
    std::optional<std::string> total;
  };
  // The codes "1" and "2" both become 0, "-4" becomes 9, and every other code here, empty or
  // missing included, becomes 10. The count is the length of the data array whatever the code, so
  // "-4" with three entries counts 3, and data that is no array counts 0. A total sent as the
  // number 300 reads as the text "300", and null reads as no total.
  const std::vector<Case> cases = {
      {R"({"code":"1","data":[{},{}],"total_money":300})", 0, 2, "300"},
      {R"({"code":"2","data":[{}],"total_money":"50"})", 0, 1, "50"},
      {R"({"code":"1","total_money":null})", 0, 0, std::nullopt},
      {R"({"code":"-4","data":[{},{},{}]})", 9, 3, std::nullopt},
      {R"({"code":"-1","message":"x"})", 10, 0, std::nullopt},
      {R"({"code":"","data":"none"})", 10, 0, std::nullopt},
      {R"({"message":"no code"})", 10, 0, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    KDMGetCouponPhpResponse reply;
    reply.initWithDictionary(platform::Json::parse(c.body));
    EXPECT_EQ(reply.phpResult(), c.phpResult);
    EXPECT_EQ(reply.count(), c.count);
    EXPECT_EQ(reply.totalMoney(), c.total);
  }
}

TEST(GetCouponPhpAPI, SendsTypeNineSignedOverTheFourFields) {
  // The quote inside the activity id checks that such a character is sent unchanged and signed the
  // same way on both sides.
  KDMGetCouponPhpAPI api(std::nullopt, "10086", "A\"1");
  auto params = api.params();
  std::map<std::string, std::string> sent;
  // A value that is not text shows up as a marker, so it cannot pass for an empty field.
  for (auto& [key, value] : params) sent[key] = value.text() ? *value.text() : "<not text>";
  // Checked before the look-ups below, because operator[] on a map would add a missing key with an
  // empty value. The six are the four signed fields, "sn" and the session.
  EXPECT_EQ(sent.size(), 6u);
  EXPECT_EQ(sent["sessionId"], "") << "signed out: no session beside the signed fields";
  EXPECT_EQ(sent["dealer_id"], "");
  EXPECT_EQ(sent["type"], "9");
  EXPECT_EQ(sent["aid"], "A\"1");
  // The expected value comes from the demo host's own signing function, so the client's signature
  // is compared with the one the host would work out.
  EXPECT_EQ(sent["sn"], demo::phpSn({{"aid", "A\"1"}, {"dealer_id", ""}, {"dealer_userid", "10086"}, {"type", "9"}}));
}

}  // namespace
}  // namespace app::test

namespace app::test {
namespace {

// Used for setting faults alone; the requests themselves go out through mainEngine_ and the API
// class.
constexpr char kMarketVoucherPath[] = "/Activity/VoucherManager.ashx";

// The log-in coupon activity of the main host: signed in as one of its seeded dealers, each step
// answers as the check and the coupon page read it; a take gives one unused coupon once, and the
// switch ends the activity with each refusal.
class LoginActivityMarketTest : public CouponMarketTest {
 protected:
  void SetUp() override {
    CouponMarketTest::SetUp();
    // This engine is registered for no role, so step() has to hand it to send() each time. Its
    // base is the server's root, not the "/php/" part.
    mainEngine_ = std::make_shared<KDMNetworkAPIEngine>(server().baseUrl() + "/");
  }
  // The code index picks the step: 0 reports the day, 1 reads the dealer's progress and 2 takes
  // the coupon.
  std::shared_ptr<KDMLoginGetCouponResponse> step(const std::string& login, int64_t codeIndex,
                                                  const std::string& aid = demo::kLoginActivity, bool* failed = nullptr) {
    // One session per login is opened at first use and kept, so the steps of a test belong
    // together. A test can plant a session in the map, or erase one to have a new one opened.
    if (!sessions_.count(login)) sessions_[login] = core_->openSession(login);
    return send<KDMLoginGetCouponResponse>(std::make_shared<KDMLoginGetCouponAPI>(sessions_[login], codeIndex, aid),
                                           failed, mainEngine_);
  }
  std::size_t unused(const char* vendor) const { return coupons_->coupons(vendor, demo::CouponMarket::Kind::Unused).size(); }
  void endActivity(const std::string& result) { coupons_->setLoginActivityEnd(result); }

  std::shared_ptr<KDMNetworkAPIEngine> mainEngine_;
  std::map<std::string, std::string> sessions_;
};

TEST_F(LoginActivityMarketTest, TheReadyDealerCountsADayThenTakesOneCoupon) {
  auto report = step(demo::kCouponReadyDealer, 0);
  ASSERT_TRUE(report);
  // hasLogin() tells whether the day had been counted before this report: false for the first
  // report of the day, true for the repeat, while the result is a success.
  EXPECT_EQ(report->result(), 0);
  EXPECT_FALSE(report->hasLogin()) << "the day is counted";
  EXPECT_TRUE(step(demo::kCouponReadyDealer, 0)->hasLogin()) << "once a day";

  // The info is asked for with the id "0", and the reply names the running activity.
  auto info = step(demo::kCouponReadyDealer, 1, "0");
  ASSERT_TRUE(info);
  EXPECT_EQ(info->loginDaysInfo()->aid, demo::kLoginActivity);
  EXPECT_EQ(info->daysNeeded(), 0);
  EXPECT_TRUE(info->couponLeftForDealer());
  EXPECT_EQ(info->loginDaysInfo()->totalMoney, "50");

  const auto before = unused("2011");
  auto take = step(demo::kCouponReadyDealer, 2);
  ASSERT_TRUE(take);
  EXPECT_EQ(take->result(), 0);
  EXPECT_EQ(take->vouchergainlistCount(), 1);
  EXPECT_EQ(take->totalMoney(), "50");
  // The market is compared along with the reply: one coupon after the first take, and still one
  // after the refused second take.
  EXPECT_EQ(unused("2011"), before + 1);
  auto again = step(demo::kCouponReadyDealer, 2);
  EXPECT_EQ(again->result(), KDMLoginGetCouponResponse::kAlreadyTaken);
  EXPECT_FALSE(again->message().value_or("").empty());
  EXPECT_FALSE(step(demo::kCouponReadyDealer, 1)->couponLeftForDealer()) << "own now at the limit";
  EXPECT_EQ(unused("2011"), before + 1);
}

TEST_F(LoginActivityMarketTest, EachStageOfTheSeededDealers) {
  struct Case {
    const char* login;
    int64_t needed;
    // The days needed may be negative: the dealer who has taken the coupon is at -3, which callers
    // must read as enough days, not as an error.
    bool couponLeft;
  } cases[] = {{demo::kCouponWaitingDealer, 2, true}, {demo::kCouponTakenDealer, -3, false},
               {demo::kDemoDealerLogin, 2, true}, {"lowfund", 3, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.login);
    // The day is reported before the progress is read, so the numbers compared are those after
    // today's report.
    step(c.login, 0);
    auto info = step(c.login, 1, "0");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->daysNeeded(), c.needed);
    EXPECT_EQ(info->couponLeftForDealer(), c.couponLeft);
  }
  EXPECT_TRUE(step(demo::kDemoDealerLogin, 0)->hasLogin()) << "the demo dealer's day was counted already";
  // This dealer still lacks two days, so the take is refused although a coupon is left for him.
  EXPECT_EQ(step(demo::kCouponWaitingDealer, 2)->result(), KDMLoginGetCouponResponse::kNotAllowed);
}

TEST_F(LoginActivityMarketTest, AnEndedActivityRefusesEveryTakeWithItsCode) {
  // Pairs the host's refusal with the result the app reads. The results are not one to one: "-2"
  // and "-6" both give 5.
  const std::pair<const char*, int64_t> table[] = {{"-2", 5}, {"-3", 6}, {"-4", 7}, {"-5", 8}, {"-6", 5}};
  // Three log-ins, no coupon owned and today reported make the dealer ready to take, so the
  // refusals below come from the state of the activity and not from his progress.
  coupons_->setLoginProgress("2011", {.loginTimes = 3, .own = 0, .reportedOn = coupons_->dayText(0)});
  for (auto [end, code] : table) {
    SCOPED_TRACE(end);
    endActivity(end);
    EXPECT_EQ(step(demo::kCouponReadyDealer, 2)->result(), code);
  }
  endActivity("");
  coupons_->setLoginCouponsRemaining(0);
  // An empty supply has a result of its own, apart from an ended activity and from a coupon
  // already taken.
  EXPECT_EQ(step(demo::kCouponReadyDealer, 2)->result(), KDMLoginGetCouponResponse::kCouponsGone);
  EXPECT_EQ(unused("2011"), 0u) << "nothing was given";
}

TEST_F(LoginActivityMarketTest, BadRequestsAndFaultsGiveNoCoupon) {
  coupons_->setLoginProgress("2011", {.loginTimes = 3, .own = 0, .reportedOn = coupons_->dayText(0)});
  // step() finds this entry and sends it as it stands instead of opening a session. Erasing it
  // below makes the next step open a real one.
  sessions_[demo::kCouponReadyDealer] = "stale";
  EXPECT_EQ(step(demo::kCouponReadyDealer, 2)->result(), 1) << "the session is no longer valid";
  sessions_.erase(demo::kCouponReadyDealer);
  // 7 is none of the three steps, and the host answers it with the result 2, not with the 1 of a
  // bad session.
  EXPECT_EQ(step(demo::kCouponReadyDealer, 7)->result(), 2);
  using Kind = demo::Fault::Kind;
  for (Kind kind : {Kind::Http500, Kind::NotJson, Kind::Drop, Kind::JsonArray}) {
    SCOPED_TRACE(static_cast<int>(kind));
    server().setFault(kMarketVoucherPath, demo::Fault::of(kind));
    bool failed = false;
    auto reply = step(demo::kCouponReadyDealer, 1, "0", &failed);
    // Any end that offers no coupon will do. The null test stands before the two that read the
    // reply.
    EXPECT_TRUE(failed || !reply || reply->result() != 0 || !reply->couponLeftForDealer());
  }
  // The dotted name reaches the field inside data; the rest of the reply stays, so it still parses
  // and only the offer is withheld.
  server().setFault(kMarketVoucherPath, demo::Fault::missing("data.remain"));
  auto noRemain = step(demo::kCouponReadyDealer, 1, "0");
  ASSERT_TRUE(noRemain);
  EXPECT_FALSE(noRemain->couponLeftForDealer()) << "a missing remain offers nothing";
  server().clearFaults();
  // The dealer was ready to take throughout, yet none of the bad requests left him a coupon.
  EXPECT_EQ(unused("2011"), 0u);
}

}  // namespace
}  // namespace app::test
