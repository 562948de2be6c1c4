// The violation query model: the need flags, what the plate lookup and the query send and take,
// the follow count, and what the model cancels when it goes.
#include <gtest/gtest.h>

#include "lookups/SearchIllegalModel.h"
#include "tests/lookups/LookupsFixture.h"

namespace app::test {
namespace {

using nlohmann::json;

// The three cities differ in their needs so that a mixed-up flag shows: 北京 asks for the engine
// number only, 深圳 for the recognize number only ("classa"), and 佛山 for neither. The second
// province holds two cities, so a city has to be found inside its series and not just by province.
const char kCityList[] =
    R"({"cityList":[{"proince_code":"11","proince_name":"北京","series":[{"city_code":"110100","city_name":"北京","classa":"0","engine":"1"}]},
                    {"proince_code":"44","proince_name":"广东","series":[{"city_code":"440300","city_name":"深圳","classa":"1","engine":"0"},
                                                                          {"city_code":"440600","city_name":"佛山","classa":"0","engine":"0"}]}]})";

class ViolationModelTest : public LookupsTest {
 protected:
  // Loads kCityList through the real request path, then runs the loop until idle so that the lists
  // are in place when the model is returned. A failed load is reported with EXPECT because ASSERT
  // cannot be used in a function that returns a value.
  std::shared_ptr<SearchIllegalModel> loadedModel() {
    reply("getcitys.ashx", kCityList);
    auto model = std::make_shared<SearchIllegalModel>();
    bool done = false;
    model->requestCityListWithCompletion([&] { done = true; });
    runUntilIdle();
    EXPECT_TRUE(done);
    return model;
  }
};

TEST_F(ViolationModelTest, NeedFlagsComeFromTheLookupForItsCityElseFromTheListElseYes) {
  auto model = loadedModel();
  // Provinces keep the order of the reply.
  ASSERT_EQ(model->provinceArray(), (std::vector<std::string>{"北京", "广东"}));
  // retCity, retVin and retEngine are what the lookup said; vin and engine are the expected
  // answers. The two sources are made to disagree: for 深圳 the list says yes/no and the lookup
  // no/yes, so the second row can only pass through the lookup. In the third row the lookup spoke
  // about 北京, so its flags are ignored and the list's yes/no is used for the same city.
  struct Case {
    const char* name;
    std::optional<std::string> city, retCity;
    bool retVin, retEngine;
    bool vin, engine;
  } cases[] = {
      {"nothing chosen", std::nullopt, std::nullopt, false, false, true, true},
      {"the lookup's own city", "深圳", "深圳", false, true, false, true},
      {"a picked city of the list", "深圳", "北京", false, false, true, false},
      {"a city needing neither", "佛山", std::nullopt, true, true, false, false},
      {"a city not in the list", "拉萨", "北京", false, false, true, true},
  };
  for (const auto& c : cases) {
    // One model serves all rows, so each pass sets all four inputs and nothing carries over from
    // the row before.
    model->city = c.city;
    model->retCity = c.retCity;
    model->retIsCityNeedRecognizeNumber = c.retVin;
    model->retIsCityNeedEngineNumber = c.retEngine;
    EXPECT_EQ(model->isNeedRecognizeNumber(), c.vin) << c.name;
    EXPECT_EQ(model->isNeedEngineNumber(), c.engine) << c.name;
  }
  // An empty list answers yes for any city that did not come from the lookup.
  auto fresh = std::make_shared<SearchIllegalModel>();
  // The loaded list answers no to both questions for this city, so a yes here comes from the
  // default.
  fresh->city = "佛山";
  EXPECT_TRUE(fresh->isNeedRecognizeNumber());
  EXPECT_TRUE(fresh->isNeedEngineNumber());
}

TEST_F(ViolationModelTest, ThePlateGoesAsOneTextToTheLookupAndTheQuery) {
  auto model = std::make_shared<SearchIllegalModel>();
  model->carPlateArea = "京";
  model->carPlateNumber = "A12345";
  model->cityCode = "110100";
  // Both calls take a null completion; only what is sent matters in this test.
  model->searchCarRecognizeAndEngineNumberWithCompletion(nullptr);
  model->requestIllegalRecordsWithCompletion(nullptr);
  runUntilIdle();
  EXPECT_EQ(field("GetEngineVin.ashx", "licensenumber"), "京A12345");
  // The session key is spelled differently by the two endpoints: "sessionid" for the plate lookup,
  // "sessionID" for the query.
  EXPECT_EQ(field("GetEngineVin.ashx", "sessionid"), "session-1");
  EXPECT_EQ(field("trafficviolation.ashx", "sessionID"), "session-1");
  // The whole object is compared, so a missing or an extra key fails too. The model holds neither
  // number here, and both still go out, as empty strings.
  EXPECT_EQ(req("trafficviolation.ashx"),
            (json{{"city", "110100"}, {"hphm", "京A12345"}, {"hpzl", "02"}, {"engineno", ""}, {"classno", ""}}));
}

// The numbers go out without the blanks a keyboard leaves around them, whoever put them in the
// model: the form, a followed car, a history row. Blanks inside a number stay.
TEST_F(ViolationModelTest, TheNumbersGoOutWithoutTheBlanksAroundThem) {
  // Blanks include the tab, the newline and the full-width space U+3000, which a plain ASCII trim
  // would leave. The third row loses U+3000 in front and the newline behind but keeps its inner
  // space, a text of blanks only becomes empty, and letter case is kept.
  struct Case {
    const char* held;
    const char* sent;
  } cases[] = {{"ea2110897 ", "ea2110897"}, {" \tEA2110897", "EA2110897"}, {"\u3000LSV 123\n", "LSV 123"}, {"  ", ""}};
  for (const auto& c : cases) {
    auto model = std::make_shared<SearchIllegalModel>();
    model->carPlateArea = "京";
    model->carPlateNumber = "A12345";
    model->cityCode = "110100";
    // Both fields get the same text, so each has to be trimmed on its own way into the request.
    model->engineNumber = c.held;
    model->carRecognizeNumber = c.held;
    model->requestIllegalRecordsWithCompletion(nullptr);
    runUntilIdle();
    EXPECT_EQ(req("trafficviolation.ashx")["engineno"], c.sent) << c.held;
    EXPECT_EQ(req("trafficviolation.ashx")["classno"], c.sent) << c.held;
  }
}

// The plate lookup's answer fills the city and the numbers where the form holds none; what the
// dealer typed or picked for the plate meanwhile stays, and an answer without data leaves the form
// as it is. What the lookup said is kept apart (the city's needs, its numbers) either way.
TEST_F(ViolationModelTest, APlateLookupFillsOnlyWhatTheFormHoldsNone) {
  const json beijing = {{"Engine", "EA2110897"}, {"CarIdentityNumber", "LSVAU2180N2183456"},
                        {"CityName", "北京"},     {"CityCode", "110100"},
                        {"IsSupport", true},      {"IsNeedVin", false},
                        {"IsNeedEngine", true}};
  // The typed and picked values are put in the model before the lookup; engine, vin, city and
  // cityCode are expected after it. Each field is decided on its own: in the second row "ENG999"
  // stays while the recognize number and the city are filled from the answer.
  struct Case {
    const char* name;
    json answer;
    std::optional<std::string> typedEngine, typedVin, pickedCity;
    std::optional<std::string> engine, vin, city, cityCode;
  } cases[] = {
      {"an empty form", beijing, std::nullopt, std::nullopt, std::nullopt, "EA2110897", "LSVAU2180N2183456", "北京", "110100"},
      {"an engine number typed", beijing, "ENG999", std::nullopt, std::nullopt, "ENG999", "LSVAU2180N2183456", "北京", "110100"},
      {"both numbers typed and a city picked", beijing, "ENG999", "MYVIN0001", "深圳", "ENG999", "MYVIN0001", "深圳", "440300"},
      {"an answer without data, on an empty form", json::object(), std::nullopt, std::nullopt, std::nullopt, std::nullopt,
       std::nullopt, std::nullopt, std::nullopt},
      {"an answer without data, numbers typed", json::object(), "ENG999", "MYVIN0001", "深圳", "ENG999", "MYVIN0001", "深圳",
       "440300"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto model = std::make_shared<SearchIllegalModel>();
    model->carPlateArea = "京";
    model->carPlateNumber = "A12345";
    model->engineNumber = c.typedEngine;
    model->carRecognizeNumber = c.typedVin;
    // A picked city comes with its code and its supported flag. The code is fixed because 深圳 is
    // the only city the rows pick.
    if (c.pickedCity) {
      model->city = c.pickedCity;
      model->cityCode = "440300";
      model->isCitySupported = true;
    }
    // Rules from the row before are dropped so that this row's answer is the one given.
    http().clearRules();
    reply("GetEngineVin.ashx", ok(c.answer));
    int completions = 0;
    model->searchCarRecognizeAndEngineNumberWithCompletion([&] { ++completions; });
    runUntilIdle();
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(model->engineNumber, c.engine);
    EXPECT_EQ(model->carRecognizeNumber, c.vin);
    EXPECT_EQ(model->city, c.city);
    EXPECT_EQ(model->cityCode, c.cityCode);
    // The flag goes with the city: true when the city was picked or filled from the answer, false
    // when an answer without data meets an empty form.
    EXPECT_EQ(model->isCitySupported, c.city.has_value());
    // The ret fields hold the lookup's values even where the form kept its own: in the third row
    // city stays "深圳" while retCity is "北京". An answer without data has no such values to compare.
    if (!c.answer.empty()) {
      EXPECT_EQ(model->retCity, "北京");
      EXPECT_EQ(model->retEngineNumber, "EA2110897");
      EXPECT_EQ(model->retCarRecognizeNumber, "LSVAU2180N2183456");
    }
  }

  // A transport failure changes nothing and still completes.
  auto model = std::make_shared<SearchIllegalModel>();
  model->carPlateArea = "京";
  model->carPlateNumber = "A12345";
  model->city = "北京";
  http().clearRules();
  http().replyTo("GetEngineVin.ashx", platform::ScriptedReply::failure(platform::HttpError::Kind::CannotConnect));
  int completions = 0;
  // The completion takes no argument, so a caller is told that the lookup ended, not whether it
  // succeeded.
  model->searchCarRecognizeAndEngineNumberWithCompletion([&] { ++completions; });
  runUntilIdle();
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(model->city, "北京");
}

TEST_F(ViolationModelTest, TheQueryAnswerIsTakenOnlyWhenBothResultsSaySo) {
  // No message means the answer was taken. A missing count, or a count of 2 with an empty list,
  // gives one text; a refusal, inner or outer, gives another, and the server's own wording is not
  // passed on. Totals may come as numbers or text: 5 becomes "5", "200" stays, and "abc" or a
  // missing total becomes "0".
  struct Case {
    const char* name;
    std::string body;
    std::optional<std::string> message;
    // A null score marks a row where no records may be stored.
    const char* score;
    const char* fine;
  } cases[] = {
      {"answered",
       ok({{"city", "北京"},
           {"count", 2},
           {"score", 5},
           {"fine", 400},
           {"isAttention", "1"},
           {"list", json::array({{{"act", "闯红灯"}, {"fen", "3"}}, {{"act", "超速"}, {"fen", "2"}}})}}),
       std::nullopt, "5", "400"},
      {"totals missing", ok({{"city", "北京"}, {"count", 0}}), std::nullopt, "0", "0"},
      {"score not a number", ok({{"city", "北京"}, {"count", 0}, {"score", "abc"}, {"fine", "200"}}), std::nullopt, "0",
       "200"},
      {"count missing", ok({{"city", "北京"}, {"score", 5}, {"fine", 400}}), "服务器返回异常", nullptr, nullptr},
      {"a count without its records", ok({{"city", "北京"}, {"count", 2}, {"list", json::array()}}), "服务器返回异常", nullptr,
       nullptr},
      {"inner result 1", ok({{"result", 1}, {"data", "该城市暂不支持违章查询"}}), "暂无数据", nullptr, nullptr},
      {"refused outside", R"({"result":"3","message":"请求参数错误"})", "暂无数据", nullptr, nullptr},
      {"session expired", R"({"result":"2","message":"您的账号已在其他设备登录"})", "暂无数据", nullptr, nullptr},
  };
  for (const auto& c : cases) {
    http().clearRules();
    reply("trafficviolation.ashx", c.body);
    // A new model for each row keeps records taken in an earlier one from passing for this one's.
    auto model = std::make_shared<SearchIllegalModel>();
    // The outer optional tells whether the completion ran, the inner one is the message. With a
    // single optional, a success without message would look the same as a completion that never
    // ran.
    std::optional<std::optional<std::string>> got;
    model->requestIllegalRecordsWithCompletion([&](const std::optional<std::string>& message) { got = message; });
    runUntilIdle();
    ASSERT_TRUE(got) << c.name;
    EXPECT_EQ(*got, c.message) << c.name;
    if (c.score) {
      EXPECT_EQ(model->totalCutScore, c.score) << c.name;
      EXPECT_EQ(model->totalFine, c.fine) << c.name;
      EXPECT_TRUE(model->cityRecords) << c.name;
    } else {
      EXPECT_FALSE(model->cityRecords) << c.name;
    }
  }
}

TEST_F(ViolationModelTest, ListEntriesThatAreNoDictionariesAreSkipped) {
  // Only the third of the four entries is an object; the text, the number and the null are dropped
  // without rejecting the whole answer. The count of 1 matches the one usable record.
  reply("trafficviolation.ashx", ok({{"city", "北京"},
                                     {"count", 1},
                                     {"list", json::array({"oops", 7, json{{"act", "闯红灯"}, {"handled", "0"}}, nullptr})}}));
  auto model = std::make_shared<SearchIllegalModel>();
  model->requestIllegalRecordsWithCompletion(nullptr);
  runUntilIdle();
  ASSERT_TRUE(model->cityRecords);
  ASSERT_EQ(model->cityRecords->records.size(), 1u);
  EXPECT_EQ(model->cityRecords->records[0]->act, "闯红灯");
}

TEST_F(ViolationModelTest, TheFollowCountTakesOnlyASuccessfulReply) {
  auto model = std::make_shared<SearchIllegalModel>();
  int counted = 0;
  reply("MyAttention.ashx", R"({"result":"0","data":{"count":7}})");
  model->requestAttentionCarCountWithCompletion([&] { ++counted; });
  runUntilIdle();
  EXPECT_EQ(model->attentionCarCount, 7);
  EXPECT_EQ(counted, 1);
  EXPECT_EQ(field("MyAttention.ashx", "action"), "filterCount");
  EXPECT_EQ(req("MyAttention.ashx"), (json{{"vendorId", "2001"}}));

  http().clearRules();
  reply("MyAttention.ashx", R"({"result":"3","message":"请求参数错误"})");
  model->requestAttentionCarCountWithCompletion([&] { ++counted; });
  runUntilIdle();
  // A refused reply leaves the earlier count in place and does not run the completion, unlike the
  // plate lookup, which completes on failure as well.
  EXPECT_EQ(model->attentionCarCount, 7);
  EXPECT_EQ(counted, 1);
}

TEST_F(ViolationModelTest, AModelThatGoesCancelsItsOwnRequestsButNotTheCountOrAnotherModels) {
  for (const char* path : {"getcitys.ashx", "GetEngineVin.ashx", "trafficviolation.ashx", "MyAttention.ashx"}) {
    // The delay keeps the replies outstanding, so there is still something to cancel when the
    // model goes. One body serves all four paths because its content is not checked here.
    http().replyTo(path, platform::ScriptedReply::withBody(R"({"result":"0","data":{"count":3}})").after(5));
  }
  // This model asks the same endpoint as the one that goes, so cancelling by path instead of by
  // owner would hit its request too.
  auto other = std::make_shared<SearchIllegalModel>();
  other->requestCityListWithCompletion(nullptr);
  auto model = std::make_shared<SearchIllegalModel>();
  model->requestCityListWithCompletion(nullptr);
  model->searchCarRecognizeAndEngineNumberWithCompletion(nullptr);
  model->requestIllegalRecordsWithCompletion(nullptr);
  model->requestAttentionCarCountWithCompletion(nullptr);
  runUntilIdle();
  // This drops the test's only reference; the cancelling is expected to follow from the model's
  // destruction, with no explicit call.
  model.reset();
  // Requests in the order sent: the other model's list, then this model's four.
  const auto records = http().requests();
  // The checks below index by position, so the count has to hold first.
  ASSERT_EQ(records.size(), 5u);
  // The record holds its operation weakly. One that has already been released counts as not
  // cancelled, so a true result needs an operation that is still alive.
  auto cancelled = [&](std::size_t i) {
    auto op = records[i].operation.lock();
    return op && op->isCancelled();
  };
  EXPECT_FALSE(cancelled(0)) << "another model's city list";
  EXPECT_TRUE(cancelled(1)) << "city list";
  EXPECT_TRUE(cancelled(2)) << "plate lookup";
  EXPECT_TRUE(cancelled(3)) << "violation query";
  EXPECT_FALSE(cancelled(4)) << "follow count";
}

TEST_F(ViolationModelTest, APickerOpenedAfterAFailedFirstLoadAsksForTheCityListAgain) {
  // The first load fails, which leaves the province list empty; that is the state in which the
  // picker has to send its own request.
  http().replyTo("getcitys.ashx", platform::ScriptedReply::failure(platform::HttpError::Kind::CannotConnect));
  auto model = std::make_shared<SearchIllegalModel>();
  model->requestCityListWithCompletion(nullptr);
  runUntilIdle();
  ASSERT_TRUE(model->provinceArray().empty());
  http().clearRules();
  reply("getcitys.ashx", kCityList);
  bool done = false;
  model->requestProvincesAndCitiesWithCompletion([&] { done = true; });
  runUntilIdle();
  EXPECT_TRUE(done);
  EXPECT_EQ(model->provinceArray().size(), 2u);
  // The failed first load and the picker's own request make two.
  EXPECT_EQ(sent("getcitys.ashx"), 2u);
  // With lists in hand the picker is answered at once.
  done = false;
  model->requestProvincesAndCitiesWithCompletion([&] { done = true; });
  // The loop is not run before this check, so the completion has to be called inside the request
  // call itself, and the number of requests sent stays at two.
  EXPECT_TRUE(done);
  EXPECT_EQ(sent("getcitys.ashx"), 2u);
}

}  // namespace
}  // namespace app::test
