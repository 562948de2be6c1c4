// The violation results page: summary and congratulation decided apart, the row height rule, the
// record written to the history (merged with a stored one), and a failed query, which never
// writes the history.
#include <gtest/gtest.h>

#include "core/store/KeyValueStoreManager.h"
#include "lookups/IllegalVehicleStoreModel.h"
#include "lookups/SearchIllegalResultCell.h"
#include "lookups/SearchIllegalResultViewController.h"
#include "platform/foundation/Environment.h"
#include "tests/lookups/LookupsFixture.h"
#include "ui/NoInfoView.h"

namespace app::test {
namespace {

using nlohmann::json;

// Every value is a string, the numbers included, as the history later stores them. A record
// reaches the history under other names: act becomes content, area place, fen cutScore and money
// fine.
json violation(const char* act, const char* handled, const char* area = "北京市东三环中路与光华路交叉口") {
  return {{"area", area}, {"date", "2026-11-03 08:30:00"}, {"act", act}, {"fen", "3"}, {"money", "200"}, {"handled", handled}};
}

// Each query goes through a real page, so a test checks both what the page shows and what it wrote
// to the store. stored() reads the table back instead of asking the page.
class ViolationResultsTest : public LookupsTest {
 protected:
  // The default plate is in lower case on purpose: the labels upper-case it while the history
  // keeps it as typed. carRecognizeNumber stays unset, so a test that needs it sets it itself.
  std::shared_ptr<SearchIllegalModel> model(const char* area = "京", const char* number = "a12345",
                                            const char* city = "北京", const char* code = "110100") {
    auto m = std::make_shared<SearchIllegalModel>();
    m->carPlateArea = area;
    m->carPlateNumber = number;
    m->city = city;
    m->cityCode = code;
    m->engineNumber = "EA2110897";
    return m;
  }

  // The order matters. Old rules are cleared so that this answer is the one served, the model is
  // set before show() because showing the page sends the request, and runUntilIdle() delivers the
  // reply before the page is returned.
  std::shared_ptr<SearchIllegalResultViewController> query(std::shared_ptr<SearchIllegalModel> m, const json& answer) {
    http().clearRules();
    reply("trafficviolation.ashx", ok(answer));
    auto page = std::make_shared<SearchIllegalResultViewController>();
    page->setModel(std::move(m));
    show(page);
    runUntilIdle();
    return page;
  }

  // A read that yields no value comes back as an empty list, so a test that expects rows must
  // check the size before it indexes them.
  std::vector<KDMKeyValueItem> stored() {
    return KDMKeyValueStoreManager::sharedInstance().getAllItemsFromTable(kIllegalVehicleTable, true).value_or(
        std::vector<KDMKeyValueItem>{});
  }
};

// Section 0 holds the summary and section 1 the records. The middle case separates the two rules:
// with count 0 and one record, the summary row and the congratulation both show.
TEST_F(ViolationResultsTest, TheSummaryFollowsTheRecordsAndTheCongratulationTheCount) {
  struct Case {
    const char* name;
    int count;
    json list;
    bool summary, congratulation;
  } cases[] = {
      {"count 0, no records", 0, json::array(), false, true},
      {"count 0 with records", 0, json::array({violation("闯红灯", "1")}), true, true},
      {"count 2 with records", 2, json::array({violation("闯红灯", "0"), violation("超速", "0")}), true, false},
  };
  for (const auto& c : cases) {
    // Score and fine are the same in each case, so only the count and the list can explain a
    // difference.
    auto page = query(model(), {{"city", "北京"}, {"count", c.count}, {"score", 6}, {"fine", 400}, {"list", c.list}});
    auto& table = *page->tableView();
    EXPECT_FALSE(table.isHidden()) << c.name;
    EXPECT_EQ(table.numberOfRowsInSection(0), c.summary ? 1 : 0) << c.name;
    EXPECT_EQ(table.numberOfRowsInSection(1), static_cast<int>(c.list.size())) << c.name;
    EXPECT_EQ(page->congratulationLabel()->isHidden(), !c.congratulation) << c.name;
    EXPECT_EQ(page->congratulationImageView()->isHidden(), !c.congratulation) << c.name;
  }
}

// The dot goes after the first character of the number: 京 with a12345 becomes 京A·12345.
TEST_F(ViolationResultsTest, TheSummaryAndCongratulationWriteThePlateUpperCasedWithItsDot) {
  auto page = query(model(), {{"city", "北京"}, {"count", 12}, {"list", json::array({violation("闯红灯", "0")})}});
  EXPECT_EQ(page->carPlateLabel()->text(), "京A·12345");
  // The label holds styled text, so the wording is checked first; the positions below index into
  // that string.
  const auto count = page->recordCountLabel()->attributedText();
  ASSERT_TRUE(count);
  EXPECT_EQ(count->string(), "您有12条未处理的违章记录");
  // In 您有12条 the digits sit at positions 2 and 3 and 条 at 4. Two digits are needed to show that
  // the colour covers the whole number and stops right after it.
  const platform::Color red = platform::Color::rgb(242, 105, 105);
  EXPECT_EQ(count->attributesAt(2).color, red);
  EXPECT_EQ(count->attributesAt(3).color, red) << "every digit";
  EXPECT_NE(count->attributesAt(4).color, red);
  EXPECT_EQ(page->cutPointLabel()->text(), "共扣0分") << "missing totals show 0";
  EXPECT_EQ(page->fineLabel()->text(), "共罚款0元");

  // This answer has no list at all. With count 0 that is still a real answer, unlike a count of 2
  // without its records.
  auto clean = query(model("粤", "b88888", "深圳", "440300"), {{"city", "深圳"}, {"count", 0}});
  const auto text = clean->congratulationString();
  EXPECT_EQ(text.string(), "恭喜您！\n车牌粤B·88888在深圳行驶记录良好，\n无违章记录，要继续保持哦！");
  const platform::Color orange = platform::Color::rgb(255, 132, 0);
  // Positions count characters, the line break included: 恭喜您！ takes 0 to 3, the break 4, 车牌 5 and
  // 6, so the plate starts at 7. It is eight long, 在 is at 15 and the city begins at 16.
  EXPECT_EQ(text.attributesAt(7).color, orange) << "the plate";
  EXPECT_EQ(text.attributesAt(16).color, orange) << "the city";
  EXPECT_NE(text.attributesAt(0).color, orange);
  EXPECT_EQ(text.attributesAt(0).paragraph->lineSpacing, 5);
}

// The base height of 162 already holds one 21-point line for the place and one for the content.
// Each text adds only what it needs above 21, and the two additions are independent.
TEST_F(ViolationResultsTest, ARowGrowsByWhatThePlaceAndTheContentNeedBeyondOneLine) {
  // 320 points wide: texts wrap at 202 points, twelve 16-point glyphs a line of 19.2 points.
  EXPECT_EQ(SearchIllegalResultCell::cellHeigtForIllegalLocation("北京", "闯红灯"), 162);
  // Thirty glyphs at twelve a line fill 12, 12 and 6, so three lines. They need 57.6 points, 36.6
  // more than reserved: 198.6 with one long text and 235.2 with two.
  std::string content;
  for (int i = 0; i < 30; ++i) content += "违";
  const double lines = 3;
  EXPECT_NEAR(SearchIllegalResultCell::cellHeigtForIllegalLocation("北京", content), 162 + lines * 19.2 - 21, 0.001);
  EXPECT_NEAR(SearchIllegalResultCell::cellHeigtForIllegalLocation(content, content), 162 + 2 * (lines * 19.2 - 21),
              0.001);
}

// A plate already in the history is merged, not added again: the new answer replaces city, counts
// and records, while the creation time survives. The row moves to the end, which is the newest
// place.
TEST_F(ViolationResultsTest, AnAnswerIsRecordedAndAPlateQueriedAgainKeepsItsPlaceButTakesTheNewCity) {
  // The clock is set before the query because the row takes its creation time from it. The half
  // second shows that the fraction is kept, written with six decimals.
  platform::environment().setNow(1'700'000'000.5);
  query(model(), {{"city", "北京"},
                  {"count", 2},
                  {"score", 6},
                  {"fine", 400},
                  {"isAttention", "0"},
                  {"list", json::array({violation("闯红灯", "0"), violation("超速", "1"), violation("违停", "0")})}});
  auto rows = stored();
  ASSERT_EQ(rows.size(), 1u);
  IllegalVehicleStoreModel first;
  first.reflectDataFromJsonObject(rows[0].itemObject);
  // The row's key can be rebuilt from its own content, which is how a later query for the same
  // plate finds it.
  EXPECT_EQ(rows[0].itemId, first.storeId());
  EXPECT_EQ(first.region, "京");
  EXPECT_EQ(first.plateNumber, "a12345");
  // The count is stored as text. Of the three records, two have handled 0, which agrees with the
  // answer's count of 2.
  EXPECT_EQ(first.unHandledCount, "2");
  EXPECT_EQ(first.createDate, "1700000000.500000");
  ASSERT_TRUE(first.cityRecords);
  ASSERT_EQ(first.cityRecords->size(), 1u);
  // The handled record is kept along with the other two.
  ASSERT_EQ((*first.cityRecords)[0]->records->size(), 3u);
  // The whole object is compared, so this also proves that the handled flag is not carried into
  // the stored record.
  EXPECT_EQ(rows[0].itemObject["cityRecords"][0]["records"][1],
            (json{{"content", "超速"}, {"date", "2026-11-03 08:30:00"}, {"place", "北京市东三环中路与光华路交叉口"},
                  {"cutScore", "3"}, {"fine", "200"}}));

  // Another plate, then the first again from another city.
  query(model("沪", "B67890", "上海", "310100"), {{"city", "上海"}, {"count", 0}});
  // The clock moves on by almost a day, so a creation time stamped again on merging would differ
  // from the first one.
  platform::environment().setNow(1'700'086'400);
  auto again = model("京", "a12345", "上海", "310100");
  // The first query had no such number, so finding it in the merged row shows that the later
  // model's values are taken over.
  again->carRecognizeNumber = "LSVAU2180N2183456";
  query(again, {{"city", "上海"}, {"count", 0}, {"isAttention", "1"}, {"list", json::array()}});
  rows = stored();
  ASSERT_EQ(rows.size(), 2u);
  IllegalVehicleStoreModel latest;
  latest.reflectDataFromJsonObject(rows[1].itemObject);
  EXPECT_EQ(latest.plateNumber, "a12345") << "moved to the end of the row order";
  EXPECT_EQ(latest.city, "上海");
  EXPECT_EQ(latest.cityCode, "310100");
  EXPECT_EQ(latest.recognizeNumber, "LSVAU2180N2183456");
  EXPECT_EQ(latest.createDate, "1700000000.500000") << "the first recording's time";
  EXPECT_EQ(latest.unHandledCount, "0");
  EXPECT_EQ(latest.attention, "1");
  // The three earlier records are replaced by the new empty list, not kept beside it.
  EXPECT_EQ(rows[1].itemObject["cityRecords"][0]["records"], json::array());
}

// The table is trimmed from the front, where the plates stored longest ago stand. Twenty-one
// different plates go one over the limit, so exactly A00000 drops out.
TEST_F(ViolationResultsTest, OnlyTheTwentyPlatesStoredLastRemain) {
  for (int i = 0; i < 21; ++i) {
    // The letter, five digits and the closing zero take seven bytes, so eight are enough for any
    // index of this loop.
    char number[8];
    std::snprintf(number, sizeof number, "A%05d", i);
    query(model("京", number), {{"city", "北京"}, {"count", 0}});
  }
  const auto rows = stored();
  ASSERT_EQ(rows.size(), 20u);
  EXPECT_EQ(rows.front().itemObject["plateNumber"], "A00001");
  EXPECT_EQ(rows.back().itemObject["plateNumber"], "A00020");
}

// The page is pushed on top of a form because searching again must both call the handler and
// return to the controller below.
TEST_F(ViolationResultsTest, AFailedQueryShowsNoResultRecordsNothingAndSearchAgainStillWorks) {
  http().replyTo("trafficviolation.ashx", platform::ScriptedReply::failure(platform::HttpError::Kind::CannotConnect));
  auto form = std::make_shared<platform::ViewController>();
  show(form);
  auto page = std::make_shared<SearchIllegalResultViewController>();
  page->setModel(model());
  bool handled = false;
  page->setSearchAgainHandler([&] { handled = true; });
  nav_->pushViewController(page, false);
  runUntilIdle();
  advance(1);
  // The table itself stays visible on failure; the no-result text is what tells the user, and the
  // progress display must be gone.
  EXPECT_FALSE(page->tableView()->isHidden());
  EXPECT_FALSE(TaviProgressHUD::isVisible());
  auto empty = driver().findByText(noInfoContentOfType(18).message);
  ASSERT_TRUE(empty);
  EXPECT_TRUE(stored().empty());
  // The handler and the top controller are checked only after time has moved on, so the return to
  // the form has finished by then.
  page->searchAnotherButtonClicked();
  advance(1);
  EXPECT_TRUE(handled);
  EXPECT_EQ(top(), form);
}

// An answer that says success without what makes it one is a failed query: the car is not called
// clean and the history keeps what the last real answer wrote.
TEST_F(ViolationResultsTest, AnAnswerWithoutItsCountOrRecordsIsAFailureAndLeavesTheHistory) {
  // This is the good answer that fills the history before each broken one. The broken bodies below
  // depart from it by one flaw each.
  const json twoViolations = {{"result", 0},
                              {"city", "北京"},
                              {"count", 2},
                              {"score", 6},
                              {"fine", 400},
                              {"isAttention", "0"},
                              {"list", json::array({violation("闯红灯", "0"), violation("超速", "0")})}};
  // The body is plain text, not an object for ok(), because the first two cases break the outer
  // answer itself.
  struct Case {
    const char* name;
    std::string body;
  } cases[] = {
      {"no data", R"({"result":"0","message":""})"},
      {"data of another type", json{{"result", "0"}, {"data", json::array({twoViolations})}}.dump()},
      {"no count", ok({{"result", 0}, {"city", "北京"}, {"list", json::array()}})},
      {"a count without its records", ok({{"result", 0}, {"city", "北京"}, {"count", 2}, {"score", 6}, {"fine", 400}})},
      {"a count with an empty list", ok({{"result", 0}, {"city", "北京"}, {"count", 2}, {"list", json::array()}})},
      {"a count that is no number", ok({{"result", 0},
                                         {"city", "北京"},
                                         {"count", "两条"},
                                         {"list", json::array({violation("闯红灯", "0"), violation("超速", "0")})}})},
  };
  for (const auto& c : cases) {
    // Each round queries the same plate, so the good answer merges into one row and the history
    // holds exactly one before every case.
    query(model(), twoViolations);
    const auto before = stored();
    ASSERT_EQ(before.size(), 1u) << c.name;
    ASSERT_EQ(before[0].itemObject["unHandledCount"], "2") << c.name;

    // The rule left by query() would still serve the good answer, so it is cleared. query() cannot
    // be used for the broken one, since it wraps whatever it is given with ok().
    http().clearRules();
    http().replyTo("trafficviolation.ashx", platform::ScriptedReply::withBody(c.body));
    auto page = std::make_shared<SearchIllegalResultViewController>();
    page->setModel(model());
    show(page);
    runUntilIdle();
    EXPECT_TRUE(driver().findByText(noInfoContentOfType(18).message)) << c.name;
    EXPECT_TRUE(page->congratulationLabel()->isHidden()) << c.name;
    EXPECT_EQ(page->tableView()->numberOfRowsInSection(0), 0) << c.name;
    const auto after = stored();
    ASSERT_EQ(after.size(), 1u) << c.name;
    // Comparing the whole object catches any rewrite, even one that would leave the count at 2.
    EXPECT_EQ(after[0].itemObject, before[0].itemObject) << c.name;
  }
}

// One model serves every query of the form: a query that fails after an answer for another car
// shows none of that car's violations, whatever way it fails.
TEST_F(ViolationResultsTest, AFailedQueryAfterAnotherCarsAnswerShowsNoneOfItsRecords) {
  // The failures come from different layers: the status, the connection, the parsing, the outer
  // result, and an inner result inside an accepted answer. Each must clear the shared model.
  struct Case {
    const char* name;
    platform::ScriptedReply failure;
  } cases[] = {
      {"server error", platform::ScriptedReply::withBody("busy", 500)},
      {"no connection", platform::ScriptedReply::failure(platform::HttpError::Kind::CannotConnect)},
      {"not JSON", platform::ScriptedReply::withBody("<html>busy</html>")},
      {"refused", platform::ScriptedReply::withBody(R"({"result":"3","message":"请求参数错误"})")},
      {"inner result 1", platform::ScriptedReply::withBody(ok({{"result", 1}, {"data", "该城市暂不支持违章查询"}}))},
  };
  for (const auto& c : cases) {
    // The model outlives the first page, so whatever the first answer left in it is what the
    // second page could wrongly show.
    auto shared = model("京", "a12345");
    auto first = query(shared, {{"city", "北京"},
                                {"count", 2},
                                {"score", 6},
                                {"fine", 400},
                                {"list", json::array({violation("闯红灯", "0"), violation("超速", "0")})}});
    // Without this check the zeros below would prove nothing, since the first answer might never
    // have filled the model.
    ASSERT_EQ(first->tableView()->numberOfRowsInSection(1), 2) << c.name;

    // 再查一辆: the form resets the plate and asks again with the same model.
    shared->carPlateNumber = "a54321";
    http().clearRules();
    http().replyTo("trafficviolation.ashx", c.failure);
    auto page = std::make_shared<SearchIllegalResultViewController>();
    page->setModel(shared);
    show(page);
    runUntilIdle();
    auto& table = *page->tableView();
    EXPECT_EQ(table.numberOfRowsInSection(0), 0) << c.name;
    EXPECT_EQ(table.numberOfRowsInSection(1), 0) << c.name;
    // An empty record section must lose its header too, or a gap would remain above the no-result
    // text.
    EXPECT_EQ(page->heightForHeaderInSection(table, 1), 0) << c.name;
    EXPECT_TRUE(driver().findByText(noInfoContentOfType(18).message)) << c.name;
    EXPECT_FALSE(driver().findByText("闯红灯")) << c.name;
    // The fields are emptied, not set to zero or to an empty list, so no later reader can take
    // them for a real result.
    EXPECT_FALSE(shared->cityRecords) << c.name;
    EXPECT_FALSE(shared->totalCutScore) << c.name;
    EXPECT_FALSE(shared->totalFine) << c.name;
  }
}

// The form shares its model with the page: a plate changed while the query runs (the dealer went
// back and typed another) does not rename the answer; the history keeps what the query was sent
// with.
TEST_F(ViolationResultsTest, TheHistoryRecordsThePlateCityAndNumbersTheQueryWasSentWith) {
  auto shared = model("京", "A12345");
  shared->carRecognizeNumber = "LSVAU2180N2183456";
  http().clearRules();
  // The two-second delay leaves a gap between sending and answering in which the form can change
  // the model.
  http().replyTo("trafficviolation.ashx", platform::ScriptedReply::withBody(ok({{"city", "北京"}, {"count", 0}})).after(2));
  auto page = std::make_shared<SearchIllegalResultViewController>();
  page->setModel(shared);
  show(page);
  // The request must already have left here; otherwise the changes below would be part of what is
  // sent.
  ASSERT_EQ(sent("trafficviolation.ashx"), 1u);
  shared->carPlateArea = "沪";
  shared->carPlateNumber = "B67890";
  shared->city.reset();
  shared->cityCode.reset();
  shared->engineNumber.reset();
  shared->carRecognizeNumber.reset();
  // Three seconds run past the two-second delay, so the reply arrives after the model has changed.
  advance(3);
  auto rows = stored();
  ASSERT_EQ(rows.size(), 1u);
  IllegalVehicleStoreModel row;
  row.reflectDataFromJsonObject(rows[0].itemObject);
  EXPECT_EQ(row.region, "京");
  EXPECT_EQ(row.plateNumber, "A12345");
  EXPECT_EQ(row.city, "北京");
  // The answer carries no city code, so this value can only come from what was held when the query
  // was sent. The city alone would not prove it, because the answer names the same one.
  EXPECT_EQ(row.cityCode, "110100");
  EXPECT_EQ(row.engineNumber, "EA2110897");
  EXPECT_EQ(row.recognizeNumber, "LSVAU2180N2183456");
  // The key follows the plate that was sent as well; a key from the changed model would file the
  // answer under another car.
  EXPECT_EQ(rows[0].itemId, row.storeId());
}

}  // namespace
}  // namespace app::test
