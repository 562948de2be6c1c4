// The my-cars records and list requests: keys of other names, the derived texts, the three forms
// of the followed-cars request, "after" of the bought request, the sold request's flat fields and
// salted token, and the replies read from bad input.
#include <gtest/gtest.h>

#include "mycars/CarListPostItem.h"
#include "mycars/CarListPost_BidCarItem.h"
#include "mycars/CarListPost_BoughtCarItem.h"
#include "mycars/KDMAttentionCarsListAPI.h"
#include "mycars/KDMBidCarListAPI.h"
#include "mycars/KDMBoughtCarListAPI.h"
#include "mycars/KDMSoldCarAPI.h"
#include "mycars/SoldoutCarItem.h"
#include "tests/support/AppTestBase.h"

namespace app::test {
namespace {

using nlohmann::json;

// Gives markers in place of a failure, so a test can tell a parameter that was left out from one
// sent as "". It returns a copy because callers pass the temporary that params() yields, and a
// reference into it would not outlive the call.
std::string paramText(const KDMParams& params, const std::string& key) {
  auto found = params.find(key);
  if (found == params.end()) return "<absent>";
  const std::string* text = found->second.text();
  return text ? *text : "<not a text>";
}

// "req" is one parameter whose text is itself JSON. Parsing it makes the comparisons independent
// of key order, and a request without it fails loudly, since json::parse throws on the "<absent>"
// marker.
json reqOf(const KDMParams& params) { return json::parse(paramText(params, "req")); }

TEST(MyCarRecordTest, FollowedRecordReadsItsKeysAndDerivesItsTexts) {
  const CarListPostItem item(json{{"auctionId", 123},
                                  {"auctionTitle", "丰田凯美瑞"},
                                  {"vin", "LVSHCAMB1CE012345"},
                                  {"engine", "E-8812"},
                                  {"licenseNumberFull", "京N12345"},
                                  {"licenseCityName", "北京"},
                                  {"licenseCityCode", "201"},
                                  {"masterbrandNameBrandId", "一汽丰田"},
                                  {"carSourceID", 40001},
                                  {"isLottery", "1"},
                                  {"isAttention", "1"},
                                  {"nowTimeOfServer", "2026-12-12 10:00:00"}});
  EXPECT_EQ(item.auctionId, "123") << "a number becomes its decimal text";
  EXPECT_EQ(item.carSourceID, "40001");
  EXPECT_EQ(item.carRecognizeNumber, "LVSHCAMB1CE012345");
  EXPECT_EQ(item.engineNumber, "E-8812");
  EXPECT_EQ(item.carPlateNumberFull, "京N12345");
  // The character "京" takes three bytes in UTF-8, so cutting after one byte would leave broken
  // text in both halves. "京N12345" has to split into "京" and "N12345".
  EXPECT_EQ(item.carPlateArea, "京") << "the province is one whole character";
  EXPECT_EQ(item.carPlateNumber, "N12345");
  EXPECT_EQ(item.city, "北京");
  EXPECT_EQ(item.cityCode, "201");
  EXPECT_EQ(item.brandName, "一汽丰田");
  EXPECT_EQ(item.isLottery, 1);
  // The record above does send "1" for this key, so false here shows that the value is ignored,
  // not that it was missing.
  EXPECT_FALSE(item.isAttention) << "not read from the reply";
  EXPECT_FALSE(item.nowTimeOfServer) << "not filled";
  // The leading space belongs to the text, and a comparison without it fails.
  EXPECT_EQ(item.auctionType, " (在线)") << "a missing kind is online";
  EXPECT_EQ(item.conditionGradeSmall, "无评级");

  // A plate of one character has nothing after the province, and then neither half is set: the
  // area is not filled alone.
  const CarListPostItem shortPlate(json{{"licenseNumberFull", "京"}});
  EXPECT_FALSE(shortPlate.carPlateArea);
  EXPECT_FALSE(shortPlate.carPlateNumber);
}

TEST(MyCarRecordTest, GradeAndAuctionKindTables) {
  // The grade wins when it is a real one. With "--", "" or no grade the condition is searched for
  // "需看车", and just that word is taken: "事故车 需看车" gives "需看车". Any other condition, even one that
  // looks like a grade such as "A级", ends as "无评级".
  struct GradeCase {
    json grade;
    json condition;
    std::string expected;
  } grades[] = {
      {"B级", "需看车", "B级"},
      {"--", "事故车 需看车", "需看车"},
      {"--", "A级", "无评级"},
      {"", nullptr, "无评级"},
      {nullptr, "需看车", "需看车"},
  };
  for (const auto& c : grades) {
    json record = json::object();
    // A null in the table means that the key is left out of the record, not that a JSON null is
    // sent.
    if (!c.grade.is_null()) record["conditionGradeSmall"] = c.grade;
    if (!c.condition.is_null()) record["vehicleCondition"] = c.condition;
    EXPECT_EQ(CarListPostItem(record).conditionGradeSmall, c.expected) << record.dump();
    EXPECT_EQ(CarListPost_BidCarItem(record).conditionGradeSmall, c.expected) << record.dump();
  }
  // The kind may come as a number or as text, as 0 and "1" show. Kind 2 and the unlisted 7 both
  // give an empty label, unlike a missing kind, which reads as online.
  struct KindCase {
    json value;
    std::string expected;
  } kinds[] = {{0, " (在线)"}, {"1", " (现场)"}, {2, ""}, {3, " (快拍)"}, {7, ""}};
  for (const auto& c : kinds) {
    const json record = {{"auctionType", c.value}};
    EXPECT_EQ(CarListPostItem(record).auctionType, c.expected) << c.value;
    EXPECT_EQ(CarListPost_BidCarItem(record).auctionType, c.expected) << c.value;
  }
}

// This record keeps the flag as the text it was sent, while the bought record turns the same key
// into a bool; code shared between the two cannot treat them alike. The price 9.8 must become
// "9.8", with no trailing digits.
TEST(MyCarRecordTest, BidRecordKeepsOldDataAsText) {
  const CarListPost_BidCarItem item(json{{"isOldData", "1"}, {"buyPrice", 9.8}, {"finalTvaId", "2001"}});
  EXPECT_EQ(item.isOldData, "1");
  EXPECT_EQ(item.buyPrice, "9.8");
  EXPECT_EQ(item.finalTvaId, "2001");
}

TEST(MyCarRequestTest, FollowedRequestFormsAndBidRequest) {
  // The third argument is the page size, and leaving it out sends "20". The plain list is told
  // apart from the other two forms by having no "action" at all.
  const KDMAttentionCarsListAPI list("S1", "2001", std::nullopt, "88", "0", "3");
  EXPECT_EQ(list.apiPath(), "/MyBookmarked/MyAttention.ashx");
  EXPECT_EQ(list.httpMethod(), "POST");
  EXPECT_EQ(paramText(list.params(), "sessionId"), "S1");
  EXPECT_EQ(paramText(list.params(), "action"), "<absent>");
  EXPECT_EQ(reqOf(list.params()), (json{{"vendorId", "2001"}, {"pageSize", "20"}, {"splitPoint", "88"},
                                        {"currentPublishId", "0"}, {"currentPage", "3"}}));

  // The last argument turns the same list request into the violation form. A missing session is
  // still sent, as an empty text, and not dropped.
  const KDMAttentionCarsListAPI violation(std::nullopt, "2001", "20", std::nullopt, "0", "1", true);
  EXPECT_EQ(paramText(violation.params(), "action"), "violation");
  EXPECT_EQ(paramText(violation.params(), "sessionId"), "");
  EXPECT_EQ(reqOf(violation.params())["splitPoint"], "") << "a missing text goes out empty";
  // Five keys, as in the plain list: "action" travels beside "req" and must not slip into it.
  EXPECT_EQ(reqOf(violation.params()).size(), 5u);

  // The form with two arguments asks for a count, so none of the paging keys may appear in "req".
  const KDMAttentionCarsListAPI count("S1", "2001");
  EXPECT_EQ(paramText(count.params(), "action"), "filterCount");
  EXPECT_EQ(reqOf(count.params()), (json{{"vendorId", "2001"}})) << "the count form holds the vendor id alone";

  const KDMBidCarListAPI bid("S1", std::nullopt, std::nullopt, "", "0", "1");
  EXPECT_EQ(bid.apiPath(), "/MyBookmarked/MyCarBid.ashx");
  EXPECT_EQ(paramText(bid.params(), "action"), "<absent>");
  EXPECT_EQ(reqOf(bid.params()), (json{{"vendorId", ""}, {"pageSize", "20"}, {"splitPoint", ""},
                                       {"currentPublishId", "0"}, {"currentPage", "1"}}));
}

TEST(MyCarRequestTest, RepliesReadFromBadInputLeaveFieldsEmpty) {
  // The three inputs are no list, a text where the list belongs, and a list of mixed elements. In
  // the last one 1 and "x" are skipped and the one object is kept, so a bad element does not cost
  // the good ones.
  struct Case {
    json data;
    std::size_t cars;
  } cases[] = {
      {json::object(), 0},
      {{{"items", "none"}}, 0},
      {{{"items", json::array({1, "x", json{{"auctionId", "7"}}})}, {"index", "2"}, {"ticks", 20261212}}, 1},
  };
  for (const auto& c : cases) {
    // The size alone cannot tell a missing or mistyped list from an empty one, as all of them give
    // 0 here. Code that must show a failure needs more than this count.
    KDMAttentionCarsListResponse followed;
    followed.initWithDictionary(c.data);
    EXPECT_EQ(followed.attentionCarArr().size(), c.cars) << c.data.dump();
    KDMBidCarListResponse bid;
    bid.initWithDictionary(c.data);
    EXPECT_EQ(bid.bidCarArr().size(), c.cars) << c.data.dump();
  }
  KDMAttentionCarsListResponse reply;
  // Cursor fields convert in both directions: the text "2" becomes the number 2, and the number
  // 20261212 becomes text. The absent splitPoint stays unset and does not turn into "".
  reply.initWithDictionary(cases[2].data);
  EXPECT_EQ(reply.cursor().index, 2);
  EXPECT_EQ(reply.cursor().ticks, "20261212");
  EXPECT_FALSE(reply.cursor().splitPoint);
  // A reply with no dictionary at all must be readable too and give an empty list.
  KDMBidCarListResponse none;
  none.initWithDictionary(std::nullopt);
  EXPECT_TRUE(none.bidCarArr().empty());
}

TEST(MyCarBoughtRecordTest, ReadsFlagsAndKeysOfOtherNames) {
  // Both spellings of the car source key are present with different values, so reading the wrong
  // one fails the test. The followed record reads the spelling with the capital D, which makes the
  // two easy to mix up.
  const CarListPost_BoughtCarItem item(json{{"isOldData", "1"},
                                            {"isCenterCity", 1},
                                            {"draftTime", "2026-12-01 15:30"},
                                            {"carSourceId", 40012},
                                            {"carSourceID", "wrong key"},
                                            {"auctionType", 3},
                                            {"orderSerial", "DD201612010001"},
                                            {"masterbrandNameBrandId", "一汽大众"},
                                            {"conditionGradeSmall", "--"},
                                            {"vehicleCondition", "需看车"},
                                            {"isLottery", 1}});
  EXPECT_TRUE(item.isOldData);
  EXPECT_TRUE(item.isCenterCity);
  EXPECT_EQ(item.buyTime, "2026-12-01 15:30");
  EXPECT_EQ(item.carSourceId, "40012") << "the key with a small d";
  // The followed and bid records would turn kind 3 into " (快拍)". Here the number only becomes
  // text, so any label is left to whoever shows it.
  EXPECT_EQ(item.auctionType, "3") << "the bought record keeps the kind as sent";
  EXPECT_EQ(item.orderSerial, "DD201612010001");
  EXPECT_EQ(item.brandName, "一汽大众");
  EXPECT_EQ(item.conditionGradeSmall, "需看车");
  EXPECT_EQ(item.isLottery, 1);
  // A text in place of the object leaves the flags false, yet the grade is still derived, so it
  // holds "无评级" and not an empty text.
  const CarListPost_BoughtCarItem empty(json("not a record"));
  EXPECT_FALSE(empty.isOldData);
  EXPECT_FALSE(empty.isCenterCity);
  EXPECT_EQ(empty.conditionGradeSmall, "无评级");
}

TEST(MyCarBoughtRecordTest, BoughtRequestSendsAfterInsideReq) {
  // The type goes out unchanged as decimal text, 3 as "3", and inside "req" beside the five paging
  // keys. The whole object is compared, so an extra or missing key fails as well.
  struct Case {
    int64_t type;
    const char* after;
  } cases[] = {{0, "0"}, {1, "1"}, {3, "3"}, {2, "2"}};
  for (const auto& c : cases) {
    const KDMBoughtCarListAPI api("S1", "2001", std::nullopt, "9", "0", "2", c.type);
    EXPECT_EQ(api.apiPath(), "/MyBookmarked/MyCarBuy.ashx");
    EXPECT_EQ(json::parse(paramText(api.params(), "req")),
              (json{{"vendorId", "2001"}, {"pageSize", "20"}, {"splitPoint", "9"}, {"currentPublishId", "0"},
                    {"currentPage", "2"}, {"after", c.after}}));
  }
  KDMBoughtCarListResponse reply;
  // The 5 is no record and is dropped, leaving one car; the numeric splitPoint is kept as the text
  // "77".
  reply.initWithDictionary(json{{"items", json::array({json{{"auctionId", "1"}}, 5})}, {"splitPoint", 77}});
  EXPECT_EQ(reply.boughtCarArr().size(), 1u);
  EXPECT_EQ(reply.cursor().splitPoint, "77");
}

TEST(MyCarSoldTest, SoldRequestHasFlatFieldsAndTheSaltedToken) {
  // The two requests share the dealer and differ in page (1 and 4) and in car id ("0" and "318"),
  // which is what the token comparison at the end relies on.
  const KDMSoldCarAPI first("2001", 20, 1, "0", 0);
  const KDMSoldCarAPI later("2001", 20, 4, "318", 0);
  EXPECT_EQ(first.apiPath(), "/increment/GetSelledCarList.ashx");
  EXPECT_EQ(first.httpMethod(), "POST");
  const KDMParams params = later.params();
  EXPECT_EQ(paramText(params, "dealer_id"), "2001");
  EXPECT_EQ(paramText(params, "p_car_id"), "318");
  EXPECT_EQ(paramText(params, "per_page_num"), "20");
  EXPECT_EQ(paramText(params, "page"), "4");
  EXPECT_EQ(paramText(params, "sessionId"), "") << "no dealer signed in: the session beside the token is empty";
  EXPECT_EQ(paramText(params, "req"), "<absent>");
  // Only the presence of this field is checked; its value is not pinned down here.
  ASSERT_TRUE(params.count("loaded_page_num"));
  // md5("dorvantel_#!QWZKP%S2001"): the salt's "%%" is one "%".
  EXPECT_EQ(paramText(params, "token"), "88dca728a59a69600cc4aa4f4dd35db9");
  EXPECT_EQ(paramText(first.params(), "token"), paramText(params, "token")) << "the same whatever the page";
}

// The list is read straight from "data", with the index beside it, where the other my-cars replies
// hold the list under "items".
TEST(MyCarSoldTest, SoldReplyReadsItsTopLevel) {
  KDMSoldCarResponse reply;
  reply.initWithDictionary(json{{"data", json::array({json{{"p_car_id", 318}, {"car_name", "奥迪A6L"}, {"sell_price", "0"}},
                                                      "x"})},
                                {"p_car_id_index", "3"}});
  // An ASSERT and not an EXPECT: the lines below index the first element, which would be undefined
  // on an empty vector. The "x" in the list is skipped, hence one car from two elements.
  ASSERT_EQ(reply.dataArr().size(), 1u);
  EXPECT_EQ(reply.dataArr()[0]->p_car_id, "318");
  EXPECT_EQ(reply.dataArr()[0]->car_name, "奥迪A6L");
  EXPECT_EQ(reply.retIndex(), 3);
  // The reply carries no "result" key, and the field then reads 0.
  EXPECT_EQ(reply.result(), 0);
  // A text where the list belongs gives no cars and does not throw.
  KDMSoldCarResponse bare;
  bare.initWithDictionary(json{{"data", "none"}});
  EXPECT_TRUE(bare.dataArr().empty());
  EXPECT_EQ(bare.retIndex(), 0) << "no scroll-back without an index";
}

}  // namespace
}  // namespace app::test
