// What the account requests put on the wire and how their replies are read.
#include <gtest/gtest.h>

#include "account/KDMChangePwdAPI.h"
#include "account/KDMCreateNewUserAPI.h"
#include "account/KDMForgetPwdAPI.h"
#include "account/KDMGetBoughtCarCityListAPI.h"
#include "account/KDMGetCaptchaCodeAPI.h"
#include "account/KDMPostUserFeedBackAPI.h"
#include "account/KDMRegisterAPI.h"
#include "account/KDMRegisterVerifyCodeAPI.h"
#include "account/KDMVerificationCodeAPI.h"
#include "platform/foundation/Crypto.h"
#include "platform/foundation/Json.h"
#include "tests/account/AccountFixture.h"

namespace app::test {
namespace {

// Builds the account requests and inspects their parameters, then feeds hand-written records to
// the reply classes and checks the codes they yield; only the last test sends a request through an
// engine. Parameters are read through text(), which gives "<absent>" for a key that is missing or
// holds no text, so a field sent empty can be told from one not sent. jsonOf() goes one step
// further and parses such a text. Where a request draws random digits, script() supplies them,
// which makes the encrypted and hashed values reproducible.
std::string text(const KDMParams& params, const std::string& key) {
  auto found = params.find(key);
  if (found == params.end() || !found->second.text()) return "<absent>";
  return *found->second.text();
}

// A text that does not parse, "<absent>" included, gives a null value instead of an exception.
platform::Json jsonOf(const KDMParams& params, const std::string& key) {
  return platform::convertStringToJson(text(params, key)).value_or(platform::Json());
}

// The random source of a case: the numbers given, then zeros.
RandomSource script(std::vector<uint32_t> numbers) {
  // The position is held by shared pointer so that copies of the returned source continue one
  // sequence; a position held by value would restart in every copy.
  auto at = std::make_shared<std::size_t>(0);
  return [numbers, at] { return *at < numbers.size() ? numbers[(*at)++] : 0u; };
}

TEST(AccountRequestTest, SignUpRequestsSendTheirDefaultsAndEmptyTextsForMissingValues) {
  KDMGetCaptchaCodeAPI code(std::nullopt, std::nullopt);
  EXPECT_EQ(text(code.params(), "op"), "vcode");
  EXPECT_EQ(text(code.params(), "mobile"), "");
  EXPECT_EQ(code.httpMethod(), "POST");
  KDMGetBoughtCarCityListAPI cities(std::nullopt);
  EXPECT_EQ(text(cities.params(), "op"), "city");
  KDMCreateNewUserAPI create("regist", "13912345678", "110100", "a1b2c3", std::nullopt, "张三", "123456", "ios");
  const auto json = jsonOf(create.params(), "json");
  // Compared as parsed JSON, so the order of keys does not matter. The missing sixth-from-last
  // value, rcode, must be sent as an empty text and not left out.
  EXPECT_EQ(json, (platform::Json{{"cityid", "110100"}, {"mobile", "13912345678"}, {"pwd", "a1b2c3"}, {"rcode", ""},
                                  {"realname", "张三"}, {"source", "ios"}, {"vcode", "123456"}}));
  // Looks for a space on both sides of the colon between a key and its text value, which a compact
  // layout would not have.
  EXPECT_NE(text(create.params(), "json").find("\" : \""), std::string::npos) << "the platform's pretty layout";
  for (auto* api : std::initializer_list<KDMNetworkAPIBase*>{&code, &cities, &create}) {
    EXPECT_EQ(api->classApiPath(), "LogIn/RegistService.ashx");
  }
}

TEST(AccountRequestTest, ResetCarriesTheNewPasswordEncryptedUnderItsOwnRandomDigits) {
  // Each number gives its last digit: 10 gives 0, 21 gives 1, and so on to 87, which gives 7, so
  // rand is "01234567".
  KDMForgetPwdAPI reset("demo", "654321", "112233", script({10, 21, 32, 43, 54, 65, 76, 87}));
  EXPECT_EQ(reset.httpMethod(), "GET");
  // The parameters are taken once and kept, so every check below reads the same set of digits.
  const auto params = reset.params();
  ASSERT_EQ(params.size(), 1u) << "only \"req\"";
  const auto req = jsonOf(params, "req");
  EXPECT_EQ(req["rand"], "01234567");
  EXPECT_EQ(req["userName"], "demo");
  EXPECT_EQ(req["verCode"], "112233");
  // The digits in rand are the key newPwd is encrypted under, so they must be the same ones;
  // decrypting with them gives back "654321".
  EXPECT_EQ(req["newPwd"], platform::encryptWithKey("654321", "01234567"));
  EXPECT_EQ(platform::decryptWithKey(req["newPwd"].get<std::string>(), "01234567"), "654321");

  // An empty script yields only zeros, which is enough here because just the missing texts are
  // checked.
  KDMForgetPwdAPI missing(std::nullopt, std::nullopt, std::nullopt, script({}));
  const auto empty = jsonOf(missing.params(), "req");
  EXPECT_EQ(empty["userName"], "");
  EXPECT_EQ(empty["verCode"], "");
}

TEST(AccountRequestTest, ChangeHashesTheCurrentPasswordWithTheDigitsAndDrawsNewOnesForEverySend) {
  KDMChangePwdAPI change("kdm123", "654321", std::nullopt, script({9, 8, 7, 6, 5, 4, 3, 2}));
  EXPECT_EQ(change.httpMethod(), "GET");
  // Digits are drawn when params() is called, not when the request is built. A second call here
  // would find the script used up and read zeros.
  const auto params = change.params();
  EXPECT_EQ(text(params, "sessionId"), "");
  const auto req = jsonOf(params, "req");
  EXPECT_EQ(req["rand"], "98765432");
  // The current password is joined with the digits, "kdm123" and then "98765432", and hashed. The
  // new one is encrypted instead, since the receiver has to recover it.
  EXPECT_EQ(req["oldPwd"], platform::md5Lower("kdm12398765432"));
  EXPECT_EQ(req["newPwd"], platform::encryptWithKey("654321", "98765432"));
  // Exactly rand, oldPwd and newPwd: the session travels beside req, not inside it.
  EXPECT_EQ(req.size(), 3u);

  // The app's own random source: two sends of the same passwords differ everywhere.
  KDMChangePwdAPI live("kdm123", "654321", "S-1");
  const auto first = jsonOf(live.params(), "req");
  const auto second = jsonOf(live.params(), "req");
  // With eight decimal digits two equal draws are possible but very unlikely, about one in a
  // hundred million for an even source.
  EXPECT_NE(first["rand"], second["rand"]);
  EXPECT_NE(first["oldPwd"], second["oldPwd"]);
  EXPECT_NE(first["newPwd"], second["newPwd"]);
}

TEST(AccountRequestTest, FeedbackSendsTheSessionAndTheContentWithSourceOne) {
  KDMPostUserFeedBackAPI feedback(std::nullopt, "价格不更新");
  EXPECT_EQ(feedback.classApiPath(), "Orther/Feedback.ashx");
  EXPECT_EQ(text(feedback.params(), "sessionid"), "");
  // As with the password change, the session stays outside req; source is the text "1", not a
  // number.
  EXPECT_EQ(jsonOf(feedback.params(), "req"), (platform::Json{{"content", "价格不更新"}, {"source", "1"}}));
}

TEST(AccountRequestTest, CrmRequestsSignEveryFieldTheySendEmptyOnesIncluded) {
  KDMRegisterAPI registration("张三", "11010119900307123X", "123456", "13912345678", "112233", std::nullopt);
  const auto params = registration.params();
  std::map<std::string, std::string> signedFields;
  // The signature cannot cover itself, so sn is left out before the token is recomputed.
  for (auto& [key, value] : params)
    if (key != "sn") signedFields[key] = *value.text();
  // Five values given, the missing verification_code_m sent as an empty text, and source make
  // seven. Leaving the empty one out of the signature would give a different sn.
  EXPECT_EQ(signedFields.size(), 7u);
  EXPECT_EQ(signedFields["verification_code_m"], "");
  EXPECT_EQ(signedFields["source"], "ios");
  EXPECT_EQ(text(params, "sn"), crmTokenWithParams(signedFields));
  KDMRegisterVerifyCodeAPI code("13912345678");
  // With a single field the signed text is just key=value, hashed to lower-case hex.
  EXPECT_EQ(text(code.params(), "sn"), platform::md5Lower("mobilephone=13912345678"));
}

// A reply record as the request layer hands it to the reply class.
template <class R>
std::shared_ptr<R> readReply(const platform::Json& record) {
  auto reply = std::make_shared<R>();
  reply->initWithDictionary(record);
  return reply;
}

TEST(AccountRequestTest, PasswordReplyResultsMapListedCodesAndNeverReadAnUnlistedOneAsSuccess) {
  struct Case {
    std::optional<std::string> result;
    int64_t expected;
  };
  // The listed codes are 0, 1, 2, 3 and 99. A reply with no result at all reads as 0, while an
  // empty or unknown one such as "7" gives kPasswordResultUnlisted, so "missing" and "empty" must
  // not be merged.
  for (const Case& c : std::vector<Case>{{std::nullopt, 0},
                                         {"0", 0},
                                         {"1", 1},
                                         {"2", 2},
                                         {"3", 3},
                                         {"99", 99},
                                         {"7", kPasswordResultUnlisted},
                                         {"-1", kPasswordResultUnlisted},
                                         {"", kPasswordResultUnlisted}}) {
    platform::Json record = {{"mesaage", "m"}, {"mobile", "13800138000"}, {"msg", "x"}};
    // The key is added only when the row has a value, so the first row tests a truly absent
    // result.
    if (c.result) record["result"] = *c.result;
    SCOPED_TRACE(c.result.value_or("<none>"));
    EXPECT_EQ(readReply<KDMVerificationCodeResponse>(record)->getResult(), c.expected);
    EXPECT_EQ(readReply<KDMForgetPwdResponse>(record)->responseType(), c.expected);
  }
  // The mobile arrives as a number here and must still come out as text.
  auto code = readReply<KDMVerificationCodeResponse>({{"mesaage", "已发送"}, {"mobile", 13800138000}, {"verCode", "1"}});
  EXPECT_EQ(code->mobile(), "13800138000");
  EXPECT_EQ(code->getMesaage(), "已发送");
}

TEST(AccountRequestTest, ChangeAndRegistrationRepliesReadTheirOwnCodes) {
  EXPECT_EQ(readReply<KDMChangePwdResponse>({{"result", "0"}})->responseType(), 0);
  // The opposite of the reset reply: here a missing result counts as a refusal. Codes are compared
  // as texts, so "00" is not "0".
  EXPECT_EQ(readReply<KDMChangePwdResponse>({{"mesaage", "原始密码错误"}})->responseType(), 1) << "no result: refused";
  EXPECT_EQ(readReply<KDMChangePwdResponse>({{"result", "00"}})->responseType(), 1);
  struct Case {
    const char* msgtype;
    int64_t expected;
  };
  // The values are not passed through: "0" becomes 2, "1" stays 1, and everything else, an empty
  // text included, becomes 0.
  for (const Case& c : {Case{"0", 2}, Case{"1", 1}, Case{"2", 0}, Case{"", 0}}) {
    EXPECT_EQ(readReply<KDMRegisterResponse>({{"msgtype", c.msgtype}, {"msg", "m"}})->responseType(), c.expected) << c.msgtype;
  }
  auto cities = readReply<KDMGetBoughtCarCityListResponse>(
      {{"CityList", {{{"CityName", "北京"}, {"CityId", 110100}}, "not a city", {{"CityName", "上海"}}}}});
  // The entry that is not an object is skipped, but the city without a CityId is kept, so two of
  // three remain. The numeric id is read as text.
  ASSERT_EQ(cities->cityList().size(), 2u);
  EXPECT_EQ(cities->cityList()[0]->CityId, "110100");
  EXPECT_TRUE(readReply<KDMGetBoughtCarCityListResponse>({{"CityList", "x"}})->cityList().empty());
  auto crm = readReply<KDMRegisterVerifyCodeResponse>(
      {{"code", "1"}, {"data", {{"verification_code", ""}, {"verification_code_m", "abc"}}}});
  // The CRM's code "1" means success and is turned into 0.
  EXPECT_EQ(crm->phpResult(), 0);
  EXPECT_EQ(crm->encryptedVerifyCode(), "abc");
}

// A suite name of its own is needed because GoogleTest does not allow TEST and TEST_F to share
// one.
class AccountWireTest : public AccountTest {};

TEST_F(AccountWireTest, PasswordRequestsTravelAsGetWithReqInTheQuery) {
  reply("RetrievePwd.ashx", {{"result", "0"}, {"data", {{"mesaage", "ok"}}}});
  auto reset = std::make_shared<KDMForgetPwdAPI>("demo", "654321", "112233");
  reset->startInEngine(mainEngine_);
  run();
  auto sent = lastRequestTo("LogIn/RetrievePwd.ashx");
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->request.method, "GET");
  // "?req=" rather than "req=" shows that req is the first parameter of the query.
  EXPECT_NE(sent->absoluteUrl.find("?req="), std::string::npos) << sent->absoluteUrl;
}

}  // namespace
}  // namespace app::test
