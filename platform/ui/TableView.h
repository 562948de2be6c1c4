// The table view and its cells.
//
// Rows are laid out top to bottom: the table header view, then per section its header, rows and
// footer, then the table footer view. Only rows on screen have cells (cellForRowAtIndexPath gives
// null for the others); cells leaving the screen go back to the reuse pool and are handed out
// again by dequeue. reloadData asks the data source again and scrolls only when the rows end above
// the place shown (it comes back to their end); the row holding the field being typed keeps its
// cell, focus and text when the data source hands that cell out again.
//
// A data source that answers a row count and then no cell (or the same cell twice) gets a blank
// cell in that place and a warning; a delete whose counts do not add up reloads everything
// instead of failing.
//
// Swipe to delete: a finger drawn leftwards across a row the data source lets be edited slides
// the row aside and shows its delete button at the right edge (the delegate hears
// willBeginEditingRow). Tapping that button asks the data source to commit the delete, which
// removes the entry and deletes the row; any other touch on the table, a reload, a delete, the
// row leaving the screen or the table entering editing closes the button without deleting
// (didEndEditingRow either way).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Label.h"
#include "platform/ui/ListScrollView.h"

namespace platform {

class Button;
class TableView;

enum class TableViewStyle { Plain, Grouped };
enum class TableViewCellStyle { Default, Value1, Value2, Subtitle };
enum class TableViewCellSelectionStyle { None, Blue, Gray, Default };
enum class TableViewCellSeparatorStyle { None, SingleLine, SingleLineEtched };
enum class TableViewScrollPosition { None, Top, Middle, Bottom };
enum class TableViewRowAnimation { Fade, Right, Left, Top, Bottom, None, Middle, Automatic };
enum class TableViewCellEditingStyle { None, Delete, Insert };

inline constexpr double kTableDefaultRowHeight = 44;
inline constexpr double kTableDefaultSectionHeaderHeight = 22;
// A delegate height of this value means: use the table's own.
inline constexpr double kTableAutomaticDimension = -1;

class TableViewCell : public CellBase {
 public:
  explicit TableViewCell(TableViewCellStyle style = TableViewCellStyle::Default, std::string reuseIdentifier = {});
  std::string className() const override { return "TableViewCell"; }

  std::shared_ptr<Label> textLabel() const { return textLabel_; }
  TableViewCellStyle style() const { return style_; }

  TableViewCellSelectionStyle selectionStyle() const { return selectionStyle_; }
  void setSelectionStyle(TableViewCellSelectionStyle s) { selectionStyle_ = s; }
  EdgeInsets separatorInset() const { return separatorInset_; }
  void setSeparatorInset(EdgeInsets e) { separatorInset_ = e; }
  EdgeInsets layoutMargins() const { return layoutMargins_; }
  void setLayoutMargins(EdgeInsets e) { layoutMargins_ = e; }

  bool isHighlighted() const { return highlighted_; }
  virtual void setHighlighted(bool highlighted, bool animated);
  bool isSelected() const { return selected_; }
  virtual void setSelected(bool selected, bool animated);
  bool isEditing() const { return editing_; }
  virtual void setEditing(bool editing, bool animated);
  // The row swiped aside with its delete button showing at the right edge; the button runs
  // `tapped` on touch-up-inside. The table does this (swipe to delete).
  bool isShowingDeleteConfirmation() const { return deleteButton_ != nullptr; }
  std::shared_ptr<Button> deleteConfirmationButton() const { return deleteButton_; }
  void showDeleteConfirmation(const std::string& title, std::function<void()> tapped);
  void hideDeleteConfirmation();

  // Resets highlight, selection, editing and a delete button; what the page put into the cell stays.
  void prepareForReuse() override;
  void layoutSubviews() override;

 protected:
  bool showsSelectedBackground() const override;

 private:
  TableViewCellStyle style_;
  std::shared_ptr<Label> textLabel_;
  TableViewCellSelectionStyle selectionStyle_ = TableViewCellSelectionStyle::Default;
  EdgeInsets separatorInset_{0, 15, 0, 0};
  EdgeInsets layoutMargins_{8, 8, 8, 8};
  bool highlighted_ = false;
  bool selected_ = false;
  bool editing_ = false;
  std::shared_ptr<Button> deleteButton_;
};

class TableViewDataSource {
 public:
  virtual ~TableViewDataSource() = default;
  virtual int numberOfSectionsInTableView(TableView& t) { (void)t; return 1; }
  virtual int numberOfRowsInSection(TableView& t, int section) = 0;
  virtual std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& t, IndexPath path) = 0;
  virtual std::string titleForHeaderInSection(TableView& t, int section) { (void)t, (void)section; return {}; }
  virtual std::string titleForFooterInSection(TableView& t, int section) { (void)t, (void)section; return {}; }
  // Whether the row may be edited (swiped to delete). The platform assumes so for a data source
  // that commits edits; here a data source says so, and no row may be edited by default.
  virtual bool canEditRowAtIndexPath(TableView& t, IndexPath path) { (void)t, (void)path; return false; }
  // The person confirmed an edit of the row: the data source changes its data and tells the table
  // (deleteRowsAtIndexPaths). Doing nothing keeps the row.
  virtual void commitEditingStyle(TableView& t, TableViewCellEditingStyle style, IndexPath path) {
    (void)t, (void)style, (void)path;
  }
};

class TableViewDelegate : public ScrollViewDelegate {
 public:
  virtual double heightForRowAtIndexPath(TableView& t, IndexPath path) { (void)t, (void)path; return kTableAutomaticDimension; }
  virtual double heightForHeaderInSection(TableView& t, int section) { (void)t, (void)section; return kTableAutomaticDimension; }
  virtual double heightForFooterInSection(TableView& t, int section) { (void)t, (void)section; return kTableAutomaticDimension; }
  virtual std::shared_ptr<View> viewForHeaderInSection(TableView& t, int section) { (void)t, (void)section; return nullptr; }
  virtual std::shared_ptr<View> viewForFooterInSection(TableView& t, int section) { (void)t, (void)section; return nullptr; }
  virtual void willDisplayCell(TableView& t, TableViewCell& cell, IndexPath path) { (void)t, (void)cell, (void)path; }
  virtual void didEndDisplayingCell(TableView& t, TableViewCell& cell, IndexPath path) { (void)t, (void)cell, (void)path; }
  virtual bool shouldHighlightRowAtIndexPath(TableView& t, IndexPath path) { (void)t, (void)path; return true; }
  virtual void didHighlightRowAtIndexPath(TableView& t, IndexPath path) { (void)t, (void)path; }
  virtual void didUnhighlightRowAtIndexPath(TableView& t, IndexPath path) { (void)t, (void)path; }
  virtual void didSelectRowAtIndexPath(TableView& t, IndexPath path) { (void)t, (void)path; }
  virtual void didDeselectRowAtIndexPath(TableView& t, IndexPath path) { (void)t, (void)path; }
  // An editable row's style; a row whose style is not Delete cannot be swiped to delete.
  virtual TableViewCellEditingStyle editingStyleForRowAtIndexPath(TableView& t, IndexPath path) {
    (void)t, (void)path;
    return TableViewCellEditingStyle::Delete;
  }
  virtual std::string titleForDeleteConfirmationButtonForRowAtIndexPath(TableView& t, IndexPath path) {
    (void)t, (void)path;
    return "删除";
  }
  // A row's delete button came out (swipe) and went away again (deleted or closed).
  virtual void willBeginEditingRowAtIndexPath(TableView& t, IndexPath path) { (void)t, (void)path; }
  virtual void didEndEditingRowAtIndexPath(TableView& t, IndexPath path) { (void)t, (void)path; }
};

class TableView : public ListScrollView {
 public:
  explicit TableView(Rect frame = {}, TableViewStyle style = TableViewStyle::Plain);
  std::string className() const override { return "TableView"; }
  TableViewStyle style() const { return style_; }

  std::shared_ptr<TableViewDataSource> dataSource() const { return dataSource_.lock(); }
  void setDataSource(std::weak_ptr<TableViewDataSource> d);
  std::shared_ptr<TableViewDelegate> delegate() const { return tableDelegate_.lock(); }
  void setDelegate(std::weak_ptr<TableViewDelegate> d);

  // ---- registration and reuse ----
  template <class Cell = TableViewCell>
  void registerClass(const std::string& reuseIdentifier) {
    reusePool().registerFactory(reuseIdentifier, [] { return std::make_shared<Cell>(); });
  }
  void registerFactory(const std::string& reuseIdentifier, std::function<std::shared_ptr<TableViewCell>()> make);
  // The first TableViewCell among the layout's top-level objects.
  void registerNib(const std::string& layoutName, const std::string& reuseIdentifier);
  // A pooled cell, else a new one when the identifier is registered, else null.
  std::shared_ptr<TableViewCell> dequeueReusableCellWithIdentifier(const std::string& reuseIdentifier);
  // The same, for an identifier that must be registered (null and a warning when it is not).
  std::shared_ptr<TableViewCell> dequeueReusableCellWithIdentifier(const std::string& reuseIdentifier, IndexPath path);

  // ---- data ----
  void reloadData();
  void reloadRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation animation);
  void reloadSections(const std::vector<int>& sections, TableViewRowAnimation animation);
  // The data source must already answer the new counts (old count minus the rows deleted).
  void deleteRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation animation);
  int numberOfSections();
  int numberOfRowsInSection(int section);
  // Counts the times the rows' data may have changed under the cells on screen (a new data
  // source, a reload, a deletion); a cell keeps showing the same row while it stays the same.
  // What was shown of a row before a change may now be another row's.
  std::uint64_t rowsVersion() const { return rowsVersion_; }

  // ---- cells and geometry ----
  std::shared_ptr<TableViewCell> cellForRowAtIndexPath(IndexPath path);
  std::vector<std::shared_ptr<TableViewCell>> visibleCells();
  std::vector<IndexPath> indexPathsForVisibleRows() { return visibleIndexPaths(); }
  std::optional<IndexPath> indexPathForCell(const TableViewCell& cell) { return indexPathOfCell(cell); }
  std::optional<IndexPath> indexPathForRowAtPoint(Point p) { return indexPathAtPoint(p); }
  std::optional<Rect> rectForRowAtIndexPath(IndexPath path) { return frameOfItem(path); }
  std::optional<Rect> rectForHeaderInSection(int section);
  // The header or footer view on screen for `section` (from the delegate), if any.
  std::shared_ptr<View> headerViewForSection(int section) const;
  std::shared_ptr<View> footerViewForSection(int section) const;
  void scrollToRowAtIndexPath(IndexPath path, TableViewScrollPosition position, bool animated);

  // ---- selection ----
  // Without telling the delegate, as when code selects.
  void selectRowAtIndexPath(std::optional<IndexPath> path, bool animated, TableViewScrollPosition position);
  void deselectRowAtIndexPath(IndexPath path, bool animated);
  std::optional<IndexPath> indexPathForSelectedRow() const;
  std::vector<IndexPath> indexPathsForSelectedRows() const { return {selected_.begin(), selected_.end()}; }
  // A tap on the row: highlight, unhighlight, then select (or, where a selected row is tapped in
  // multiple selection, deselect) through the delegate. False when the row is not on screen or
  // may not be selected now.
  bool tapRowAtIndexPath(IndexPath path);
  bool allowsSelection() const { return allowsSelection_; }
  void setAllowsSelection(bool a) { allowsSelection_ = a; }
  bool allowsMultipleSelection() const { return allowsMultipleSelection_; }
  void setAllowsMultipleSelection(bool a) { allowsMultipleSelection_ = a; }
  bool allowsSelectionDuringEditing() const { return allowsSelectionDuringEditing_; }
  void setAllowsSelectionDuringEditing(bool a) { allowsSelectionDuringEditing_ = a; }
  bool allowsMultipleSelectionDuringEditing() const { return allowsMultipleSelectionDuringEditing_; }
  void setAllowsMultipleSelectionDuringEditing(bool a) { allowsMultipleSelectionDuringEditing_ = a; }

  // ---- editing ----
  bool isEditing() const { return editing_; }
  // Passed to every cell on screen and to each cell that comes on screen; clears the selection.
  void setEditing(bool editing, bool animated);

  // ---- swipe to delete ----
  // What a leftward swipe across the row does: shows the row's delete button when the row is on
  // screen, the table is not editing, the data source lets the row be edited and its style is
  // Delete (an open button on another row closes first). False, and nothing changes, otherwise.
  bool swipeToDeleteRowAtIndexPath(IndexPath path);
  // The row whose delete button shows, if any.
  std::optional<IndexPath> indexPathForSwipedRow() const { return swiped_; }
  // What tapping the shown delete button does: the data source commits the delete. False when no
  // button shows.
  bool commitSwipedDelete();
  // Closes the shown delete button without deleting.
  void endSwipe();
  // Whether a finger that went down at `start` (in the table's coordinates) and has travelled by
  // `travel` swipes a row rather than scrolling: leftwards, mostly sideways, over a row that may
  // be swiped to delete.
  bool swipesRow(Point start, Point travel);

  // ---- appearance ----
  double rowHeight() const { return rowHeight_; }
  void setRowHeight(double h) { rowHeight_ = h; }
  double sectionHeaderHeight() const { return sectionHeaderHeight_; }
  void setSectionHeaderHeight(double h) { sectionHeaderHeight_ = h; }
  double sectionFooterHeight() const { return sectionFooterHeight_; }
  void setSectionFooterHeight(double h) { sectionFooterHeight_ = h; }
  std::shared_ptr<View> tableHeaderView() const { return tableHeaderView_; }
  void setTableHeaderView(std::shared_ptr<View> v);
  std::shared_ptr<View> tableFooterView() const { return tableFooterView_; }
  void setTableFooterView(std::shared_ptr<View> v);
  std::shared_ptr<View> backgroundView() const { return backgroundView_; }
  void setBackgroundView(std::shared_ptr<View> v);
  TableViewCellSeparatorStyle separatorStyle() const { return separatorStyle_; }
  void setSeparatorStyle(TableViewCellSeparatorStyle s) { separatorStyle_ = s; }
  std::optional<Color> separatorColor() const { return separatorColor_; }
  void setSeparatorColor(std::optional<Color> c) { separatorColor_ = c; }
  EdgeInsets separatorInset() const { return separatorInset_; }
  void setSeparatorInset(EdgeInsets e) { separatorInset_ = e; }
  EdgeInsets layoutMargins() const { return layoutMargins_; }
  void setLayoutMargins(EdgeInsets e) { layoutMargins_ = e; }

  void layoutSubviews() override;
  void touchesBegan(const Touch& t) override;
  void touchesMoved(const Touch& t) override;
  void touchesEnded(const Touch& t) override;
  void touchesCancelled(const Touch& t) override;

 protected:
  void computeLayout() override;
  std::shared_ptr<ReusableView> cellFromDataSource(IndexPath path) override;
  std::shared_ptr<ReusableView> makePlaceholderCell() override;
  void willDisplayCell(ReusableView& cell, IndexPath path) override;
  void didEndDisplayingCell(ReusableView& cell, IndexPath path) override;
  void tileSupplementaryViews(Rect visible) override;
  void showSelected(ReusableView& cell, bool selected) override;
  // A tap is the row's that was under the finger when it went down: a change of the rows
  // meanwhile (a reload handing the cell to another entry) makes it no tap.
  bool tapAt(Point p) override;

 private:
  struct Section {
    int rows = 0;
    Rect header;
    Rect footer;
  };
  double headerHeight(int section, bool footer);
  void dropSupplementaryViews();
  bool selectionAllowedNow() const;
  bool multipleSelectionNow() const;
  bool maySwipe(IndexPath path);
  // What the current touch is doing, as far as swiping rows goes.
  enum class SwipeTouch { None, Undecided, Swiping, Spent };

  TableViewStyle style_;
  std::weak_ptr<TableViewDataSource> dataSource_;
  std::weak_ptr<TableViewDelegate> tableDelegate_;
  std::vector<Section> sections_;
  std::map<int, std::shared_ptr<View>> headerViews_;
  std::map<int, std::shared_ptr<View>> footerViews_;
  double rowHeight_ = kTableDefaultRowHeight;
  double sectionHeaderHeight_ = kTableDefaultSectionHeaderHeight;
  double sectionFooterHeight_ = kTableDefaultSectionHeaderHeight;
  std::shared_ptr<View> tableHeaderView_;
  std::shared_ptr<View> tableFooterView_;
  std::shared_ptr<View> backgroundView_;
  TableViewCellSeparatorStyle separatorStyle_ = TableViewCellSeparatorStyle::SingleLine;
  std::optional<Color> separatorColor_;
  EdgeInsets separatorInset_{0, 15, 0, 0};
  EdgeInsets layoutMargins_{8, 8, 8, 8};
  bool allowsSelection_ = true;
  bool allowsMultipleSelection_ = false;
  bool allowsSelectionDuringEditing_ = false;
  bool allowsMultipleSelectionDuringEditing_ = false;
  bool editing_ = false;
  std::optional<IndexPath> swiped_;
  SwipeTouch swipeTouch_ = SwipeTouch::None;
  Point swipeStart_;  // in window coordinates
  std::uint64_t rowsVersion_ = 0;
  std::uint64_t touchRowsVersion_ = 0;  // rowsVersion_ when the current touch went down
};

}  // namespace platform
