// The payment driver: every road from an order to its one code, the calls it ignores, the mode
// the plugin is started in and the signed texts the hosts receive.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/net/NetworkResponseBase.h"
#include "money/KDMPay.h"
#include "platform/foundation/NotificationCenter.h"
#include "tests/money/MoneyFixture.h"

namespace app::test {
namespace {

using nlohmann::json;

// The order and its confirmation are separate requests, and counting them apart shows how far a
// payment got.
constexpr char kOrderPath[] = "UnionPay/AppConsume.ashx";
constexpr char kConfirmPath[] = "UnionPay/MobileFrontQuery.ashx";

// An empty mode leaves the key out of the reply altogether. Being json and not a string, mode can
// also carry a number or a list, which the mode test needs.
json orderReply(const std::string& tn = "201612120001", std::optional<json> mode = json("01")) {
  json data = {{"tn", tn}};
  if (mode) data["mode"] = *mode;
  return {{"result", "0"}, {"data", data}};
}

// KDMPay is a shared instance that refuses a payment while another runs, so a test that leaves one
// unfinished would make the next pay() return false.
class KDMPayTest : public MoneyTest {
 protected:
  // Starts a payment of `fen`; the codes it gives land in codes_.
  bool pay(int64_t fen, int method = 0) {
    // The completion writes into this fixture through a captured this, so the payment has to be
    // over before the fixture goes.
    return KDMPay::sharedInstance().payAmount(fen, method, page_, [this](int64_t code) { codes_.push_back(code); });
  }
  // The plugin's log also holds "dismissPay" calls, so it is filtered by operation. The arguments
  // come back as JSON text, for example ["TN-42","00"], which compares order number and mode in
  // one step.
  std::vector<std::string> pluginStarts() const {
    std::vector<std::string> starts;
    for (auto& call : services_->paymentPlugin->calls())
      if (call.operation == "startPay") starts.push_back(call.arguments.dump());
    return starts;
  }

  // Held for the whole test because the driver recognises the page that leaves by its pointer.
  std::shared_ptr<platform::ViewController> page_ = std::make_shared<platform::ViewController>();
  // A list and not a single value, so that a second or repeated code shows up as an extra entry.
  std::vector<int64_t> codes_;
};

// What happens at each step, and the one code the caller gets.
struct Road {
  const char* name;
  std::optional<std::string> orderBody;   // none: the order request fails in transport
  std::optional<std::string> pluginWord;  // none: the plugin is never reached
  std::optional<std::string> confirmBody; // none: the confirmation fails in transport
  // The codes as the roads use them: 0 is paid, 1 not paid, 2 given up in the plugin, and 3 the
  // same value as kUnconfirmed.
  int64_t code;
};

class KDMPayRoadTest : public KDMPayTest, public ::testing::WithParamInterface<Road> {};

TEST_P(KDMPayRoadTest, GivesOneCodeOnceOnTheMainQueue) {
  const Road& road = GetParam();
  // Replies and the plugin's word are scripted before the payment starts, since one run() below
  // carries it through all its steps.
  if (road.orderBody) {
    replyText(kOrderPath, *road.orderBody);
  } else {
    replyFailure(kOrderPath);
  }
  if (road.confirmBody) {
    replyText(kConfirmPath, *road.confirmBody);
  } else {
    replyFailure(kConfirmPath);
  }
  // Without a word the plugin stays unscripted, and the count of its starts at the end proves that
  // it was not reached.
  if (road.pluginWord) services_->paymentPlugin->scriptAnswer(*road.pluginWord);

  ASSERT_TRUE(pay(100000));
  EXPECT_TRUE(codes_.empty()) << "the code never comes from inside the call";
  run();
  EXPECT_EQ(codes_, std::vector<int64_t>{road.code});
  // The host is asked after exactly "success" or "fail". The comparison is case-sensitive, so
  // "SUCCESS" counts as another word and ends the payment without a confirmation.
  const bool confirmed = road.pluginWord && (*road.pluginWord == "success" || *road.pluginWord == "fail");
  EXPECT_EQ(requestsTo(kConfirmPath), confirmed ? 1u : 0u);
  if (road.code == KDMPay::kUnconfirmed) {
    // The host is asked again, a few times; when it never answers no other code follows.
    EXPECT_TRUE(KDMPay::sharedInstance().isPaying());
    // Thirty seconds outlast the whole list of delays. Every recheck fails like the first ask, so
    // the total is that first ask plus one for each entry in kRecheckDelays.
    scheduler_->advance(30);
    EXPECT_EQ(requestsTo(kConfirmPath), 1 + std::size(KDMPay::kRecheckDelays));
    EXPECT_EQ(codes_, std::vector<int64_t>{road.code});
  }
  // Holds for all roads: after a final code, or once the rechecks are used up, the driver is free
  // for the next payment.
  EXPECT_FALSE(KDMPay::sharedInstance().isPaying());
  EXPECT_EQ(pluginStarts().size(), road.pluginWord ? 1u : 0u);
}

// An order that fails in any way gives 1, and its "{}" confirmation is never asked for. After the
// plugin, result 9 means paid even when the plugin said "fail", and another readable result means
// not paid. A confirmation that is missing, has no result or cannot be read gives 3, because
// nothing is known then. The two roads ending in 2 script a paid confirmation on purpose: had the
// host been asked, the code would be 0.
INSTANTIATE_TEST_SUITE_P(
    Roads, KDMPayRoadTest,
    ::testing::Values(
        Road{"OrderRefused", R"({"result":"3","message":"签名错误"})", std::nullopt, "{}", 1},
        Road{"OrderTransportFailure", std::nullopt, std::nullopt, "{}", 1},
        Road{"OrderNotJson", "<html>busy</html>", std::nullopt, "{}", 1},
        Road{"SuccessConfirmedPaid", orderReply().dump(), "success", R"({"result":"9"})", 0},
        Road{"FailButHostSaysPaid", orderReply().dump(), "fail", R"({"result":"9"})", 0},
        Road{"NumberNineIsPaid", orderReply().dump(), "success", R"({"result":9})", 0},
        Road{"SuccessButHostSaysUnpaid", orderReply().dump(), "success", R"({"result":"0"})", 1},
        Road{"HostRefusesTheQuery", orderReply().dump(), "success", R"({"result":"3","message":"订单不存在"})", 1},
        Road{"ConfirmationWithoutResult", orderReply().dump(), "fail", R"({"message":"x"})", 3},
        Road{"ConfirmationUnreadable", orderReply().dump(), "success", R"({"result":"1","data":"00ff"})", 3},
        Road{"ConfirmationTransportFailure", orderReply().dump(), "success", std::nullopt, 3},
        Road{"ConfirmationNotJson", orderReply().dump(), "success", "not json", 3},
        Road{"PluginCancelled", orderReply().dump(), "cancel", R"({"result":"9"})", 2},
        Road{"PluginOtherWord", orderReply().dump(), "SUCCESS", R"({"result":"9"})", 2}),
    [](const ::testing::TestParamInfo<Road>& info) { return std::string(info.param.name); });

// A session that ended says nothing of the payment: the caller hears it is being confirmed, and
// the driver stops asking (without a session each ask would only end it again).
TEST_F(KDMPayTest, ASessionEndedAtConfirmationIsUnconfirmedAndAnnounced) {
  // Counts the announcements that the session has ended; each payment must cause exactly one.
  int expired = 0;
  auto observer = platform::NotificationCenter::defaultCenter().addObserver(
      KDMNetworkSessionInvalidNotification, nullptr, [&](const platform::Notification&) { ++expired; });
  struct Case {
    const char* name;
    bool firstAskFails;  // the host was unreachable once before the expiry came
  };
  for (const Case& c : {Case{"at the first ask", false}, Case{"at a second ask", true}}) {
    SCOPED_TRACE(c.name);
    // The rules, codes and count are cleared because both cases run in one test. The client's
    // request log is not, hence the asked baseline below.
    client_->clearRules();
    codes_.clear();
    expired = 0;
    reply(kOrderPath, orderReply());
    if (c.firstAskFails) {
      replyFailure(kConfirmPath);
    } else {
      reply(kConfirmPath, {{"result", "2"}, {"message", "您的账号已在其他设备登录"}});
    }
    services_->paymentPlugin->scriptAnswer("success");
    const std::size_t asked = requestsTo(kConfirmPath);
    ASSERT_TRUE(pay(50000));
    run();
    if (c.firstAskFails) {
      // The failing rule has to go before the expiry is scripted, so that the second ask meets the
      // new reply.
      client_->clearRules();
      reply(kConfirmPath, {{"result", "2"}, {"message", "您的账号已在其他设备登录"}});
      // Half a second past the first delay is enough to bring about the second ask.
      scheduler_->advance(KDMPay::kRecheckDelays[0] + 0.5);
    }
    // In the second case this code was already given for the failed first ask, and the expiry adds
    // none.
    EXPECT_EQ(codes_, std::vector<int64_t>{KDMPay::kUnconfirmed});
    EXPECT_EQ(expired, 1);
    EXPECT_FALSE(KDMPay::sharedInstance().isPaying());
    // Long enough for all remaining rechecks, so an unchanged count proves that they were dropped.
    scheduler_->advance(30);
    EXPECT_EQ(requestsTo(kConfirmPath), asked + (c.firstAskFails ? 2u : 1u)) << "not asked again";
    EXPECT_EQ(expired, 1);
    EXPECT_EQ(codes_, std::vector<int64_t>{KDMPay::kUnconfirmed});
  }
}

TEST_F(KDMPayTest, IgnoredCallsSendNothingAndNeverAnswer) {
  // The one-second delay leaves a stretch in which the order is still running, and the silent
  // plugin a second one in which its screen stays up. One refused tap falls into each.
  client_->replyTo(kOrderPath, platform::ScriptedReply::withBody(orderReply().dump()).after(1));
  services_->paymentPlugin->scriptNoAnswer();
  // Method 1 is turned down before anything is sent, and the driver stays free for the accepted
  // call below.
  EXPECT_FALSE(pay(100000, /*method=*/1));
  run();
  EXPECT_EQ(requestsTo(kOrderPath), 0u);

  ASSERT_TRUE(pay(100000));
  EXPECT_TRUE(KDMPay::sharedInstance().isPaying());
  EXPECT_FALSE(pay(200000)) << "a second tap while the order runs";
  scheduler_->advance(2);
  ASSERT_TRUE(KDMPay::sharedInstance().isWaitingForPlugin());
  EXPECT_FALSE(pay(300000)) << "a tap while the plugin shows";
  run();
  EXPECT_EQ(requestsTo(kOrderPath), 1u);
  EXPECT_TRUE(codes_.empty());
  // The refused taps asked for 200000 and 300000, so the amount shows that neither touched the
  // running payment.
  EXPECT_EQ(KDMPay::sharedInstance().amount(), 100000);
  replyText(kConfirmPath, R"({"result":"5","message":"订单未支付"})");
  // With a silent plugin, leaving the page is what brings the payment to its end, so the shared
  // driver is not left busy for the next test.
  KDMPay::sharedInstance().presentingPageLeft(page_.get());
  run();
  EXPECT_EQ(codes_, std::vector<int64_t>{1}) << "one code, for the one accepted call";
}

TEST_F(KDMPayTest, PluginModeIsProductionOnlyForExactlyZeroZero) {
  struct Case {
    std::optional<json> mode;
    const char* expected;
  };
  // Anything but the text "00" starts the plugin in "01": a single zero, a leading space, the
  // number 0, a missing key, and even a list that contains "00".
  const std::vector<Case> cases = {
      {json("00"), "00"}, {json("01"), "01"}, {json("0"), "01"}, {json(" 00"), "01"},
      {json(0), "01"},    {std::nullopt, "01"}, {json::array({"00"}), "01"},
  };
  // The plugin's log grows over the cases, so each pass expects one start more than the last and
  // looks at the newest entry.
  std::size_t starts = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode ? c.mode->dump() : "missing");
    reply(kOrderPath, orderReply("TN-42", c.mode));
    // A definite "not paid" ends the payment at once. A reply without a result would leave
    // rechecks running, and the next pay() would be refused.
    replyText(kConfirmPath, R"({"result":"0"})");
    services_->paymentPlugin->scriptAnswer("fail");
    codes_.clear();
    ASSERT_TRUE(pay(1000));
    run();
    ASSERT_EQ(pluginStarts().size(), ++starts);
    EXPECT_EQ(pluginStarts().back(), json::array({"TN-42", c.expected}).dump());
    EXPECT_EQ(services_->paymentPlugin->lastPresentingPage(), page_);
  }
}

TEST_F(KDMPayTest, SignTextsAreSentEncryptedWithTheDealersKey) {
  reply(kOrderPath, orderReply("201612120077"));
  replyText(kConfirmPath, R"({"result":"9"})");
  services_->paymentPlugin->scriptAnswer("success");
  ASSERT_TRUE(pay(100000));
  run();
  ASSERT_EQ(codes_, std::vector<int64_t>{0});

  auto order = client_->lastRequest(kOrderPath);
  ASSERT_TRUE(order);
  EXPECT_EQ(order->request.method, "POST");
  EXPECT_EQ(field(*order, "amt"), "100000");
  EXPECT_EQ(field(*order, "sessionId"), kSessionId);
  EXPECT_NE(field(*order, "sign"), "amt=100000&sessionId=S-7f3a") << "never in clear";
  // The signed text names amt first and sessionId second, joined by "&". Decrypting it and
  // comparing the whole string fixes that order as well as the values.
  EXPECT_EQ(platform::decryptWithKey(field(*order, "sign"), kUserKey),
            std::optional<std::string>("amt=100000&sessionId=S-7f3a"));

  auto confirm = client_->lastRequest(kConfirmPath);
  ASSERT_TRUE(confirm);
  EXPECT_EQ(confirm->absoluteUrl.find("127.0.0.1:8100/pay/"), 7u);
  EXPECT_EQ(field(*confirm, "sessionId"), kSessionId);
  // The amount and the order number travel inside the encrypted sign and must not appear as fields
  // of their own.
  EXPECT_FALSE(hasField(*confirm, "amt"));
  EXPECT_FALSE(hasField(*confirm, "tn"));
  EXPECT_EQ(platform::decryptWithKey(field(*confirm, "sign"), kUserKey),
            std::optional<std::string>("amt=100000&tn=201612120077"));
}

TEST_F(KDMPayTest, WithoutADealerTheSessionIsEmpty) {
  // With nobody signed in the order is still sent, with an empty session both in the field and in
  // the signed text.
  signIn(std::nullopt);
  replyText(kOrderPath, R"({"result":"2"})");
  ASSERT_TRUE(pay(10000));
  run();
  auto order = client_->lastRequest(kOrderPath);
  ASSERT_TRUE(order);
  EXPECT_EQ(field(*order, "sessionId"), "");
  EXPECT_EQ(platform::decryptWithKey(field(*order, "sign"), kUserKey),
            std::optional<std::string>("amt=10000&sessionId="));
  // Result 2 on the order is a plain 1. The same result on the confirmation gives kUnconfirmed,
  // since by then a payment may have gone through.
  EXPECT_EQ(codes_, std::vector<int64_t>{1});
}

// Leaving the page while the plugin shows closes the plugin's screens; whatever it says then,
// the code is the host's, and nothing is given before the host has answered.
TEST_F(KDMPayTest, APageLeftWhileThePluginShowsClosesItAndTheHostDecides) {
  struct Case {
    const char* name;
    const char* hostReply;
    int64_t code;
  } cases[] = {
      {"paid meanwhile", R"({"result":"9"})", 0},
      {"not paid", R"({"result":"5","message":"订单未支付"})", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    client_->clearRules();
    codes_.clear();
    reply(kOrderPath, orderReply());
    replyText(kConfirmPath, c.hostReply);
    // The plugin stays silent, so the payment waits on its screen until the page leaves.
    services_->paymentPlugin->scriptNoAnswer();
    const std::size_t confirmations = requestsTo(kConfirmPath);
    ASSERT_TRUE(pay(100000));
    run();
    ASSERT_TRUE(KDMPay::sharedInstance().isWaitingForPlugin());

    KDMPay::sharedInstance().presentingPageLeft(std::make_shared<platform::ViewController>().get());
    run();
    EXPECT_TRUE(KDMPay::sharedInstance().isWaitingForPlugin()) << "another page leaving changes nothing";
    // Nothing runs between this call and the two checks after it: the plugin is dismissed inside
    // the call, while the code has to wait for the host's answer.
    KDMPay::sharedInstance().presentingPageLeft(page_.get());
    EXPECT_TRUE(codes_.empty()) << "no code before the host is asked";
    EXPECT_EQ(services_->paymentPlugin->calls().back().operation, "dismissPay");
    run();
    // One confirmation more than before, although the plugin never gave its word.
    EXPECT_EQ(requestsTo(kConfirmPath), confirmations + 1);
    EXPECT_EQ(codes_, std::vector<int64_t>{c.code});
    EXPECT_FALSE(KDMPay::sharedInstance().isPaying());
  }
}

// An order that arrives after its page has left never reaches the plugin; the host is asked.
TEST_F(KDMPayTest, AnOrderArrivingAfterItsPageLeftIsCheckedNotShown) {
  client_->replyTo(kOrderPath, platform::ScriptedReply::withBody(orderReply().dump()).after(1));
  replyText(kConfirmPath, R"({"result":"5","message":"订单未支付"})");
  ASSERT_TRUE(pay(100000));
  // The order's reply is still a second away, so the page leaves with no plugin screen to close.
  KDMPay::sharedInstance().presentingPageLeft(page_.get());
  scheduler_->advance(2);
  EXPECT_TRUE(pluginStarts().empty());
  EXPECT_EQ(requestsTo(kConfirmPath), 1u);
  EXPECT_EQ(codes_, std::vector<int64_t>{1});
  EXPECT_FALSE(KDMPay::sharedInstance().isPaying());
}

// A confirmation that fails is no "not paid": the caller hears the result is being checked, the
// host is asked again, and its answer is the final code.
TEST_F(KDMPayTest, AFailedConfirmationIsAskedAgainAndTheHostsAnswerFollows) {
  reply(kOrderPath, orderReply());
  replyFailure(kConfirmPath);
  services_->paymentPlugin->scriptAnswer("success");
  ASSERT_TRUE(pay(100000));
  run();
  EXPECT_EQ(codes_, std::vector<int64_t>{KDMPay::kUnconfirmed});
  EXPECT_TRUE(KDMPay::sharedInstance().isPaying());
  EXPECT_FALSE(pay(100000)) << "no second payment while the first is being checked";

  // From here on the host answers, so the next ask decides the payment.
  client_->clearRules();
  replyText(kConfirmPath, R"({"result":"9"})");
  // Stops half a second short of the first delay, where no second ask may have gone out. The
  // following second ends half a second past it, so the ask must fall between the two checks.
  scheduler_->advance(KDMPay::kRecheckDelays[0] - 0.5);
  EXPECT_EQ(requestsTo(kConfirmPath), 1u);
  scheduler_->advance(1);
  EXPECT_EQ(requestsTo(kConfirmPath), 2u);
  // The interim code stays in the list and the final one follows it, so a completion has to cope
  // with being called twice.
  EXPECT_EQ(codes_, (std::vector<int64_t>{KDMPay::kUnconfirmed, 0}));
  EXPECT_FALSE(KDMPay::sharedInstance().isPaying());
  // The recheck signs the same amount and order number as the first ask, so it is about the same
  // payment.
  EXPECT_EQ(platform::decryptWithKey(field(*client_->lastRequest(kConfirmPath), "sign"), kUserKey),
            std::optional<std::string>("amt=100000&tn=201612120001"));
}

TEST_F(KDMPayTest, TheCompletionKeepsWhatItHoldsUntilItsCode) {
  reply(kOrderPath, orderReply());
  replyText(kConfirmPath, R"({"result":"9"})");
  services_->paymentPlugin->scriptAnswer("success");
  auto held = std::make_shared<int>(7);
  std::weak_ptr<int> watch = held;
  // The lambda copies held, and the page is null, so a payment can also run without a presenting
  // page.
  ASSERT_TRUE(KDMPay::sharedInstance().payAmount(100, 0, nullptr, [held](int64_t) {}));
  // From here on the completion's copy is the sole owner, so watch tells whether the driver still
  // keeps the completion.
  held.reset();
  EXPECT_FALSE(watch.expired());
  run();
  // Once the code is given the driver lets the completion go, and with it whatever the caller
  // captured. Keeping it would hold those objects until the next payment or longer.
  EXPECT_TRUE(watch.expired());
}

}  // namespace
}  // namespace app::test
