// The two query histories on their one list: order, the row texts (the date label included), the
// empty state, edit mode with ticks, select all and delete, re-opening a query, and a stored row
// that is no JSON object.
#include <gtest/gtest.h>

#include <functional>

#include "core/store/KeyValueStoreManager.h"
#include "lookups/EmissionHistoryCell.h"
#include "lookups/EmissionHistoryViewController.h"
#include "lookups/EmissionResultViewController.h"
#include "lookups/SearchIllegalHistoryViewController.h"
#include "lookups/SearchIllegalResultViewController.h"
#include "lookups/SearhIllegalHistoryCell.h"
#include "platform/foundation/Dates.h"
#include "tests/lookups/LookupsFixture.h"
#include "tests/support/KeyValueStoreTestApi.h"
#include "ui/NoInfoView.h"

namespace app::test {
namespace {

using nlohmann::json;

// One history as the shared list test sees it.
struct History {
  const char* name;
  // Must be the table that the page from make reads, since store() writes here and the page loads
  // its rows by itself.
  const char* table;
  // Builds a new page on each call, so no edit mode or ticks carry over from one history to the
  // next.
  std::function<std::shared_ptr<LookupHistoryViewController>()> make;
  std::function<json(int i)> record;  // the i-th stored record
};

// Tests that need one particular history pick it by place: 0 is the violation history, 1 the
// emission history. Keep that order when adding an entry.
const History kHistories[] = {
    {"violation", kIllegalVehicleTable, [] { return std::make_shared<SearchIllegalHistoryViewController>(); },
     [](int i) {
       // The digit i ends the plate, so record 0 is A12340, and createDate grows by 100 seconds
       // per record: 1700000000.000000, then 1700000100.000000.
       return json{{"region", "京"}, {"plateNumber", "A1234" + std::to_string(i)}, {"city", "北京"},
                   {"createDate", std::to_string(1'700'000'000 + i * 100) + ".000000"}};
     }},
    {"emission", kVehicleEmissionTable, [] { return std::make_shared<EmissionHistoryViewController>(); },
     [](int i) {
       return json{{"carModel", "帕萨特" + std::to_string(i)},
                   {"createDate", std::to_string(1'700'000'000 + i * 100) + ".000000"}};
     }},
};

class LookupHistoryTest : public LookupsTest {
 protected:
  // Writes row-0 first, so the order of writing and createDate both rise with the number in the
  // id, and the highest number is the newest row.
  void store(const History& h, int count) {
    auto& manager = KDMKeyValueStoreManager::sharedInstance();
    for (int i = 0; i < count; ++i) manager.putObject(h.record(i), "row-" + std::to_string(i), h.table);
  }

  // Runs the pending work before handing the page back, so callers can read historyRecords() and
  // the cells without waiting. Rows must be stored before this call.
  std::shared_ptr<LookupHistoryViewController> open(const History& h) {
    auto page = show(h.make());
    runUntilIdle();
    return page;
  }

  // Gives null when the table has no cell there or the cell is of another type. Callers that
  // dereference it directly count on the row being on screen.
  std::shared_ptr<LookupHistoryCell> cell(LookupHistoryViewController& page, int row) {
    return std::dynamic_pointer_cast<LookupHistoryCell>(page.tableView()->cellForRowAtIndexPath({0, row}));
  }

  // A missing title becomes an empty text, so a failed comparison is reported instead of an empty
  // optional being read.
  std::string deleteTitle(LookupHistoryViewController& page) {
    return page.deleteButton()->titleForState(platform::ControlState::Normal).value_or("");
  }
};

TEST_F(LookupHistoryTest, AnEmptyHistoryShowsItsTextWithoutTipsOrEditButton) {
  for (const auto& h : kHistories) {
    auto page = open(h);
    EXPECT_TRUE(driver().findByText("暂无查询历史记录")) << h.name;
    // The strip is collapsed by its height: 0 without rows, 47 once there are some.
    EXPECT_EQ(page->headerTipsViewHeightConstraint(), 0) << h.name;
    EXPECT_TRUE(page->editButton()->isHidden()) << h.name;
    EXPECT_EQ(page->title(), "查询历史");
  }
}

TEST_F(LookupHistoryTest, RowsComeNewestFirstByTheirFirstRecordingWithTheTipsStrip) {
  for (const auto& h : kHistories) {
    store(h, 3);
    auto page = open(h);
    // Stops the test here on a wrong count, because the indexes below would otherwise run past the
    // end of the records.
    ASSERT_EQ(page->historyRecords().size(), 3u) << h.name;
    EXPECT_EQ(page->historyRecords()[0].itemId, "row-2") << h.name;
    EXPECT_EQ(page->historyRecords()[2].itemId, "row-0") << h.name;
    EXPECT_EQ(page->headerTipsViewHeightConstraint(), 47) << h.name;
    EXPECT_FALSE(page->editButton()->isHidden()) << h.name;
  }
}

// The number of ticks runs 3, 2, 0, 1 through this test, and the delete button's title must follow
// it at each step. The last deletion empties the list, which also ends edit mode.
TEST_F(LookupHistoryTest, EditModeTicksRowsSelectsAllAndDeletesThroughTheOneList) {
  for (const auto& h : kHistories) {
    store(h, 3);
    auto page = open(h);
    page->clickEditButton();
    advance(1);
    EXPECT_TRUE(page->isEditMode()) << h.name;
    EXPECT_FALSE(page->bottomBar()->isHidden()) << h.name;
    // The table's bottom is raised by exactly the bar's height, so the last row can't end up
    // behind the bar.
    EXPECT_EQ(page->tableViewBottomConstraint(), LookupHistoryViewController::kBottomBarHeight) << h.name;
    EXPECT_EQ(page->editButton()->titleForState(platform::ControlState::Selected), "取消");

    // Delete with nothing ticked deletes nothing and stays in edit mode.
    page->clickDeleteButton();
    EXPECT_EQ(page->historyRecords().size(), 3u) << h.name;
    EXPECT_TRUE(page->isEditMode()) << h.name;

    // Ticking each row by hand has to select the select-all button too, although that button was
    // never pressed.
    for (int row = 0; row < 3; ++row) cell(*page, row)->clickStateButton();
    EXPECT_TRUE(page->selectAllButton()->isSelected()) << h.name << ": every row ticked by hand";
    EXPECT_EQ(deleteTitle(*page), "确认删除（3）");
    // A second click on the same cell takes its tick away. Row 1 is row-1 on screen, as the list
    // reads row-2, row-1, row-0.
    cell(*page, 1)->clickStateButton();
    EXPECT_FALSE(page->selectAllButton()->isSelected()) << h.name;
    EXPECT_EQ(deleteTitle(*page), "确认删除（2）");

    // The two ticked rows go; the middle one stays.
    page->clickDeleteButton();
    advance(1);
    ASSERT_EQ(page->historyRecords().size(), 1u) << h.name;
    EXPECT_EQ(page->historyRecords()[0].itemId, "row-1") << h.name;
    // A deletion that leaves rows behind keeps edit mode on, but the ticks of the deleted rows no
    // longer count, hence the 0 in the title.
    EXPECT_TRUE(page->isEditMode()) << h.name;
    EXPECT_EQ(deleteTitle(*page), "确认删除（0）");

    page->clickSelectAllButton();
    EXPECT_EQ(deleteTitle(*page), "确认删除（1）");
    page->clickDeleteButton();
    advance(1);
    EXPECT_TRUE(page->historyRecords().empty()) << h.name;
    EXPECT_FALSE(page->isEditMode()) << h.name << ": emptied, edit mode ends";
    EXPECT_TRUE(page->bottomBar()->isHidden()) << h.name;
    EXPECT_TRUE(driver().findByText("暂无查询历史记录")) << h.name;
    // Looks in the table itself, since an empty list on the page would not prove that the stored
    // rows are gone.
    EXPECT_TRUE(KDMKeyValueStoreManager::sharedInstance().getAllItemsFromTable(h.table, false)->empty()) << h.name;
  }
}

TEST_F(LookupHistoryTest, EnteringEditModeHidesTheEmissionArrowsAndLeavingBringsThemBack) {
  store(kHistories[1], 2);
  auto page = open(kHistories[1]);
  // The same cell object is held through both switches, so the checks show that a visible cell is
  // changed in place, not just that new cells are built correctly.
  auto row = std::dynamic_pointer_cast<EmissionHistoryCell>(cell(*page, 0));
  ASSERT_TRUE(row);
  EXPECT_FALSE(row->arrowImageView->isHidden());
  page->clickEditButton();
  advance(1);
  EXPECT_TRUE(row->arrowImageView->isHidden());
  EXPECT_FALSE(row->stateButton()->isHidden());
  // The left distance goes from 20 to 70 while the tick button shows, and returns to 20 on
  // leaving.
  EXPECT_EQ(row->leftConstraint(), 70);
  page->clickEditButton();
  EXPECT_FALSE(row->arrowImageView->isHidden()) << "at once";
  EXPECT_EQ(row->leftConstraint(), 20);
  advance(1);
  // Checked only after time has moved on, unlike the arrow and the left distance, which must be
  // back straight after the click.
  EXPECT_TRUE(row->stateButton()->isHidden());
}

TEST_F(LookupHistoryTest, AViolationRowShowsTheFirstRecordingsDateInTheDevicesYear) {
  platform::DateComponents newYearsEve;
  // The last half hour of the year is a sharp test. A shift forward of 30 minutes or more would
  // show 2026/01/01, and a week-based year would show 2026/12/31, because that day belongs to the
  // first week of 2026.
  newYearsEve.year = 2025;
  newYearsEve.month = 12;
  newYearsEve.day = 31;
  newYearsEve.hour = 23;
  newYearsEve.minute = 30;
  const auto when = platform::dateFromComponents(newYearsEve);
  ASSERT_TRUE(when);
  char date[32];
  // Writes the seconds with six decimals, the same form as the other createDate texts here. Ten
  // digits, the point and six decimals fit well within 32 characters.
  std::snprintf(date, sizeof date, "%f", *when);
  KDMKeyValueStoreManager::sharedInstance().putObject(
      json{{"region", "京"}, {"plateNumber", "A12345"}, {"city", "北京"}, {"totalCutScore", "6"}, {"totalFine", "400"},
           {"unHandledCount", "2"}, {"createDate", date}},
      "plate", kIllegalVehicleTable);
  auto page = open(kHistories[0]);
  auto row = std::dynamic_pointer_cast<SearhIllegalHistoryCell>(cell(*page, 0));
  ASSERT_TRUE(row);
  EXPECT_EQ(row->date(), "查询时间：2025/12/31");
  EXPECT_EQ(row->carPlate(), "京A12345");
  EXPECT_EQ(row->city(), "城市：北京");
  EXPECT_EQ(row->cutPoint(), "扣分：6");
  EXPECT_EQ(row->fine(), "罚款：400");
  EXPECT_EQ(row->unHandledCount(), "未处理：2");
}

TEST_F(LookupHistoryTest, ATapReopensTheQueryWithWhatWasStored) {
  KDMKeyValueStoreManager::sharedInstance().putObject(
      json{{"region", "沪"}, {"plateNumber", "B67890"}, {"city", "上海"}, {"cityCode", "310100"},
           {"engineNumber", "CDZ005821"}, {"recognizeNumber", "LFV2A21K6D4012345"}, {"createDate", "1700000000.000000"},
           {"numbersAsSent", "1"}},
      "plate", kIllegalVehicleTable);
  // The reply has to be in place before the tap, because the results page sends its query as soon
  // as it opens.
  reply("trafficviolation.ashx", ok({{"city", "上海"}, {"count", 0}}));
  auto page = open(kHistories[0]);
  ASSERT_TRUE(page->tableView()->tapRowAtIndexPath({0, 0}));
  runUntilIdle();
  advance(1);
  auto result = std::dynamic_pointer_cast<SearchIllegalResultViewController>(top());
  ASSERT_TRUE(result);
  // Compares the whole request, so an extra or missing key fails as well. The plate is region and
  // number joined, the city goes out as its code, and hpzl is added by the query, as the stored
  // row has none.
  EXPECT_EQ(req("trafficviolation.ashx"), (json{{"city", "310100"}, {"hphm", "沪B67890"}, {"hpzl", "02"},
                                                {"engineno", "CDZ005821"}, {"classno", "LFV2A21K6D4012345"}}));

  // The emission history hands the stored texts over unchanged.
  KDMKeyValueStoreManager::sharedInstance().putObject(
      json{{"carModel", ""}, {"carTypeId", "10011"}, {"carName", "A4L 2016款 1.6L 手动舒适型"}, {"createDate", "1"}},
      "trim", kVehicleEmissionTable);
  reply("EmissionQueryForV3.ashx", ok({{"Data", json::array()}}));
  auto emission = open(kHistories[1]);
  auto row = std::dynamic_pointer_cast<EmissionHistoryCell>(cell(*emission, 0));
  ASSERT_TRUE(row);
  // With an empty carModel the row shows carName instead. That is for display only: the results
  // page below still receives the empty carModel.
  EXPECT_EQ(row->carModelName(), "A4L 2016款 1.6L 手动舒适型") << "a followed car's trim name";
  ASSERT_TRUE(emission->tableView()->tapRowAtIndexPath({0, 0}));
  runUntilIdle();
  auto emissionResult = std::dynamic_pointer_cast<EmissionResultViewController>(top());
  ASSERT_TRUE(emissionResult);
  EXPECT_EQ(emissionResult->carModel(), "");
  EXPECT_EQ(emissionResult->carTypeId(), "10011");
  EXPECT_EQ(emissionResult->carName(), "A4L 2016款 1.6L 手动舒适型");
}

// A row stored before the rows kept what went out holds the form's numbers, hidden ones too: it
// asks again with the city's rule applied (北京 needs no VIN), as the query did.
TEST_F(LookupHistoryTest, AnOldRowAsksAgainWithItsCitysRule) {
  // This row has no numbersAsSent key, unlike the one in the test above. That is what makes the
  // page consult the city list before asking.
  KDMKeyValueStoreManager::sharedInstance().putObject(
      json{{"region", "京"}, {"plateNumber", "A12345"}, {"city", "北京"}, {"cityCode", "110100"},
           {"engineNumber", "EA2110897"}, {"recognizeNumber", "LSVAU2180N2183456"}, {"createDate", "1700000000.000000"}},
      "plate", kIllegalVehicleTable);
  // For 110100 the list gives classa 0 and engine 1, so the request below carries an empty classno
  // but keeps EA2110897 as engineno.
  reply("getcitys.ashx",
        R"({"cityList":[{"proince_code":"11","proince_name":"北京","series":[{"city_code":"110100","city_name":"北京","classa":"0","engine":"1"}]}]})");
  reply("trafficviolation.ashx", ok({{"city", "北京"}, {"count", 0}}));
  auto page = open(kHistories[0]);
  auto row = cell(*page, 0);
  ASSERT_TRUE(row);
  ASSERT_TRUE(driver().tap(*row));
  runUntilIdle();
  advance(1);
  ASSERT_TRUE(std::dynamic_pointer_cast<SearchIllegalResultViewController>(top()));
  EXPECT_EQ(req("trafficviolation.ashx"), (json{{"city", "110100"}, {"hphm", "京A12345"}, {"hpzl", "02"},
                                                {"engineno", "EA2110897"}, {"classno", ""}}));
}

TEST_F(LookupHistoryTest, AStoredRowThatIsNoJsonObjectShowsEmptyAndLosesNothingElse) {
  store(kHistories[0], 1);
  // Written with plain SQL because putObject takes a JSON value and could not store this text,
  // which breaks off inside a string.
  ASSERT_TRUE(KeyValueStoreTestApi::execute(
      KDMKeyValueStoreManager::sharedInstance().store(),
      "INSERT INTO t_illegal_vehicle (id, json, createdTime) VALUES ('broken', '{\"region\": \"京', '0')"));
  auto page = open(kHistories[0]);
  // The unreadable row still counts as a record, so it stays in the list and can be ticked like
  // the others.
  ASSERT_EQ(page->historyRecords().size(), 2u);
  for (int r = 0; r < 2; ++r) {
    auto row = std::dynamic_pointer_cast<SearhIllegalHistoryCell>(cell(*page, r));
    ASSERT_TRUE(row);
    // Rows are told apart by id, so the test does not depend on where the broken one is sorted.
    if (page->historyRecords()[r].itemId == "broken") {
      EXPECT_EQ(row->carPlate(), "");
      // Missing points read as 0, while a missing plate stays empty.
      EXPECT_EQ(row->cutPoint(), "扣分：0");
    } else {
      EXPECT_EQ(row->carPlate(), "京A12340");
    }
  }
}

}  // namespace
}  // namespace app::test
