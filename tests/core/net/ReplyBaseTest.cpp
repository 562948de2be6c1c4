// Turning decoded reply dictionaries into reply objects: result and PHP codes, which part of the
// reply a reply object is built from, encrypted payloads and the session-expiry notification.
#include <gtest/gtest.h>

#include "core/net/ReplyDecoding.h"
#include "platform/foundation/Crypto.h"
#include "tests/core/net/RequestFixture.h"

namespace app::test {
namespace {

using platform::Json;

// Parses dictionaries directly through a request object, without starting it, so no transport or
// queue is involved.
class ReplyBaseTest : public RequestTest {
 protected:
  // Null when no reply class is found or the reply is of another type, hence the assertions in the
  // tests.
  std::shared_ptr<KDMProbeResponse> parse(const Json& reply) {
    return std::dynamic_pointer_cast<KDMProbeResponse>(KDMProbeAPI().parseJSON(reply));
  }
};

TEST_F(ReplyBaseTest, ResultTextsConvertAndOnlyAnExpiredSessionIsAnnounced) {
  struct Case {
    Json result;
    int64_t expected;
    int notifications;
  };
  // The codes are converted, not passed through: "2" becomes 1, the expired session, and "3"
  // becomes 2. Unknown codes such as "5" or "ok" become 10. "1" is left out here because it marks
  // an encrypted payload, tested further down.
  const Case cases[] = {
      {"0", 0, 0}, {"2", 1, 1}, {"3", 2, 0}, {"-1", 3, 0}, {"99", 4, 0},
      {"5", 10, 0}, {"ok", 10, 0}, {0, 0, 0},  // a JSON number reads as its text
      {2, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.result.dump());
    // A new watch per case, so that the count starts at 0.
    SessionExpiryWatch watch;
    auto reply = parse({{"result", c.result}, {"message", "m"}});
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->result(), c.expected);
    // resultCode() keeps the code as sent, in text form, beside the converted result().
    EXPECT_EQ(reply->resultCode(), platform::jsonValueText(c.result));
    EXPECT_EQ(watch.count, c.notifications);
  }
}

TEST_F(ReplyBaseTest, PhpCodesConvertAndReplyIsTheWholeDictionary) {
  struct Case {
    Json reply;
    int64_t phpResult;
  };
  // "1" and "2" both count as success, and other or missing codes give 10. In the last row an
  // empty "result" counts as absent, so the reply is still read by its "code".
  const Case cases[] = {
      {{{"code", "1"}}, 0},  {{{"code", "2"}}, 0},   {{{"code", 1}}, 0},    {{{"code", "-1"}}, 10},
      {{{"code", ""}}, 10},  {{{"msg", "x"}}, 10},   {{{"code", "0"}}, 10}, {{{"result", ""}, {"code", "2"}}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply.dump());
    SessionExpiryWatch watch;
    auto reply = parse(c.reply);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->phpResult(), c.phpResult);
    EXPECT_EQ(reply->result(), 0);
    EXPECT_FALSE(reply->resultCode());
    EXPECT_EQ(reply->originalDict(), c.reply);
    EXPECT_EQ(watch.count, 0);
  }
}

TEST_F(ReplyBaseTest, PayloadOfASuccessIsItsDataAndOfARefusalTheWholeReply) {
  // For a success the reply object is built from "data", so the inner message is the one it
  // reports.
  auto fromObject = parse({{"result", "0"}, {"message", "outer"}, {"data", {{"carName", "A6"}, {"message", "inner"}}}});
  EXPECT_EQ(fromObject->carName, "A6");
  EXPECT_EQ(fromObject->message(), "inner");

  // "data" may also be a text that holds a JSON object. It is parsed and used in the same way.
  auto fromText = parse({{"result", "0"}, {"data", R"({"carName":"X5","code":"1"})"}});
  EXPECT_EQ(fromText->carName, "X5");
  EXPECT_EQ(fromText->phpResult(), 0);

  // None of these is a dictionary, nor a text holding one. The result stays 0 but the object is
  // built from nothing, so even the outer message is gone and phpResult() falls to 10.
  for (const Json& data : {Json::array({1, 2}), Json(42), Json("not json"), Json("[1]")}) {
    SCOPED_TRACE(data.dump());
    auto empty = parse({{"result", "0"}, {"message", "outer"}, {"data", data}});
    EXPECT_EQ(empty->result(), 0);
    EXPECT_FALSE(empty->originalDict());
    EXPECT_FALSE(empty->message());
    EXPECT_EQ(empty->phpResult(), 10);
  }

  // A refusal keeps the whole reply, so its message and even its "data" can still be read from
  // originalDict().
  const Json refusal = {{"result", "3"}, {"message", "余额不足"}, {"data", {{"carName", "no"}}}};
  auto refused = parse(refusal);
  EXPECT_EQ(refused->result(), 2);
  EXPECT_EQ(refused->message(), "余额不足");
  EXPECT_EQ(refused->originalDict(), refusal);
}

TEST_F(ReplyBaseTest, EncryptedPayloadIsReadWithTheStoredKeyAndAnUnreadableOneIsNoSuccess) {
  KDMNetworkAPIBase::configDESKey("k3y-0f-the-dealer");
  // Read back from the store, so the payloads are encrypted with the key the parser will use.
  const std::string key = *KDMNetworkAPIBase::desKey();
  struct Case {
    const char* name;
    std::optional<Json> data;
    int64_t result;
    std::optional<std::string> carName;
  };
  // The code "1" promises an encrypted dictionary. If it cannot be decrypted and parsed into one,
  // result() turns from 0 to 10, while resultCode() still says "1".
  const Case cases[] = {
      {"readable", Json(platform::encryptWithKey(R"({"carName":"Q7"})", key)), 0, "Q7"},
      {"no data", std::nullopt, 10, std::nullopt},
      {"not hexadecimal", Json("ZZZZ"), 10, std::nullopt},
      {"another key", Json(platform::encryptWithKey(R"({"carName":"Q7"})", "other!!!")), 10, std::nullopt},
      {"not JSON inside", Json(platform::encryptWithKey("plain words", key)), 10, std::nullopt},
      {"an array inside", Json(platform::encryptWithKey("[1,2]", key)), 10, std::nullopt},
      {"data is an object", Json({{"carName", "Q7"}}), 10, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Json reply = {{"result", "1"}};
    if (c.data) reply["data"] = *c.data;
    auto parsed = parse(reply);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->result(), c.result);
    EXPECT_EQ(parsed->resultCode(), "1");
    EXPECT_EQ(parsed->carName, c.carName);
  }
}

// DES uses eight bytes of key, so 64 times 'k' must decrypt what was encrypted with 8 times 'k'.
TEST_F(ReplyBaseTest, AKeyLongerThanEightBytesDecryptsLikeItsFirstEight) {
  const std::string longKey(64, 'k');
  KDMNetworkAPIBase::configDESKey(longKey);
  auto parsed = parse({{"result", "1"}, {"data", platform::encryptWithKey(R"({"carName":"S"})", "kkkkkkkk")}});
  EXPECT_EQ(parsed->result(), 0);
  EXPECT_EQ(parsed->carName, "S");
}

TEST_F(ReplyBaseTest, AReplyClassCanAddItsOwnCodes) {
  struct KDMCouponResponse : KDMNetworkResponseBase {
    int64_t convertResultCode(const std::optional<std::string>& code) const override {
      // The new code is handled first and the others go to the base, which is why "3" still
      // converts to 2.
      return code == "7" ? 5 : KDMNetworkResponseBase::convertResultCode(code);
    }
  };
  struct KDMCouponAPI : KDMNetworkAPIBase {
    std::string className() const override { return "KDMCouponAPI"; }
  };
  // Registered by hand under the name derived from KDMCouponAPI; without it parseJSON would return
  // null.
  registerResponseClass<KDMCouponResponse>("KDMCouponResponse");
  EXPECT_EQ(KDMCouponAPI().parseJSON({{"result", "7"}})->result(), 5);
  EXPECT_EQ(KDMCouponAPI().parseJSON({{"result", "3"}})->result(), 2);
}

TEST_F(ReplyBaseTest, MissingReplyClassGivesNoReplyAndNoNotification) {
  SessionExpiryWatch watch;
  // The code "2" would normally announce an expired session, but without a reply class no reply
  // object is made and nothing is posted.
  EXPECT_EQ(KDMOrphanAPI().parseJSON({{"result", "2"}, {"message", "expired"}}), nullptr);
  EXPECT_EQ(watch.count, 0);
}

TEST(ReplyClassNames, EveryAPIInTheNameBecomesResponse) {
  EXPECT_EQ(KDMNetworkResponseBase::responseClassNameForAPIClass("KDMLoginAPI"), "KDMLoginResponse");
  // Both occurrences are replaced, so an "API" in the middle of a request's name also changes the
  // name its reply class must have.
  EXPECT_EQ(KDMNetworkResponseBase::responseClassNameForAPIClass("KDMAPIListAPI"), "KDMResponseListResponse");
  EXPECT_EQ(KDMNetworkResponseBase::responseClassNameForAPIClass("KDMNetworkAPIBase"), "KDMNetworkResponseBase");
  EXPECT_EQ(KDMNetworkResponseBase::responseClassNameForAPIClass("Plain"), "Plain");
  EXPECT_TRUE(KDMNetworkResponseBase::responseClassForAPIClass("KDMNetworkAPIBase"));
}

TEST(ReplyDecoding, TextsThatAreNotAJsonObjectGiveNone) {
  // Brackets inside a text are not nesting and must not upset the decoder.
  EXPECT_TRUE(decodeReplyObject(R"({"a":[1,{"b":"]]]"}]})"));
  for (std::string text : {"", "[1]", "42", "\"x\"", "null", "<html><body>502</body></html>", "{\"a\":", "{\"a\":1}x"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(decodeReplyObject(text));
  }
  // Nesting of 100,000 arrays must be refused, not followed until the stack runs out. The 200
  // levels below must still decode, so a limit has to lie between the two.
  const std::string deep = "{\"a\":" + std::string(100000, '[') + std::string(100000, ']') + "}";
  EXPECT_FALSE(decodeReplyObject(deep));
  const std::string fine = "{\"a\":" + std::string(200, '[') + std::string(200, ']') + "}";
  EXPECT_TRUE(decodeReplyObject(fine));
}

}  // namespace
}  // namespace app::test
