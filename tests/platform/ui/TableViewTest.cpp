#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/foundation/Log.h"
#include "platform/ui/ListDriver.h"
#include "platform/ui/TableView.h"
#include "tests/platform/ui/UiFixture.h"

namespace app::test {
using namespace ::platform;
namespace {

// A list of texts, one row each (44 points high), with a log of what the table asked and told.
struct Rows : TableViewDataSource, TableViewDelegate {
  std::vector<std::string> texts;
  int answeredRows = -1;  // when set, the count answered regardless of `texts`
  std::vector<std::string> log;
  std::vector<std::shared_ptr<TableViewCell>> made;

  int numberOfRowsInSection(TableView&, int) override {
    return answeredRows >= 0 ? answeredRows : static_cast<int>(texts.size());
  }
  std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& t, IndexPath p) override {
    if (p.row >= static_cast<int>(texts.size())) return nullptr;
    auto cell = t.dequeueReusableCellWithIdentifier("row", p);
    if (cell && !cell->textLabel()->text().empty()) log.push_back("reused for " + std::to_string(p.row));
    if (cell) cell->textLabel()->setText(texts[static_cast<std::size_t>(p.row)]);
    return cell;
  }
  void willDisplayCell(TableView&, TableViewCell&, IndexPath p) override { log.push_back("show " + std::to_string(p.row)); }
  void didEndDisplayingCell(TableView&, TableViewCell&, IndexPath p) override {
    log.push_back("hide " + std::to_string(p.row));
  }
  void scrollViewDidScroll(ScrollView&) override { log.push_back("didScroll"); }
  void didSelectRowAtIndexPath(TableView&, IndexPath p) override { log.push_back("select " + std::to_string(p.row)); }
  void didDeselectRowAtIndexPath(TableView&, IndexPath p) override { log.push_back("deselect " + std::to_string(p.row)); }
};

// A cell that remembers an extra mark a page may set and counts its resets.
struct MarkedCell : TableViewCell {
  std::string mark;
  int resets = 0;
  bool editingShown = false;
  void prepareForReuse() override {
    TableViewCell::prepareForReuse();
    ++resets;
  }
  void setEditing(bool e, bool animated) override {
    TableViewCell::setEditing(e, animated);
    editingShown = e;
  }
};

class TableViewTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    for (int i = 0; i < 20; ++i) rows->texts.push_back("row " + std::to_string(i));
    table = makeView<TableView>(Rect::make(0, 0, 320, 220));  // five rows of 44 on screen
    table->registerClass<MarkedCell>("row");
    table->setDataSource(rows);
    table->setDelegate(rows);
    table->reloadData();
    rows->log.clear();
  }
  std::vector<int> visibleRows() {
    std::vector<int> out;
    for (auto p : table->indexPathsForVisibleRows()) out.push_back(p.row);
    return out;
  }
  std::shared_ptr<Rows> rows = std::make_shared<Rows>();
  std::shared_ptr<TableView> table;
};

TEST_F(TableViewTest, OnlyRowsOnScreenHaveCells) {
  EXPECT_EQ(visibleRows(), (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_NE(table->cellForRowAtIndexPath({0, 4}), nullptr);
  EXPECT_EQ(table->cellForRowAtIndexPath({0, 5}), nullptr);
  EXPECT_EQ(table->contentSize().height, 20 * 44);
  table->setContentOffset({0, 44 * 10});
  EXPECT_EQ(visibleRows(), (std::vector<int>{10, 11, 12, 13, 14}));
  EXPECT_EQ(table->cellForRowAtIndexPath({0, 0}), nullptr);
  EXPECT_EQ(table->cellForRowAtIndexPath({0, 12})->textLabel()->text(), "row 12");
  EXPECT_EQ(table->indexPathForCell(*table->cellForRowAtIndexPath({0, 12})), (IndexPath{0, 12}));
}

TEST_F(TableViewTest, ScrollingSendsWillDisplayAndDidEndDisplayingInPairs) {
  table->setContentOffset({0, 44});
  EXPECT_EQ(rows->log, (std::vector<std::string>{"hide 0", "reused for 5", "show 5", "didScroll"}));
  rows->log.clear();
  table->setContentOffset({0, 0});
  EXPECT_EQ(rows->log, (std::vector<std::string>{"hide 5", "reused for 0", "show 0", "didScroll"}));
}

TEST_F(TableViewTest, ACellScrolledOffIsHandedOutAgainAndKeepsWhatThePageSet) {
  auto first = std::dynamic_pointer_cast<MarkedCell>(table->cellForRowAtIndexPath({0, 0}));
  first->mark = "撤销换人";
  first->setSelected(true, false);
  table->setContentOffset({0, 44});
  auto reused = std::dynamic_pointer_cast<MarkedCell>(table->cellForRowAtIndexPath({0, 5}));
  EXPECT_EQ(reused, first);
  EXPECT_EQ(reused->resets, 1);
  EXPECT_EQ(reused->textLabel()->text(), "row 5");  // the fill set the text
  EXPECT_EQ(reused->mark, "撤销换人");                // nothing set the mark
  EXPECT_FALSE(reused->isSelected());
}

TEST_F(TableViewTest, ReloadDataAsksAgainWithoutAScrollEvent) {
  table->setContentOffset({0, 100});
  rows->log.clear();
  rows->texts.resize(3);
  table->reloadData();
  EXPECT_EQ(table->contentOffset().y, 100);
  EXPECT_EQ(std::count(rows->log.begin(), rows->log.end(), "didScroll"), 0);
  EXPECT_EQ(table->contentSize().height, 3 * 44);
  EXPECT_EQ(visibleRows(), (std::vector<int>{2}));
}

TEST_F(TableViewTest, NullCellsForRowsTheCountPromisedAreReplacedByBlankCells) {
  LogCapture warnings;
  rows->texts.resize(2);
  rows->answeredRows = 5;
  table->reloadData();
  ASSERT_EQ(table->visibleCells().size(), 5u);
  EXPECT_EQ(table->cellForRowAtIndexPath({0, 1})->textLabel()->text(), "row 1");
  EXPECT_EQ(table->cellForRowAtIndexPath({0, 4})->textLabel()->text(), "");
  EXPECT_FALSE(warnings.lines().empty());
}

TEST_F(TableViewTest, DeleteRowsMovesTheLaterRowsUp) {
  auto kept = table->cellForRowAtIndexPath({0, 3});
  rows->texts.erase(rows->texts.begin() + 1);
  table->deleteRowsAtIndexPaths({{0, 1}}, TableViewRowAnimation::Left);
  EXPECT_EQ(table->numberOfRowsInSection(0), 19);
  EXPECT_EQ(table->cellForRowAtIndexPath({0, 2}), kept);
  EXPECT_EQ(table->cellForRowAtIndexPath({0, 4})->textLabel()->text(), "row 5");
  EXPECT_EQ(std::count(rows->log.begin(), rows->log.end(), "hide 1"), 1);
}

TEST_F(TableViewTest, DeleteWithCountsThatDoNotAddUpReloadsInstead) {
  LogCapture warnings;
  struct Case {
    const char* name;
    std::vector<IndexPath> deleted;
    int removeFromData;
  } cases[] = {
      {"data unchanged", {{0, 1}}, 0},
      {"two removed, one deleted", {{0, 1}}, 2},
      {"row out of range", {{0, 40}}, 1},
      {"section out of range", {{3, 0}}, 1},
      {"same row twice", {{0, 1}, {0, 1}}, 2},
  };
  for (const auto& c : cases) {
    rows->texts.erase(rows->texts.begin(), rows->texts.begin() + c.removeFromData);
    table->deleteRowsAtIndexPaths(c.deleted, TableViewRowAnimation::Left);
    EXPECT_EQ(table->numberOfRowsInSection(0), static_cast<int>(rows->texts.size())) << c.name;
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 0})->textLabel()->text(), rows->texts[0]) << c.name;
  }
  EXPECT_EQ(warnings.lines().size(), std::size(cases));
}

TEST_F(TableViewTest, TapSelectsThroughTheDelegateAndDeselectsTheOldRow) {
  ASSERT_TRUE(ListDriver::selectRow(*table, {0, 1}));
  ASSERT_TRUE(ListDriver::selectRow(*table, {0, 3}));
  EXPECT_EQ(rows->log, (std::vector<std::string>{"select 1", "deselect 1", "select 3"}));
  EXPECT_TRUE(table->cellForRowAtIndexPath({0, 3})->isSelected());
  EXPECT_FALSE(table->cellForRowAtIndexPath({0, 1})->isSelected());
  EXPECT_FALSE(ListDriver::selectRow(*table, {0, 12}));  // off screen

  // A tap through the window lands on the row under the finger.
  auto window = Window::make();
  window->addSubview(table);
  window->touchDown({100, 44 * 2 + 10});
  window->touchUp({100, 44 * 2 + 10});
  EXPECT_EQ(rows->log.back(), "select 2");
}

TEST_F(TableViewTest, EditingReachesCellsAndDecidesSelection) {
  table->setEditing(true, false);
  EXPECT_TRUE(std::dynamic_pointer_cast<MarkedCell>(table->cellForRowAtIndexPath({0, 0}))->editingShown);
  table->setContentOffset({0, 44 * 8});
  EXPECT_TRUE(std::dynamic_pointer_cast<MarkedCell>(table->cellForRowAtIndexPath({0, 12}))->editingShown);
  EXPECT_FALSE(ListDriver::selectRow(*table, {0, 9}));  // no selection while editing by default

  table->setAllowsMultipleSelectionDuringEditing(true);
  ListDriver::selectRow(*table, {0, 9});
  ListDriver::selectRow(*table, {0, 10});
  ListDriver::selectRow(*table, {0, 9});
  EXPECT_EQ(table->indexPathsForSelectedRows(), (std::vector<IndexPath>{{0, 10}}));
  table->setEditing(false, false);
  EXPECT_TRUE(table->indexPathsForSelectedRows().empty());
  EXPECT_FALSE(std::dynamic_pointer_cast<MarkedCell>(table->cellForRowAtIndexPath({0, 10}))->editingShown);
}

TEST_F(TableViewTest, ScrollToRowPutsItAtTheTopWithinTheContent) {
  table->scrollToRowAtIndexPath({0, 6}, TableViewScrollPosition::Top, false);
  EXPECT_EQ(table->contentOffset().y, 6 * 44);
  table->scrollToRowAtIndexPath({0, 19}, TableViewScrollPosition::Top, false);
  EXPECT_EQ(table->contentOffset().y, 20 * 44 - 220);
  EXPECT_EQ(table->indexPathsForVisibleRows().back(), (IndexPath{0, 19}));
}

TEST_F(TableViewTest, HeadersFootersAndTableHeaderShiftTheRows) {
  struct Sections : Rows {
    int numberOfSectionsInTableView(TableView&) override { return 2; }
    int numberOfRowsInSection(TableView&, int) override { return 2; }
    std::string titleForHeaderInSection(TableView&, int s) override { return s == 0 ? "A" : ""; }
    double heightForFooterInSection(TableView&, int) override { return 0; }
    double heightForRowAtIndexPath(TableView&, IndexPath p) override { return p.section == 1 ? 50 : kTableAutomaticDimension; }
  };
  auto sections = std::make_shared<Sections>();
  sections->texts = {"x", "y"};
  table->setDataSource(sections);
  table->setDelegate(sections);
  table->setTableHeaderView(makeView<View>(Rect::make(0, 0, 320, 30)));
  table->reloadData();
  EXPECT_EQ(table->rectForRowAtIndexPath({0, 0}), Rect::make(0, 30 + 22, 320, 44));
  EXPECT_EQ(table->rectForRowAtIndexPath({1, 0}), Rect::make(0, 30 + 22 + 88, 320, 50));
  EXPECT_EQ(table->contentSize().height, 30 + 22 + 88 + 100);
  auto header = std::dynamic_pointer_cast<Label>(table->headerViewForSection(0));
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(header->text(), "A");
  EXPECT_EQ(table->headerViewForSection(1), nullptr);
}

TEST_F(TableViewTest, ReregisteringAnIdentifierReplacesTheEarlierOne) {
  LayoutRegistry::registerLayout("GridCell", [] {
    LayoutObjects objects;
    auto cell = makeView<TableViewCell>();
    cell->setTag(7);
    objects.topLevel = {makeView<View>(), cell};
    return objects;
  });
  table->registerNib("GridCell", "row");
  table->registerClass<TableViewCell>("fresh");
  table->registerNib("GridCell", "fresh");
  auto cell = table->dequeueReusableCellWithIdentifier("fresh", {0, 0});
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->tag(), 7);
  EXPECT_EQ(cell->reuseIdentifier(), "fresh");
  EXPECT_EQ(table->dequeueReusableCellWithIdentifier("unknown", {0, 0}), nullptr);
  LayoutRegistry::reset();
}

}  // namespace
}  // namespace app::test
