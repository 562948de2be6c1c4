/*
 * Lays out sections and rows as one column, supplies cells and section views to the list scroll
 * view it builds on, and handles selection and swipe to delete. computeLayout turns the data
 * source's counts and the delegate's heights into frames; the base class then asks for cells
 * through the overridden hooks. Reloads and deletions first check the new counts against sections_
 * and fall back to reloadData. rowsVersion_ ties a tap to the rows it began on, while swiped_ and
 * swipeTouch_ track the open delete button and the current finger.
 */
#include "platform/ui/TableView.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/foundation/Log.h"
#include "platform/ui/Control.h"

namespace platform {

namespace {

// The delete button a swiped row shows at its right edge.
constexpr double kDeleteButtonWidth = 74;
constexpr double kDeleteButtonFontSize = 16;
const Color kDeleteButtonColor = Color::rgb(255, 59, 48);
// How far a finger must travel leftwards across a row to swipe it, once it has moved past the
// distance at which a scroll view starts dragging.
constexpr double kSwipeDecisionDistance = 10;
constexpr double kSwipeDistance = 30;

// A usable height from a delegate's answer, or `fallback` for "automatic" and nonsense.
double heightOr(double answer, double fallback) {
  // kTableAutomaticDimension is -1, so it takes this path like any negative answer, NaN or
  // infinity; with the default row height the result is 44. The fallback itself is kept from going
  // below 0.
  if (!std::isfinite(answer) || answer < 0) return std::max(0.0, fallback);
  return answer;
}

}  // namespace

// ---- TableViewCell ---------------------------------------------------------------------------

TableViewCell::TableViewCell(TableViewCellStyle style, std::string reuseIdentifier)
    : style_(style), textLabel_(makeView<Label>()) {
  setReuseIdentifier(std::move(reuseIdentifier));
  setFrame(Rect::make(0, 0, 320, kTableDefaultRowHeight));
  contentView()->addSubview(textLabel_);
}

void TableViewCell::setHighlighted(bool highlighted, bool animated) {
  (void)animated;
  highlighted_ = highlighted;
  // The label follows either flag, so ending a highlight on a selected cell leaves its text
  // highlighted.
  textLabel_->setHighlighted(highlighted || selected_);
  arrangeSubviews();
}

void TableViewCell::setSelected(bool selected, bool animated) {
  (void)animated;
  selected_ = selected;
  textLabel_->setHighlighted(highlighted_ || selected);
  arrangeSubviews();
}

void TableViewCell::setEditing(bool editing, bool animated) {
  (void)animated;
  editing_ = editing;
}

void TableViewCell::showDeleteConfirmation(const std::string& title, std::function<void()> tapped) {
  // Removes an earlier button first, so a cell has at most one and the new title and callback
  // replace the old ones.
  hideDeleteConfirmation();
  deleteButton_ = Button::make();
  deleteButton_->setTitle(title, ControlState::Normal);
  deleteButton_->setTitleColor(Color::white(), ControlState::Normal);
  deleteButton_->titleLabel()->setFont(Font::system(kDeleteButtonFontSize));
  deleteButton_->setBackgroundColor(kDeleteButtonColor);
  deleteButton_->addTarget(this, ControlEventTouchUpInside, [tapped = std::move(tapped)](Control&) {
    if (tapped) tapped();
  });
  addSubview(deleteButton_);
  setNeedsLayout();
  layoutIfNeeded();
}

void TableViewCell::hideDeleteConfirmation() {
  if (!deleteButton_) return;
  deleteButton_->removeFromSuperview();
  // Cleared before the layout pass, since layoutSubviews shifts the content for as long as
  // deleteButton_ is set.
  deleteButton_.reset();
  setNeedsLayout();
  layoutIfNeeded();
}

void TableViewCell::prepareForReuse() {
  // Goes through the virtual setters, so a subclass that overrides them sees the reset, and only
  // for the flags that are on.
  if (highlighted_) setHighlighted(false, false);
  if (selected_) setSelected(false, false);
  if (editing_) setEditing(false, false);
  hideDeleteConfirmation();
}

bool TableViewCell::showsSelectedBackground() const {
  return (selected_ || highlighted_) && selectionStyle_ != TableViewCellSelectionStyle::None;
}

void TableViewCell::layoutSubviews() {
  CellBase::layoutSubviews();
  const Size s = contentView()->bounds().size;
  // Leaves 15 on each side: a content width of 320 gives a label of 290, and anything under 30
  // gives 0 instead of a negative width.
  textLabel_->setFrame(Rect::make(15, 0, std::max(0.0, s.width - 30), s.height));
  if (deleteButton_) {
    // The content slides left by the button's width, uncovering the button behind it.
    const Size cell = bounds().size;
    // In a cell 320 wide the content moves to x = -74 and the button takes x = 246 to 320. A cell
    // narrower than 74 gives the button its whole width.
    const double w = std::min(kDeleteButtonWidth, cell.width);
    contentView()->setFrame(Rect::make(-w, 0, cell.width, cell.height));
    deleteButton_->setFrame(Rect::make(cell.width - w, 0, w, cell.height));
    if (subviews().empty() || subviews().back() != deleteButton_) addSubview(deleteButton_);
  }
}

// ---- TableView: data -------------------------------------------------------------------------

TableView::TableView(Rect frame, TableViewStyle style) : ListScrollView(frame), style_(style) {
  setAlwaysBounceVertical(true);
}

void TableView::setDataSource(std::weak_ptr<TableViewDataSource> d) {
  dataSource_ = std::move(d);
  // The rows now come from elsewhere, so a finger already down no longer counts as a tap on the
  // row it touched.
  ++rowsVersion_;
  setNeedsReload();
}

void TableView::setDelegate(std::weak_ptr<TableViewDelegate> d) {
  // Kept twice, both times weakly: here with the table's own type, and in ScrollView for the
  // scrolling callbacks.
  tableDelegate_ = d;
  ScrollView::setDelegate(std::weak_ptr<ScrollViewDelegate>(d));
}

void TableView::registerFactory(const std::string& reuseIdentifier,
                                std::function<std::shared_ptr<TableViewCell>()> make) {
  // Wrapping an empty function in the lambda below would yield a factory that looks valid and
  // throws when called, so the empty case is passed on as null.
  if (!make) {
    reusePool().registerFactory(reuseIdentifier, nullptr);
    return;
  }
  reusePool().registerFactory(reuseIdentifier, [make = std::move(make)]() -> std::shared_ptr<ReusableView> { return make(); });
}

void TableView::registerNib(const std::string& layoutName, const std::string& reuseIdentifier) {
  reusePool().registerLayout<TableViewCell>(layoutName, reuseIdentifier);
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCellWithIdentifier(const std::string& reuseIdentifier) {
  auto view = reusePool().dequeue(reuseIdentifier);
  auto cell = std::dynamic_pointer_cast<TableViewCell>(view);
  if (view && !cell) logWarning("table: \"" + reuseIdentifier + "\" is not registered for a table cell");
  return cell;
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCellWithIdentifier(const std::string& reuseIdentifier,
                                                                            IndexPath path) {
  (void)path;
  // A pooled cell is enough even without a registration, as when the page made the cell itself
  // with this identifier.
  if (!reusePool().isRegistered(reuseIdentifier) && reusePool().pooledCount(reuseIdentifier) == 0) {
    logWarning("table: no cell registered for \"" + reuseIdentifier + "\"");
    return nullptr;
  }
  return dequeueReusableCellWithIdentifier(reuseIdentifier);
}

double TableView::headerHeight(int section, bool footer) {
  auto d = delegate();
  const double answer = !d ? kTableAutomaticDimension
                       : footer ? d->heightForFooterInSection(*this, section)
                                : d->heightForHeaderInSection(*this, section);
  // An explicit 0 counts as an answer and hides the header even where a title exists; only
  // negative or non-finite values go on to the automatic rule.
  if (std::isfinite(answer) && answer >= 0) return answer;
  // Automatic: the table's height when the section has a title or a view there, else none.
  auto ds = dataSource();
  const std::string title = !ds ? std::string() : footer ? ds->titleForFooterInSection(*this, section)
                                                         : ds->titleForHeaderInSection(*this, section);
  // The view is asked for here just to learn whether there is one. tileSupplementaryViews asks
  // again when that part of the table comes on screen, so the delegate must expect more than one
  // call per section.
  const bool hasView = d && (footer ? d->viewForFooterInSection(*this, section) : d->viewForHeaderInSection(*this, section));
  if (title.empty() && !hasView) return 0;
  return std::max(0.0, footer ? sectionFooterHeight_ : sectionHeaderHeight_);
}

// Moves y down the column and gives each part the space from there. With no table header or
// footer, a titled section of three automatic rows gets its header at 0 to 22, rows at 22, 66 and
// 110, an empty footer at 154 and a content height of 154.
void TableView::computeLayout() {
  const double width = bounds().width();
  auto ds = dataSource();
  auto d = delegate();
  frames_.clear();
  sections_.clear();
  double y = 0;
  if (tableHeaderView_) {
    const double h = tableHeaderView_->frame().height();
    // Only the height the page gave the view is respected; its position and width are set by the
    // table.
    tableHeaderView_->setFrame(Rect::make(0, 0, width, h));
    y += h;
  }
  const int count = ds ? std::max(0, ds->numberOfSectionsInTableView(*this)) : 0;
  for (int s = 0; s < count; ++s) {
    Section sec;
    sec.rows = std::max(0, ds->numberOfRowsInSection(*this, s));
    const double hh = headerHeight(s, false);
    sec.header = Rect::make(0, y, width, hh);
    y += hh;
    for (int r = 0; r < sec.rows; ++r) {
      const IndexPath path{s, r};
      const double h = heightOr(d ? d->heightForRowAtIndexPath(*this, path) : kTableAutomaticDimension, rowHeight_);
      frames_.push_back({path, Rect::make(0, y, width, h)});
      y += h;
    }
    const double fh = headerHeight(s, true);
    sec.footer = Rect::make(0, y, width, fh);
    y += fh;
    sections_.push_back(sec);
  }
  if (tableFooterView_) {
    const double h = tableFooterView_->frame().height();
    tableFooterView_->setFrame(Rect::make(0, y, width, h));
    y += h;
  }
  setContentSize({width, y});
}

void TableView::reloadData() {
  ++rowsVersion_;
  // Comes before the reload because swiped_ names a row by its old position, which may hold
  // another entry afterwards.
  endSwipe();
  // Drops the section views so that the next tiling asks for titles and views afresh.
  dropSupplementaryViews();
  reloadAllItems();
}

void TableView::reloadRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation animation) {
  (void)animation;
  ensureLoaded();
  auto ds = dataSource();
  // Reloading single rows is valid only while the section count and each section's row count still
  // equal those of the last layout, since the other rows keep their places.
  bool same = ds && std::max(0, ds->numberOfSectionsInTableView(*this)) == static_cast<int>(sections_.size());
  for (std::size_t s = 0; same && s < sections_.size(); ++s) {
    same = std::max(0, ds->numberOfRowsInSection(*this, static_cast<int>(s))) == sections_[s].rows;
  }
  if (!same) {
    logWarning("table: the row counts changed without an update; reloading everything");
    reloadData();
    return;
  }
  ++rowsVersion_;
  reloadItems(paths);
}

void TableView::reloadSections(const std::vector<int>& sections, TableViewRowAnimation animation) {
  ensureLoaded();
  std::vector<IndexPath> paths;
  // Only rows on screen are collected, as the others have no cell to replace.
  for (const auto& path : visibleIndexPaths()) {
    if (std::find(sections.begin(), sections.end(), path.section) != sections.end()) paths.push_back(path);
  }
  for (int s : sections) {
    for (auto* views : {&headerViews_, &footerViews_}) {
      if (auto it = views->find(s); it != views->end()) {
        it->second->removeFromSuperview();
        // Once erased, the view is missing for tileSupplementaryViews, which then asks the
        // delegate or data source for a new one.
        views->erase(it);
      }
    }
  }
  reloadRowsAtIndexPaths(paths, animation);
}

void TableView::deleteRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation animation) {
  (void)animation;
  ++rowsVersion_;
  endSwipe();
  ensureLoaded();
  auto ds = dataSource();
  // Starts from the old counts and loses one per deleted path: counts of 3 and 2 with rows 0 and 2
  // of section 0 deleted give 1 and 2, which the data source must now answer.
  std::vector<int> expected;
  for (const auto& sec : sections_) expected.push_back(sec.rows);
  std::set<IndexPath> unique;
  bool consistent = ds != nullptr;
  for (const auto& path : paths) {
    // Paths use the numbering from before the deletion, so the row is checked against sections_
    // and not the shrinking expected count; otherwise deleting row 0 and then row 2 of three would
    // fail.
    const bool valid = path.section >= 0 && path.section < static_cast<int>(expected.size()) && path.row >= 0 &&
                       path.row < sections_[static_cast<std::size_t>(path.section)].rows;
    // A path given twice would lower the count twice for one row, so it is treated as
    // inconsistent.
    if (!valid || !unique.insert(path).second) {
      consistent = false;
      break;
    }
    --expected[static_cast<std::size_t>(path.section)];
  }
  if (consistent) consistent = std::max(0, ds->numberOfSectionsInTableView(*this)) == static_cast<int>(expected.size());
  for (std::size_t s = 0; consistent && s < expected.size(); ++s) {
    consistent = std::max(0, ds->numberOfRowsInSection(*this, static_cast<int>(s))) == expected[s];
  }
  if (!consistent) {
    logWarning("table: the rows deleted do not match the data source's new counts; reloading everything");
    reloadData();
    return;
  }
  removeItems(paths);
}

int TableView::numberOfSections() {
  ensureLoaded();
  return static_cast<int>(sections_.size());
}

int TableView::numberOfRowsInSection(int section) {
  ensureLoaded();
  if (section < 0 || section >= static_cast<int>(sections_.size())) return 0;
  return sections_[static_cast<std::size_t>(section)].rows;
}

// ---- TableView: cells ------------------------------------------------------------------------

std::shared_ptr<ReusableView> TableView::cellFromDataSource(IndexPath path) {
  auto ds = dataSource();
  return ds ? ds->cellForRowAtIndexPath(*this, path) : nullptr;
}

std::shared_ptr<ReusableView> TableView::makePlaceholderCell() { return std::make_shared<TableViewCell>(); }

void TableView::willDisplayCell(ReusableView& cell, IndexPath path) {
  auto* c = dynamic_cast<TableViewCell*>(&cell);
  if (!c) return;
  // prepareForReuse switches editing off, so a cell coming on screen is brought to the table's
  // mode here, before the delegate sees it.
  if (c->isEditing() != editing_) c->setEditing(editing_, false);
  if (auto d = delegate()) d->willDisplayCell(*this, *c, path);
}

void TableView::didEndDisplayingCell(ReusableView& cell, IndexPath path) {
  // A row that leaves the screen takes its delete button along, so the swipe ends before the
  // delegate hears that the cell is gone.
  if (swiped_ == path) endSwipe();
  auto* c = dynamic_cast<TableViewCell*>(&cell);
  if (auto d = delegate(); d && c) d->didEndDisplayingCell(*this, *c, path);
}

void TableView::showSelected(ReusableView& cell, bool selected) {
  auto* c = dynamic_cast<TableViewCell*>(&cell);
  if (c && c->isSelected() != selected) c->setSelected(selected, false);
}

std::shared_ptr<TableViewCell> TableView::cellForRowAtIndexPath(IndexPath path) {
  return std::dynamic_pointer_cast<TableViewCell>(visibleCellAt(path));
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells() { return visibleCellsOfType<TableViewCell>(); }

// ---- TableView: headers, footers, decoration ------------------------------------------------

std::optional<Rect> TableView::rectForHeaderInSection(int section) {
  ensureLoaded();
  if (section < 0 || section >= static_cast<int>(sections_.size())) return std::nullopt;
  return sections_[static_cast<std::size_t>(section)].header;
}

std::shared_ptr<View> TableView::headerViewForSection(int section) const {
  auto it = headerViews_.find(section);
  return it == headerViews_.end() ? nullptr : it->second;
}

std::shared_ptr<View> TableView::footerViewForSection(int section) const {
  auto it = footerViews_.find(section);
  return it == footerViews_.end() ? nullptr : it->second;
}

void TableView::dropSupplementaryViews() {
  for (auto* views : {&headerViews_, &footerViews_}) {
    for (auto& [section, view] : *views) view->removeFromSuperview();
    views->clear();
  }
}

// Keeps views only for the headers and footers that meet the visible area. A view made once stays
// in its map until it leaves that area or is dropped by a reload, so scrolling within it does not
// ask again.
void TableView::tileSupplementaryViews(Rect visible) {
  auto d = delegate();
  auto ds = dataSource();
  for (int s = 0; s < static_cast<int>(sections_.size()); ++s) {
    for (bool footer : {false, true}) {
      auto& views = footer ? footerViews_ : headerViews_;
      const Rect r = footer ? sections_[static_cast<std::size_t>(s)].footer : sections_[static_cast<std::size_t>(s)].header;
      auto it = views.find(s);
      if (!visible.intersects(r)) {
        if (it != views.end()) {
          it->second->removeFromSuperview();
          views.erase(it);
        }
        continue;
      }
      if (it == views.end()) {
        // The delegate's view wins; a title from the data source becomes a plain label only when
        // there is none.
        std::shared_ptr<View> v = !d ? nullptr : footer ? d->viewForFooterInSection(*this, s) : d->viewForHeaderInSection(*this, s);
        if (!v && ds) {
          const std::string title = footer ? ds->titleForFooterInSection(*this, s) : ds->titleForHeaderInSection(*this, s);
          if (!title.empty()) {
            auto label = makeView<Label>();
            label->setText(title);
            v = label;
          }
        }
        // Nothing is stored when there is neither view nor title, so the question is put again on
        // the next pass.
        if (!v) continue;
        it = views.emplace(s, v).first;
      }
      // Set on each pass, because a new layout may have moved the section while its view stayed.
      it->second->setFrame(r);
      if (it->second->superview().get() != this) addSubview(it->second);
    }
  }
}

void TableView::setTableHeaderView(std::shared_ptr<View> v) {
  if (tableHeaderView_) tableHeaderView_->removeFromSuperview();
  tableHeaderView_ = std::move(v);
  if (tableHeaderView_) addSubview(tableHeaderView_);
  // Each row's position depends on this view's height, so the whole column is laid out again.
  relayout();
}

void TableView::setTableFooterView(std::shared_ptr<View> v) {
  if (tableFooterView_) tableFooterView_->removeFromSuperview();
  tableFooterView_ = std::move(v);
  if (tableFooterView_) addSubview(tableFooterView_);
  relayout();
}

void TableView::setBackgroundView(std::shared_ptr<View> v) {
  if (backgroundView_) backgroundView_->removeFromSuperview();
  backgroundView_ = std::move(v);
  if (backgroundView_) {
    backgroundView_->setFrame(bounds());
    insertSubviewAtIndex(backgroundView_, 0);
  }
}

void TableView::layoutSubviews() {
  // The origin of bounds is the scroll offset, so following it on each layout pass keeps the
  // background still while the rows move over it.
  if (backgroundView_) backgroundView_->setFrame(bounds());
  ListScrollView::layoutSubviews();
}

void TableView::scrollToRowAtIndexPath(IndexPath path, TableViewScrollPosition position, bool animated) {
  auto rect = rectForRowAtIndexPath(path);
  if (!rect) {
    logWarning("table: no row to scroll to at section " + std::to_string(path.section) + " row " +
               std::to_string(path.row));
    return;
  }
  const Rect b = bounds();
  // Starts from the current offset, which None keeps when the row is already fully visible.
  double y = b.y();
  // For a row at 440 to 484 in a table 400 high, Top gives 440, Middle 262 and Bottom 84. None
  // moves just far enough to bring in the edge that is out of view.
  switch (position) {
    case TableViewScrollPosition::Top: y = rect->y(); break;
    case TableViewScrollPosition::Middle: y = rect->midY() - b.height() / 2; break;
    case TableViewScrollPosition::Bottom: y = rect->maxY() - b.height(); break;
    case TableViewScrollPosition::None:
      if (rect->y() < b.y()) y = rect->y();
      else if (rect->maxY() > b.maxY()) y = rect->maxY() - b.height();
      break;
  }
  setContentOffset(clampedContentOffset({b.x(), y}), animated);
}

// ---- TableView: selection and editing --------------------------------------------------------

bool TableView::selectionAllowedNow() const {
  // Editing has its own pair of switches, and allowing multiple selection is enough even where
  // single selection is off.
  return editing_ ? (allowsSelectionDuringEditing_ || allowsMultipleSelectionDuringEditing_)
                  : (allowsSelection_ || allowsMultipleSelection_);
}

bool TableView::multipleSelectionNow() const {
  return editing_ ? allowsMultipleSelectionDuringEditing_ : allowsMultipleSelection_;
}

void TableView::selectRowAtIndexPath(std::optional<IndexPath> path, bool animated, TableViewScrollPosition position) {
  ensureLoaded();
  if (!path || !multipleSelectionNow()) {
    // The loop runs over a copy of the selection, so rows can be deselected during it. A null path
    // clears them all; otherwise the requested row is skipped and not switched off and on again.
    for (auto other : indexPathsForSelectedRows()) {
      if (!path || other != *path) setItemSelected(other, false);
    }
  }
  if (!path || !frameOfItem(*path)) return;
  setItemSelected(*path, true);
  if (position != TableViewScrollPosition::None) scrollToRowAtIndexPath(*path, position, animated);
}

void TableView::deselectRowAtIndexPath(IndexPath path, bool animated) {
  (void)animated;
  setItemSelected(path, false);
}

std::optional<IndexPath> TableView::indexPathForSelectedRow() const {
  if (selected_.empty()) return std::nullopt;
  return *selected_.begin();
}

bool TableView::tapRowAtIndexPath(IndexPath path) {
  auto cell = cellForRowAtIndexPath(path);
  if (!cell || !selectionAllowedNow()) return false;
  auto d = delegate();
  // The delegate can refuse here, before any highlight or selection callback has been sent.
  if (d && !d->shouldHighlightRowAtIndexPath(*this, path)) return false;
  cell->setHighlighted(true, false);
  if (d) d->didHighlightRowAtIndexPath(*this, path);
  cell->setHighlighted(false, false);
  if (d) d->didUnhighlightRowAtIndexPath(*this, path);
  // The base class decides between selecting and deselecting; the two functions carry its decision
  // to the table's delegate.
  selectByTap(
      path, multipleSelectionNow(), [&](IndexPath p) { if (d) d->didSelectRowAtIndexPath(*this, p); },
      [&](IndexPath p) { if (d) d->didDeselectRowAtIndexPath(*this, p); });
  return true;
}

bool TableView::tapAt(Point p) {
  if (rowsVersion_ != touchRowsVersion_) return false;
  auto path = indexPathForRowAtPoint(p);
  return path && tapRowAtIndexPath(*path);
}

void TableView::setEditing(bool editing, bool animated) {
  endSwipe();
  editing_ = editing;
  for (auto path : indexPathsForSelectedRows()) setItemSelected(path, false);
  for (auto& cell : visibleCells()) cell->setEditing(editing, animated);
}

// ---- TableView: swipe to delete --------------------------------------------------------------

bool TableView::maySwipe(IndexPath path) {
  if (editing_ || !cellForRowAtIndexPath(path)) return false;
  auto ds = dataSource();
  if (!ds || !ds->canEditRowAtIndexPath(*this, path)) return false;
  auto d = delegate();
  // Without a delegate the style counts as Delete, the same as the delegate's default answer.
  return !d || d->editingStyleForRowAtIndexPath(*this, path) == TableViewCellEditingStyle::Delete;
}

bool TableView::swipeToDeleteRowAtIndexPath(IndexPath path) {
  if (!maySwipe(path)) return false;
  // The button is already out, so the delegate is not told a second time that editing begins.
  if (swiped_ == path) return true;
  endSwipe();
  auto d = delegate();
  if (d) d->willBeginEditingRowAtIndexPath(*this, path);
  // Looked up only after the delegate call, which may have reloaded or deleted rows.
  auto cell = cellForRowAtIndexPath(path);
  if (!cell) return false;  // the delegate took the row away
  swiped_ = path;
  const std::string title = d ? d->titleForDeleteConfirmationButtonForRowAtIndexPath(*this, path) : "删除";
  // The table holds the cell, the cell its button and the button this function, so a strong
  // reference would keep the table alive in a cycle.
  std::weak_ptr<View> weak = weak_from_this();
  cell->showDeleteConfirmation(title, [weak] {
    if (auto self = std::static_pointer_cast<TableView>(weak.lock())) self->commitSwipedDelete();
  });
  return true;
}

bool TableView::commitSwipedDelete() {
  if (!swiped_) return false;
  const IndexPath path = *swiped_;
  auto keep = weak_from_this().lock();
  if (auto cell = cellForRowAtIndexPath(path)) cell->hideDeleteConfirmation();
  // Cleared before the commit: the data source usually calls deleteRowsAtIndexPaths, whose
  // endSwipe then finds nothing open, and didEndEditing is sent once, below.
  swiped_.reset();
  if (auto ds = dataSource()) ds->commitEditingStyle(*this, TableViewCellEditingStyle::Delete, path);
  if (auto d = delegate()) d->didEndEditingRowAtIndexPath(*this, path);
  return true;
}

void TableView::endSwipe() {
  if (!swiped_) return;
  const IndexPath path = *swiped_;
  // Cleared before the callbacks, so a delegate that reloads from didEndEditing comes back here
  // and returns at once.
  swiped_.reset();
  if (auto cell = std::dynamic_pointer_cast<TableViewCell>(visibleCellAt(path))) cell->hideDeleteConfirmation();
  if (auto d = delegate()) d->didEndEditingRowAtIndexPath(*this, path);
}

bool TableView::swipesRow(Point start, Point travel) {
  // Sideways travel must be strictly the larger: (-12, 5) may swipe, while (-8, 8) and (12, 0) may
  // not.
  if (travel.x >= 0 || std::abs(travel.x) <= std::abs(travel.y)) return false;
  auto path = indexPathForRowAtPoint(start);
  return path && maySwipe(*path);
}

// A touch on the table while a delete button shows only closes it. Otherwise a finger that sets
// off leftwards across a row that may be swiped swipes that row instead of scrolling; the row
// opens when the finger lifts far enough from where it went down.
void TableView::touchesBegan(const Touch& t) {
  swipeStart_ = t.windowLocation;
  touchRowsVersion_ = rowsVersion_;
  if (swiped_) {
    endSwipe();
    // A spent touch is kept from the base class to its end, so closing the button neither scrolls
    // nor taps a row.
    swipeTouch_ = SwipeTouch::Spent;
    return;
  }
  swipeTouch_ = SwipeTouch::Undecided;
  ListScrollView::touchesBegan(t);
}

void TableView::touchesMoved(const Touch& t) {
  if (swipeTouch_ == SwipeTouch::Spent || swipeTouch_ == SwipeTouch::Swiping) return;
  if (swipeTouch_ == SwipeTouch::Undecided) {
    const Point travel{t.windowLocation.x - swipeStart_.x, t.windowLocation.y - swipeStart_.y};
    // Until the finger has gone 10 in any direction, moves still reach the scroll view: (-9, 3) is
    // about 9.5 and leaves it undecided, (-10, 3) is about 10.4 and decides.
    if (std::hypot(travel.x, travel.y) >= kSwipeDecisionDistance) {
      Touch first = t;
      // The row is the one where the finger went down, so a copy of the touch is put back at the
      // start before converting to table coordinates.
      first.windowLocation = swipeStart_;
      if (swipesRow(first.locationInView(this), travel)) {
        swipeTouch_ = SwipeTouch::Swiping;
        // The base class has seen this touch begin, so it is told of a cancel and lets go of it
        // before the swipe takes over.
        ListScrollView::touchesCancelled(t);
        return;
      }
      // The decision is made once per touch; a finger that began by scrolling cannot turn into a
      // swipe later.
      swipeTouch_ = SwipeTouch::None;
    }
  }
  ListScrollView::touchesMoved(t);
}

void TableView::touchesEnded(const Touch& t) {
  const SwipeTouch was = std::exchange(swipeTouch_, SwipeTouch::None);
  if (was == SwipeTouch::Spent) return;
  if (was == SwipeTouch::Swiping) {
    Touch first = t;
    first.windowLocation = swipeStart_;
    // Measured where the finger lifts, not at its furthest point: from x = 300, lifting at 268
    // opens the row, but going to 250 and back to 280 does not.
    if (swipeStart_.x - t.windowLocation.x >= kSwipeDistance) {
      if (auto path = indexPathForRowAtPoint(first.locationInView(this))) swipeToDeleteRowAtIndexPath(*path);
    }
    return;
  }
  ListScrollView::touchesEnded(t);
}

void TableView::touchesCancelled(const Touch& t) {
  const SwipeTouch was = std::exchange(swipeTouch_, SwipeTouch::None);
  // The base class never saw a spent touch and was already told of the cancel when a swipe began,
  // so neither is passed on.
  if (was == SwipeTouch::Spent || was == SwipeTouch::Swiping) return;
  ListScrollView::touchesCancelled(t);
}

}  // namespace platform
