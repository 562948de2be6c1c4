/*
 * Shows columns of rows that turn under the finger, building views only for the rows in sight. Row
 * counts and selections are cached per column; changes to them, and drags, request a layout, and
 * layoutSubviews() places every row relative to the selected one in the middle. Views that leave
 * the sight go to their column's pool and are offered to the delegate again. A touch picks its
 * column at the start, shifts that column while it moves, and ends in userSelectRow(), the one
 * path that tells the delegate.
 */
#include "platform/ui/PickerView.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "platform/ui/Label.h"

namespace platform {

namespace {

// The travel after which a finger on a column turns it rather than tapping a row.
constexpr double kTurnStartDistance = 10;
constexpr double kTitleFontSize = 20;

// Goes depth first and joins the texts with spaces: labels "5" and "min" give "5 min". Empty
// labels add no space.
void collectLabelTexts(const View& v, std::string& out) {
  if (auto* l = dynamic_cast<const Label*>(&v); l && !l->text().empty()) {
    out += (out.empty() ? "" : " ") + l->text();
  }
  for (const auto& s : v.subviews()) collectLabelTexts(*s, out);
}

}  // namespace

PickerView::PickerView() {
  setFrame(Rect::make(0, 0, 320, 216));
  setClipsToBounds(true);
}

void PickerView::setDataSource(std::weak_ptr<PickerViewDataSource> d) {
  dataSource_ = std::move(d);
  reloadAllComponents();
}

void PickerView::setDelegate(std::weak_ptr<PickerViewDelegate> d) {
  delegate_ = std::move(d);
  // Takes the rows off the view first, so the next layout has to ask the new delegate for each of
  // them.
  for (int c = 0; c < numberOfComponents(); ++c) recycleRows(c);
  reusable_.assign(reusable_.size(), {});  // views of the old delegate are not offered to the new one
  setNeedsLayout();
}

int PickerView::rowCount(int component) {
  auto ds = dataSource_.lock();
  return ds ? std::max(0, ds->numberOfRowsInComponent(*this, component)) : 0;
}

void PickerView::reloadAllComponents() {
  auto ds = dataSource_.lock();
  const int n = ds ? std::max(0, ds->numberOfComponentsInPickerView(*this)) : 0;
  // Columns about to vanish give up their views while shown_ still lists them; after the resize
  // nothing would take those views off the picker.
  for (int c = n; c < numberOfComponents(); ++c) recycleRows(c);
  rows_.assign(static_cast<std::size_t>(n), 0);
  // Resizing, unlike the assign above, keeps the old selections; reloadComponent() then fits them
  // to the new row counts.
  selected_.resize(static_cast<std::size_t>(n), 0);
  shown_.resize(static_cast<std::size_t>(n));
  reusable_.resize(static_cast<std::size_t>(n));
  for (int c = 0; c < n; ++c) reloadComponent(c);
}

void PickerView::reloadComponent(int component) {
  if (component < 0 || component >= numberOfComponents()) return;
  const auto c = static_cast<std::size_t>(component);
  rows_[c] = rowCount(component);
  // A selection past the end moves to the last row: row 7 of a column now 5 rows long becomes 4.
  // An empty column stores 0, which selectedRowInComponent() reports as -1.
  selected_[c] = std::clamp(selected_[c], 0, std::max(0, rows_[c] - 1));
  recycleRows(component);
  setNeedsLayout();
}

// Answers from the count cached at the last reload, so a change in the data source shows only
// after another reload.
int PickerView::numberOfRowsInComponent(int component) const {
  if (component < 0 || component >= numberOfComponents()) return 0;
  return rows_[static_cast<std::size_t>(component)];
}

int PickerView::selectedRowInComponent(int component) const {
  if (numberOfRowsInComponent(component) == 0) return -1;
  return selected_[static_cast<std::size_t>(component)];
}

void PickerView::selectRow(int row, int component, bool animated) {
  (void)animated;
  const int rows = numberOfRowsInComponent(component);
  if (rows == 0) return;
  // A row out of range is moved to the nearest end here, while userSelectRow() refuses it. The
  // delegate is not told.
  selected_[static_cast<std::size_t>(component)] = std::clamp(row, 0, rows - 1);
  setNeedsLayout();
}

bool PickerView::userSelectRow(int row, int component) {
  if (row < 0 || row >= numberOfRowsInComponent(component)) return false;
  // Stored before the delegate is called, so that a delegate asking for the selection gets the new
  // row.
  selected_[static_cast<std::size_t>(component)] = row;
  setNeedsLayout();
  if (auto d = delegate_.lock()) d->didSelectRow(*this, row, component);
  return true;
}

std::string PickerView::titleForRow(int row, int component) {
  if (row < 0 || row >= numberOfRowsInComponent(component)) return {};
  auto d = delegate_.lock();
  return d ? d->titleForRow(*this, row, component).value_or("") : std::string();
}

std::shared_ptr<View> PickerView::viewForRow(int row, int component) {
  if (row < 0 || row >= numberOfRowsInComponent(component)) return nullptr;
  const auto& shown = shown_[static_cast<std::size_t>(component)];
  if (auto it = shown.find(row); it != shown.end()) return it->second;
  auto d = delegate_.lock();
  // A view made for a row out of sight is handed to the caller without being kept in shown_ or
  // taken from the pool.
  return d ? d->viewForRow(*this, row, component, nullptr) : nullptr;
}

std::string PickerView::textForRow(int row, int component) {
  std::string text = titleForRow(row, component);
  if (!text.empty()) return text;
  if (auto v = viewForRow(row, component)) collectLabelTexts(*v, text);
  return text;
}

// ---- layout ------------------------------------------------------------------------------------

double PickerView::rowHeight(int component) {
  auto d = delegate_.lock();
  const double h = d ? d->rowHeightForComponent(*this, component) : 0;
  // Layout and touches divide by the height, so zero, negative and non-finite answers fall back to
  // the default.
  return std::isfinite(h) && h > 0 ? h : kPickerDefaultRowHeight;
}

std::optional<PickerView::Column> PickerView::columnOfComponent(int component) {
  const int n = numberOfComponents();
  if (component < 0 || component >= n) return std::nullopt;
  auto d = delegate_.lock();
  // What is left after the gaps, split evenly; columns without a usable width from the delegate
  // get this much.
  const double share = std::max(0.0, (bounds().width() - kPickerComponentGap * (n - 1)) / n);
  std::vector<double> widths;
  double total = kPickerComponentGap * (n - 1);
  for (int c = 0; c < n; ++c) {
    const double w = d ? d->widthForComponent(*this, c) : 0;
    widths.push_back(std::isfinite(w) && w > 0 ? w : share);
    total += widths.back();
  }
  // The columns are centred as a group: a single column of 100 in a view 320 wide starts at 110. A
  // group wider than the view sticks out equally on both sides.
  double x = bounds().minX() + (bounds().width() - total) / 2;
  for (int c = 0; c < component; ++c) x += widths[static_cast<std::size_t>(c)] + kPickerComponentGap;
  return Column{x, widths[static_cast<std::size_t>(component)], rowHeight(component)};
}

Rect PickerView::selectionBand() const {
  const Rect b = bounds();
  // bandHeight_ comes from the last layout and follows the first column's rows, even when other
  // columns differ.
  return Rect::make(b.minX(), b.midY() - bandHeight_ / 2, b.width(), bandHeight_);
}

int PickerView::componentAt(double x) {
  for (int c = 0; c < numberOfComponents(); ++c) {
    const auto col = columnOfComponent(c);
    if (x >= col->x && x < col->x + col->width) return c;
  }
  // Gaps and side margins belong to no column; a touch that starts there is ignored until it ends.
  return -1;
}

void PickerView::recycleRows(int component) {
  if (component < 0 || static_cast<std::size_t>(component) >= shown_.size()) return;
  auto& shown = shown_[static_cast<std::size_t>(component)];
  for (auto& [row, v] : shown) {
    // The delegate may have put its view elsewhere since, and then it must stay there.
    if (v->superview().get() == this) v->removeFromSuperview();
    reusable_[static_cast<std::size_t>(component)].push_back(v);
  }
  shown.clear();
}

std::shared_ptr<View> PickerView::makeRowView(int row, int component) {
  auto& pool = reusable_[static_cast<std::size_t>(component)];
  std::shared_ptr<View> reusing;
  if (!pool.empty()) {
    reusing = pool.back();
    pool.pop_back();
  }
  auto d = delegate_.lock();
  // With no view from the delegate the row becomes a title label. The pooled view serves again if
  // it is a label; otherwise it is dropped.
  if (auto v = d ? d->viewForRow(*this, row, component, reusing) : nullptr) return v;
  // Titles: a centred label each.
  auto label = std::dynamic_pointer_cast<Label>(reusing);
  if (!label) {
    label = makeView<Label>();
    label->setTextAlignment(TextAlignment::Center);
    label->setFont(Font::system(kTitleFontSize));
  }
  label->setText(titleForRow(row, component));
  return label;
}

void PickerView::layoutSubviews() {
  View::layoutSubviews();
  const Rect b = bounds();
  bandHeight_ = numberOfComponents() > 0 ? rowHeight(0) : kPickerDefaultRowHeight;
  for (int c = 0; c < numberOfComponents(); ++c) {
    const Column col = *columnOfComponent(c);
    const int rows = numberOfRowsInComponent(c);
    // An empty column reports -1; using 0 keeps the arithmetic valid, and last then comes out as
    // -1, so no row is made.
    const int selected = std::max(0, selectedRowInComponent(c));
    const double offset = c == dragComponent_ ? dragOffset_ : 0;
    // The selected row's top, and so every row's.
    const double top = b.midY() - col.rowHeight / 2 + offset;
    auto rowTop = [&](int r) { return top + (r - selected) * col.rowHeight; };
    // Rows partly in sight count too. With height 216, row height 36 and row 10 selected, top is
    // 90: ceil(2.5) = 3 rows above and ceil(3.5) - 1 = 3 below, so rows 7 to 13.
    const int first = std::max(0, selected - static_cast<int>(std::ceil((top - b.minY()) / col.rowHeight)));
    const int last = std::min(rows - 1, selected + static_cast<int>(std::ceil((b.maxY() - top) / col.rowHeight)) - 1);
    auto& shown = shown_[static_cast<std::size_t>(c)];
    // Rows out of sight are given up before new ones are made, so their views can be used again in
    // this same pass.
    for (auto it = shown.begin(); it != shown.end();) {
      if (it->first >= first && it->first <= last) {
        ++it;
        continue;
      }
      if (it->second->superview().get() == this) it->second->removeFromSuperview();
      reusable_[static_cast<std::size_t>(c)].push_back(it->second);
      it = shown.erase(it);
    }
    for (int r = first; r <= last; ++r) {
      auto& v = shown[r];
      if (!v) v = makeRowView(r, c);
      if (!v) {
        shown.erase(r);
        continue;
      }
      // A view keeps its own size within the row's place, centred in it.
      const Size own = v->frame().size;
      // A view of 60 by 20 in a place of 100 by 36 is set in by 20 and 8; a side of size 0 takes
      // the whole place.
      const double w = own.width > 0 ? std::min(own.width, col.width) : col.width;
      const double h = own.height > 0 ? std::min(own.height, col.rowHeight) : col.rowHeight;
      v->setFrame(Rect::make(col.x + (col.width - w) / 2, rowTop(r) + (col.rowHeight - h) / 2, w, h));
      if (v->superview().get() != this) addSubview(v);
    }
  }
}

// ---- touches -----------------------------------------------------------------------------------

void PickerView::touchesBegan(const Touch& t) {
  const Point p = t.locationInView(this);
  dragComponent_ = componentAt(p.x);
  dragStartY_ = p.y;
  dragging_ = false;
  dragOffset_ = 0;
}

void PickerView::touchesMoved(const Touch& t) {
  if (dragComponent_ < 0) return;
  const double dy = t.locationInView(this).y - dragStartY_;
  // The distance counts only until the turn starts; after that the rows also follow a finger that
  // comes back close to its start.
  if (!dragging_ && std::abs(dy) < kTurnStartDistance) return;
  dragging_ = true;
  // The rows follow the finger until the first or the last row is in the middle, and half a row on.
  const double h = rowHeight(dragComponent_);
  const int selected = std::max(0, selectedRowInComponent(dragComponent_));
  const int rows = numberOfRowsInComponent(dragComponent_);
  // Moving down brings earlier rows to the middle. With 5 rows of height 36 and row 1 selected,
  // the range is -126 to 54. For an empty column both limits are half a row, so the clamp still
  // gets a valid range.
  dragOffset_ = std::clamp(dy, -(rows - 1 - selected) * h - h / 2, selected * h + h / 2);
  setNeedsLayout();
  layoutIfNeeded();
}

void PickerView::touchesEnded(const Touch& t) {
  const int c = dragComponent_;
  if (c < 0) return;
  const int rows = numberOfRowsInComponent(c);
  const int selected = selectedRowInComponent(c);
  const double h = rowHeight(c);
  // Copied because endDrag() clears them, and it has to run before the selection: the new row is
  // then laid out without the old shift.
  const bool dragged = dragging_;
  const double offset = dragOffset_;
  endDrag();
  if (rows == 0) return;
  if (dragged) {
    // An offset of -80 with height 36 rounds to -2, so row 1 becomes row 3. The half row allowed
    // beyond the ends can round to a whole one, hence the clamp. The delegate is told even when
    // the same row comes back.
    userSelectRow(std::clamp(selected - static_cast<int>(std::lround(offset / h)), 0, rows - 1), c);
    return;
  }
  // A tap counts whole rows from the middle: 42 below it at height 36 rounds to 1, the next row.
  // Taps on the selected row or past the ends change nothing.
  const int tapped = selected + static_cast<int>(std::lround((t.locationInView(this).y - bounds().midY()) / h));
  if (tapped != selected && tapped >= 0 && tapped < rows) userSelectRow(tapped, c);
}

void PickerView::touchesCancelled(const Touch& t) {
  (void)t;
  // The selection was never touched during the drag, so dropping the offset brings the rows back
  // to it.
  endDrag();
}

void PickerView::endDrag() {
  const bool moved = dragOffset_ != 0;
  dragComponent_ = -1;
  dragging_ = false;
  dragOffset_ = 0;
  // Only a shifted column needs its rows placed again; a plain tap left them where they were.
  if (moved) setNeedsLayout();
}

}  // namespace platform
