// The inspection report's server model and display model in both layouts: the version 2 texts,
// masks and damage lists, the row lists by report type, the version 3 photo groups in their
// order with flags and captions, the photo parsing, and the defaults of an empty reply.
#include <gtest/gtest.h>

#include "cardetail/CarReportModel.h"
#include "cardetail/CarReportOriginalResponseModel.h"
#include "cardetail/DamageImageModel.h"
#include "cardetail/KDMCarReportV3API.h"

namespace app::test {
namespace {

using platform::Json;
using Text = std::optional<std::string>;

// Without a caption the name doubles as one, so the short names used below, such as D1 or C4,
// identify a photo in the address lists and in the caption lists alike.
Json photo(const std::string& name, int type, const std::string& caption = "") {
  return {{"FileName", name}, {"PicDes", caption.empty() ? name : caption}, {"FileType", type}};
}

// A null model becomes "(null)" and keeps its place, so a gap in a list shows as a readable
// mismatch and not as a crash.
std::vector<std::string> urls(const std::vector<std::shared_ptr<DamageImageModel>>& models) {
  std::vector<std::string> out;
  for (const auto& model : models) out.push_back(model ? model->imageUrl : "(null)");
  return out;
}

// Runs both steps the report goes through, from the reply to the server model and from that to the
// display model, so the tests below see parsing and presentation together.
CarReportModel v2Model(const Json& reply) {
  CarReportModel model;
  model.processServerOriginalModelForShowWith(CarReportOriginalResponseModel(reply));
  return model;
}

// The V3Tag argument selects the constructor that reads the version 3 layout; without it the same
// reply would be read as version 2.
CarReportModel v3Model(const Json& reply) {
  CarReportModel model;
  model.processServerOriginalModelV3ForShowWith(
      CarReportOriginalResponseModel(reply, CarReportOriginalResponseModel::V3Tag{}));
  return model;
}

TEST(CarReportV2, TextsMasksAndDamageLists) {
  // The reply mixes types on purpose: mileage is a number, vehicleType a string, and detectLevel
  // comes as both. Entries without their expected member are included to see what holds their
  // place.
  const Json reply = {
      {"summary", {"车况良好", "无事故"}},
      {"parkingNumber", "B-12"},
      {"isNewCar", "0"},
      {"isLost", "0"},
      {"detail",
       {{"carName", "大众帕萨特"}, {"mileage", 86200}, {"licenseNumber", "京N8K2X6"}, {"vehicleType", "2"},
        {"newCarWarranty", "已过保"}, {"register", "有"}, {"attachmentRemark", "齐全"}}},
      {"carFile", {{{"fileName", "http://h/images/a.jpg"}}, {{"fileName", "http://h/images/b.png"}}, {{"other", 1}}, "x"}},
      {"detectFivePic", {"r0", "s1", 3, "i3", "r4"}},
      {"detectInfo",
       {{"generalDetect",
         {{{"defectPic", "p1"}, {"detectItemName", "左前门"}, {"detectDefectName", "划痕"}, {"detectLevel", 1}},
          {{"defectPic", "p2"}, {"detectItemName", "前保险杠"}, {"detectDefectName", "凹陷"}, {"detectLevel", "2"}},
          {{"defectPic", "p3"}, {"detectItemName", "车顶"}, {"detectDefectName", "喷漆"}, {"detectLevel", 3}},
          {{"detectItemName", "后备箱盖"}}}},
        {"specialNote", "需本人到场"}}},
  };
  const CarReportModel model = v2Model(reply);
  // Each part is followed by three spaces, the last one included.
  EXPECT_EQ(model.summaryString, "车况良好   无事故   ");
  EXPECT_EQ(model.parkingNumber, "车位号：B-12");
  // The two flags read "0" in opposite ways: it makes isLost true and isNewCar false. An isLost
  // that is absent gives false, as the empty reply test shows.
  EXPECT_TRUE(model.isLost);
  EXPECT_FALSE(model.isNewCar);
  EXPECT_EQ(model.carName, "大众帕萨特");
  EXPECT_EQ(model.mileage, "86200公里");
  // The plate has seven characters: the first two stay and the remaining five become stars.
  EXPECT_EQ(model.licenseNumber, "京N*****");
  EXPECT_EQ(model.vehicleType, "小型");
  EXPECT_EQ(model.carWarranty_new, "已过保");
  EXPECT_EQ(model.register_cer, "有");
  EXPECT_EQ(model.specialNote, "需本人到场");
  // Photo objects keep their place, one without an address as "" (the two lists stay parallel).
  EXPECT_EQ(model.topImageArray, (std::vector<std::string>{"http://h/images/a_middle.jpg", "http://h/images/b.png", "", ""}));
  // Only the smaller list is rewritten, a.jpg becoming a_middle.jpg; the png address is the same
  // in both lists. The object without fileName and the bare "x" each leave "" so that one index
  // fits both lists.
  EXPECT_EQ(model.topImageArray_Big, (std::vector<std::string>{"http://h/images/a.jpg", "http://h/images/b.png", "", ""}));
  // The number 3 among the strings is kept as the text "3" and not dropped, which would shift the
  // photos after it.
  EXPECT_EQ(model.fiveImageArray, (std::vector<std::string>{"r0", "s1", "3", "i3", "r4"}));
  EXPECT_EQ(model.generalDetectArray, (std::vector<std::string>{"p1", "p2", "p3", ""}));
  // A caption is item, colon, defect, then position and total: the third of four gives (3/4). The
  // colon stays even when the defect is missing, as the next line checks.
  EXPECT_EQ(model.generalDetectDetailArray[2], "车顶:喷漆(3/4)");
  EXPECT_EQ(model.generalDetectDetailArray[3], "后备箱盖:(4/4)");
  // The levels are renumbered: 1 becomes "3", 2 becomes "1", 3 becomes "2", and a missing level
  // also ends as "2".
  EXPECT_EQ(model.generalLevelArray, (std::vector<std::string>{"3", "1", "2", "2"}));
  EXPECT_TRUE(model.importantDetectArray.empty());
}

TEST(CarReportV2, PlateMaskAndSizeClass) {
  // Characters three to seven are replaced by five stars and the rest is kept, so AB12345678
  // becomes AB*****678. Fewer than seven characters, an empty text or none at all gives six stars.
  // Characters are counted and not bytes, since 京 takes three bytes in UTF-8.
  const std::pair<Text, const char*> plates[] = {
      {"京N8K2X6", "京N*****"}, {"京N8K2X6A", "京N*****A"}, {"京N8K2X", "******"},
      {"", "******"},         {std::nullopt, "******"},  {"AB12345678", "AB*****678"}};
  for (const auto& [plate, masked] : plates) EXPECT_EQ(CarReportModel::processNumToStar(plate), masked) << plate.value_or("(none)");
  // The codes "1" to "4" have a name; "5" and an absent code are both shown as 未填写.
  const std::pair<Text, const char*> sizes[] = {{"1", "微型"}, {"2", "小型"}, {"3", "中型"}, {"4", "大型"},
                                                {"5", "未填写"}, {std::nullopt, "未填写"}};
  for (const auto& [code, text] : sizes) EXPECT_EQ(CarReportModel::processCarType(code), text) << code.value_or("(none)");
}

TEST(CarReportV2, RowListsFollowTheReportType) {
  // Each field holds its own name as value, so a row list tells directly which field feeds which
  // row.
  Json detail = Json::object();
  for (const char* key : {"carName", "register", "drivingCertification", "oldCarDate", "transferInvoice",
                          "formalitiesSide", "additionDesc", "starter", "conditionsRemark", "isHaveCard"})
    detail[key] = key;
  struct Case {
    const char* isNewCar;
    const char* isLost;
    unsigned long type;
    std::size_t registration, documents;
    const char* third;    // third document row
    const char* seventh;  // seventh document row
  };
  // Types 0 and 1 have the long registration list and transferInvoice as third document, types 2
  // and 3 the short list with oldCarDate there. Types 1 and 3 have an eighth document row, and
  // formalitiesSide takes the seventh place that additionDesc has in the others.
  const Case cases[] = {
      {"0", "1", 0, 23, 7, "transferInvoice", "additionDesc"},
      {"0", "0", 1, 23, 8, "transferInvoice", "formalitiesSide"},
      {"1", "1", 2, 10, 7, "oldCarDate", "additionDesc"},
      {"1", "0", 3, 10, 8, "oldCarDate", "formalitiesSide"},
  };
  for (const auto& c : cases) {
    // The model is made anew for each type, so rows from an earlier type cannot be counted along.
    CarReportModel model = v2Model({{"isNewCar", c.isNewCar}, {"isLost", c.isLost}, {"detail", detail}});
    model.processDataArrayWith(c.type);
    EXPECT_EQ(model.registerDataArray.size(), c.registration) << c.type;
    // Must stop the test on a wrong size, since the lines below index up to the seventh row.
    ASSERT_EQ(model.formalityDataArray.size(), c.documents) << c.type;
    EXPECT_EQ(model.formalityDataArray[2], c.third) << c.type;
    EXPECT_EQ(model.formalityDataArray[6], c.seventh) << c.type;
    EXPECT_EQ(model.conditionIntroduceDataArray.size(), 14u);
    EXPECT_EQ(model.conditionIntroduceDataArray.front(), "starter");
    EXPECT_EQ(model.conditionIntroduceDataArray.back(), "conditionsRemark");
  }
  CarReportModel model = v2Model({{"detail", detail}});
  // The first argument is the report type, the second the group. The plate is masked although
  // detail has no licenseNumber, and group 3 gives an empty list and no failure.
  EXPECT_EQ(model.groupTheModelWithReportType(2, 0)[3], "isHaveCard");
  EXPECT_EQ(model.groupTheModelWithReportType(0, 0)[17], "******");  // the masked plate
  EXPECT_TRUE(model.groupTheModelWithReportType(0, 3).empty());
}

TEST(CarReportV2, EmptyReplyGivesTheDefaults) {
  // A reply with just a result code and a message still has to give a model that can be shown:
  // labels and units remain, such as 车位号： and 公里, with nothing in between.
  const CarReportModel model = v2Model({{"result", "3"}, {"message", "拍品不存在"}});
  EXPECT_EQ(model.licenseNumber, "******");
  EXPECT_EQ(model.vehicleType, "未填写");
  EXPECT_EQ(model.parkingNumber, "车位号：");
  EXPECT_EQ(model.mileage, "公里");
  EXPECT_EQ(model.summaryString, "");
  EXPECT_FALSE(model.isLost);
  EXPECT_FALSE(model.isNewCar);
  EXPECT_TRUE(model.topImageArray.empty());
  EXPECT_TRUE(model.fiveImageArray.empty());
  // Mistyped members count as absent.
  const CarReportModel mistyped =
      v2Model({{"summary", "one line"}, {"detail", {"a", "b"}}, {"carFile", {{"fileName", "x"}}}, {"detectInfo", 3}});
  // A summary given as one string is not taken over as text, because a list is expected. A detail
  // that is a list and a carFile that is an object are passed over in the same way.
  EXPECT_EQ(mistyped.summaryString, "");
  EXPECT_EQ(mistyped.carName, "");
  EXPECT_TRUE(mistyped.topImageArray.empty());
}

TEST(CarReportV3, PhotoGroupsComeInStripOrderWithFlags) {
  // FileType decides where a photo goes: 0 puts it among the other damage, 2 on a condition photo
  // raises the "close" flag. The groups are given here in a different order from the one expected
  // in the strip.
  const Json reply = {
      {"carProcedurePicsInfo", {photo("D1", 1), photo("D2", 1), photo("D3", 0)}},
      {"defaultPic", photo("M", 1)},
      {"carConditionPicInfo", {photo("C1", 1), photo("C2", 1), photo("C3", 0), photo("C4", 2)}},
      {"carConfigPicsInfo", {photo("E1", 2, "导航"), photo("E2", 0, "天窗")}},
  };
  const CarReportModel model = v3Model(reply);
  // The strip takes the procedure photos backwards, D3 included despite its type 0, then the main
  // photo, then the condition photos without C3, whose type is 0. Configuration photos do not
  // enter it.
  EXPECT_EQ(urls(model.v3ProcedureAndConditionArray), (std::vector<std::string>{"D3", "D2", "D1", "M", "C1", "C2", "C4"}));
  // Parallel to the strip, entry by entry: C4, the seventh photo and the condition photo of type
  // 2, is the single "close".
  EXPECT_EQ(model.v3ProcedureAndConditionCloseWordFlagArray,
            (std::vector<std::string>{"hidden", "hidden", "hidden", "hidden", "hidden", "hidden", "close"}));
  // The main photo stands right after the procedure photos, so with three of them its index is 3.
  EXPECT_EQ(model.v3ProcedureAndConditionArray[3]->imageUrl, "M");
  EXPECT_EQ(urls(model.v3ProcedurePicArray), (std::vector<std::string>{"D1", "D2", "D3"}));
  EXPECT_EQ(model.v3ProcedurePicUrlArray, (std::vector<std::string>{"D1", "D2", "D3"}));
  EXPECT_EQ(model.v3ProcedurePicDetailArrayWithNum, (std::vector<std::string>{"D1(1/3)", "D2(2/3)", "D3(3/3)"}));
  // The main photo leads this list but is missing from the address and caption lists below, so E1
  // is at index 1 here and at index 0 there. Code that goes from one to the other must shift by
  // one.
  EXPECT_EQ(urls(model.v3ConfigPicArray), (std::vector<std::string>{"M", "E1", "E2"}));
  EXPECT_EQ(model.v3ConfigPicUrlArray, (std::vector<std::string>{"E1", "E2"}));
  EXPECT_EQ(model.v3ConfigPicDetailArrayWithNum, (std::vector<std::string>{"导航(1/2)", "天窗(2/2)"}));
  EXPECT_EQ(urls(model.v3ConditionPicArray), (std::vector<std::string>{"C1", "C2", "C4"}));
  // Other damage: condition photos, then configuration, then procedure photos.
  EXPECT_EQ(urls(model.v3OtherPicArray), (std::vector<std::string>{"C3", "E2", "D3"}));
  EXPECT_EQ(model.v3OtherDamageArray, (std::vector<std::string>{"C3", "E2", "D3"}));
  EXPECT_EQ(model.collectionType, 0u);
  EXPECT_TRUE(model.isNeedPutMainPicCenter);

  // Photos without "FileName"/"PicDes" or "FileType" keep every list parallel; no type is other damage.
  const CarReportModel sparse = v3Model({{"carConfigPicsInfo", {{{"FileType", 2}}, {{"FileName", "E9"}}}}});
  // The first photo has no address and keeps its place as "", so E9 stays at index 1 in the lists
  // and its caption counts (2/2).
  EXPECT_EQ(sparse.v3ConfigPicUrlArray, (std::vector<std::string>{"", "E9"}));
  EXPECT_EQ(sparse.v3ConfigPicDetailArrayWithNum, (std::vector<std::string>{"(1/2)", "(2/2)"}));
  EXPECT_EQ(sparse.v3OtherDamageArray, (std::vector<std::string>{"E9"}));
  // Two configuration photos and the main photo in front make three, although the reply has no
  // defaultPic.
  ASSERT_EQ(sparse.v3ConfigPicArray.size(), 3u);
  EXPECT_EQ(sparse.v3ConfigPicArray[0]->imageUrl, "");  // the empty main photo
}

TEST(CarReportV3, TextsAndTheirDefaults) {
  const CarReportModel summaryOnly = v3Model({{"Summary", {"2012年上牌，", "8.6万公里"}}});
  // The summary parts are joined without a separator, unlike version 2. The fields that are
  // missing show a single space, except index 3, the one fed by obeyRuleDes, which says 无.
  EXPECT_EQ(summaryOnly.v3SummaryArray,
            (std::vector<std::string>{"2012年上牌，8.6万公里", " ", " ", "无", " ", " ", " "}));
  // Sixteen rows of a single space are the starting point; index 8 defaults to 无 and index 15, the
  // RoadTest answer, to 否.
  std::vector<std::string> conditions(16, " ");
  conditions[8] = "无";
  conditions[15] = "否";
  EXPECT_EQ(summaryOnly.v3ConditionAndAttachmentArray, conditions);
  EXPECT_FALSE(summaryOnly.v3IsWaterCar);

  // A reply that holds only a result code must still give lists that can be indexed.
  const CarReportModel empty = v3Model({{"result", "3"}});
  EXPECT_EQ(empty.v3SummaryArray[0], " ");
  ASSERT_EQ(empty.v3ProcedureAndConditionArray.size(), 1u);  // the main photo, made from nothing
  EXPECT_EQ(empty.v3ProcedureAndConditionCloseWordFlagArray, (std::vector<std::string>{"hidden"}));

  // The flags are accepted as text and as number: "1" and 1 both mean yes. For isWaterCar "2"
  // means no, so it is not enough for the value to be other than zero.
  const std::pair<Json, std::pair<bool, const char*>> details[] = {
      {{{"isWaterCar", "1"}, {"RoadTest", "1"}, {"obeyRuleDes", "违章1次"}}, {true, "是"}},
      {{{"isWaterCar", "2"}, {"RoadTest", "0"}, {"obeyRuleDes", ""}}, {false, "否"}},
      {{{"isWaterCar", 1}, {"RoadTest", 1}}, {true, "是"}},
  };
  for (const auto& [detail, expected] : details) {
    const CarReportModel model = v3Model({{"Detail", detail}});
    EXPECT_EQ(model.v3IsWaterCar, expected.first) << detail.dump();
    EXPECT_EQ(model.v3ConditionAndAttachmentArray[15], expected.second) << detail.dump();
  }
  // An empty text is treated like an absent one. The next line feeds members of the wrong kind, a
  // string for Detail and a list for defaultPic, and expects the same default.
  EXPECT_EQ(v3Model({{"Detail", {{"obeyRuleDes", ""}}}}).v3SummaryArray[3], "无");
  EXPECT_EQ(v3Model({{"Detail", "not an object"}, {"defaultPic", {1, 2}}}).v3SummaryArray[3], "无");
}

TEST(DamageImage, CaptionDamageTextsAndPoints) {
  struct Case {
    Text picDes;
    const char* caption;
    std::vector<std::string> damage;
  };
  // The part before the hyphen is the caption, the part after it a comma-separated damage list.
  // With a second hyphen, as in 左前45度-划痕-凹陷, the caption is still found but the damage list is
  // empty.
  const Case cases[] = {
      {"左前45度-左前门划痕,前保险杠凹陷", "左前45度", {"左前门划痕", "前保险杠凹陷"}},
      {"左前45度-", "左前45度", {}},
      {"左前45度-划痕-凹陷", "左前45度", {}},
      {"左前45度", "左前45度", {}},
      {"-划痕", "", {"划痕"}},
      {"", "", {}},
      {std::nullopt, "", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DamageImageModel::processImageDetailWithString(c.picDes), c.caption) << c.picDes.value_or("(none)");
    EXPECT_EQ(DamageImageModel::processDetailWithString(c.picDes), c.damage) << c.picDes.value_or("(none)");
  }
  // A trailing comma yields an empty last entry, so the indexes still match the points, but an
  // empty text yields no entry at all.
  EXPECT_EQ(DamageImageModel::processColorWithString("1,0,"), (std::vector<std::string>{"1", "0", ""}));
  EXPECT_TRUE(DamageImageModel::processColorWithString("").empty());
  // A bar separates points and a comma the two coordinates. The incomplete "0.5" is kept here with
  // one part; it is pointAt that turns such an entry down.
  EXPECT_EQ(DamageImageModel::processPositionWithString("0.3,0.4|0.5"),
            (std::vector<std::vector<std::string>>{{"0.3", "0.4"}, {"0.5"}}));

  // Lists of unequal length: a missing position or one that is not two numbers is no point, a
  // missing colour is general damage, a missing text and side take their defaults.
  DamageImageModel model(Json{{"FileName", "C1"}, {"PicDes", "左侧-划痕"}, {"color", "1,1,"},
                              {"tag", "R"}, {"Point", "0.32,0.45|abc,0.5|0.6"}});
  EXPECT_EQ(model.imageDetail, "左侧");
  // Must stop the test when there is no point, as the next two lines dereference it.
  ASSERT_TRUE(model.pointAt(0));
  EXPECT_DOUBLE_EQ(model.pointAt(0)->x, 0.32);
  EXPECT_DOUBLE_EQ(model.pointAt(0)->y, 0.45);
  // Index 1 fails because "abc" is no number, index 2 because "0.6" has no second part, index 3
  // because the list ends before it.
  EXPECT_FALSE(model.pointAt(1));
  EXPECT_FALSE(model.pointAt(2));
  EXPECT_FALSE(model.pointAt(3));
  // The colours "1,1," give "1" at index 1, which is important, and "" at index 2, which is not.
  // Index 5 lies beyond the list and must give false without reading there.
  EXPECT_TRUE(model.isImportantPointAt(1));
  EXPECT_FALSE(model.isImportantPointAt(2));
  EXPECT_FALSE(model.isImportantPointAt(5));
  EXPECT_EQ(model.pointDetailAt(0), "划痕");
  // There is one damage text for several points, so the second gets this fixed filler, the same
  // one the damage band of the photo browser prints.
  EXPECT_EQ(model.pointDetailAt(1), "后台异常空数据");
  EXPECT_EQ(model.pointDirectionAt(0), "R");
  EXPECT_EQ(model.pointDirectionAt(1), "L");
  // A model made from nothing must answer the same questions with empty values.
  DamageImageModel nothing(std::nullopt);
  EXPECT_EQ(nothing.imageUrl, "");
  EXPECT_FALSE(nothing.pointAt(0));
}

TEST(CarReportRequests, ReqHoldsTheFieldsAsPrettyJson) {
  // The arguments are auction, session, user and car source, in that order; the values differ so
  // that a swap would show in req.
  KDMCarReportV3API v3(std::string("31001"), std::nullopt, std::string("10086"), std::string("52001"));
  const auto params = v3.params();
  ASSERT_TRUE(params.at("req").text());
  // Both sides go through the same JSON writer, so the comparison covers layout and content
  // together.
  EXPECT_EQ(*params.at("req").text(), platform::convertJsonToString(
                                          {{"userId", "10086"}, {"auctionId", "31001"}, {"carSourceID", "52001"}}));
  // An absent session is sent as an empty text and not left out; the count below shows that req
  // and sessionId are the whole parameter list.
  EXPECT_EQ(*params.at("sessionId").text(), "");
  EXPECT_EQ(params.size(), 2u);
  KDMCarReportAPI v2(std::nullopt, std::string("s"), std::nullopt);
  // The version 2 request has no carSourceID, and its absent fields are written as "" too.
  EXPECT_EQ(*v2.params().at("req").text(), platform::convertJsonToString({{"userId", ""}, {"auctionId", ""}}));
  EXPECT_EQ(v2.classApiPath(), "AuctionBid/GetPubInfo.ashx?");
  EXPECT_EQ(v3.classApiPath(), "AuctionBid/GetPubInfoFor3Report.ashx?");
}

}  // namespace
}  // namespace app::test
