// The customer-manager requests against the demo marketplace: the signed list, the rating kinds
// and the fields each sends, the signature over exactly those fields, and a month's single rating.
#include <gtest/gtest.h>

#include "account/KDMEvaluateCustoerManagerListAPI.h"
#include "account/KDMCancelChangemanagerAPI.h"
#include "account/KDMEvaluateCustomerManagerAPI.h"
#include "account/KDMEvaluationsAPI.h"
#include "core/net/Signatures.h"
#include "core/session/UserManager.h"
#include "demo/CentreEndpoints.h"
#include "demo/CoreEndpoints.h"
#include "core/net/KDMNetworkEngines.h"
#include "tests/support/LiveServerTestBase.h"

namespace app::test {
namespace {

// Turns request parameters into plain text for comparison. A value whose text() is empty is left
// out, so the result holds just the fields that can be read as text. The std::map also sorts the
// keys, which the signed-field test below relies on.
std::map<std::string, std::string> paramTexts(const KDMParams& params) {
  std::map<std::string, std::string> out;
  for (const auto& [key, value] : params) {
    if (auto text = value.text()) out[key] = *text;
  }
  return out;
}

TEST(CustomerManagerParamsTest, EachKindSendsItsFieldsSignedOverExactlyThose) {
  struct Case {
    std::optional<std::string> kind, reason;
    // The keys are compared in the order the map yields them, so a new field must be entered at
    // its sorted place: "sessionId" comes before "sn" because "e" sorts before "n".
    std::vector<std::string> keys;
  } cases[] = {
      {"1", "ignored", {"appraise", "buyer_id", "master_name", "sessionId", "sn", "tips"}},
      {"2", std::nullopt, {"appraise", "buyer_id", "master_name", "sessionId", "sn"}},
      {"3", std::nullopt, {"appraise", "buyer_id", "master_name", "sessionId", "sn"}},
      {"4", std::nullopt, {"appraise", "buyer_id", "change_reason", "master_name", "sessionId", "sn"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(*c.kind);
    // The manager's name is left absent in these cases, and kind 1 gets a reason it has no use
    // for. Its key list has no change_reason, so a reason passed with the wrong kind is dropped,
    // not sent.
    auto sent = paramTexts(KDMEvaluateCustomerManagerAPI("2001", std::nullopt, c.kind, c.reason).params());
    std::vector<std::string> keys;
    for (const auto& [key, value] : sent) keys.push_back(key);
    EXPECT_EQ(keys, c.keys);
    // operator[] also gives "" for a missing key, so it is the key list above that proves the
    // field was sent. This line adds that an absent name travels as empty text.
    EXPECT_EQ(sent["master_name"], "");
    // The count comes first because operator[] would insert a missing key. The copy taken below
    // for the signature would then hold a field that was never sent.
    if (sent.count("tips")) {
      EXPECT_EQ(sent["tips"], "100");
    }
    if (sent.count("change_reason")) {
      EXPECT_EQ(sent["change_reason"], "");
    }
    // The session goes beside the signed fields: the PHP host's signature is over the form's own.
    auto fields = sent;
    // The signature cannot cover itself, so it is taken out before the sum is worked out again.
    // For kind 1 that leaves appraise, buyer_id, master_name and tips.
    fields.erase("sn");
    fields.erase("sessionId");
    EXPECT_EQ(sent["sn"], generatePhpSnDic(fields));
  }
  // An absent buyer id is still sent, as empty text, and the empty value takes part in the
  // signature.
  auto list = paramTexts(KDMEvaluateCustoerManagerListAPI(std::nullopt, 1).params());
  EXPECT_EQ(list["buyer_id"], "");
  EXPECT_EQ(list["type"], "1");
  EXPECT_EQ(list["sn"], generatePhpSnDic(std::map<std::string, std::string>{{"buyer_id", ""}, {"type", "1"}}));
}

TEST(CustomerManagerModelTest, RecordsReadTheirKeysAndSkipWhatIsNoDictionary) {
  KDMEvaluateCustoerManagerListResponse reply;
  reply.initWithDictionary(nlohmann::json{
      {"code", "1"},
      {"data", {{{"mastername", 1024}, {"fullname", "王强"}, {"appraise", "6"}}, "x", {{"fullname", "李娜"}}}}});
  // Of the three entries the text "x" is skipped, so index 1 below is the third entry of the
  // reply. The size is asserted because the next lines index into the list.
  ASSERT_EQ(reply.dataArr().size(), 2u);
  // Types are converted both ways: the number 1024 becomes text and the text "6" becomes a number.
  EXPECT_EQ(reply.dataArr()[0]->masterName, "1024");
  EXPECT_EQ(reply.dataArr()[0]->appraise, 6);
  // A missing rating reads as 0, while a missing city stays absent and does not become empty text.
  EXPECT_EQ(reply.dataArr()[1]->appraise, 0);
  EXPECT_EQ(reply.dataArr()[1]->cityName, std::nullopt);
  KDMEvaluateCustoerManagerListResponse none;
  none.initWithDictionary(nlohmann::json{{"code", "1"}, {"data", "nothing"}});
  EXPECT_TRUE(none.dataArr().empty());
}

class CustomerManagerMarketTest : public LiveServerTestBase {
 protected:
  void SetUp() override {
    LiveServerTestBase::SetUp();
    // The core endpoints go first because they return the market that the centre endpoints are
    // installed on. The test keeps the same object, so it can look directly at what a request
    // changed.
    core_ = demo::installCoreEndpoints(server());
    demo::installCentreEndpoints(server(), core_);
    // The demo dealer signed in: the host rates and lists only the session's own managers.
    auto user = std::make_shared<KDMUser>();
    // The session is opened in the market itself, without a login request, so core_ must be set by
    // now. The vendor id is the same "2001" that the tests pass as the buyer id.
    user->sessionId = core_->openSession(demo::kDemoDealerLogin);
    user->vendorId = "2001";
    UserManager::sharedInstance().setUser(user);
  }
  // Reads the deposit from the market and not through a request, so it shows the host's own state.
  // A profile without the field gives "".
  std::string fund() const { return core_->dealerForLogin(demo::kDemoDealerLogin)->profile.value("fund", ""); }
  std::shared_ptr<demo::CoreMarket> core_;
  // Sends `api` to the PHP engine; the reply, or null when the request failed.
  std::shared_ptr<KDMNetworkResponseBase> send(const std::shared_ptr<KDMNetworkAPIBase>& api) {
    // Both blocks write to these locals by reference, which is why the function waits for done
    // before it returns.
    std::shared_ptr<KDMNetworkResponseBase> reply;
    bool done = false;
    api->setSuccessBlock([&](const std::shared_ptr<KDMNetworkResponseBase>& r) {
      reply = r;
      done = true;
    });
    // A failed request ends the wait but leaves the reply null. A refusal by the host is
    // different: it arrives through the success block as a reply with its own result or message.
    api->setFailBlock([&](const auto&) { done = true; });
    api->startInEngine(KDMNetworkEngines::engineForRole(KDMNetworkEngines::Role::Php));
    EXPECT_TRUE(runMainUntil([&] { return done; }));
    return reply;
  }
};

TEST_F(CustomerManagerMarketTest, AManagerIsRatedOnceAMonthAndAWrongSignatureIsRefused) {
  auto list = [&] {
    auto api = std::make_shared<KDMEvaluateCustoerManagerListAPI>("2001", 1);
    auto reply = std::dynamic_pointer_cast<KDMEvaluateCustoerManagerListResponse>(send(api));
    // A failed request gives an empty list, which the size assertion below catches before anything
    // is indexed.
    return reply ? reply->dataArr() : std::vector<std::shared_ptr<KDMCustomerManagerModel>>{};
  };
  auto managers = list();
  ASSERT_EQ(managers.size(), 3u);
  EXPECT_EQ(managers[0]->fullName, "王强");
  EXPECT_EQ(managers[0]->appraise, 9);
  auto rate = [&](const std::string& kind) {
    auto api = std::make_shared<KDMEvaluateCustomerManagerAPI>("2001", "wangqiang", kind, "服务不及时");
    auto reply = send(api);
    // -1 stands for no reply at all, so it cannot be confused with the host's answers used here, 0
    // for accepted and 10 for refused.
    return reply ? reply->phpResult() : -1;
  };
  EXPECT_EQ(rate("4"), 0);
  // The list does not repeat the kind that was sent: the manager stood at 9, and after a rating of
  // kind 4 he stands at 6.
  EXPECT_EQ(list()[0]->appraise, 6);
  // The second rating is of another kind and is still refused, so the limit holds per manager and
  // not per kind.
  EXPECT_EQ(rate("2"), 10);  // once a month
  // Nothing rates a manager without a name.
  auto nameless = std::make_shared<KDMEvaluateCustomerManagerAPI>("2001", std::nullopt, "2", std::nullopt);
  EXPECT_EQ(send(nameless)->phpResult(), 10);
  // A field the signature does not cover is refused.
  auto params = KDMEvaluateCustomerManagerAPI("2001", "lina", "1", std::nullopt).params();
  // The signature was made while tips was "100". Changing the value afterwards leaves sn as it
  // was, so the two no longer agree.
  params.insert_or_assign("tips", KDMParamValue(std::string("1000")));
  // The rating request takes no tip amount from its caller, so the altered fields have to go out
  // through the general request.
  auto forged = KDMNetworkAPIBase::apiWithURL("/api/api_buyer_record/appraise", "POST", params, {}, "json");
  auto refused = send(forged);
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->message(), "签名错误");
}

TEST_F(CustomerManagerMarketTest, ATipComesOutOfTheDepositAndAWithdrawnChangeIsRecordedBad) {
  auto rate = [&](const char* master, const char* kind) {
    auto reply = send(std::make_shared<KDMEvaluateCustomerManagerAPI>("2001", master, kind, "服务不及时"));
    return reply ? reply->phpResult() : -1;
  };
  auto withdraw = [&](const char* master) {
    auto reply = send(std::make_shared<KDMCancelChangemanagerAPI>("2001", master));
    return reply ? reply->phpResult() : -1;
  };
  // This must run before any rating of the same manager, to show that 10 comes from having no
  // change to withdraw.
  EXPECT_EQ(withdraw("wangqiang"), 10) << "nothing to withdraw yet";
  EXPECT_EQ(withdraw("chengang"), 0);
  // The first withdrawal used up the pending change, so repeating it meets the same answer as
  // having none.
  EXPECT_EQ(withdraw("chengang"), 10);
  EXPECT_EQ(rate("wangqiang", "1"), 0);
  // Kind 1 carries a tip of 100. If the refused second tip were also taken, the later check would
  // find 19800.
  EXPECT_EQ(fund(), "19900");
  EXPECT_EQ(rate("wangqiang", "1"), 10);
  EXPECT_EQ(fund(), "19900") << "a refused tip takes nothing";
  // The withdrawal is signed over its three fields.
  auto params = KDMCancelChangemanagerAPI("2001", "lina").params();
  EXPECT_EQ(paramTexts(params)["from_type"], "3");
  params.insert_or_assign("from_type", KDMParamValue(std::string("1")));
  auto forged = send(KDMNetworkAPIBase::apiWithURL("/api/api_buyer_record/cancel_change_master", "POST", params, {}, "json"));
  ASSERT_TRUE(forged);
  EXPECT_EQ(forged->message(), "签名错误");

  auto history = std::dynamic_pointer_cast<KDMEvaluationsResponse>(send(std::make_shared<KDMEvaluationsAPI>("2001", 1, 20)));
  ASSERT_TRUE(history);
  ASSERT_FALSE(history->dataArr().empty());
  const auto& december = *history->dataArr()[0];
  EXPECT_EQ(december.month, "12");
  EXPECT_TRUE(december.isShowYear);
  // December reflects the calls above: the tip put 王强 here, and the withdrawn change put 陈刚 among
  // the bad reviews. Nothing in this test rates 李娜 successfully, so her entry comes from the demo
  // data.
  EXPECT_EQ(december.exceptionalArray, (std::vector<std::string>{"王强（北京）"}));
  EXPECT_EQ(december.highPraiseArray, (std::vector<std::string>{"李娜（天津）"}));
  EXPECT_EQ(december.badReviewArray, (std::vector<std::string>{"陈刚（北京）"}));
  EXPECT_FALSE(history->dataArr()[1]->isShowYear);
  EXPECT_EQ(history->totalMoney, "300");
  // The arguments are the page and its size. With two months a page, page 1 holds months 12 and
  // 11, so page 2 starts at 10.
  auto one = std::dynamic_pointer_cast<KDMEvaluationsResponse>(send(std::make_shared<KDMEvaluationsAPI>("2001", 2, 2)));
  ASSERT_TRUE(one);
  ASSERT_EQ(one->dataArr().size(), 2u);
  EXPECT_EQ(one->dataArr()[0]->month, "10");
}

}  // namespace
}  // namespace app::test
