// The payment driver and the deposit requests through the real HTTP client against the demo
// marketplace: the host decrypts "sign" with the dealer's key and refuses anything else, pays
// and credits an order once, and every fault switch ends in a clear code with nothing credited.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/net/NetworkAPIBase.h"
#include "core/session/UserManager.h"
#include "demo/CoreEndpoints.h"
#include "demo/MoneyEndpoints.h"
#include "money/KDMGetDepositAPI.h"
#include "money/KDMPay.h"
#include "core/net/KDMNetworkEngines.h"
#include "platform/foundation/Environment.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/CurlHttpClient.h"
#include "platform/services/ServiceStandIns.h"
#include "tests/support/LiveServerTestBase.h"

namespace app::test {
namespace {

// The full paths as the server sees them: payEngine_ puts "/pay/" in front of the request's own
// "UnionPay/AppConsume.ashx". Faults are set and requests looked up under these strings, so they
// must match the engine's base URL set in SetUp.
constexpr char kOrderPath[] = "/pay/UnionPay/AppConsume.ashx";
constexpr char kConfirmPath[] = "/pay/UnionPay/MobileFrontQuery.ashx";

// A plugin whose person pays at the card network before saying "success" (or only says it).
class PayingPlugin : public platform::CardPaymentPlugin {
 public:
  // The market is held by reference and must outlive the plugin. In the fixture money_ is declared
  // before plugin_, so the fixture lets go of the plugin first.
  explicit PayingPlugin(demo::MoneyMarket& market) : market_(market) {}
  void startPay(const std::string& tn, const std::string&, std::weak_ptr<platform::ViewController>,
                platform::CardPaymentCallback callback) override {
    // The market is paid before the answer is queued, so by the time the driver hears "success"
    // and asks the host, the order is already credited. With pays false the same word arrives for
    // an unpaid order.
    if (pays) market_.payOrder(tn);
    // The answer comes on a later turn of the main queue, not from inside startPay. The word is
    // copied into the block, so the block needs neither the plugin nor its later state.
    platform::mainQueue().async([callback, word = word] { callback(word); });
  }
  void dismissPay() override {}  // it has always answered already
  bool pays = true;
  std::string word = "success";

 private:
  demo::MoneyMarket& market_;
};

// An order request that sends what it is given, signed as the client signs.
class RawOrderAPI : public KDMNetworkAPIBase {
 public:
  RawOrderAPI(std::string amt, std::string sessionId) : amt_(std::move(amt)), sessionId_(std::move(sessionId)) {}
  std::string className() const override { return "RawOrderAPI"; }
  std::string classApiPath() const override { return "UnionPay/AppConsume.ashx"; }
  bool useDESEncryption() const override { return true; }
  KDMParams params() const override {
    // The sign repeats the very amt and sessionId sent beside it, for example
    // "amt=10.5&sessionId=...", so a refusal is about the amount and not about a sign that
    // disagrees with the fields.
    return {{"amt", amt_}, {"sessionId", sessionId_}, {"sign", "amt=" + amt_ + "&sessionId=" + sessionId_}};
  }

 private:
  std::string amt_;
  std::string sessionId_;
};
// Adds no fields, because the test reads just resultCode() from the base class.
class RawOrderResponse : public KDMNetworkResponseBase {};
KDM_REGISTER_RESPONSE_CLASS(RawOrderResponse);

class MoneyMarketTest : public LiveServerTestBase {
 protected:
  // The order matters: the base class brings up the server, the money endpoints are built on the
  // core market so both know the same dealer, and the client and engines must be in place before
  // the login, which goes over them. Each test therefore starts with a logged-in dealer.
  void SetUp() override {
    LiveServerTestBase::SetUp();
    core_ = demo::installCoreEndpoints(server());
    money_ = demo::installMoneyEndpoints(server(), core_);
    previousClient_ = platform::setHttpClient(std::make_shared<platform::CurlHttpClient>());
    mainEngine_ = std::make_shared<KDMNetworkAPIEngine>(server().baseUrl());
    payEngine_ = std::make_shared<KDMNetworkAPIEngine>(server().baseUrl() + "/pay/");
    KDMNetworkEngines::setEngineForRole(KDMNetworkEngines::Role::Net, mainEngine_);
    KDMNetworkEngines::setEngineForRole(KDMNetworkEngines::Role::UnionPay, payEngine_);
    plugin_ = std::make_shared<PayingPlugin>(*money_);
    platform::setCardPaymentPlugin(plugin_);
    bool done = false;
    std::optional<std::string> error;
    // The callback writes to locals by reference, so SetUp waits for it here before going on.
    UserManager::sharedInstance().loginWithUserName(demo::kDemoDealerLogin, demo::kDemoDealerPassword,
                                                    [&](const std::optional<std::string>& e) {
                                                      error = e;
                                                      done = true;
                                                    });
    ASSERT_TRUE(runMainUntil([&] { return done; }));
    ASSERT_FALSE(error) << *error;
  }
  // Works backwards from SetUp: the engine handles go, the earlier HTTP client is put back, and
  // the base class, which owns the server, ends last.
  void TearDown() override {
    mainEngine_.reset();
    payEngine_.reset();
    platform::setHttpClient(previousClient_);
    LiveServerTestBase::TearDown();
  }

  // Pays `fen` and returns the one code, or -1 when none came in time.
  int64_t payAndWait(int64_t fen) {
    std::vector<int64_t> codes;
    // A separate -2 means the driver did not take the payment at all, so no callback is to be
    // waited for; -1 is left for a payment that was taken but gave no code in time.
    if (!KDMPay::sharedInstance().payAmount(fen, 0, nullptr, [&](int64_t code) { codes.push_back(code); })) return -2;
    if (!runMainUntil([&] { return !codes.empty(); })) return -1;
    // Runs on a little after the first code so that a second callback, if the driver made one,
    // would land in codes and fail the count below.
    runMainFor(0.1);
    EXPECT_EQ(codes.size(), 1u);
    return codes.front();
  }
  // In fen, with -1 for a dealer the market does not know, a value no expected balance can equal.
  int64_t balance() { return money_->availableFen(demo::kDemoDealerLogin).value_or(-1); }
  std::string sessionId() const { return UserManager::sharedInstance().currentUser()->sessionId.value_or(""); }

  std::shared_ptr<demo::CoreMarket> core_;
  std::shared_ptr<demo::MoneyMarket> money_;
  std::shared_ptr<platform::HttpClient> previousClient_;
  std::shared_ptr<KDMNetworkAPIEngine> mainEngine_;
  std::shared_ptr<KDMNetworkAPIEngine> payEngine_;
  platform::ServiceStandIns services_;
  std::shared_ptr<PayingPlugin> plugin_;
};

TEST_F(MoneyMarketTest, APaidOrderIsCreditedOnceAndConfirmed) {
  // Balances here are in fen while records and the profile are in yuan: 2000000 fen is 20000 yuan,
  // and paying 100000 fen (1000 yuan) gives 2100000 fen, seen below as "1000" in the record and
  // "21000" in the fund.
  ASSERT_EQ(balance(), 2000000);
  EXPECT_EQ(payAndWait(100000), 0);
  EXPECT_EQ(balance(), 2100000);
  // The driver still gives the order's number after the payment has ended, which lets the test pay
  // the same order a second time.
  const auto tn = *KDMPay::sharedInstance().tn();
  EXPECT_TRUE(money_->payOrder(tn)) << "paying again is accepted";
  EXPECT_EQ(balance(), 2100000) << "and credits nothing";
  auto records = money_->records(demo::kDemoDealerLogin);
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(records.front()["billAmount"], "1000");
  EXPECT_EQ(records.size(), 2u) << "the dealer's opening top-up and one new record";
  // A later login reports the new deposit.
  EXPECT_EQ(core_->dealerForLogin(demo::kDemoDealerLogin)->profile["fund"], "21000");
}

TEST_F(MoneyMarketTest, AnUnpaidOrderIsNotPaidWhateverThePluginSays) {
  // The plugin still answers "success", but the market was not paid, so code 1 shows that the
  // host's answer decides and not the plugin's word.
  plugin_->pays = false;
  EXPECT_EQ(payAndWait(50000), 1);
  EXPECT_EQ(balance(), 2000000);
}

TEST_F(MoneyMarketTest, ASignUnderAnotherKeyIsRefused) {
  // The key is changed after SetUp has logged in, so the order is the first request signed with
  // it. The order does reach the server, which the lastRequest check proves, and is turned down
  // there.
  KDMNetworkAPIBase::configDESKey("WrongKey");
  EXPECT_EQ(payAndWait(100000), 1);
  auto order = server().lastRequest(kOrderPath);
  ASSERT_TRUE(order);
  EXPECT_EQ(balance(), 2000000);
  EXPECT_FALSE(server().lastRequest(kConfirmPath)) << "no order, nothing to confirm";
}

TEST_F(MoneyMarketTest, AmountsThatAreNotWholeFenAreRefused) {
  // Sent through RawOrderAPI because payAmount takes an integer and could not carry a fraction,
  // letters, an empty text or an exponent.
  for (const char* amt : {"10.5", "-100", "abc", "", "0", "1e3"}) {
    SCOPED_TRACE(amt);
    auto api = std::make_shared<RawOrderAPI>(amt, sessionId());
    std::optional<std::string> result;
    api->setSuccessBlock([&](const std::shared_ptr<KDMNetworkResponseBase>& r) { result = r->resultCode(); });
    // A transport failure also sets the result, so the wait ends either way and the mismatch with
    // "3" names the cause.
    api->setFailBlock([&](const std::optional<platform::HttpError>&) { result = "transport"; });
    api->startInEngine(payEngine_);
    ASSERT_TRUE(runMainUntil([&] { return result.has_value(); }));
    EXPECT_EQ(result, "3");
  }
  EXPECT_EQ(balance(), 2000000);
}

TEST_F(MoneyMarketTest, EachFaultEndsInNotPaidWithNothingCredited) {
  using Kind = demo::Fault::Kind;
  const std::vector<demo::Fault> faults = {
      demo::Fault::of(Kind::Http500),       demo::Fault::of(Kind::NotJson),  demo::Fault::of(Kind::JsonArray),
      demo::Fault::missing("data.tn"),      demo::Fault::mistyped("result"), demo::Fault::of(Kind::Drop),
      demo::Fault::of(Kind::CutShort),      demo::Fault::of(Kind::SessionExpired),
  };
  for (const auto& fault : faults) {
    SCOPED_TRACE(static_cast<int>(fault.kind));
    server().setFault(kOrderPath, fault);
    const int64_t code = payAndWait(100000);
    EXPECT_TRUE(code == 1 || code == 2) << code;
    server().clearFaults();
    // The driver must be idle again after each fault, or the next round would fail because a
    // payment is still running and not because of its own fault.
    EXPECT_FALSE(KDMPay::sharedInstance().isPaying());
  }
  EXPECT_EQ(balance(), 2000000);
  // A lost confirmation: the order was paid and credited once; the driver says it is checking,
  // asks again, and the host's answer follows once it can be reached.
  server().setFault(kConfirmPath, demo::Fault::of(Kind::Http500));
  // payAndWait does not fit here, since it expects exactly one code and this payment reports two:
  // first unconfirmed, then the host's answer.
  std::vector<int64_t> codes;
  ASSERT_TRUE(KDMPay::sharedInstance().payAmount(20000, 0, nullptr, [&](int64_t code) { codes.push_back(code); }));
  ASSERT_TRUE(runMainUntil([&] { return !codes.empty(); }));
  EXPECT_EQ(codes, std::vector<int64_t>{KDMPay::kUnconfirmed});
  EXPECT_EQ(balance(), 2020000);
  server().clearFaults();
  // The second code waits for the driver to ask again by itself, hence the longer limit of 10
  // seconds.
  ASSERT_TRUE(runMainUntil([&] { return codes.size() == 2; }, 10));
  EXPECT_EQ(codes, (std::vector<int64_t>{KDMPay::kUnconfirmed, 0}));
  EXPECT_FALSE(KDMPay::sharedInstance().isPaying());
  // Still 2000000 + 20000: asking again about the order credited nothing more.
  EXPECT_EQ(balance(), 2020000);
}

TEST_F(MoneyMarketTest, TheDepositShowsTheOneBalance) {
  ASSERT_EQ(payAndWait(100000), 0);
  auto api = std::make_shared<KDMGetDepositAPI>(sessionId());
  std::shared_ptr<KDMGetDepositResponse> reply;
  api->setSuccessBlock([&](const std::shared_ptr<KDMNetworkResponseBase>& r) {
    // A reply of another class casts to null, so the wait below would run out and fail the test
    // instead of reading wrong fields.
    reply = std::dynamic_pointer_cast<KDMGetDepositResponse>(r);
  });
  api->startInEngine(mainEngine_);
  ASSERT_TRUE(runMainUntil([&] { return reply != nullptr; }));
  EXPECT_EQ(reply->result(), 0);
  EXPECT_EQ(reply->currActiveBalance(), "21000");
  EXPECT_EQ(reply->chargeMoneyList(), (std::vector<std::string>{"500", "1000", "2000", "5000"}));
}

}  // namespace
}  // namespace app::test
