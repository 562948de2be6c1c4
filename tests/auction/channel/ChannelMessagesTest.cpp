// The auction channel's message records: what each key of a push becomes, and which record a
// received text gives after the login frame and after the subscription.
#include <gtest/gtest.h>

#include "auction/channel/BidFinishDealModel.h"
#include "auction/channel/BidReturnModel.h"
#include "auction/channel/KDMSocketConnection.h"

namespace app::test {
namespace {

using nlohmann::json;

// The login status is 0 only for a result of 0, as text or number; a missing or different result
// gives 1. The message status comes from "uType", except that a result of 1 overrides it: "update"
// with result "1" is an invalid session, not a price update.
TEST(ChannelMessagesTest, StatusCodesOfAnyMessage) {
  struct Case {
    const char* text;
    unsigned loginStatus;
    unsigned status;
  };
  // A push without "result" keeps the kind its "uType" names, although its login status reads 1,
  // so the login status says nothing about whether a push is usable. "00" is not taken for 0, and
  // a "uType" that is not text counts as unknown.
  const Case cases[] = {
      {R"({"result":"0","uType":"update"})", 0, KDMSocketResponseBase::kStatusUpdate},
      {R"({"result":0,"uType":"add"})", 0, KDMSocketResponseBase::kStatusAdd},
      {R"({"result":"1","uType":"update"})", 1, KDMSocketResponseBase::kStatusSessionInvalid},
      {R"({"result":1,"uType":"deal"})", 1, KDMSocketResponseBase::kStatusSessionInvalid},
      {R"({"uType":"deal"})", 1, KDMSocketResponseBase::kStatusDeal},
      {R"({"result":"2","uType":"bid"})", 1, KDMSocketResponseBase::kStatusOther},
      {R"({"result":"00"})", 1, KDMSocketResponseBase::kStatusOther},
      {R"({"uType":["update"]})", 1, KDMSocketResponseBase::kStatusOther},
      {R"({})", 1, KDMSocketResponseBase::kStatusOther},
  };
  for (const auto& c : cases) {
    KDMSocketResponseBase record(json::parse(c.text));
    EXPECT_EQ(record.responseLoginStatus(), c.loginStatus) << c.text;
    EXPECT_EQ(record.responseStatus(), c.status) << c.text;
  }
  // No dictionary at all must read like an empty one: not logged in, kind unknown.
  KDMSocketResponseBase none(std::nullopt);
  EXPECT_EQ(none.responseLoginStatus(), 1u);
  EXPECT_EQ(none.responseStatus(), KDMSocketResponseBase::kStatusOther);
}

TEST(ChannelMessagesTest, PricePushKeepsEveryTextAndReadsItsFlags) {
  BidReturnModel push(json{{"uType", "update"},     {"currPrice", "12.35"},   {"dealTvaid", 77},
                           {"highTenderPrice", "12.1"}, {"isOverHighTenderPrice", "1"},
                           {"isOverReservationPrice", 1.0}, {"publishID", 880012}, {"resPrice", "125000"},
                           {"restTime", "58"},       {"state", "2"},           {"totalBidCount", 7},
                           {"promotionFee", "0"},    {"finalTvaId", "2001"},   {"buyerAgentFee", "0.035"},
                           {"buyerTradeFee", 0.02},  {"buyerTotalFee", "12.405"}});
  EXPECT_EQ(push.responseStatus(), KDMSocketResponseBase::kStatusUpdate);
  EXPECT_EQ(push.currPrice(), "12.35");
  EXPECT_EQ(push.dealTvaid(), "77");
  EXPECT_EQ(push.highTenderPrice(), "12.1");
  EXPECT_TRUE(push.isOverHighTenderPrice());
  EXPECT_TRUE(push.isOverReservationPrice());
  EXPECT_EQ(push.publishID(), "880012");
  EXPECT_EQ(push.resPrice(), "125000");
  EXPECT_EQ(push.restTime(), "58");
  EXPECT_EQ(push.state(), "2");
  EXPECT_EQ(push.totalBidCount(), "7");
  EXPECT_EQ(push.promotionFee(), "0");
  EXPECT_EQ(push.finalTvaId(), "2001");
  EXPECT_EQ(push.buyerAgentFee(), "0.035");
  EXPECT_EQ(push.buyerTradeFee(), "0.02");
  EXPECT_EQ(push.buyerTotalFee(), "12.405");

  // Missing or mistyped keys leave texts none and flags off.
  BidReturnModel empty(json{{"currPrice", json::array()}, {"publishID", nullptr}});
  EXPECT_EQ(empty.currPrice(), std::nullopt);
  EXPECT_EQ(empty.publishID(), std::nullopt);
  EXPECT_EQ(empty.finalTvaId(), std::nullopt);
  EXPECT_FALSE(empty.isOverReservationPrice());
}

TEST(ChannelMessagesTest, FlagsAreSetOnlyWhenTheIntegerIsOne) {
  struct Case {
    json value;
    bool set;
  };
  // The value is cut to an integer before the comparison: "1.9" and "01" both give 1 and set the
  // flag, "2" stays 2 and "yes" gives no 1. An array does not count, even when it holds a 1.
  const Case cases[] = {{"1", true}, {1, true},     {true, true},  {"1.9", true}, {"01", true},
                        {"0", false}, {"2", false}, {"yes", false}, {json::array({1}), false}, {nullptr, false}};
  for (const auto& c : cases) {
    // A braced pair that starts with a text makes nlohmann build an object with that one key, so
    // an array value stays nested under it.
    BidReturnModel push(json{{"isOverHighTenderPrice", c.value}});
    EXPECT_EQ(push.isOverHighTenderPrice(), c.set) << c.value.dump();
  }
}

TEST(ChannelMessagesTest, DealConversions) {
  struct Case {
    const char* key;
    json value;  // null: the key is missing
    const char* expect;  // the converted text; nullptr: none
  };
  // The two sources differ when nothing is sent: the highest price falls back to "竞价", the
  // dealer's own gives none, which the live endings test uses to tell whether the dealer bid. For
  // the types, 0 or a missing key gives an empty text and an unknown number none. Fees lose their
  // fraction without rounding, 1500.7 becoming "1500", and "abc" becomes "0".
  const Case cases[] = {
      {"highPriceType", 1, "本市"},        {"highPriceType", "2", "外迁"},   {"highPriceType", 0, ""},
      {"highPriceType", nullptr, ""},      {"highPriceType", 3, nullptr},    {"highPriceType", "-1", nullptr},
      {"myHighPriceType", "1", "本市"},    {"myHighPriceType", 5, nullptr},  {"myHighPriceType", nullptr, ""},
      {"highPriceSource", 1, "投标"},      {"highPriceSource", "2", "竞价"}, {"highPriceSource", 0, "竞价"},
      {"highPriceSource", nullptr, "竞价"}, {"myHighPriceSource", "1", "投标"}, {"myHighPriceSource", 2, "竞价"},
      {"myHighPriceSource", 0, nullptr},   {"myHighPriceSource", nullptr, nullptr},
      {"tradeServiceFee", 1500.7, "1500"}, {"tradeServiceFee", "800", "800"}, {"tradeServiceFee", nullptr, "0"},
      {"tradeServiceFee", "abc", "0"},     {"serviceDeliveryFee", "350.9", "350"},
      {"serviceDeliveryFee", nullptr, "0"},
  };
  for (const auto& c : cases) {
    json dict = json::object();
    // Null leaves the key out instead of sending a JSON null, so these cases cover a missing key.
    if (!c.value.is_null()) dict[c.key] = c.value;
    BidFinishDealModel deal(dict);
    // Each key in the table needs its own line below, or this stays none whatever the model
    // returns.
    std::optional<std::string> got;
    const std::string key = c.key;
    if (key == "highPriceType") got = deal.highPriceType();
    if (key == "myHighPriceType") got = deal.myHighPriceType();
    if (key == "highPriceSource") got = deal.highPriceSource();
    if (key == "myHighPriceSource") got = deal.myHighPriceSource();
    if (key == "tradeServiceFee") got = deal.tradeServiceFee();
    if (key == "serviceDeliveryFee") got = deal.serviceDeliveryFee();
    // None and an empty text are different results here. The null check must come first, since a
    // std::string cannot be built from a null pointer.
    const auto expect = c.expect ? std::optional<std::string>(c.expect) : std::nullopt;
    EXPECT_EQ(got, expect) << key << " = " << c.value.dump();
  }
}

TEST(ChannelMessagesTest, DealResultKindArrivesWithOneAndTwoSwapped) {
  struct Case {
    json value;
    unsigned kind;
  };
  // Only 1 and 2 trade places; 0, 3 and 4 pass unchanged, and anything out of range, unreadable or
  // missing becomes 0. An unsold car, kind 1 in the live endings test, therefore arrives as "2".
  const Case cases[] = {{"0", 0}, {"1", 2}, {"2", 1}, {"3", 3}, {"4", 4}, {1, 2},
                        {2, 1},   {"5", 0}, {5, 0},   {"x", 0}, {nullptr, 0}};
  for (const auto& c : cases) {
    json dict = json::object();
    if (!c.value.is_null()) dict["returnType"] = c.value;
    EXPECT_EQ(BidFinishDealModel(dict).returnType(), c.kind) << c.value.dump();
  }
}

TEST(ChannelMessagesTest, DealTextsAndTheHighestBidderFlag) {
  BidFinishDealModel deal(json{{"uType", "deal"},
                               {"publishId", "880012"},
                               {"highPrice", 12.3},
                               {"highPriceSource", 2},
                               {"myHighPrice", "11.95"},
                               {"myHighPriceSource", "1"},
                               {"isHighPrice", 1},
                               {"promotionFee", "500"}});
  EXPECT_EQ(deal.responseStatus(), KDMSocketResponseBase::kStatusDeal);
  EXPECT_EQ(deal.publishId(), "880012");
  EXPECT_TRUE(deal.isHighPrice());
  EXPECT_EQ(deal.promotionFee(), "500");

  const auto high = deal.getHighPriceText();
  // The price was sent as the number 12.3 and is padded to two decimals.
  EXPECT_EQ(high.string(), "拍卖最高价：12.30万元 (竞价)");
  const auto runs = high.runs();
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[1].text, "12.30");
  // Ranges count characters, not UTF-8 bytes: six stand before the price, the full-width colon
  // included, and "12.30" is five long.
  EXPECT_EQ(runs[1].range, (platform::TextRange{6, 5}));
  ASSERT_TRUE(runs[1].attributes.color);
  EXPECT_EQ(*runs[1].attributes.color, platform::Color::rgb(255, 132, 0));
  EXPECT_FALSE(runs[1].attributes.font);
  EXPECT_FALSE(runs[0].attributes.color);
  EXPECT_FALSE(runs[2].attributes.color);

  EXPECT_EQ(deal.getMyPriceText().string(), "您最高出价：11.95万元 (投标)");

  // "isHighPrice" is set only by the text "1"; an unknown source leaves the parentheses empty;
  // a price that is not a number shows as 0.00.
  BidFinishDealModel other(json{{"isHighPrice", "true"}, {"myHighPrice", "n/a"}, {"myHighPriceSource", 7}});
  // The number 1 in the first deal sets this flag too, but the words and numbers tried here do
  // not.
  EXPECT_FALSE(other.isHighPrice());
  EXPECT_EQ(other.getMyPriceText().string(), "您最高出价：0.00万元 ()");
  EXPECT_FALSE(BidFinishDealModel(json{{"isHighPrice", "2"}}).isHighPrice());
}

// Which record a received text makes, after the login frame (send type 0) and after the
// subscription (send type 1).
TEST(ChannelMessagesTest, ReceivedTextToRecord) {
  // None stands for a null record, and Base for the base class itself, not one of its two
  // subclasses.
  enum class Kind { None, Base, Price, Deal };
  struct Case {
    std::string text;
    unsigned sendType;
    Kind kind;
    unsigned loginStatus;
  };
  // After a login frame even unreadable text gives a base record with status 1, so the login
  // callback hears of a failure. After the subscription such text gives no record. A result of 1
  // makes a price record even without "uType", which is how an ended session reaches the page. The
  // 100000 nested brackets check that deep input is turned down without exhausting the stack. In
  // the binary text, the space after \xfe ends the escape; a "b" directly behind it would be read
  // as another hex digit.
  const Case cases[] = {
      {R"({"result":"0"})", 0, Kind::Base, 0},
      {R"({"result":0,"uType":"update"})", 0, Kind::Base, 0},
      {R"({"result":"1"})", 0, Kind::Base, 1},
      {R"({"message":"ok"})", 0, Kind::Base, 1},
      {"not json", 0, Kind::Base, 1},
      {"", 0, Kind::Base, 1},
      {R"(["result","0"])", 0, Kind::Base, 1},
      {"\x01\xff\xfe binary", 0, Kind::Base, 1},
      {R"({"uType":"add","publishID":"1"})", 1, Kind::Price, 1},
      {R"({"result":"0","uType":"update"})", 1, Kind::Price, 0},
      {R"({"result":"1","uType":"update"})", 1, Kind::Price, 1},
      {R"({"result":1})", 1, Kind::Price, 1},
      {R"({"uType":"deal"})", 1, Kind::Deal, 1},
      {R"({"uType":"bid"})", 1, Kind::None, 0},
      {R"({"result":"0"})", 1, Kind::None, 0},
      {"not json", 1, Kind::None, 0},
      {R"([{"uType":"update"}])", 1, Kind::None, 0},
      {R"({"uType":"update"})", 2, Kind::None, 0},
      {std::string(100000, '[') + std::string(100000, ']'), 1, Kind::None, 0},
      {std::string(100000, '[') + std::string(100000, ']'), 0, Kind::Base, 1},
  };
  for (const auto& c : cases) {
    const auto record = KDMSocketConnection::recordForText(c.text, c.sendType);
    // Cut to 40 characters so that a failure on the nested brackets does not print them all.
    const std::string label = c.text.substr(0, 40) + " / send type " + std::to_string(c.sendType);
    switch (c.kind) {
      case Kind::None:
        EXPECT_EQ(record, nullptr) << label;
        // This continues the for loop, not the switch: the login status check after the switch
        // would dereference the null record.
        continue;
      case Kind::Base:
        ASSERT_NE(record, nullptr) << label;
        EXPECT_EQ(dynamic_cast<const BidReturnModel*>(record.get()), nullptr) << label;
        EXPECT_EQ(dynamic_cast<const BidFinishDealModel*>(record.get()), nullptr) << label;
        break;
      case Kind::Price:
        // A dynamic_cast of a null pointer gives null, so this one check catches both a missing
        // record and one of the wrong class, and ends the test before the record is used.
        ASSERT_NE(dynamic_cast<const BidReturnModel*>(record.get()), nullptr) << label;
        break;
      case Kind::Deal:
        ASSERT_NE(dynamic_cast<const BidFinishDealModel*>(record.get()), nullptr) << label;
        break;
    }
    EXPECT_EQ(record->responseLoginStatus(), c.loginStatus) << label;
  }
}

}  // namespace
}  // namespace app::test
