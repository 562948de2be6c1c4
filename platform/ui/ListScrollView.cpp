/*
 * Shows a long list with live cells only where item frames meet the bounds. Subclass hooks compute
 * frames_ and supply cells; tile() compares those frames with visible_, returns departing cells to
 * the pool and fetches missing ones. Reloads, removals and size changes recompute the frames
 * before tiling, while an offset change only tiles. Queries load the data first if that has not
 * happened yet. Data source and delegate calls may change the list while tile() runs, so it works
 * on copies and starts another pass when flagged.
 */
#include "platform/ui/ListScrollView.h"

#include <algorithm>

#include "platform/foundation/Log.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/Window.h"

namespace platform {

// ---- CellBase -------------------------------------------------------------------------------

CellBase::CellBase() : contentView_(makeView<View>()) {
  contentView_->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
}

std::shared_ptr<View> CellBase::contentView() const {
  arrangeSubviews();
  return contentView_;
}

void CellBase::setBackgroundView(std::shared_ptr<View> v) {
  if (backgroundView_ && backgroundView_->superview().get() == this) backgroundView_->removeFromSuperview();
  backgroundView_ = std::move(v);
  arrangeSubviews();
}

void CellBase::setSelectedBackgroundView(std::shared_ptr<View> v) {
  if (selectedBackgroundView_ && selectedBackgroundView_->superview().get() == this) {
    selectedBackgroundView_->removeFromSuperview();
  }
  selectedBackgroundView_ = std::move(v);
  arrangeSubviews();
}

// Views go in back to front and index counts only those placed, so the selected background lands
// at 0 without a background view and at 1 with one. Const because contentView() calls it, hence
// the cast on self.
void CellBase::arrangeSubviews() const {
  auto self = std::const_pointer_cast<View>(weak_from_this().lock());
  if (!self) return;  // still being made
  const Rect full = Rect{{0, 0}, bounds().size};
  std::size_t index = 0;
  auto place = [&](const std::shared_ptr<View>& v, bool shown) {
    if (!v) return;
    if (!shown) {
      if (v->superview() == self) v->removeFromSuperview();
      return;
    }
    v->setFrame(full);
    // The superview test comes first: once v is a subview the count is at least 1, so subtracting
    // 1 cannot wrap. A view already at its index is not inserted again.
    if (v->superview() != self || self->subviews().at(std::min(index, self->subviewCount() - 1)) != v) {
      self->insertSubviewAtIndex(v, index);
    }
    ++index;
  };
  place(backgroundView_, true);
  place(selectedBackgroundView_, showsSelectedBackground());
  if (contentView_->superview() != self) {
    contentView_->setFrame(full);
    self->addSubview(contentView_);
  }
}

void CellBase::layoutSubviews() {
  arrangeSubviews();
  contentView_->setFrame(Rect{{0, 0}, bounds().size});
}

void CellBase::willMoveToSuperview(View* newSuperview) {
  (void)newSuperview;
  arrangeSubviews();
}

std::shared_ptr<View> CellBase::hitTest(Point p) {
  arrangeSubviews();
  return View::hitTest(p);
}

// ---- ReusePool -------------------------------------------------------------------------------

void ReusePool::registerFactory(const std::string& id, CellFactory factory) {
  if (factory) {
    factories_[id] = std::move(factory);
  } else {
    factories_.erase(id);
  }
}

// Takes the most recently recycled view first. A pooled view needs no registration any more, and
// only pooled views get prepareForReuse; a new one instead gets the identifier that lets recycle()
// file it later.
std::shared_ptr<ReusableView> ReusePool::dequeue(const std::string& id) {
  auto pooled = pool_.find(id);
  if (pooled != pool_.end() && !pooled->second.empty()) {
    auto view = std::move(pooled->second.back());
    pooled->second.pop_back();
    view->prepareForReuse();
    return view;
  }
  auto factory = factories_.find(id);
  if (factory == factories_.end()) return nullptr;
  auto view = factory->second();
  if (!view) {
    logWarning("list: the registration for \"" + id + "\" made no view");
    return nullptr;
  }
  view->setReuseIdentifier(id);
  return view;
}

void ReusePool::recycle(const std::shared_ptr<ReusableView>& view) {
  if (!view || view->reuseIdentifier().empty()) return;
  pool_[view->reuseIdentifier()].push_back(view);
}

std::size_t ReusePool::pooledCount(const std::string& id) const {
  auto it = pool_.find(id);
  return it == pool_.end() ? 0 : it->second.size();
}

// ---- ListScrollView --------------------------------------------------------------------------

ListScrollView::ListScrollView(Rect frame) : ScrollView(frame) {}

ListScrollView::~ListScrollView() = default;

void ListScrollView::layoutSubviews() {
  ensureLoaded();
  tile();
}

void ListScrollView::contentOffsetDidChange() {
  if (needsReload_) return;  // the first query lays out from the offset it finds
  tile();
}

void ListScrollView::boundsSizeDidChange() {
  if (needsReload_) return;
  computeLayout();
  tile();
}

// The path is taken by value, so erasing the map entry cannot invalidate it. The local pointer
// keeps the cell alive through the callback, and the pool gets it last so that a dequeue in there
// cannot hand it out.
void ListScrollView::giveBack(IndexPath path, bool tellDelegate) {
  auto it = visible_.find(path);
  if (it == visible_.end()) return;
  auto cell = std::move(it->second);
  visible_.erase(it);
  cell->removeFromSuperview();
  if (tellDelegate) didEndDisplayingCell(*cell, path);
  pool_.recycle(cell);
}

void ListScrollView::tile() {
  if (tiling_) {
    retile_ = true;  // a data source or delegate changed the list meanwhile
    return;
  }
  tiling_ = true;
  // Delegates that keep changing the list while it tiles get a bounded number of passes.
  for (int pass = 0; pass < 8; ++pass) {
    retile_ = false;
    const Rect visible = bounds();
    // A copy, because a data source call below may lead to computeLayout() and replace frames_.
    std::vector<ItemFrame> wanted;
    for (const auto& f : frames_) {
      if (visible.intersects(f.frame)) wanted.push_back(f);
    }
    std::vector<IndexPath> leaving;
    for (const auto& entry : visible_) {
      const IndexPath& path = entry.first;
      const bool stays = std::any_of(wanted.begin(), wanted.end(), [&](const ItemFrame& f) { return f.path == path; });
      if (!stays) leaving.push_back(path);
    }
    for (const auto& path : leaving) giveBack(path, true);
    for (const auto& f : wanted) {
      if (retile_) break;
      if (auto it = visible_.find(f.path); it != visible_.end()) {
        it->second->setFrame(f.frame);
        continue;
      }
      auto cell = cellFromDataSource(f.path);
      if (cell && cell == held_) held_.reset();  // still in the view: put in place below, never re-added
      // One view cannot stand at two paths: it would have two map entries but a single frame.
      const bool shownElsewhere =
          cell && std::any_of(visible_.begin(), visible_.end(), [&](const auto& v) { return v.second == cell; });
      if (!cell || shownElsewhere) {
        logWarning("list: the data source gave no usable cell for section " + std::to_string(f.path.section) +
                   " item " + std::to_string(f.path.row) + "; a blank one stands in");
        cell = makePlaceholderCell();
      }
      if (retile_ || visible_.count(f.path)) {
        pool_.recycle(cell);  // the list changed while the data source answered
        continue;
      }
      visible_[f.path] = cell;
      cell->setFrame(f.frame);
      addSubview(cell);
      // Set both ways, as a reused cell may still show its last item's selection.
      showSelected(*cell, selected_.count(f.path) != 0);
      willDisplayCell(*cell, f.path);
    }
    // Skipped when the pass was interrupted; the call can itself request another pass, hence the
    // second check.
    if (!retile_) tileSupplementaryViews(visible);
    if (!retile_) break;
  }
  tiling_ = false;
}

// The flag is cleared first, so queries made by the data source or delegate during the refill do
// not start another reload through ensureLoaded().
void ListScrollView::reloadAllItems() {
  needsReload_ = false;
  std::vector<IndexPath> shown;
  for (const auto& entry : visible_) shown.push_back(entry.first);
  refill(shown);
}

void ListScrollView::reloadItems(const std::vector<IndexPath>& paths) {
  ensureLoaded();
  refill(paths);
}

std::optional<IndexPath> ListScrollView::editingItem() {
  auto w = window();
  auto editing = w ? w->firstResponder() : nullptr;
  if (!editing) return std::nullopt;
  for (const auto& [path, cell] : visible_) {
    if (editing->isDescendantOfView(*cell)) return path;
  }
  return std::nullopt;
}

// Remembers the focused field and its text, takes the old cells out, recomputes frames, tiles,
// then settles the held cell. tile() clears held_ when the data source returns that cell, so held_
// still equal to held afterwards means it was not claimed.
void ListScrollView::refill(const std::vector<IndexPath>& paths) {
  const auto editingPath = editingItem();
  std::shared_ptr<View> editing = editingPath ? window()->firstResponder() : nullptr;
  auto* field = dynamic_cast<TextField*>(editing.get());
  auto* textView = dynamic_cast<TextView*>(editing.get());
  const std::string typed = field ? field->text() : textView ? textView->text() : std::string();
  std::shared_ptr<ReusableView> held;
  for (const auto& path : paths) {
    if (path == editingPath && !held_) {
      auto it = visible_.find(path);
      // The held cell skips the pool, so a dequeue cannot give it to another item. If the same
      // path is listed twice, the second round goes to giveBack(), which finds no entry.
      held = held_ = std::move(it->second);
      visible_.erase(it);
      didEndDisplayingCell(*held, path);
      continue;
    }
    giveBack(path, true);
  }
  computeLayout();
  tile();
  if (!held) return;
  if (held_ == held) {
    // Handed out no more: the field goes with its cell, and its editing ends as it leaves.
    held_.reset();
    held->removeFromSuperview();
    pool_.recycle(held);
    return;
  }
  // If the focus went elsewhere during tiling, the data source's text stands.
  if (!editing->isFirstResponder()) return;
  if (field && field->text() != typed) field->setText(typed);
  if (textView && textView->text() != typed) textView->setText(typed);
}

// Surviving cells are rekeyed before the layout, so tile() finds them and only sets new frames
// instead of fetching them again. computeLayout() reads the data source, which must already have
// dropped the items.
void ListScrollView::removeItems(const std::vector<IndexPath>& paths) {
  ensureLoaded();
  // A set, so a path listed twice counts once in the shift below.
  const std::set<IndexPath> gone(paths.begin(), paths.end());
  for (const auto& path : gone) giveBack(path, true);
  auto moved = [&](IndexPath p) {
    // Removing rows 1 and 3 of a section turns row 4 into row 2 and row 2 into row 1; other
    // sections keep their rows.
    const auto before = std::count_if(gone.begin(), gone.end(),
                                      [&](const IndexPath& g) { return g.section == p.section && g.row < p.row; });
    return IndexPath{p.section, p.row - static_cast<int>(before)};
  };
  std::map<IndexPath, std::shared_ptr<ReusableView>> remaining;
  for (auto& [path, cell] : visible_) remaining[moved(path)] = std::move(cell);
  visible_ = std::move(remaining);
  std::set<IndexPath> selection;
  for (const auto& path : selected_) {
    if (!gone.count(path)) selection.insert(moved(path));
  }
  selected_ = std::move(selection);
  computeLayout();
  tile();
}

// An off-screen item only changes in the set; tile() shows its state when a cell arrives.
void ListScrollView::setItemSelected(IndexPath path, bool selected) {
  if (selected) {
    selected_.insert(path);
  } else {
    selected_.erase(path);
  }
  if (auto it = visible_.find(path); it != visible_.end()) showSelected(*it->second, selected);
}

void ListScrollView::selectByTap(IndexPath path, bool multiple, const std::function<void(IndexPath)>& didSelect,
                                 const std::function<void(IndexPath)>& didDeselect) {
  if (multiple && selected_.count(path)) {
    setItemSelected(path, false);
    didDeselect(path);
    return;
  }
  if (!multiple) {
    // A copy, since setItemSelected() erases from selected_. With rows 1 and 2 selected, a
    // single-selection tap on 2 deselects 1 and still calls didSelect for 2.
    const std::vector<IndexPath> others(selected_.begin(), selected_.end());
    for (auto other : others) {
      if (other == path) continue;
      setItemSelected(other, false);
      didDeselect(other);
    }
  }
  setItemSelected(path, true);
  didSelect(path);
}

std::shared_ptr<ReusableView> ListScrollView::visibleCellAt(IndexPath path) {
  ensureLoaded();
  auto it = visible_.find(path);
  return it == visible_.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<ReusableView>> ListScrollView::visibleReusableCells() {
  ensureLoaded();
  std::vector<std::shared_ptr<ReusableView>> out;
  for (const auto& entry : visible_) out.push_back(entry.second);
  return out;
}

std::vector<IndexPath> ListScrollView::visibleIndexPaths() {
  ensureLoaded();
  std::vector<IndexPath> out;
  for (const auto& entry : visible_) out.push_back(entry.first);
  return out;
}

std::optional<IndexPath> ListScrollView::indexPathOfCell(const View& cell) {
  ensureLoaded();
  for (const auto& [path, shown] : visible_) {
    if (shown.get() == &cell) return path;
  }
  return std::nullopt;
}

std::optional<IndexPath> ListScrollView::indexPathAtPoint(Point p) {
  ensureLoaded();
  for (const auto& f : frames_) {
    if (f.frame.contains(p)) return f.path;
  }
  return std::nullopt;
}

std::optional<Rect> ListScrollView::frameOfItem(IndexPath path) {
  ensureLoaded();
  for (const auto& f : frames_) {
    if (f.path == path) return f.frame;
  }
  return std::nullopt;
}

}  // namespace platform
