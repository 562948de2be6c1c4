// The result page's rows, its history record on the reply's head, and the history page's order,
// re-opening and edit mode.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/store/KeyValueStoreManager.h"
#include "core/util/Function.h"
#include "platform/foundation/Dates.h"
#include "tests/support/AppTestBase.h"
#include "tests/valuation/ValuationFixture.h"
#include "ui/NoInfoView.h"
#include "valuation/AsynCheckPriceHandle.h"
#include "valuation/CarValuationHistoryCell.h"
#include "valuation/CarValuationHistoryController.h"
#include "valuation/CarValuationResultCell.h"
#include "valuation/CarValuationResultController.h"
#include "valuation/CarValuationWaitingCell.h"

namespace app::test {
namespace {

// Each message ends with it, the last one too, because a body without the final separator gives no
// records.
constexpr char kHistorySep[] = "**<br>**";

// The address can be replaced, so that a test can build a source without a link or with one that
// is not a web address. The values are placed into the JSON unescaped and must not contain quotes.
std::string source(const std::string& name, const std::string& b2c, const std::string& b2b, const std::string& c2b,
                   const std::string& url = "http://src/page") {
  return R"({"msgtype":1,"data":{"b2c":")" + b2c + R"(","b2b":")" + b2b + R"(","c2b":")" + c2b + R"(","name":")" +
         name + R"(","logo":"","displayurl":")" + url + R"("}})" + kHistorySep;
}

// mileageType is the row of the band counted from zero, so "1" goes with the text 1-3万公里. A test
// that passes another type leaves that text as it is.
std::shared_ptr<CarValuationStoreModel> record(const std::string& trim, const std::string& mileageType = "1") {
  auto r = std::make_shared<CarValuationStoreModel>();
  r->fld_trimid = "100101";
  r->fld_trim = trim;
  r->cityid = "110100";
  r->cityname = "北京";
  r->province = "北京";
  r->loginTime = "2014-5-1";
  r->mileage = "1-3万公里";
  r->mileageType = mileageType;
  r->checkDate = "2026-12-12";
  return r;
}

class ResultPageTest : public ValuationTest {
 protected:
  // A test may end with its price request still open. The shared handle would carry it into the
  // next test, so it is cancelled while the fixture still stands.
  void TearDown() override {
    AsynCheckPriceHandle::sharedInstance().cancelRequest();
    ValuationTest::TearDown();
  }
  // The fields are set before the page is shown, because the page sends its price request from
  // them on opening. The push type decides whether the reply's head stores the record.
  std::shared_ptr<CarValuationResultController> open(int64_t pushType = CarValuationResultController::kPushFromForm) {
    auto page = std::make_shared<CarValuationResultController>();
    page->carModelMessageSrtring = "速腾 2016款 1.6L 手动舒适型";
    page->carAddressAndLoginDateMessageString = "2014年5月上牌 1-3万公里 北京";
    page->cartrimid = "100101";
    page->buycardate = "2014-5-1";
    page->mileage = "2";
    page->cityid = "110100";
    page->cityname = "北京";
    page->carStoreModel = record("速腾");
    page->pushTypeFromController = pushType;
    return show(page);
  }
  // Call it right after opening a page: it takes the newest pending request, which is then the
  // page's price request.
  std::shared_ptr<platform::HttpOperation> exchange() {
    auto pending = http().pending();
    return pending.empty() ? nullptr : pending.back();
  }
  std::size_t storedRows() {
    // The table is read afresh for each count. The result is dereferenced directly, so this needs
    // a store that can be read.
    return KDMKeyValueStoreManager::sharedInstance().getAllItemsFromTable(kCheckCarValuationTable, false)->size();
  }
  template <class Cell>
  std::shared_ptr<Cell> row(const CarValuationResultController& page, int r) {
    // Prices are in section 1 and their rows start at 1. The cast gives null when another kind of
    // cell stands there, which is how the tests tell waiting rows from filled ones.
    return std::dynamic_pointer_cast<Cell>(page.mainTableView()->cellForRowAtIndexPath({1, r}));
  }
};

TEST_F(ResultPageTest, RowsWaitUntilTheWholeReplyAndShowAtMostThreeSources) {
  struct Case {
    const char* name;
    int sources;
    int shown;
  } cases[] = {{"two", 2, 2}, {"four", 4, 3}};
  for (const auto& c : cases) {
    auto page = open();
    auto op = exchange();
    ASSERT_TRUE(op) << c.name;
    EXPECT_EQ(op->request().fields[0].first, "token");
    // The position is checked together with the value, so moving a field in the request breaks
    // this line.
    EXPECT_EQ(op->request().fields[6], (std::pair<std::string, std::string>{"userid", "10086"}));
    std::string body;
    for (int i = 0; i < c.sources; ++i) body += source("源" + std::to_string(i), "18", "12.5", "3");
    op->postResponseHead({200, {}, ""});
    // The messages are equally long, so half the body ends exactly after a whole message and its
    // separator. One source, or two of four, could already be read at this point, and the rows
    // must still wait.
    op->postBodyPiece(body.substr(0, body.size() / 2));
    advance(0);
    for (int r = 1; r <= 3; ++r) EXPECT_TRUE(row<CarValuationWaitingCell>(*page, r)) << c.name << " before the end";
    op->postBodyPiece(body.substr(body.size() / 2));
    op->postResponse({200, {}, body});
    advance(0);
    for (int r = 1; r <= 3; ++r) {
      // With two sources the third row holds no result cell; with four, the fourth is left out and
      // the three rows are filled.
      EXPECT_EQ(row<CarValuationResultCell>(*page, r) != nullptr, r <= c.shown) << c.name << " row " << r;
    }
    // The page is closed before the next case, so that the next one opens with its own request.
    root_->dismissViewControllerAnimated(false);
    advance(1);
  }
}

TEST_F(ResultPageTest, PricesShowAsDashOrFiveWideAndOnlyWebAddressesOpen) {
  // Zero is how a missing price reaches the cell, so it is shown as a dash just like an absent
  // one.
  EXPECT_EQ(CarValuationResultCell::priceText("0.00"), "-");
  EXPECT_EQ(CarValuationResultCell::priceText(std::nullopt), "-");
  EXPECT_EQ(CarValuationResultCell::priceText("12.50"), "12.50");
  // Four characters are padded with one space in front, which lines "3.00" up with "12.50".
  EXPECT_EQ(CarValuationResultCell::priceText("3.00"), " 3.00");

  auto page = open();
  auto op = exchange();
  // The first source has a web address, the second none and the third one that is not http. Its
  // retail price "0" becomes "0.00" in the record and then a dash in the cell.
  const std::string body = source("车300", "0", "12.50", "3.00") + source("精真估", "9", "8", "7", "") +
                           source("公平价", "9", "8", "7", "ftp://x");
  op->postResponseHead({200, {}, ""});
  op->postBodyPiece(body);
  op->postResponse({200, {}, body});
  advance(0);
  auto first = row<CarValuationResultCell>(*page, 1);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->retailPriceLable->text(), "-");
  EXPECT_EQ(first->middlePriceLable->text(), "12.50");
  EXPECT_EQ(first->buyPriceLable->text(), " 3.00");
  EXPECT_FALSE(first->extendImageView->isHidden());
  EXPECT_TRUE(row<CarValuationResultCell>(*page, 2)->extendImageView->isHidden());
  EXPECT_TRUE(row<CarValuationResultCell>(*page, 3)->extendImageView->isHidden());
  // The row with the web address is tapped last. The one opened address then shows that the taps
  // on the other two did nothing.
  for (int r : {3, 2, 1}) page->mainTableView()->tapRowAtIndexPath({1, r});
  EXPECT_EQ(platform::environment().openedURLs(), (std::vector<std::string>{"http://src/page"}));
}

TEST_F(ResultPageTest, ANewValuationIsStoredOnTheHeadEvenWhenThePricesThenFail) {
  auto page = open();
  auto op = exchange();
  op->postResponseHead({200, {}, ""});
  // The head is delivered by itself, so the row counted next was stored before any price arrived.
  advance(0);
  EXPECT_EQ(storedRows(), 1u);
  op->postError({platform::HttpError::Kind::ConnectionLost, 0, "lost", {}});
  advance(0);
  // The failure gives six placeholders; the page shows the first three of them as result cells
  // with dashes, not as rows that wait on.
  ASSERT_EQ(page->priceDataArray()->size(), 6u);
  for (int r = 1; r <= 3; ++r) {
    auto cell = row<CarValuationResultCell>(*page, r);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->retailPriceLable->text(), "-");
    EXPECT_EQ(cell->netNameLable->text(), "");
  }
}

TEST_F(ResultPageTest, NothingIsStoredWhenReopenedOrLeftBeforeTheHead) {
  open(CarValuationResultController::kPushFromHistory);
  // The same head stores a record for a page opened from the form. Here the push type from the
  // history prevents it.
  exchange()->postResponseHead({200, {}, ""});
  advance(0);
  EXPECT_EQ(storedRows(), 0u);
  root_->dismissViewControllerAnimated(false);
  advance(1);

  open();
  auto op = exchange();
  root_->dismissViewControllerAnimated(false);  // leaving cancels the exchange
  advance(1);
  // The head arrives after the page has gone. The cancelled exchange has to drop it, or a
  // valuation the user left would appear in the history.
  op->postResponseHead({200, {}, ""});
  advance(0);
  EXPECT_EQ(storedRows(), 0u);
}

TEST_F(ResultPageTest, AStoreThatCannotWriteShowsAMessageAndKeepsThePage) {
  // The folder is removed first, because a file cannot take its name while it exists.
  std::filesystem::remove_all(dataFolder() / "Documents");
  std::filesystem::create_directories(dataFolder());
  {
    // Opening the stream is enough to create the file, and the end of the block closes it before
    // the page opens.
    std::ofstream blocker(dataFolder() / "Documents");  // a file where the folder should be
  }
  auto page = open();
  exchange()->postResponseHead({200, {}, ""});
  advance(0);
  EXPECT_TRUE(driver_->findByText("估价记录保存失败"));
  // A failed write costs only the history record: the page stays open.
  EXPECT_EQ(top(), page);
}

class HistoryPageTest : public ResultPageTest {
 protected:
  // The id is the key of the row, so two records with the same id would be one. The tests write it
  // like a creation time, year to second, rising with each record.
  void store(const std::string& trim, const std::string& id, const std::string& mileageType = "1") {
    auto r = record(trim, mileageType);
    KDMKeyValueStoreManager::sharedInstance().putObject(r->dictionaryFromProperties(), id, kCheckCarValuationTable);
  }
  std::shared_ptr<CarValuationHistoryController> openHistory() {
    auto page = show(std::make_shared<CarValuationHistoryController>());
    advance(0.1);
    return page;
  }
  // Reads the page's data and not its cells, so rows outside the visible part count too. A record
  // without a trim gives an empty text.
  std::vector<std::string> shownTrims(const CarValuationHistoryController& page) {
    std::vector<std::string> trims;
    for (const auto& item : page.requestDataArray()) trims.push_back(platform::stringForKey(item.itemObject, "fld_trim").value_or(""));
    return trims;
  }
};

TEST_F(HistoryPageTest, ListsTheTenNewestFirstAndAnEmptyStoreShowsTheEmptyState) {
  auto empty = openHistory();
  EXPECT_TRUE(empty->mainTableView()->viewWithTag(kNoInfoTextTag));
  EXPECT_TRUE(empty->editButton()->isHidden());
  root_->dismissViewControllerAnimated(false);
  advance(1);

  // Adding 10 keeps the last part at two digits, so the ids run from 20261212120011 to
  // 20261212120021 with equal length. Of the eleven records the oldest, 车1, must drop out.
  for (int i = 1; i <= 11; ++i) store("车" + std::to_string(i), "202612121200" + std::to_string(10 + i));
  auto page = openHistory();
  EXPECT_EQ(shownTrims(*page), (std::vector<std::string>{"车11", "车10", "车9", "车8", "车7", "车6", "车5", "车4", "车3", "车2"}));
  EXPECT_FALSE(page->editButton()->isHidden());
  auto cell = std::dynamic_pointer_cast<CarValuationHistoryCell>(page->mainTableView()->cellForRowAtIndexPath({0, 0}));
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->carOtherMsgLable->text(), "2014年5月上牌   1-3万公里   北京");
  // The bottom line keeps the layout's text whatever the record's valuation day.
  for (const auto& checkDate : {std::optional<std::string>("2026-12-12"), std::optional<std::string>(""),
                                std::optional<std::string>()}) {
    CarValuationStoreModel record;
    record.fld_trim = "车";
    record.loginTime = "2014-5-1";
    record.checkDate = checkDate;
    // The same cell is filled three times, so a text left from the fill before would also be
    // noticed if the caption depended on the record.
    cell->fillCarValuationHistoryCellWithRow(0, false, false, record, nullptr);
    EXPECT_EQ(cell->checkDateLable->text(), CarValuationHistoryCell::kCheckDateCaption) << checkDate.value_or("<absent>");
  }
  // The month is taken as it is written: "06" keeps its zero, while "2014-5-1" above gives 5月. A
  // text that is no date passes through unchanged.
  EXPECT_EQ(CarValuationHistoryCell::registrationText("2015-06-9"), "2015年06月上牌");
  EXPECT_EQ(CarValuationHistoryCell::registrationText("未上牌"), "未上牌");
}

TEST_F(HistoryPageTest, ReopeningAsksAgainWithTheBandNumberAndStoresNothing) {
  store("速腾", "20261212120001", "1");
  auto page = openHistory();
  ASSERT_TRUE(page->mainTableView()->tapRowAtIndexPath({0, 0}));
  advance(1);
  auto result = std::dynamic_pointer_cast<CarValuationResultController>(top());
  ASSERT_TRUE(result);
  // The record holds band row "1" and the request needs the number counted from one, so "2" is
  // sent.
  EXPECT_EQ(result->mileage, "2");
  // On this page the day is cut from the stored date and the rest is kept with its dash, unlike
  // the 2014年5月 of the history row.
  EXPECT_EQ(result->carAddressAndLoginDateMessageString, "1-3万公里 2014-5上牌 北京");
  EXPECT_EQ(result->pushTypeFromController, CarValuationResultController::kPushFromHistory);
  exchange()->postResponseHead({200, {}, ""});
  advance(0);
  // The count stays at the one record stored above: opening it again must not add a second.
  EXPECT_EQ(storedRows(), 1u);
}

TEST_F(HistoryPageTest, TicksRowsDeletesThemAndLeavesEditModeWhenAllAreGone) {
  for (int i = 1; i <= 4; ++i) store("车" + std::to_string(i), "2026121212000" + std::to_string(i));
  auto page = openHistory();
  page->deleteData();  // nothing ticked: nothing happens
  EXPECT_EQ(page->requestDataArray().size(), 4u);

  page->clickEditButton();
  advance(1);
  EXPECT_DOUBLE_EQ(page->tablviewToBottomConstraint(), 79);
  // The rows run newest first: 车4, 车3, 车2, 车1. Row 3 is therefore 车1 and row 1 is 车3.
  ASSERT_TRUE(page->mainTableView()->tapRowAtIndexPath({0, 3}));
  ASSERT_TRUE(page->mainTableView()->tapRowAtIndexPath({0, 1}));
  // The ticks are kept as row numbers in the order of the taps, not sorted.
  EXPECT_EQ(page->selectedDataArray(), (std::vector<std::string>{"3", "1"}));
  EXPECT_EQ(page->confirmDeleteButton()->titleForState(platform::ControlState::Normal), "确认删除（2）");
  page->deleteData();
  advance(1);
  // The numbers refer to the list as it was when ticked; without 车1 and 车3, the rows 车4 and 车2
  // remain in their order.
  EXPECT_EQ(shownTrims(*page), (std::vector<std::string>{"车4", "车2"}));
  EXPECT_FALSE(page->selectAllItemButton()->isSelected());
  // Deleting some of the rows keeps edit mode on, so that more can be ticked.
  EXPECT_TRUE(page->isEditState());

  page->clickSelectAllButton();
  EXPECT_TRUE(page->selectAllItemButton()->isSelected());
  EXPECT_EQ(page->selectedDataArray().size(), 2u);
  page->deleteData();
  advance(1);
  EXPECT_TRUE(page->requestDataArray().empty());
  // With no row left there is nothing to edit, so the page leaves edit mode by itself and shows
  // the empty state.
  EXPECT_FALSE(page->isEditState());
  EXPECT_TRUE(page->mainTableView()->viewWithTag(kNoInfoTextTag));
  EXPECT_EQ(storedRows(), 0u);
}

// Gives these tests a suite name of their own on the plain app fixture, as they need neither a
// page nor a price request.
class CarValuationStoreModelTest : public AppTestBase {};

TEST_F(CarValuationStoreModelTest, AValuationIsOneRowPerSecondOfItsCreation) {
  // 1466073000 seconds are 10:30:00 on 16 June 2016 in UTC, which gives the id 20160616103000.
  platform::environment().setNow(1466073000);
  // The id is written in the device's time zone, so the zone is fixed here; elsewhere the same
  // moment would give another hour.
  platform::setDeviceTimeZone("UTC");
  CarValuationStoreModel valuation;
  EXPECT_EQ(valuation.storeId(), "20160616103000");
  // The part of a second is cut off, not rounded: 0.9 must not lead to 103001.
  platform::environment().setNow(1466073000.9);
  EXPECT_EQ(valuation.storeId(), "20160616103000");  // the same second: the same row
  // The zone applies to the whole process, so it is put back for the tests that follow.
  platform::resetDeviceTimeZone();
}

}  // namespace
}  // namespace app::test
