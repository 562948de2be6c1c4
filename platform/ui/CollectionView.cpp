/*
 * Places equal-sized items in wrapped lines and fills in the collection's part of the list scroll
 * view. computeLayout() asks the data source for counts, hands them to the layout object with the
 * current bounds size, and stores the resulting frames and content size; other hooks fetch cells
 * and pass display calls on to the delegate. The public count queries call ensureLoaded() before
 * they read the stored counts. A tap goes from point to index path to visible cell, then through
 * the shared selection code to the delegate.
 */
#include "platform/ui/CollectionView.h"

#include <algorithm>

#include "platform/foundation/Log.h"

namespace platform {

// ---- cell ------------------------------------------------------------------------------------

void CollectionViewCell::setSelected(bool s) {
  // showsSelectedBackground() answers from both flags, so the new value is stored before the cell
  // is arranged again.
  selected_ = s;
  arrangeSubviews();
}

void CollectionViewCell::setHighlighted(bool h) {
  highlighted_ = h;
  arrangeSubviews();
}

void CollectionViewCell::prepareForReuse() {
  // Goes through the virtual setters so that a subclass's own look is reset too; the checks spare
  // a cell that is already plain.
  if (highlighted_) setHighlighted(false);
  if (selected_) setSelected(false);
}

// ---- flow layout -----------------------------------------------------------------------------

std::vector<CollectionViewFlowLayout::Item> CollectionViewFlowLayout::layoutItems(const std::vector<int>& counts,
                                                                                  Size boundsSize) {
  // Work in "along the line" (a) and "across lines" (b) terms so both directions share one walk.
  const bool vertical = direction_ == CollectionViewScrollDirection::Vertical;
  const double itemA = vertical ? itemSize_.width : itemSize_.height;
  const double itemB = vertical ? itemSize_.height : itemSize_.width;
  const double startA = vertical ? sectionInset_.left : sectionInset_.top;
  const double endInsetA = vertical ? sectionInset_.right : sectionInset_.bottom;
  const double beforeB = vertical ? sectionInset_.top : sectionInset_.left;
  const double afterB = vertical ? sectionInset_.bottom : sectionInset_.right;
  const double lineLength = vertical ? boundsSize.width : boundsSize.height;
  std::vector<Item> items;
  double b = 0;
  for (int s = 0; s < static_cast<int>(counts.size()); ++s) {
    // A negative count is treated as zero. An empty section adds no insets, though it keeps its
    // section number.
    const int count = std::max(0, counts[static_cast<std::size_t>(s)]);
    if (count == 0) continue;
    b += beforeB;
    double a = startA;
    for (int i = 0; i < count; ++i) {
      // The first item of a line stays there even when it is too long, so no blank line precedes
      // it. With width 320, no insets, items 100 wide and spacing 10, items start at 0, 110 and
      // 220; the third ends exactly at 320 and fits, the fourth would start at 330 and wraps.
      if (a > startA && a + itemA > lineLength - endInsetA) {
        a = startA;
        b += itemB + lineSpacing_;
      }
      const Rect frame = vertical ? Rect::make(a, b, itemSize_.width, itemSize_.height)
                                  : Rect::make(b, a, itemSize_.width, itemSize_.height);
      items.push_back({IndexPath{s, i}, frame});
      a += itemA + interitemSpacing_;
    }
    // b still stands at the start of the section's last line, so that line's own extent is added
    // here, without line spacing.
    b += itemB + afterB;
  }
  contentSize_ = vertical ? Size{boundsSize.width, b} : Size{b, boundsSize.height};
  return items;
}

// ---- collection view -------------------------------------------------------------------------

CollectionView::CollectionView(Rect frame, std::shared_ptr<CollectionViewFlowLayout> layout)
    : ListScrollView(frame), layout_(layout ? std::move(layout) : std::make_shared<CollectionViewFlowLayout>()) {}

void CollectionView::setCollectionViewLayout(std::shared_ptr<CollectionViewFlowLayout> layout) {
  // computeLayout() relies on layout_ being set, so a null argument leaves the old layout in
  // place.
  if (!layout) return;
  layout_ = std::move(layout);
  relayout();
}

void CollectionView::setDataSource(std::weak_ptr<CollectionViewDataSource> d) {
  dataSource_ = std::move(d);
  setNeedsReload();
}

void CollectionView::setDelegate(std::weak_ptr<CollectionViewDelegate> d) {
  // Copied, not moved, because the base class needs the same delegate for its scrolling calls.
  collectionDelegate_ = d;
  ScrollView::setDelegate(std::weak_ptr<ScrollViewDelegate>(d));
}

void CollectionView::registerNib(const std::string& layoutName, const std::string& reuseIdentifier) {
  reusePool().registerLayout<CollectionViewCell>(layoutName, reuseIdentifier);
}

std::shared_ptr<CollectionViewCell> CollectionView::dequeueReusableCellWithReuseIdentifier(
    const std::string& reuseIdentifier, IndexPath path) {
  (void)path;
  auto view = reusePool().dequeue(reuseIdentifier);
  auto cell = std::dynamic_pointer_cast<CollectionViewCell>(view);
  // The cast also yields null for a pooled view that is not a CollectionViewCell, so callers must
  // check the result.
  if (!cell) logWarning("collection: no cell registered for \"" + reuseIdentifier + "\"");
  return cell;
}

void CollectionView::computeLayout() {
  auto ds = dataSource();
  counts_.clear();
  // Without a data source there are no sections, and the loop below never touches ds.
  const int sections = ds ? std::max(0, ds->numberOfSectionsInCollectionView(*this)) : 0;
  for (int s = 0; s < sections; ++s) counts_.push_back(std::max(0, ds->numberOfItemsInSection(*this, s)));
  frames_.clear();
  for (const auto& item : layout_->layoutItems(counts_, bounds().size)) frames_.push_back({item.path, item.frame});
  // Read only after layoutItems(), which works the size out.
  setContentSize(layout_->collectionViewContentSize());
}

int CollectionView::numberOfSections() {
  ensureLoaded();
  return static_cast<int>(counts_.size());
}

int CollectionView::numberOfItemsInSection(int section) {
  ensureLoaded();
  if (section < 0 || section >= static_cast<int>(counts_.size())) return 0;
  return counts_[static_cast<std::size_t>(section)];
}

std::shared_ptr<ReusableView> CollectionView::cellFromDataSource(IndexPath path) {
  auto ds = dataSource();
  return ds ? ds->cellForItemAtIndexPath(*this, path) : nullptr;
}

std::shared_ptr<ReusableView> CollectionView::makePlaceholderCell() { return std::make_shared<CollectionViewCell>(); }

void CollectionView::willDisplayCell(ReusableView& cell, IndexPath path) {
  auto* c = dynamic_cast<CollectionViewCell*>(&cell);
  if (auto d = delegate(); d && c) d->willDisplayCell(*this, *c, path);
}

void CollectionView::didEndDisplayingCell(ReusableView& cell, IndexPath path) {
  auto* c = dynamic_cast<CollectionViewCell*>(&cell);
  if (auto d = delegate(); d && c) d->didEndDisplayingCell(*this, *c, path);
}

void CollectionView::showSelected(ReusableView& cell, bool selected) {
  auto* c = dynamic_cast<CollectionViewCell*>(&cell);
  // Skipping an unchanged value avoids arranging the cell again.
  if (c && c->isSelected() != selected) c->setSelected(selected);
}

std::shared_ptr<CollectionViewCell> CollectionView::cellForItemAtIndexPath(IndexPath path) {
  return std::dynamic_pointer_cast<CollectionViewCell>(visibleCellAt(path));
}

std::vector<std::shared_ptr<CollectionViewCell>> CollectionView::visibleCells() {
  return visibleCellsOfType<CollectionViewCell>();
}

void CollectionView::scrollToItemAtIndexPath(IndexPath path, CollectionViewScrollPosition position, bool animated) {
  auto rect = frameOfItem(path);
  if (!rect) {
    logWarning("collection: no item to scroll to at section " + std::to_string(path.section) + " item " +
               std::to_string(path.row));
    return;
  }
  const Rect b = bounds();
  // Starts from the current offset, so a position moves one axis and leaves the other alone.
  Point p = b.origin;
  switch (position) {
    case CollectionViewScrollPosition::None: break;
    case CollectionViewScrollPosition::Top: p.y = rect->y(); break;
    // An item from y 500 to 600 in a view 400 high gives 550 - 200 = 350; Bottom gives 600 - 400 =
    // 200.
    case CollectionViewScrollPosition::CenteredVertically: p.y = rect->midY() - b.height() / 2; break;
    case CollectionViewScrollPosition::Bottom: p.y = rect->maxY() - b.height(); break;
    case CollectionViewScrollPosition::Left: p.x = rect->x(); break;
    case CollectionViewScrollPosition::CenteredHorizontally: p.x = rect->midX() - b.width() / 2; break;
    case CollectionViewScrollPosition::Right: p.x = rect->maxX() - b.width(); break;
  }
  // Items near either end can ask for an offset outside the content, such as a negative one when
  // centring the first item, hence the clamp.
  setContentOffset(clampedContentOffset(p), animated);
}

void CollectionView::deselectItemAtIndexPath(IndexPath path, bool animated) {
  (void)animated;
  setItemSelected(path, false);
}

bool CollectionView::tapItemAtIndexPath(IndexPath path) {
  auto cell = cellForItemAtIndexPath(path);
  // Only an item with a visible cell can be tapped, and either selection flag is enough to allow
  // it.
  if (!cell || !(allowsSelection_ || allowsMultipleSelection_)) return false;
  auto d = delegate();
  cell->setHighlighted(true);
  cell->setHighlighted(false);
  // The lambdas hold the local d by reference, so they may run only during this call; d itself
  // keeps the delegate alive meanwhile.
  selectByTap(
      path, allowsMultipleSelection_, [&](IndexPath p) { if (d) d->didSelectItemAtIndexPath(*this, p); },
      [&](IndexPath p) { if (d) d->didDeselectItemAtIndexPath(*this, p); });
  return true;
}

bool CollectionView::tapAt(Point p) {
  auto path = indexPathForItemAtPoint(p);
  return path && tapItemAtIndexPath(*path);
}

}  // namespace platform
