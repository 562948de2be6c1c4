// The demo marketplace's account endpoints refuse what the real servers refuse: a wrong "sn", an
// upload without its key or a JPEG, an application naming pictures it never stored, feedback
// without content, a reset with another code.
#include <gtest/gtest.h>

#include "account/KDMApplyAuctionAuthorityAPI.h"
#include "account/KDMForgetPwdAPI.h"
#include "core/net/KDMNetworkEngines.h"
#include "demo/AccountEndpoints.h"
#include "demo/CoreEndpoints.h"
#include "tests/support/LiveServerTestBase.h"

namespace app::test {
namespace {

// Sends API objects straight to the engines, without any page, so the tests see the server's own
// answers. The markets are installed as for the app, core first.
class AccountMarketTest : public LiveServerTestBase {
 protected:
  void SetUp() override {
    LiveServerTestBase::SetUp();
    core_ = demo::installCoreEndpoints(server());
    account_ = demo::installAccountEndpoints(server(), core_);
    account_->setCodePrinter(nullptr);
  }
  // Sends `api` to the role's engine; the reply dictionary, or null when the request failed.
  platform::Json send(const std::shared_ptr<KDMNetworkAPIBase>& api, KDMNetworkEngines::Role role) {
    platform::Json reply;
    bool done = false;
    api->setSuccessBlock([&](const std::shared_ptr<KDMNetworkResponseBase>& r) {
      // A successful reply without a dictionary also ends up as null, the same as a failed
      // request.
      reply = r->originalDict().value_or(platform::Json());
      done = true;
    });
    api->setFailBlock([&](const auto&) { done = true; });
    api->startInEngine(KDMNetworkEngines::engineForRole(role));
    // The blocks write to locals of this function, so it has to wait here until one of them has
    // run.
    EXPECT_TRUE(runMainUntil([&] { return done; }));
    return reply;
  }
  std::shared_ptr<demo::CoreMarket> core_;
  std::shared_ptr<demo::AccountMarket> account_;
};

TEST_F(AccountMarketTest, CrmRequestsWithAWrongSignatureAreRefused) {
  auto apply = KDMApplyAuctionAuthorityAPI::person("11010119900307123X", "13800138000", "a", "b", "c");
  auto params = apply->params();
  // The parameters already carry a valid "sn". insert_or_assign overwrites it, where a plain
  // insert would keep the old value and the request would pass the check.
  params.insert_or_assign("sn", "0123456789abcdef0123456789abcdef");
  auto forged = KDMNetworkAPIBase::apiWithURL("api_mobile/apply", "POST", params, {}, "json");
  EXPECT_EQ(send(forged, KDMNetworkEngines::Role::Crm).value("message", ""), "签名错误");
  // Signed, but naming pictures the service never stored.
  EXPECT_EQ(send(apply, KDMNetworkEngines::Role::Crm).value("message", ""), "照片未上传");
  // Neither attempt may leave a record, whether it was refused for its signature or for its
  // pictures.
  EXPECT_TRUE(account_->applications().empty());
}

TEST_F(AccountMarketTest, UploadsNeedTheKeyAndAJpeg) {
  // The three uploads differ in one thing at a time: a JPEG start with a wrong key, the right key
  // with a PNG start, then both right.
  auto noKey = KDMNetworkAPIBase::apiWithURL("", "POST", {{"app", "mobile"}, {"key", "wrong"}, {"pic", KDMUploadData{"\xFF\xD8\xFFxx"}}}, {}, "json");
  EXPECT_FALSE(send(noKey, KDMNetworkEngines::Role::Image).contains("pic"));
  auto png = KDMNetworkAPIBase::apiWithURL("", "POST", {{"app", "mobile"}, {"key", demo::kUploadKey}, {"pic", KDMUploadData{"\x89PNG"}}}, {}, "json");
  EXPECT_FALSE(send(png, KDMNetworkEngines::Role::Image).contains("pic"));
  auto jpeg = KDMNetworkAPIBase::apiWithURL("", "POST", {{"app", "mobile"}, {"key", demo::kUploadKey}, {"pic", KDMUploadData{"\xFF\xD8\xFFxx"}}}, {}, "json");
  // The reply's "pic" names the stored picture. An upload of just the three JPEG start bytes and
  // "xx" is enough to be kept.
  const auto stored = send(jpeg, KDMNetworkEngines::Role::Image).value("pic", "");
  EXPECT_TRUE(account_->hasPicture(stored)) << stored;
}

TEST_F(AccountMarketTest, AResetNeedsTheCodeTextedForThatLogin) {
  // No code has been issued for this login yet, so the made-up one has nothing to match.
  auto wrong = std::make_shared<KDMForgetPwdAPI>(demo::kDemoDealerLogin, "abc123", "000000");
  // The key is spelled "mesaage" in this reply. With any other spelling value() would return its
  // empty default and the check would fail.
  EXPECT_EQ(send(wrong, KDMNetworkEngines::Role::Net).value("mesaage", ""), "验证码错误");
  // Issued directly in the market, which spares the test the request that a page would make.
  const std::string code = account_->issueCode(demo::kDemoDealerLogin);
  auto right = std::make_shared<KDMForgetPwdAPI>(demo::kDemoDealerLogin, "abc123", code);
  EXPECT_EQ(send(right, KDMNetworkEngines::Role::Net).value("mesaage", ""), "密码修改成功");
  EXPECT_EQ(core_->dealerForLogin(demo::kDemoDealerLogin)->password, "abc123");
}

}  // namespace
}  // namespace app::test
