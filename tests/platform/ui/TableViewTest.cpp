/*
 * Checks how a table view shows, reuses, reloads, deletes, selects and swipes its rows. A scripted
 * list of twenty 44-point rows is both data source and delegate of a table 220 points high, and
 * its display, scroll, selection and editing callbacks add lines to one log. A test acts on the
 * table, then compares that log, the visible rows and the cells themselves. The list's data is
 * changed before the table is told, because the table takes its counts from the list. The swipe
 * tests put the same table in a window under a page with a pan and drive it by touches, while the
 * form test builds its own window to follow focus and typing through reloads.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "platform/foundation/Log.h"
#include "platform/ui/Control.h"
#include "platform/ui/Gesture.h"
#include "platform/ui/ListDriver.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/Window.h"
#include "tests/platform/ui/UiFixture.h"

namespace app::test {
using namespace ::platform;
namespace {

// A list of texts, one row each (44 points high), with a log of what the table asked and told.
struct Rows : TableViewDataSource, TableViewDelegate {
  std::vector<std::string> texts;
  int answeredRows = -1;  // when set, the count answered regardless of `texts`
  // Entries are a word and a row number, such as "hide 0", or the bare "didScroll". Tests compare
  // whole entries and their order, and edits() picks them out by how they begin, so a change of
  // wording here changes the expectations below.
  std::vector<std::string> log;
  std::vector<std::shared_ptr<TableViewCell>> made;

  int numberOfRowsInSection(TableView&, int) override {
    // Zero counts as set, since only a negative number falls back to the size of `texts`.
    return answeredRows >= 0 ? answeredRows : static_cast<int>(texts.size());
  }
  std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& t, IndexPath p) override {
    // Reached when `answeredRows` promises more than `texts` holds: with 2 texts and 5 rows
    // answered, rows 2, 3 and 4 get null here.
    if (p.row >= static_cast<int>(texts.size())) return nullptr;
    auto cell = t.dequeueReusableCellWithIdentifier("row", p);
    // A cell that already carries text has shown a row before, so this must look at the label
    // before the next step fills it.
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

  // Swipe to delete: the rows from `firstEditable` on may be edited, in the style given.
  int firstEditable = 0;
  TableViewCellEditingStyle style = TableViewCellEditingStyle::Delete;
  // With `firstEditable` at 3, rows 0 to 2 refuse editing; at 0 the whole list may be edited.
  bool canEditRowAtIndexPath(TableView&, IndexPath p) override { return p.row >= firstEditable; }
  TableViewCellEditingStyle editingStyleForRowAtIndexPath(TableView&, IndexPath) override { return style; }
  void commitEditingStyle(TableView& t, TableViewCellEditingStyle s, IndexPath p) override {
    // Logged before the style is looked at and before the row goes, so the entry comes ahead of
    // whatever the deletion itself sends.
    log.push_back("commit " + std::to_string(p.row));
    if (s != TableViewCellEditingStyle::Delete) return;
    // The data loses the row first: the table asks for the count again while deleting, and a count
    // that had not dropped by one would make it reload instead of moving the rows.
    texts.erase(texts.begin() + p.row);
    t.deleteRowsAtIndexPaths({p}, TableViewRowAnimation::Top);
  }
  void willBeginEditingRowAtIndexPath(TableView&, IndexPath p) override { log.push_back("begin " + std::to_string(p.row)); }
  void didEndEditingRowAtIndexPath(TableView&, IndexPath p) override { log.push_back("end " + std::to_string(p.row)); }
};

// A cell that remembers an extra mark a page may set and counts its resets.
struct MarkedCell : TableViewCell {
  // prepareForReuse() leaves this alone, so a mark set for one row is still there when the cell
  // serves another.
  std::string mark;
  int resets = 0;
  bool editingShown = false;
  void prepareForReuse() override {
    // The base class clears its own state here, the selection included; without this call a reused
    // cell would come back selected.
    TableViewCell::prepareForReuse();
    ++resets;
  }
  void setEditing(bool e, bool animated) override {
    TableViewCell::setEditing(e, animated);
    // Kept apart from the base class's state, so a test can tell that the table passed its editing
    // mode on to this very cell.
    editingShown = e;
  }
};

class TableViewTest : public UiTest {
 protected:
  void SetUp() override {
    // The base fixture is set up before any view is made.
    UiTest::SetUp();
    for (int i = 0; i < 20; ++i) rows->texts.push_back("row " + std::to_string(i));
    table = makeView<TableView>(Rect::make(0, 0, 320, 220));  // five rows of 44 on screen
    // Must come before reloadData(), which makes the list dequeue "row": an identifier nobody
    // registered yields null, and the rows would be blank.
    table->registerClass<MarkedCell>("row");
    table->setDataSource(rows);
    table->setDelegate(rows);
    table->reloadData();
    // The first fill logs a "show" for the rows on screen; dropping those leaves each test with
    // only the events it causes.
    rows->log.clear();
  }
  // Keeps the row numbers and drops the sections, which is enough for a list with a single
  // section.
  std::vector<int> visibleRows() {
    std::vector<int> out;
    for (auto p : table->indexPathsForVisibleRows()) out.push_back(p.row);
    return out;
  }
  std::shared_ptr<Rows> rows = std::make_shared<Rows>();
  std::shared_ptr<TableView> table;
};

TEST_F(TableViewTest, OnlyRowsOnScreenHaveCells) {
  // Row 5 starts at 5 * 44 = 220, exactly the table's bottom edge, so it is not on screen and has
  // no cell.
  EXPECT_EQ(visibleRows(), (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_NE(table->cellForRowAtIndexPath({0, 4}), nullptr);
  EXPECT_EQ(table->cellForRowAtIndexPath({0, 5}), nullptr);
  EXPECT_EQ(table->contentSize().height, 20 * 44);
  // At 440 the table covers 440 to 880 - 220 = 660 points: row 10 starts at the top edge and row
  // 15 would start at the bottom one.
  table->setContentOffset({0, 44 * 10});
  EXPECT_EQ(visibleRows(), (std::vector<int>{10, 11, 12, 13, 14}));
  EXPECT_EQ(table->cellForRowAtIndexPath({0, 0}), nullptr);
  EXPECT_EQ(table->cellForRowAtIndexPath({0, 12})->textLabel()->text(), "row 12");
  // Looks the cell up by its path and the path up by the cell, which must agree after scrolling
  // has moved cells between rows.
  EXPECT_EQ(table->indexPathForCell(*table->cellForRowAtIndexPath({0, 12})), (IndexPath{0, 12}));
}

TEST_F(TableViewTest, ScrollingSendsWillDisplayAndDidEndDisplayingInPairs) {
  table->setContentOffset({0, 44});
  // The order matters: row 0 leaves before row 5 is asked for, so its cell is free to be handed
  // out again, and the scroll is reported only once the cells are in place.
  EXPECT_EQ(rows->log, (std::vector<std::string>{"hide 0", "reused for 5", "show 5", "didScroll"}));
  rows->log.clear();
  table->setContentOffset({0, 0});
  EXPECT_EQ(rows->log, (std::vector<std::string>{"hide 5", "reused for 0", "show 0", "didScroll"}));
}

TEST_F(TableViewTest, ACellScrolledOffIsHandedOutAgainAndKeepsWhatThePageSet) {
  auto first = std::dynamic_pointer_cast<MarkedCell>(table->cellForRowAtIndexPath({0, 0}));
  first->mark = "撤销换人";
  // Set on the cell itself and not through the table, so only the reset on reuse can take it off.
  first->setSelected(true, false);
  table->setContentOffset({0, 44});
  auto reused = std::dynamic_pointer_cast<MarkedCell>(table->cellForRowAtIndexPath({0, 5}));
  EXPECT_EQ(reused, first);
  // One reuse gives one reset; the cell's first use for row 0 did not count as one.
  EXPECT_EQ(reused->resets, 1);
  EXPECT_EQ(reused->textLabel()->text(), "row 5");  // the fill set the text
  EXPECT_EQ(reused->mark, "撤销换人");                // nothing set the mark
  EXPECT_FALSE(reused->isSelected());
}

TEST_F(TableViewTest, ReloadDataAsksAgainWithoutAScrollEvent) {
  table->setContentOffset({0, 100});
  rows->log.clear();
  // Eight rows are 352 points, so the furthest offset is 352 - 220 = 132 and the place at 100
  // stays valid.
  rows->texts.resize(8);
  table->reloadData();
  EXPECT_EQ(table->contentOffset().y, 100);
  EXPECT_EQ(std::count(rows->log.begin(), rows->log.end(), "didScroll"), 0);
  EXPECT_EQ(table->contentSize().height, 8 * 44);
  // From 100 to 320 points the screen cuts through row 2 (88 to 132) and row 7 (308 to 352), so
  // six rows show in part or whole.
  EXPECT_EQ(visibleRows(), (std::vector<int>{2, 3, 4, 5, 6, 7}));
}

// A list reloaded shorter while it shows a place past its new end (its first page again after
// the dealer scrolled through three) comes back within its rows, its last rows on the screen, as
// a phone's does; a list still long enough for its place stays where it is, and a finger still
// pulling the list keeps it where it pulls until it lets go.
TEST_F(TableViewTest, AListReloadedShorterThanItsPlaceComesBackWithinItsRows) {
  struct Case {
    const char* name;
    double offset;
    int rowsLeft;
    // The furthest offset for the rows left, or 0 when they do not fill the screen: 8 rows give
    // 352 - 220 = 132, while 3 rows are only 132 points high.
    double offsetAfter;
    std::vector<int> shown;
  } cases[] = {{"the first page again, from far down", 44 * 15, 8, 8 * 44 - 220, {3, 4, 5, 6, 7}},
               {"fewer rows than the screen holds", 44 * 15, 3, 0, {0, 1, 2}},
               {"no rows at all", 44 * 15, 0, 0, {}},
               {"still long enough for the place", 44 * 2, 10, 44 * 2, {2, 3, 4, 5, 6}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The case before cut the list, so it is filled and reloaded again; otherwise there would be
    // no content at the offset set next.
    rows->texts.clear();
    for (int i = 0; i < 20; ++i) rows->texts.push_back("row " + std::to_string(i));
    table->reloadData();
    table->setContentOffset({0, c.offset});
    rows->texts.resize(static_cast<std::size_t>(c.rowsLeft));
    table->reloadData();
    EXPECT_EQ(table->contentOffset().y, c.offsetAfter);
    EXPECT_EQ(visibleRows(), c.shown);
    for (int row : c.shown) {
      auto cell = table->cellForRowAtIndexPath({0, row});
      ASSERT_TRUE(cell);
      EXPECT_EQ(cell->textLabel()->text(), "row " + std::to_string(row));
    }
  }

  rows->texts.clear();
  for (int i = 0; i < 20; ++i) rows->texts.push_back("row " + std::to_string(i));
  table->reloadData();
  table->setContentOffset({0, 44 * 15});
  ASSERT_TRUE(table->beginDragging());
  // Twenty rows allow an offset of 660 at most, so this pull takes the list 10 points past its
  // end, to 670.
  ASSERT_TRUE(table->dragBy(0, -10));
  rows->texts.resize(8);
  table->reloadData();
  EXPECT_EQ(table->contentOffset().y, 44 * 15 + 10) << "moved under the finger";
  table->endDragging();
  // The way back to 132 is played out over time, so the clock has to run before the offset is
  // read.
  ListDriver::runClock(2);
  EXPECT_EQ(table->contentOffset().y, 8 * 44 - 220) << "back within the rows once let go";
}

// A form in a table, as the pages build one: one cell of its own per row, its text fields filled
// from the page's model each time the table asks for the cell, and the table reloaded as a
// field's editing ends and as a reply lands. The field being typed keeps its row on the screen,
// the focus and what was typed, whatever reloads the table meanwhile; one that another cell
// replaces goes, its editing ending as it leaves.
struct FormRows : TableViewDataSource, TextFieldDelegate {
  // The cells, fields and model share one index, the row: field i sits in cell i and shows
  // model[i].
  std::vector<std::shared_ptr<TableViewCell>> cells;
  std::vector<std::shared_ptr<TextField>> fields;
  std::vector<std::string> model;
  // Weak, so the form does not keep its table alive; it is locked at each use, and a field that
  // ends editing after the table has gone just skips the reload.
  std::weak_ptr<TableView> table;
  bool replaceFirst = false;  // the first row gets a cell of another kind

  FormRows() {
    for (int i = 0; i < 3; ++i) {
      auto cell = std::make_shared<TableViewCell>();
      auto field = makeView<TextField>(Rect::make(10, 5, 300, 34));
      cell->contentView()->addSubview(field);
      cells.push_back(cell);
      fields.push_back(field);
      model.emplace_back();
    }
  }
  int numberOfRowsInSection(TableView&, int) override { return 3; }
  std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView&, IndexPath p) override {
    // Makes a new cell at each call and leaves cells[0] untouched, so the old cell and the field
    // inside it are no longer part of what the table is given.
    if (p.row == 0 && replaceFirst) return std::make_shared<TableViewCell>();
    const auto row = static_cast<std::size_t>(p.row);
    // While a field is being typed in, its model entry still holds the older text, as
    // textFieldDidEndEditing() is what copies the typing over. A reload in between therefore
    // offers the field outdated text.
    fields[row]->setText(model[row]);  // the page shows its model, as a reload asks
    return cells[row];
  }
  void textFieldDidEndEditing(TextField& f) override {
    for (std::size_t i = 0; i < fields.size(); ++i) {
      // Saved before the reload below, because that reload fills the fields from the model and
      // would otherwise put the old text back.
      if (fields[i].get() == &f) model[i] = f.text();
    }
    if (auto t = table.lock()) t->reloadData();
  }
};

TEST_F(UiTest, AFieldBeingTypedKeepsItsRowFocusAndTextThroughReloads) {
  struct Case {
    const char* name;
    std::function<void(TableView&, FormRows&)> whileTyping;
  } cases[] = {
      {"a reply reloads the table", [](TableView& t, FormRows&) { t.reloadData(); }},
      {"a reply reloads the row", [](TableView& t, FormRows&) { t.reloadRowsAtIndexPaths({{0, 1}}, TableViewRowAnimation::None); }},
      {"a reply fills the model of the field being typed",
       [](TableView& t, FormRows& rows) {
         rows.model[1] = "from the reply";
         t.reloadData();
       }},
      {"another field tapped as this one's editing reloads", [](TableView&, FormRows& rows) { rows.fields[2]->becomeFirstResponder(); }},
  };
  // A window showing a table of the form's rows, each field's delegate the rows.
  const auto showForm = [] {
    auto window = Window::make();
    window->makeKeyAndVisible();
    auto table = makeView<TableView>(window->bounds());
    window->addSubview(table);
    auto rows = std::make_shared<FormRows>();
    // Without this the reload at the end of editing would find no table and do nothing.
    rows->table = table;
    for (auto& f : rows->fields) f->setDelegate(rows);
    table->setDataSource(rows);
    table->reloadData();
    // The caller must hold all three: the form keeps only a weak pointer to the table.
    return std::make_tuple(window, table, rows);
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new form for each case, so no focus, text or model entry carries over from the one before.
    auto [window, table, rows] = showForm();
    // Row 1 is the row the cases reload and whose model entry they overwrite.
    auto& typed = *rows->fields[1];
    ASSERT_TRUE(typed.becomeFirstResponder());
    ASSERT_TRUE(typed.insertText("A12345"));
    c.whileTyping(*table, *rows);
    settle();
    for (std::size_t i = 0; i < rows->cells.size(); ++i) {
      // Compares the cells by identity: the table must go on showing the form's own cells, not
      // blank ones that stand in for them.
      EXPECT_EQ(table->cellForRowAtIndexPath({0, static_cast<int>(i)}), rows->cells[i]) << "row " << i;
      EXPECT_EQ(rows->cells[i]->superview(), table) << "row " << i;
      EXPECT_TRUE(TestDriver::isVisible(*rows->fields[i])) << "row " << i;
    }
    EXPECT_EQ(typed.text(), "A12345");
    auto editing = window->firstResponder();
    // Only the case that taps another field moves the focus to fields[2]; in the others it stays
    // on fields[1].
    EXPECT_TRUE(editing == rows->fields[1] || editing == rows->fields[2]);
    EXPECT_GT(window->keyboardFrame().height(), 0);
    // Ends the typing in the cases that left the focus in place, which writes the model. Where the
    // focus had moved on, model[1] was written at that moment. Either way "from the reply" loses
    // to what was typed.
    if (editing) editing->resignFirstResponder();
    EXPECT_EQ(rows->model[1], "A12345") << "what was typed, taken as its editing ended";
  }

  // A reload that hands the row another cell takes the field away: its editing ends as it goes.
  auto [window, table, rows] = showForm();
  ASSERT_TRUE(rows->fields[0]->becomeFirstResponder());
  ASSERT_TRUE(rows->fields[0]->insertText("B67890"));
  rows->replaceFirst = true;
  // The results are read without settle(), so the field's editing must end inside this call. Its
  // delegate then calls reloadData() again from within the first reload, and the table has to bear
  // that nesting.
  table->reloadData();
  EXPECT_FALSE(rows->fields[0]->isFirstResponder());
  EXPECT_FALSE(rows->cells[0]->superview());
  EXPECT_EQ(rows->model[0], "B67890");
  EXPECT_NE(table->cellForRowAtIndexPath({0, 0}), nullptr);
  EXPECT_EQ(table->cellForRowAtIndexPath({0, 1}), rows->cells[1]);
  EXPECT_EQ(rows->cells[1]->superview(), table);
}

TEST_F(TableViewTest, NullCellsForRowsTheCountPromisedAreReplacedByBlankCells) {
  LogCapture warnings;
  rows->texts.resize(2);
  // Two texts but five rows promised: rows 2 to 4 are answered with null, and the table must still
  // have five cells to show.
  rows->answeredRows = 5;
  table->reloadData();
  ASSERT_EQ(table->visibleCells().size(), 5u);
  EXPECT_EQ(table->cellForRowAtIndexPath({0, 1})->textLabel()->text(), "row 1");
  EXPECT_EQ(table->cellForRowAtIndexPath({0, 4})->textLabel()->text(), "");
  EXPECT_FALSE(warnings.lines().empty());
}

TEST_F(TableViewTest, DeleteRowsMovesTheLaterRowsUp) {
  // Held from before the deletion to show that the cell moves from row 3 to row 2 as it is, with
  // no other cell taking its place.
  auto kept = table->cellForRowAtIndexPath({0, 3});
  rows->texts.erase(rows->texts.begin() + 1);
  table->deleteRowsAtIndexPaths({{0, 1}}, TableViewRowAnimation::Left);
  EXPECT_EQ(table->numberOfRowsInSection(0), 19);
  EXPECT_EQ(table->cellForRowAtIndexPath({0, 2}), kept);
  // With "row 1" gone, each later text sits one row higher, so "row 5" is now at row 4.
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
    // The cases share one list, which goes from 20 rows to 20, 18, 17, 16 and 14. Taking from the
    // front changes the first text, so a table that did not refill row 0 after a removal would
    // show the wrong one.
    rows->texts.erase(rows->texts.begin(), rows->texts.begin() + c.removeFromData);
    table->deleteRowsAtIndexPaths(c.deleted, TableViewRowAnimation::Left);
    EXPECT_EQ(table->numberOfRowsInSection(0), static_cast<int>(rows->texts.size())) << c.name;
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 0})->textLabel()->text(), rows->texts[0]) << c.name;
  }
  // One warning for each case, and no more: a reload must not go by silently, nor be reported
  // twice.
  EXPECT_EQ(warnings.lines().size(), std::size(cases));
}

TEST_F(TableViewTest, TapSelectsThroughTheDelegateAndDeselectsTheOldRow) {
  ASSERT_TRUE(ListDriver::selectRow(*table, {0, 1}));
  ASSERT_TRUE(ListDriver::selectRow(*table, {0, 3}));
  // The old row is deselected before the new one is selected, and the first tap has nothing to
  // deselect.
  EXPECT_EQ(rows->log, (std::vector<std::string>{"select 1", "deselect 1", "select 3"}));
  EXPECT_TRUE(table->cellForRowAtIndexPath({0, 3})->isSelected());
  EXPECT_FALSE(table->cellForRowAtIndexPath({0, 1})->isSelected());
  EXPECT_FALSE(ListDriver::selectRow(*table, {0, 12}));  // off screen

  // A tap through the window lands on the row under the finger.
  auto window = Window::make();
  window->addSubview(table);
  // The table sits at the window's origin, unscrolled, so 98 points down falls in row 2, which
  // spans 88 to 132.
  window->touchDown({100, 44 * 2 + 10});
  window->touchUp({100, 44 * 2 + 10});
  EXPECT_EQ(rows->log.back(), "select 2");
}

TEST_F(TableViewTest, EditingReachesCellsAndDecidesSelection) {
  table->setEditing(true, false);
  EXPECT_TRUE(std::dynamic_pointer_cast<MarkedCell>(table->cellForRowAtIndexPath({0, 0}))->editingShown);
  table->setContentOffset({0, 44 * 8});
  // Row 12 came on screen after editing began, so cells handed out later must be told of the mode
  // as well as those already showing.
  EXPECT_TRUE(std::dynamic_pointer_cast<MarkedCell>(table->cellForRowAtIndexPath({0, 12}))->editingShown);
  EXPECT_FALSE(ListDriver::selectRow(*table, {0, 9}));  // no selection while editing by default

  table->setAllowsMultipleSelectionDuringEditing(true);
  ListDriver::selectRow(*table, {0, 9});
  ListDriver::selectRow(*table, {0, 10});
  // A second tap on a selected row takes it out again, which leaves row 10 alone.
  ListDriver::selectRow(*table, {0, 9});
  EXPECT_EQ(table->indexPathsForSelectedRows(), (std::vector<IndexPath>{{0, 10}}));
  table->setEditing(false, false);
  // Leaving the editing mode drops the selection made in it.
  EXPECT_TRUE(table->indexPathsForSelectedRows().empty());
  EXPECT_FALSE(std::dynamic_pointer_cast<MarkedCell>(table->cellForRowAtIndexPath({0, 10}))->editingShown);
}

TEST_F(TableViewTest, ScrollToRowPutsItAtTheTopWithinTheContent) {
  table->scrollToRowAtIndexPath({0, 6}, TableViewScrollPosition::Top, false);
  EXPECT_EQ(table->contentOffset().y, 6 * 44);
  table->scrollToRowAtIndexPath({0, 19}, TableViewScrollPosition::Top, false);
  // Row 19 starts at 836, but the content ends at 880, so the offset stops at 660 and the row
  // lands at the bottom of the screen.
  EXPECT_EQ(table->contentOffset().y, 20 * 44 - 220);
  EXPECT_EQ(table->indexPathsForVisibleRows().back(), (IndexPath{0, 19}));
}

TEST_F(TableViewTest, HeadersFootersAndTableHeaderShiftTheRows) {
  struct Sections : Rows {
    int numberOfSectionsInTableView(TableView&) override { return 2; }
    // Two rows in each section, matching the two texts, so cellForRowAtIndexPath() has a text for
    // every row asked.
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
  // The table header takes 30 points, the first section's title 22 and its two rows 88; the second
  // section has no header, so its first row starts at 140.
  EXPECT_EQ(table->rectForRowAtIndexPath({1, 0}), Rect::make(0, 30 + 22 + 88, 320, 50));
  EXPECT_EQ(table->contentSize().height, 30 + 22 + 88 + 100);
  auto header = std::dynamic_pointer_cast<Label>(table->headerViewForSection(0));
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(header->text(), "A");
  EXPECT_EQ(table->headerViewForSection(1), nullptr);
}

TEST_F(TableViewTest, ReregisteringAnIdentifierReplacesTheEarlierOne) {
  // The cell comes second, after a plain view, so the table has to pick the cell out of the
  // layout's objects. The tag tells it from a cell made from the registered class.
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
  // The registry is shared by the whole program, so the layout is taken out again for the tests
  // that follow.
  LayoutRegistry::reset();
}

// A list in a window under a page with a pan (like a presented page's swipe-to-close), driven by a
// finger: rows swiped leftwards show their delete button.
class SwipeToDeleteTest : public TableViewTest {
 protected:
  void SetUp() override {
    // Makes the table and its rows, which the page and the pan's callback below rely on.
    TableViewTest::SetUp();
    window = Window::make(Rect::make(0, 0, 320, 568));
    auto page = makeView<View>(Rect::make(0, 0, 320, 568));
    pan = std::make_shared<PanGestureRecognizer>();
    pan->addTarget(this, [this](GestureRecognizer& g) {
      if (g.state() == GestureState::Began) rows->log.push_back("pan");
    });
    page->addGestureRecognizer(pan);
    window->addSubview(page);
    page->addSubview(table);
    window->makeKeyAndVisible();
  }
  void drag(Point from, Point to) {
    window->touchDown(from);
    // Six even steps, the last exactly at `to`: a swipe across row 1 goes from 260,66 to 120,70,
    // about 23 points to the left at each step. A single jump would give the gestures no movement
    // to judge.
    for (int i = 1; i <= 6; ++i) window->touchMove({from.x + (to.x - from.x) * i / 6, from.y + (to.y - from.y) * i / 6});
    window->touchUp(to);
    settle();
  }
  // A finger drawn leftwards across row `row` (on screen at the top offset).
  void swipe(int row) { drag({260, 44.0 * row + 22}, {120, 44.0 * row + 26}); }
  // Null for a row that is off screen, so callers ask only for rows they know are showing.
  std::shared_ptr<TableViewCell> cell(int row) { return table->cellForRowAtIndexPath({0, row}); }
  // What the log says about selecting, editing and the pan (not about cells coming and going).
  std::vector<std::string> edits() const {
    std::vector<std::string> out;
    for (const auto& e : rows->log) {
      for (const char* kind : {"select", "begin", "end", "commit", "pan"}) {
        // Matches the start of an entry, so "deselect 1" is left out although it contains
        // "select".
        if (e.rfind(kind, 0) == 0) out.push_back(e);
      }
    }
    return out;
  }

  std::shared_ptr<Window> window;
  std::shared_ptr<PanGestureRecognizer> pan;
};

TEST_F(SwipeToDeleteTest, OnlyARowTheListLetsBeEditedShowsItsDeleteButton) {
  struct Case {
    const char* name;
    int firstEditable;
    TableViewCellEditingStyle style;
    bool editing;
    bool opens;
  } cases[] = {
      {"an editable row", 0, TableViewCellEditingStyle::Delete, false, true},
      {"a row the data source keeps", 3, TableViewCellEditingStyle::Delete, false, false},
      {"a row whose style is not delete", 0, TableViewCellEditingStyle::None, false, false},
      {"a table in editing", 0, TableViewCellEditingStyle::Delete, true, false},
  };
  for (const auto& c : cases) {
    rows->firstEditable = c.firstEditable;
    rows->style = c.style;
    table->setEditing(c.editing, false);
    // Comes after the editing mode is set and the last case's row is closed, so only the swipe
    // below is judged.
    rows->log.clear();
    swipe(1);
    EXPECT_EQ(cell(1)->isShowingDeleteConfirmation(), c.opens) << c.name;
    EXPECT_EQ(table->indexPathForSwipedRow().has_value(), c.opens) << c.name;
    // The drag never selects; a pan above the list does not take a row's swipe, only a drag that
    // swipes nothing.
    EXPECT_EQ(edits(), std::vector<std::string>{c.opens ? "begin 1" : "pan"}) << c.name;
    // Closes what the case opened; a row left open would reach into the next case.
    table->endSwipe();
  }
  // The last case left the table in editing, which refuses swipes by itself. With that off and
  // each row editable again, only the lack of a cell can refuse row 12.
  table->setEditing(false, false);
  EXPECT_FALSE(table->swipeToDeleteRowAtIndexPath({0, 12}));  // off screen: no cell to swipe
}

TEST_F(SwipeToDeleteTest, TheDeleteButtonCommitsThroughTheDataSource) {
  swipe(2);
  auto shown = cell(2);
  auto button = shown->deleteConfirmationButton();
  ASSERT_TRUE(button);
  EXPECT_EQ(button->currentTitle(), "删除");
  // The row slides aside, uncovering the button at its right edge.
  EXPECT_EQ(button->frame().maxX(), 320);
  EXPECT_EQ(shown->contentView()->frame().minX(), -button->frame().width());
  rows->log.clear();
  ASSERT_TRUE(TestDriver(window).tap(*button));
  settle();
  // The commit comes first and the end of editing after it, both naming the row's old number,
  // although row 2 is by then another row.
  EXPECT_EQ(edits(), (std::vector<std::string>{"commit 2", "end 2"}));
  EXPECT_EQ(table->numberOfRowsInSection(0), 19);
  // The list erased its text and told the table in commitEditingStyle(), so the row below has
  // moved up.
  EXPECT_EQ(cell(2)->textLabel()->text(), "row 3");
  EXPECT_FALSE(cell(2)->isShowingDeleteConfirmation());
  EXPECT_FALSE(table->indexPathForSwipedRow());
}

TEST_F(SwipeToDeleteTest, AnythingElseClosesTheButtonAndKeepsTheRow) {
  struct Case {
    const char* name;
    std::function<void()> then;
  } cases[] = {
      {"a tap on another row", [&] { TestDriver(window).tapAt({100, 44 * 4 + 10}); }},
      {"a drag down the list", [&] { drag({100, 44 * 3}, {100, 44 * 4}); }},
      {"the table entering editing", [&] { table->setEditing(true, false); }},
      {"a reload", [&] { table->reloadData(); }},
      {"the row scrolled away", [&] { table->setContentOffset({0, 44 * 6}); }},
  };
  for (const auto& c : cases) {
    // An earlier case may have scrolled the list, while swipe() works out its points for the top
    // offset.
    table->setContentOffset({0, 0});
    swipe(1);
    ASSERT_TRUE(cell(1)->isShowingDeleteConfirmation()) << c.name;
    rows->log.clear();
    c.then();
    settle();
    EXPECT_EQ(edits(), std::vector<std::string>{"end 1"}) << c.name;  // no select, no commit
    // Undoes the case that entered editing, in which the next swipe would open nothing.
    table->setEditing(false, false);
    EXPECT_EQ(table->numberOfRowsInSection(0), 20) << c.name;
    EXPECT_FALSE(table->indexPathForSwipedRow()) << c.name;
    for (auto& shown : table->visibleCells()) EXPECT_FALSE(shown->isShowingDeleteConfirmation()) << c.name;
  }
  // A cell that comes back from the pool shows no button.
  table->setContentOffset({0, 0});
  EXPECT_FALSE(cell(1)->isShowingDeleteConfirmation());
}

TEST_F(SwipeToDeleteTest, UpDownDragsStillScrollAndRightwardsOnesGoToThePan) {
  // The finger goes up 166 points and not sideways, so the list scrolls and no row opens.
  drag({160, 44 * 4}, {160, 10});
  EXPECT_GT(table->contentOffset().y, 0);
  EXPECT_FALSE(table->indexPathForSwipedRow());
  // Back to the top, so that the next drag, 66 points down, crosses row 1.
  table->setContentOffset({0, 0});
  rows->log.clear();
  drag({60, 44 + 22}, {220, 44 + 22});
  EXPECT_EQ(edits(), std::vector<std::string>{"pan"});
  EXPECT_FALSE(table->indexPathForSwipedRow());
}

}  // namespace
}  // namespace app::test
