// The price exchange on the scripted transport (its head, its pieces and its end, failures and
// cancels on either side of the head), what it sends, and how a whole reply reads into records.
#include <gtest/gtest.h>

#include <limits>

#include "core/net/Signatures.h"
#include "tests/valuation/ValuationFixture.h"
#include "valuation/AsynCheckPriceHandle.h"
#include "valuation/CarValuationPriceModel.h"

namespace app::test {
namespace {

// It ends each message, the last one included. A body whose last message lacks it counts as cut
// off and gives placeholders instead of records.
constexpr char kSep[] = "**<br>**";

// Two prices are texts and one is a number, as both kinds must be readable. The name is placed
// into the JSON without escaping, so it must not contain quotes or backslashes.
std::string message(const std::string& name, const std::string& b2b = "12.5") {
  return R"({"msgtype":1,"msg":"ok","data":{"b2b":")" + b2b + R"(","b2c":18,"c2b":"9.1","logo":"http://l/)" + name +
         R"(.png","name":")" + name + R"(","displayurl":"http://s/)" + name + R"("}})";
}

// The handle is one shared instance, so whatever a test sets on it lasts until it is undone. The
// callbacks are written into one list, which lets a test check their order as well as their
// number.
class PriceExchangeTest : public ValuationTest {
 protected:
  void SetUp() override {
    ValuationTest::SetUp();
    auto& handle = AsynCheckPriceHandle::sharedInstance();
    handle.setStoreBlock([this](int flag) {
      events_.push_back("store" + std::to_string(flag));
    });
    handle.setRequestBlock([this](const std::string& body) {
      events_.push_back("reply");
      body_ = body;
    });
    handle.setRequestParmas(AsynCheckPriceHandle::Fields{{"cityname", "北京&朝阳"}, {"mileage", "2"}});
  }
  // The request is cancelled first, so that no callback can still arrive. The blocks hold a
  // pointer to this fixture and have to be removed before it is destroyed.
  void TearDown() override {
    auto& handle = AsynCheckPriceHandle::sharedInstance();
    handle.cancelRequest();
    handle.setStoreBlock(nullptr);
    handle.setRequestBlock(nullptr);
    handle.setRequestParmas(std::nullopt);
    ValuationTest::TearDown();
  }
  // Returns the newest pending request, or null when the handle sent nothing or the transport
  // holds none.
  std::shared_ptr<platform::HttpOperation> start() {
    AsynCheckPriceHandle::sharedInstance().startRequest();
    auto pending = http().pending();
    return pending.empty() ? nullptr : pending.back();
  }
  std::vector<std::string> events_;
  std::string body_;
};

TEST_F(PriceExchangeTest, SendsAnEncodedFormToThePriceAddress) {
  auto op = start();
  ASSERT_TRUE(op);
  const auto& request = op->request();
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.url, "http://api.test/increment/GetPriceListAsync.ashx");
  EXPECT_EQ(request.timeout, 10);
  EXPECT_EQ(request.headers.front(), (std::pair<std::string, std::string>{"Connection", "Keep-Alive"}));
  // The city's "&" stays inside its value: the form is percent-encoded.
  EXPECT_EQ(platform::formEncode(request.fields), "cityname=%E5%8C%97%E4%BA%AC%26%E6%9C%9D%E9%98%B3&mileage=2");

  // Without parameters startRequest must do nothing. An empty set of fields is a different case
  // and is not tried here.
  AsynCheckPriceHandle::sharedInstance().setRequestParmas(std::nullopt);
  const auto before = http().requestCount();
  AsynCheckPriceHandle::sharedInstance().startRequest();
  EXPECT_EQ(http().requestCount(), before);  // nothing to send: no request
}

TEST_F(PriceExchangeTest, StoresOnTheHeadAndHandsOverTheWholeBodyOnceAtTheEnd) {
  struct Step {
    // The steps after a Cancel are still posted by the transport; the handle has to ignore them.
    enum Kind { Head, Piece, Finish, Fail, Cancel } kind;
    std::string piece;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::vector<std::string> events;
    std::string body;
  };
  const std::string m1 = message("a") + kSep;
  const std::string m2 = message("b") + kSep;
  const Case cases[] = {
      {"head, pieces, end",
       {{Step::Head}, {Step::Piece, m1.substr(0, 10)}, {Step::Piece, m1.substr(10)}, {Step::Piece, m2}, {Step::Finish}},
       {"store1", "reply"},
       m1 + m2},
      {"failure before the head", {{Step::Fail}}, {"reply"}, AsynCheckPriceHandle::kFailureBody},
      {"failure after the head", {{Step::Head}, {Step::Piece, m1}, {Step::Fail}}, {"store1", "reply"},
       AsynCheckPriceHandle::kFailureBody},
      {"cancel before the head", {{Step::Cancel}, {Step::Head}, {Step::Finish}}, {}, ""},
      {"cancel after the head", {{Step::Head}, {Step::Piece, m1}, {Step::Cancel}, {Step::Finish}}, {"store1"}, ""},
  };
  // In the first case the message is cut after 10 bytes, so neither piece is readable alone, and
  // still only one "reply" with the joined body may arrive. After a failure the pieces already
  // received are thrown away and the failure body is handed over instead.
  for (const auto& c : cases) {
    events_.clear();
    body_.clear();
    auto op = start();
    ASSERT_TRUE(op) << c.name;
    for (const auto& step : c.steps) {
      switch (step.kind) {
        case Step::Head: op->postResponseHead({200, {}, ""}); break;
        case Step::Piece: op->postBodyPiece(step.piece); break;
        // The final response carries a different text on purpose: were it used, the body would not
        // match the joined pieces.
        case Step::Finish: op->postResponse({200, {}, "the transport's copy is not read"}); break;
        case Step::Fail: op->postError({platform::HttpError::Kind::ConnectionLost, 0, "lost", {}}); break;
        case Step::Cancel:
          // Posted steps wait for the clock. Without this the cancel would overtake the head and
          // the piece, and "store1" would be missing in the case that cancels after the head.
          advance(0);
          AsynCheckPriceHandle::sharedInstance().cancelRequest();
          break;
      }
    }
    advance(0);
    EXPECT_EQ(events_, c.events) << c.name;
    EXPECT_EQ(body_, c.body) << c.name;
  }
}

TEST_F(PriceExchangeTest, AReplyPastTheSizeLimitEndsAsAFailure) {
  auto op = start();
  op->postResponseHead({200, {}, ""});
  // One byte over the limit is enough, and it arrives in a single piece.
  op->postBodyPiece(std::string(AsynCheckPriceHandle::kMaxReplyBytes + 1, 'x'));
  // The transport itself ends well, so the failure seen below comes from the size alone.
  op->postResponse({200, {}, ""});
  advance(0);
  EXPECT_EQ(events_, (std::vector<std::string>{"store1", "reply"}));
  EXPECT_EQ(body_, AsynCheckPriceHandle::kFailureBody);
  // The failure body goes through the same reading as a real reply and turns into six
  // placeholders, so the caller needs no separate path for it.
  EXPECT_EQ(AsynCheckPriceHandle::readPriceReply(body_).size(), 6u);
}

TEST(PriceReplyTest, ReadsWholeRepliesAndPlaceholdersForAnythingElse) {
  struct Case {
    const char* name;
    std::string body;
    std::vector<std::string> names;  // empty: six placeholders
  } cases[] = {
      {"three messages", message("a") + kSep + message("b") + kSep + message("c") + kSep, {"a", "b", "c"}},
      {"no final separator", message("a") + kSep + message("b"), {}},
      {"a piece that is not JSON", message("a") + kSep + "<html>" + kSep + "[1,2]" + kSep + message("c") + kSep,
       {"a", "c"}},
      {"white space around pieces and a final line break", " " + message("a") + "\r\n" + kSep + "\n" + message("b") + kSep + "\r\n",
       {"a", "b"}},
      {"the failure body", AsynCheckPriceHandle::kFailureBody, {}},
      {"not UTF-8", std::string("{\"data\":{\"name\":\"\xff\xfe\"}}") + kSep, {}},
      {"cut mid-message", message("a") + kSep + message("b").substr(0, 30), {}},
      {"empty", "", {}},
  };
  for (const auto& c : cases) {
    const auto records = AsynCheckPriceHandle::readPriceReply(c.body);
    if (c.names.empty()) {
      ASSERT_EQ(records.size(), 6u) << c.name;
      for (const auto& r : records) {
        // Type 5 marks a placeholder. Its prices and name are absent, unlike in a record read from
        // a message, where a missing price becomes "0.00".
        EXPECT_EQ(r->stutasType, 5) << c.name;
        EXPECT_FALSE(r->b2b) << c.name;
        EXPECT_FALSE(r->name) << c.name;
      }
      continue;
    }
    // Unreadable pieces between separators are skipped, not replaced: four pieces, of which
    // "<html>" and "[1,2]" are no messages, leave the two records a and c in their order.
    ASSERT_EQ(records.size(), c.names.size()) << c.name;
    for (std::size_t i = 0; i < records.size(); ++i) {
      EXPECT_EQ(records[i]->name, c.names[i]) << c.name;
      EXPECT_EQ(records[i]->stutasType, 1) << c.name;
    }
  }
}

TEST(PriceReplyTest, KeepsSpacesInsideNamesAndAddresses) {
  const std::string body =
      R"({"msgtype":"1","data":{"name":"车 300","displayurl":"http://s/a b"}})" + std::string(kSep);
  // White space around a message is dropped, but a space within a value belongs to it: removing
  // spaces from the whole body would change both the name and the address.
  const auto records = AsynCheckPriceHandle::readPriceReply(body);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0]->name, "车 300");
  EXPECT_EQ(records[0]->displayurl, "http://s/a b");
  EXPECT_EQ(records[0]->stutasType, 1);  // "msgtype" as text
}

// "msgtype" is read as any integer from outside is: a number's whole part, saturated at the ends
// of the integer range, a text's leading integer.
TEST(PriceReplyTest, MessageTypesOfEveryKindAndSize) {
  struct Case {
    const char* msgtype;
    int64_t type;
  } cases[] = {
      {"1", 1},
      {"\"2\"", 2},
      {"1.9", 1},
      {"1e300", std::numeric_limits<int64_t>::max()},
      {"-1e300", std::numeric_limits<int64_t>::min()},
      {"18446744073709551615", std::numeric_limits<int64_t>::max()},
      {"\"x\"", 0},
      {"null", 0},
  };
  for (const auto& c : cases) {
    // The type is inserted without quotes, so a case that wants a text brings its own.
    const std::string body = R"({"msgtype":)" + std::string(c.msgtype) + R"(,"data":{"name":"车"}})" + std::string(kSep);
    const auto records = AsynCheckPriceHandle::readPriceReply(body);
    ASSERT_EQ(records.size(), 1u) << c.msgtype;
    // 18446744073709551615 is 2^64 - 1, above the largest signed value 9223372036854775807. A
    // plain cast would turn it into -1, so it has to be held at the upper end.
    EXPECT_EQ(records[0]->stutasType, c.type) << c.msgtype;
  }
}

TEST(PriceModelTest, WritesPricesThroughSinglePrecisionWithTwoDecimals) {
  struct Case {
    const char* name;
    platform::Json data;
    const char* b2b;
    std::optional<std::string> displayurl;
  } cases[] = {
      {"number", {{"b2b", 12.345}, {"displayurl", "http://x"}}, "12.35", "http://x"},
      {"text", {{"b2b", "7.5"}}, "7.50", std::nullopt},
      {"zero", {{"b2b", 0}}, "0.00", std::nullopt},
      {"wrong kind", {{"b2b", {1}}, {"displayurl", 5}}, "0.00", std::nullopt},
      {"missing", platform::Json::object(), "0.00", std::nullopt},
  };
  for (const auto& c : cases) {
    CarValuationPriceModel record(c.data);
    // As a float 12.345 is about 12.3450003, just above the middle, so two decimals give 12.35. An
    // array in place of a price counts as zero.
    EXPECT_EQ(record.b2b, c.b2b) << c.name;
    EXPECT_EQ(record.b2c, "0.00") << c.name;
    EXPECT_EQ(record.name, "") << c.name;
    EXPECT_EQ(record.logo, "") << c.name;
    // The address alone stays absent when it is missing or not a text, while name and logo become
    // empty texts. A caller has to test for the missing value.
    EXPECT_EQ(record.displayurl, c.displayurl) << c.name;
  }
  // No data at all reads like an empty object, so the constructor can be given a message without
  // its data part.
  CarValuationPriceModel none(std::nullopt);
  EXPECT_EQ(none.c2b, "0.00");
}

}  // namespace
}  // namespace app::test
