// The filter selection and its option tables, the car list's "req" and reply, and the car item's
// derived fields.
#include <gtest/gtest.h>

#include "discovery/CarListDataItem.h"
#include "discovery/ChooseCarHelper.h"
#include "discovery/ChooseCarSelectionsModel.h"
#include "discovery/KDMCarListAPI.h"
#include "core/net/KDMPayAttentionAPI.h"
#include "discovery/LocationManager.h"
#include "tests/support/AppTestBase.h"

namespace app::test {
namespace {

using nlohmann::json;

// Feeds literal JSON, names and codes to the search model, the option tables, the car item and the
// request and reply classes, and compares what comes out; no page is opened. Most checks run over
// a table of cases and print the case's name or content on failure. The tables and the city ids go
// through shared state: names saved in LocationManager are what ChooseCarHelper reads back, so
// each case saves before it asks.
class CarFilterTest : public AppTestBase {};

TEST_F(CarFilterTest, ANewSelectionSearchesEverything) {
  const json keys = ChooseCarSelectionsModel().dictionaryOfChooseCarSelections();
  // Three plain texts and eight one-element lists make the eleven keys, so a twelfth key fails
  // here even though neither loop below names it.
  EXPECT_EQ(keys.size(), 11u);
  for (const char* flag : {"attentionSearch", "channelID", "partnerSearch"}) EXPECT_EQ(keys[flag], "0") << flag;
  for (const char* list : {"brandSearch", "serialSearch", "citySearch", "conditionSearch", "moneySearch", "yearSearch",
                           "orderNum", "onLineSearch"}) {
    EXPECT_EQ(keys[list], json::array({"0"})) << list;
  }
}

TEST_F(CarFilterTest, ASubscriptionConditionTakesItsListsAndResetsTheRest) {
  // Numbers in a list become texts (201 gives "201"), while yearSearch is a bare text instead of a
  // list and leaves ageArr empty. The orderNum "8" and partnerSearch "1" are given on purpose:
  // both must come out as the default "0".
  ChooseCarSelectionsModel model(json{{"citySearch", {201, 2401}}, {"moneySearch", {"1", "3"}}, {"yearSearch", "2"},
                                      {"orderNum", {"8"}}, {"partnerSearch", "1"}});
  EXPECT_EQ(model.cityArr, (std::vector<std::string>{"201", "2401"}));
  EXPECT_EQ(model.priceArr, (std::vector<std::string>{"1", "3"}));
  for (const auto* empty : {&model.brandArr, &model.seriesArr, &model.auctionTypeArr, &model.ageArr, &model.conditionArr}) {
    EXPECT_TRUE(empty->empty());
  }
  EXPECT_EQ(model.sortArr, std::vector<std::string>{"0"});
  EXPECT_EQ(model.partnerSearch, "0");
  EXPECT_EQ(model.attentionSearch, "0");
  EXPECT_EQ(model.channelId, "0");
  EXPECT_EQ(model.brandAndSeriesString, "");
  // A value that is not an object is accepted and simply leaves the lists empty.
  EXPECT_TRUE(ChooseCarSelectionsModel(json("not an object")).cityArr.empty());
}

TEST_F(CarFilterTest, TheTablesMapNamesToCodesAndBack) {
  auto& helper = ChooseCarHelper::sharedInstance();
  // Similar names can carry different codes: 竞价最快开始 gives "10" but 最快开始 gives "0". A condition may
  // also map to itself, as 需看车 does.
  const std::vector<std::tuple<std::string, std::string, std::string>> transfers = {
      {"sort", "竞价最快开始", "10"}, {"sort", "车况由好到坏", "6"}, {"sort", "最快开始", "0"},
      {"condition", "需看车", "需看车"}, {"condition", "A级", "A"}, {"price", "20万以上", "5"},
      {"age", "6-10年(约国3)", "3"}, {"auction", "在线车辆", "1"}, {"auction", "现场", "0"}};
  for (const auto& [table, name, code] : transfers) {
    // Any tag other than the first four ends in the auction lookup, so a new table needs its own
    // branch here.
    const std::string got = table == "sort"        ? helper.transferSortType(name)
                            : table == "condition" ? helper.transferConditionType(name)
                            : table == "price"     ? helper.transferBidPriceType(name)
                            : table == "age"       ? helper.transferAgeType(name)
                                                   : helper.transferAuctionType(name);
    EXPECT_EQ(got, code) << table << " " << name;
  }
  // The index is a position in the option table, not the code: price "3" sits at index 2, whereas
  // auction codes start at "0", so auction "1" sits at index 1. An unknown code falls back to 0,
  // which is therefore also what a real first option gives.
  EXPECT_EQ(helper.indexOfPriceType(json("3")), 2u);
  EXPECT_EQ(helper.indexOfPriceType(json("9")), 0u);
  EXPECT_EQ(helper.indexOfPriceType(json(3)), 0u) << "a code that is not a text";
  EXPECT_EQ(helper.indexOfConditionType(json("需看车")), 4u);
  EXPECT_EQ(helper.indexOfAuctionType(json("1")), 1u);
  EXPECT_EQ(helper.indexOfAgeType(json("4")), 3u);
  EXPECT_EQ(ChooseCarHelper::arraySortType().size(), 6u);
  EXPECT_EQ(ChooseCarHelper::arrayAuctionType(), (std::vector<std::string>{"现场车辆", "在线车辆"}));
}

TEST_F(CarFilterTest, TheCityIdsOfTheSelection) {
  struct Case {
    std::vector<std::string> selected;
    std::vector<std::string> ids;
  };
  // These eight names together collapse to the single code "0". Otherwise each name is mapped in
  // order, and one without an id, such as 拉萨, keeps its place as "0". An empty selection gives an
  // empty list, not "0".
  const std::vector<Case> cases = {
      {{"北京", "上海", "天津", "杭州", "成都", "广州", "武汉", "深圳"}, {"0"}},
      {{"北京", "上海"}, {"201", "2401"}},
      {{"上海", "拉萨"}, {"2401", "0"}},
      {{}, {}},
  };
  for (const auto& c : cases) {
    LocationManager::saveSelectedCityNames(c.selected);
    EXPECT_EQ(ChooseCarHelper::getNowCityIdArr(), c.ids) << c.selected.size();
  }
}

TEST(CarListDataItemTest, DerivedGradeAndChannelType) {
  struct Case {
    json car;
    std::string grade;
    std::string channel;
  };
  // A grade of "--", an empty one or none at all is replaced: 需看车 if the condition text contains
  // those words or is absent, 无评级 for other text. A real grade such as "B" wins over the condition
  // text. The channel code may be a number or a text; a missing or unknown one counts as 在线, and
  // "1" gives an empty suffix.
  const std::vector<Case> cases = {
      {{{"conditionGradeSmall", "--"}, {"vehicleCondition", "车况：需看车确认"}}, "需看车", " (在线)"},
      {{{"conditionGradeSmall", "--"}, {"vehicleCondition", "良好"}}, "无评级", " (在线)"},
      {{{"conditionGradeSmall", ""}, {"vehicleCondition", "良好"}, {"channelType", 2}}, "无评级", " (现场)"},
      {{{"vehicleCondition", "良好"}, {"channelType", "3"}}, "无评级", " (快怕)"},
      {{{"conditionGradeSmall", "--"}, {"channelType", "1"}}, "需看车", ""},
      {{{"conditionGradeSmall", "B"}, {"vehicleCondition", "需看车"}, {"channelType", "x"}}, "B", " (在线)"},
  };
  for (const auto& c : cases) {
    CarListDataItem item(c.car);
    EXPECT_EQ(item.conditionGradeSmall, c.grade) << c.car.dump();
    EXPECT_EQ(item.channelType, c.channel) << c.car.dump();
  }
}

TEST(CarListDataItemTest, NumbersBecomeTextsAndTheLotteryAnInteger) {
  CarListDataItem item(json{{"id", 12345}, {"pricesStart", 8.5}, {"isLottery", "1"}, {"seatsNumber", 7},
                            {"auctionTitle", {"a"}}});
  EXPECT_EQ(item.Id, "12345");
  EXPECT_EQ(item.pricesStart, "8.5");
  EXPECT_EQ(item.seatsNumber, "7");
  EXPECT_EQ(item.isLottery, 1);
  EXPECT_EQ(item.auctionTitle, std::nullopt) << "a list where a text belongs leaves the field empty";
  // The lottery flag is a plain integer, so a missing key reads as 0 and not as an empty field.
  EXPECT_EQ(CarListDataItem(json::object()).isLottery, 0);
}

TEST(CarListResponseTest, MissingAndMistypedKeys) {
  struct Case {
    const char* name;
    json data;
    std::size_t cars;
    std::optional<std::string> cursor;
  };
  // In the first case the bare 5 between two car objects is skipped, so three entries give two
  // cars, and the numeric cursor becomes "31020". A cursor that is missing or is a list stays
  // empty, and an object in place of the car list gives no cars.
  const std::vector<Case> cases = {
      {"complete", {{"pageIndex", 1}, {"lastPublishID", 31020}, {"auctionListEntity", {{{"id", "1"}}, 5, {{"id", "2"}}}}},
       2, "31020"},
      {"no cars", {{"lastPublishID", "-1"}}, 0, "-1"},
      {"no cursor", {{"auctionListEntity", {{{"id", "1"}}}}}, 1, std::nullopt},
      {"cars not a list", {{"auctionListEntity", {{"id", "1"}}}, {"lastPublishID", {"x"}}}, 0, std::nullopt},
  };
  for (const auto& c : cases) {
    KDMCarListResponse reply;
    reply.initWithDictionary(c.data);
    EXPECT_EQ(reply.auctionListEntity().size(), c.cars) << c.name;
    EXPECT_EQ(reply.lastPublishID(), c.cursor) << c.name;
  }
}

TEST(RequestFieldsTest, TheListAndFollowRequestsSendTheirFields) {
  KDMCarListAPI list(std::nullopt, "{}");
  EXPECT_EQ(list.classApiPath(), "/ChannelData/GetAuctionList.ashx");
  auto fields = list.params();
  EXPECT_EQ(fields.size(), 2u);
  // A missing session id is still sent, as an empty text.
  EXPECT_EQ(*fields.at("sessionId").text(), "");
  KDMPayAttentionAPI follow(std::string("s1"), std::string("31001"), std::nullopt);
  // The req field is itself JSON text, so it is parsed before comparing and the order of its keys
  // does not matter. The absent car source id goes out as "", and source "5" is added by the
  // request itself.
  auto req = platform::parseJsonValue(*follow.params().at("req").text());
  ASSERT_TRUE(req);
  EXPECT_EQ(*req, (json{{"auctionId", "31001"}, {"carSourceID", ""}, {"source", "5"}}));
  EXPECT_TRUE(KDMNetworkResponseBase::responseClassForAPIClass("KDMPayAttentionAPI"));
  // The lookup by request class name returns a factory; the cast gives null if the factory makes
  // another type of reply.
  EXPECT_TRUE(std::dynamic_pointer_cast<KDMPayAttentionReponse>(
      KDMNetworkResponseBase::responseClassForAPIClass("KDMPayAttentionAPI")()));
}

}  // namespace
}  // namespace app::test
