// The dealer-information manager: how a reply fills the figures, the texts of refusals, one
// running request at a time, and the CRM status query.
#include <gtest/gtest.h>

#include "account/VendorInfoManger.h"
#include "core/net/Signatures.h"
#include "tests/account/AccountFixture.h"

namespace app::test {
namespace {

// Adds to the account fixture an engine for the Crm role and a one-call fetch, so that a case can
// script a reply and look at the outcome in one statement.
class VendorInfoTest : public AccountTest {
 protected:
  void SetUp() override {
    AccountTest::SetUp();
    KDMNetworkEngines::setEngineForRole(KDMNetworkEngines::Role::Crm, std::make_shared<KDMNetworkAPIEngine>("127.0.0.1:8200"));
  }
  // Runs one fetch; the figures, or the failure as "refusal" / "error".
  std::pair<std::shared_ptr<KDMVendorInfoModel>, std::string> fetch() {
    std::pair<std::shared_ptr<KDMVendorInfoModel>, std::string> out{nullptr, "<none>"};
    // A refusal text wins over the error; "<empty>" would mean a failure that carried neither.
    // Both blocks write to the local pair by reference, so the reply has to arrive within the
    // run() below, before the pair is returned.
    VendorInfoManger::sharedInstance().setGetVendorInfoMangerWithSessionId(
        kAccountSession, [&](const std::shared_ptr<KDMVendorInfoModel>& m) { out.first = m; },
        [&](const VendorInfoFailure& f) { out.second = f.refusal.value_or(f.error ? "error" : "<empty>"); });
    run();
    return out;
  }
};

TEST_F(VendorInfoTest, TheReplyFillsTheFigures) {
  reply("GetVendorInfo.ashx",
        {{"result", "0"},
         {"data",
          {{"couponNum", 3}, {"fund", "1999.99"}, {"currUCoins", 120}, {"levelName", "金牌车商"}, {"corpName", "建国车行"},
           {"attentionNum", 12}, {"buyNum", "5"}, {"saleNum", 2}, {"isIntegral", "1"}}}});
  auto [model, failure] = fetch();
  ASSERT_TRUE(model) << failure;
  EXPECT_EQ(field(*lastRequestTo("GetVendorInfo.ashx"), "sessionId"), kAccountSession);
  // field() gives "<absent>" for a name the request does not carry: this call sends no req at all.
  EXPECT_EQ(field(*lastRequestTo("GetVendorInfo.ashx"), "req"), "<absent>");
  EXPECT_EQ(model->couponNum, "3");
  EXPECT_EQ(model->fund, "1999.99");
  EXPECT_EQ(model->currUCoins, "120");
  EXPECT_EQ(model->levelName, "金牌车商");
  // The reply has a corpName but no short name, and the long one is not put in its place.
  EXPECT_EQ(model->shortCorpName, std::nullopt);
  // A missing count is "0"; counts sent as numbers arrive as their texts.
  EXPECT_EQ(model->carCountArray, (std::vector<std::string>{"12", "0", "5", "2"}));
  EXPECT_TRUE(model->isIntegral);
  // Anything but a dictionary leaves every figure empty and every count "0".
  auto empty = KDMVendorInfoModel::fromDictionary(platform::Json::array({1, 2}));
  EXPECT_EQ(empty.fund, std::nullopt);
  EXPECT_EQ(empty.carCountArray, (std::vector<std::string>{"0", "0", "0", "0"}));
}

TEST_F(VendorInfoTest, RefusalsAndTransportFailuresReachTheFailureBlock) {
  // The wire codes as the request layer converts them: "2" an ended session, "3" no data.
  struct Case {
    const char* result;
    const char* text;
  } cases[] = {{"2", "sessionid 失效"}, {"3", "无数据"}, {"99", "网络不给力"}, {"7", "网络不给力"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.result);
    // Drops the previous case's reply, so that only this case's code can answer.
    client_->clearRules();
    reply("GetVendorInfo.ashx", {{"result", c.result}, {"message", "x"}});
    // Put up as a page would before fetching; the failure has to take it down, and the second
    // advanced below gives it time to go.
    TaviProgressHUD::showWithStatus("加载中", TaviProgressHUD::MaskType::None);
    auto [model, failure] = fetch();
    EXPECT_FALSE(model);
    // The text follows from the code alone: the reply's own message, "x", does not come through,
    // and the unlisted code 7 reads like 99.
    EXPECT_EQ(failure, c.text);
    advance(1);
    EXPECT_FALSE(TaviProgressHUD::isVisible());
  }
  client_->clearRules();
  // A transport failure arrives as an error without a refusal text, while the unparseable body
  // further down counts as a refusal with the general network text.
  replyFailure("GetVendorInfo.ashx");
  EXPECT_EQ(fetch().second, "error");
  client_->clearRules();
  replyText("GetVendorInfo.ashx", "<html>oops</html>");
  EXPECT_EQ(fetch().second, "网络不给力");
}

// The first request is still waiting when fetch() starts the second, because nothing runs in
// between. Both of its blocks raise the same counter, so 0 shows that neither was called.
TEST_F(VendorInfoTest, ASecondCallCancelsTheFirst) {
  reply("GetVendorInfo.ashx", {{"result", "0"}, {"data", {{"fund", "100"}}}});
  int firstCalls = 0;
  auto& manager = VendorInfoManger::sharedInstance();
  manager.setGetVendorInfoMangerWithSessionId(
      "S-old", [&](const auto&) { ++firstCalls; }, [&](const auto&) { ++firstCalls; });
  auto [model, failure] = fetch();
  EXPECT_EQ(firstCalls, 0);
  ASSERT_TRUE(model);
  EXPECT_EQ(model->fund, "100");
  // A cancelled fetch calls neither block.
  manager.setGetVendorInfoMangerWithSessionId(
      kAccountSession, [&](const auto&) { ++firstCalls; }, [&](const auto&) { ++firstCalls; });
  // Has to come before run(), while the request is still under way.
  manager.cancelGetVendorInfApi();
  run();
  EXPECT_EQ(firstCalls, 0);
}

TEST_F(VendorInfoTest, TheCrmStatusQuery) {
  auto& manager = VendorInfoManger::sharedInstance();
  int calls = 0;
  // Without a phone number the query ends silently: no request leaves and neither block is called.
  manager.getCrmStatusRequestWithPhoneNumber(std::nullopt, [&](int64_t) { ++calls; }, [&](const auto&) { ++calls; });
  run();
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(requestsTo("get_status"), 0u);

  struct Case {
    const char* result;
    // The reply says status 4 in each case, yet result "0" is expected to give "status 0": the
    // success block is not handed the reply's status field.
    std::string outcome;
  } cases[] = {{"0", "status 0"}, {"2", "sessionid 失效"}, {"3", "无数据"}, {"-1", "参数错误"}, {"99", "响应请求失败"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.result);
    client_->clearRules();
    reply("get_status", {{"result", c.result}, {"status", 4}});
    std::string outcome;
    manager.getCrmStatusRequestWithPhoneNumber(
        "13800138000", [&](int64_t s) { outcome = "status " + std::to_string(s); },
        [&](const VendorInfoFailure& f) { outcome = f.refusal.value_or("error"); });
    run();
    EXPECT_EQ(outcome, c.outcome);
  }
  auto sent = lastRequestTo("get_status");
  ASSERT_TRUE(sent);
  EXPECT_EQ(field(*sent, "mobilephone"), "13800138000");
  // The signature is computed over the phone number alone, so a further signed parameter would
  // change it and fail here.
  EXPECT_EQ(field(*sent, "sn"), crmTokenWithParams(std::map<std::string, std::string>{{"mobilephone", "13800138000"}}));
}

}  // namespace
}  // namespace app::test
