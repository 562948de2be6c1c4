// What table and collection views share: index paths, reusable cells, registration by reuse
// identifier, the pool cells return to, and the tiling that keeps cells only for the items on
// screen.
//
// Tiling: the subclass computes one frame per item (in index order). After every offset, size or
// data change the items whose frames meet the bounds get a cell (from the data source, which
// dequeues from the pool), the others give theirs back: removed from the view, didEndDisplaying,
// into the pool. A cell that comes out of the pool gets prepareForReuse and keeps whatever else
// its last owner set on it.
#pragma once

#include <compare>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"

namespace platform {

struct IndexPath {
  int section = 0;
  int row = 0;  // the item, in a collection view

  static IndexPath forRow(int row, int section) { return {section, row}; }
  static IndexPath forItem(int item, int section) { return {section, item}; }
  int item() const { return row; }
  friend auto operator<=>(const IndexPath&, const IndexPath&) = default;
  friend bool operator==(const IndexPath&, const IndexPath&) = default;
};

// A view a list hands out again: a cell, or a header or footer.
class ReusableView : public View {
 public:
  ReusableView() = default;
  explicit ReusableView(Rect frame) : View(frame) {}
  std::string className() const override { return "ReusableView"; }
  const std::string& reuseIdentifier() const { return reuseIdentifier_; }
  void setReuseIdentifier(std::string id) { reuseIdentifier_ = std::move(id); }
  // Runs when the view comes out of the pool, before the data source fills it again.
  virtual void prepareForReuse() {}

 private:
  std::string reuseIdentifier_;
};

// A cell: a reusable view whose content view holds what the page puts in it.
//
// Views that a constructor adds to a view cannot know their superview yet (the view is not
// shared until it is made), so the content view and the background views join the cell once it
// is shared: on first access, layout, hit test or move into a list.
class CellBase : public ReusableView {
 public:
  CellBase();
  std::shared_ptr<View> contentView() const;
  std::shared_ptr<View> backgroundView() const { return backgroundView_; }
  void setBackgroundView(std::shared_ptr<View> v);
  std::shared_ptr<View> selectedBackgroundView() const { return selectedBackgroundView_; }
  void setSelectedBackgroundView(std::shared_ptr<View> v);

  void layoutSubviews() override;
  void willMoveToSuperview(View* newSuperview) override;
  std::shared_ptr<View> hitTest(Point p) override;

 protected:
  // Whether the selected background shows now.
  virtual bool showsSelectedBackground() const { return false; }
  // Puts the background views (back), the selected background when shown, and the content view
  // (front) in place.
  void arrangeSubviews() const;

 private:
  std::shared_ptr<View> contentView_;
  std::shared_ptr<View> backgroundView_;
  std::shared_ptr<View> selectedBackgroundView_;
};

using CellFactory = std::function<std::shared_ptr<ReusableView>()>;

// Registrations (a class or a layout file per reuse identifier) and the cells waiting for reuse.
class ReusePool {
 public:
  // Registering an identifier again replaces the earlier registration; a null factory removes it.
  void registerFactory(const std::string& id, CellFactory factory);
  // The layout's first top-level object that is a ReusableView of type T.
  template <class T>
  void registerLayout(const std::string& layoutName, const std::string& id) {
    registerFactory(id, [layoutName]() -> std::shared_ptr<ReusableView> { return loadFromLayout<T>(layoutName); });
  }
  bool isRegistered(const std::string& id) const { return factories_.count(id) != 0; }
  // A pooled view (after prepareForReuse), else a new one from the registration, else null.
  std::shared_ptr<ReusableView> dequeue(const std::string& id);
  // Keeps `view` for reuse (views without an identifier are dropped).
  void recycle(const std::shared_ptr<ReusableView>& view);
  std::size_t pooledCount(const std::string& id) const;

 private:
  template <class T>
  static std::shared_ptr<ReusableView> loadFromLayout(const std::string& layoutName);

  std::map<std::string, CellFactory> factories_;
  std::map<std::string, std::vector<std::shared_ptr<ReusableView>>> pool_;
};

class ListScrollView : public ScrollView {
 public:
  explicit ListScrollView(Rect frame);
  ~ListScrollView() override;

  ReusePool& reusePool() { return pool_; }

  // The list asks its data source on first use (layout or a query) unless reloadData ran before.
  // The cell showing `path`, null when the item is off screen.
  std::shared_ptr<ReusableView> visibleCellAt(IndexPath path);
  // Cells on screen in index order, and their index paths.
  std::vector<std::shared_ptr<ReusableView>> visibleReusableCells();
  std::vector<IndexPath> visibleIndexPaths();
  // The cells on screen that are of type T, in index order.
  template <class T>
  std::vector<std::shared_ptr<T>> visibleCellsOfType() {
    std::vector<std::shared_ptr<T>> out;
    for (auto& v : visibleReusableCells()) {
      if (auto c = std::dynamic_pointer_cast<T>(v)) out.push_back(std::move(c));
    }
    return out;
  }
  std::optional<IndexPath> indexPathOfCell(const View& cell);
  // The item whose frame holds `p` (content coordinates), on screen or not.
  std::optional<IndexPath> indexPathAtPoint(Point p);
  std::optional<Rect> frameOfItem(IndexPath path);

  void layoutSubviews() override;

 protected:
  struct ItemFrame {
    IndexPath path;
    Rect frame;
  };

  // ---- for subclasses ----
  // Recomputes frames_ (index order) and the content size from the data source.
  virtual void computeLayout() = 0;
  // Asks the data source for the cell of `path` (may return null).
  virtual std::shared_ptr<ReusableView> cellFromDataSource(IndexPath path) = 0;
  // A blank cell shown where the data source gave none.
  virtual std::shared_ptr<ReusableView> makePlaceholderCell() = 0;
  virtual void willDisplayCell(ReusableView& cell, IndexPath path) { (void)cell, (void)path; }
  virtual void didEndDisplayingCell(ReusableView& cell, IndexPath path) { (void)cell, (void)path; }
  // Runs at the end of each tiling pass, for headers and footers.
  virtual void tileSupplementaryViews(Rect visible) { (void)visible; }

  // Drops every cell on screen (each gets didEndDisplaying), lays out again and tiles (see refill
  // for the cell of a field being typed).
  void reloadAllItems();
  // Gives back the cells of `paths` and fetches them again (after a new layout).
  void reloadItems(const std::vector<IndexPath>& paths);
  // Removes `paths` (in their sections) from the cells on screen and from the selection; later
  // items of a section move up. Then lays out again and tiles.
  void removeItems(const std::vector<IndexPath>& paths);
  // Fetches cells for the items that came on screen and gives back the ones that left.
  void tile();

  const std::vector<ItemFrame>& itemFrames() const { return frames_; }
  std::vector<ItemFrame> frames_;

  // Selection, kept by index path and shown on the cells on screen.
  std::set<IndexPath> selected_;
  void setItemSelected(IndexPath path, bool selected);
  virtual void showSelected(ReusableView& cell, bool selected) { (void)cell, (void)selected; }
  // The selection a tap makes on `path`: with multiple selection a selected item is deselected;
  // otherwise the item is selected and, with single selection, the others are deselected first.
  // The callbacks tell the delegate, in that order.
  void selectByTap(IndexPath path, bool multiple, const std::function<void(IndexPath)>& didSelect,
                   const std::function<void(IndexPath)>& didDeselect);

  // Loads the data the first time it is needed.
  void ensureLoaded() {
    if (needsReload_) reloadAllItems();
  }
  // New frames for data that did not change (a header view came or went).
  void relayout() {
    if (needsReload_) return;
    computeLayout();
    tile();
  }
  // The data changed behind the list's back (a new data source): ask again on next use.
  void setNeedsReload() { needsReload_ = true; }

  void contentOffsetDidChange() override;
  void boundsSizeDidChange() override;

 private:
  void giveBack(IndexPath path, bool tellDelegate);
  // Gives back the cells of `paths`, lays out again and tiles. The cell holding the field being
  // typed stays in the view meanwhile: when the data source hands it out again it is put in
  // place without leaving the window, so the field keeps the focus, the keyboard and the text
  // typed (a data source that fills the field from its model while it is typed does not wipe
  // what the person typed). A cell the data source no longer hands out goes as any other.
  void refill(const std::vector<IndexPath>& paths);
  // The item whose cell on screen holds the window's first responder.
  std::optional<IndexPath> editingItem();

  ReusePool pool_;
  std::map<IndexPath, std::shared_ptr<ReusableView>> visible_;
  std::shared_ptr<ReusableView> held_;  // the editing cell during a refill, until handed out again
  bool needsReload_ = true;
  bool tiling_ = false;
  bool retile_ = false;
};

template <class T>
std::shared_ptr<ReusableView> ReusePool::loadFromLayout(const std::string& layoutName) {
  auto objects = LayoutRegistry::load(layoutName);
  if (!objects) return nullptr;
  return objects->template firstObjectOfClass<T>();
}

}  // namespace platform
